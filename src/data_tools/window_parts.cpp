#include "data_tools/window_parts.h"

#include "services/file_types.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace data_tools {

void CellTable::commit_edit() {
    // Open editors are the shown children of the viewport (closed ones are
    // hidden until they are deleted).
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isHidden()) continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

Busy::Busy(QWidget* w, bool* running) : w_(w), running_(running) {
    w_->setEnabled(false);
    if (running_) *running_ = true;
}
Busy::~Busy() {
    if (running_) *running_ = false;
    w_->setEnabled(true);
}

void keep_painting() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

std::function<void()> paint_now_and_then() {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [clock] {
        if (clock->elapsed() < 50) return;
        keep_painting();
        clock->restart();
    };
}

QString text_filter() { return app::FileTypes1::Text().qt_filter(); }

QLineEdit* make_field(QWidget* parent, const char* name, const char* text, const QRect& place,
                      bool left) {
    auto* f = new QLineEdit(QString::fromUtf8(text), parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(place);
    f->setAlignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    return f;
}

QLabel* make_label(QWidget* parent, const char* name, const char* text, const QRect& place,
                   Qt::Alignment align) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QCheckBox* make_check(QWidget* parent, const char* name, const char* text, const QRect& place) {
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(place);
    return c;
}

QPushButton* make_button(QWidget* parent, const char* name, const char* text, const QRect& place) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace data_tools
