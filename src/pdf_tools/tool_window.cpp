#include "pdf_tools/tool_window.h"

#include <QCloseEvent>
#include <QLabel>

#include "app/app_object.h"

namespace pdf_tools {

tool_window::tool_window(const QString& name, const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(900, 600);
}

QLabel* tool_window::make_logo_canvas(const QRect& at) {
    auto* canvas = new QLabel(this);
    canvas->setObjectName(QStringLiteral("Canvas1"));
    canvas->setGeometry(at);
    canvas->setAttribute(Qt::WA_TranslucentBackground);
    canvas->setScaledContents(true);
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setPixmap(app::KelvorySmall());
    return canvas;
}

void tool_window::closeEvent(QCloseEvent* event) {
    if (busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    if (event->isAccepted()) closed();
}

void tool_window::reject() {
    // Escape closes the window as its close button does.
    if (busy()) return;
    QDialog::reject();
    closed();
}

void tool_window::showEvent(QShowEvent* event) {
    close_done_ = false;
    QDialog::showEvent(event);
}

void tool_window::closed() {
    if (close_done_) return;
    close_done_ = true;
    Event_Close();
}

}  // namespace pdf_tools
