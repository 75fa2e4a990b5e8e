#pragma once

// The base of the tool window tests: the shared globals put back around
// every test, scripted dialogs, a recording document opener, the window
// under test, and drags and drops sent to its controls as the platform
// sends them.

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "help/help_window.h"
#include "pdf_tools/tool_window.h"
#include "pdf_tools_fixture.h"
#include "support/captions.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/open_document.h"

namespace pdftools_test {

// Scripted dialogs that also note, at every message, whether the window's
// inputs were locked (a job running).
class WatchingDialogs : public dialogs::ScriptedDialogs {
public:
    std::function<bool()> running;
    QList<bool> running_at_message;
    void message(const QString& text) override {
        running_at_message << (running && running());
        ScriptedDialogs::message(text);
    }
};

// The frame every tool window has: its title, 900 x 600 and fixed, no
// maximise button.
inline void expect_tool_frame(const QWidget& w, const QString& title) {
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The shown controls of a window (its tab panel aside) stand inside it and
// none overlaps another; `context` names the state in a failure.
inline void expect_no_overlaps(const QWidget& w, const QWidget* tab_panel, const std::string& context = {}) {
    QList<QWidget*> controls;
    for (QObject* o : w.children())
        if (auto* c = qobject_cast<QWidget*>(o); c && c != tab_panel && !c->isHidden() && c->width() > 0) controls << c;
    for (QWidget* c : controls) {
        EXPECT_TRUE(QRect(0, 0, w.width(), w.height()).contains(c->geometry())) << context << c->objectName().toStdString();
        for (QWidget* d : controls)
            if (c < d)
                EXPECT_FALSE(c->geometry().intersects(d->geometry()))
                    << context << c->objectName().toStdString() << " and " << d->objectName().toStdString();
    }
}

template <class W>
class ToolWindowTest : public ToolTest {
protected:
    void SetUp() override {
        Module1::pdfo = std::make_shared<pdf::PdfEngine>();
        Module1::run_mode.clear();
        Module1::wait = false;
        Module1::view_imposed = false;
        Module1::pref_unit = "mm";
        Module1::files.clear();
        Module1::openwindows.clear();
        Module1::set_document_opener([this](const QString& f) { opened << f; });
    }
    void TearDown() override {
        window.reset();
        Module1::set_document_opener({});
        Module1::pdfo.reset();
        Module1::run_mode.clear();
        Module1::wait = false;
        Module1::view_imposed = false;
        Module1::files.clear();
        Module1::openwindows.clear();
        Module1::script_file.reset();
        Module1::script_file_out.reset();
    }
    W& open() {
        window = std::make_unique<W>();
        dialogs.running = [this] { return window && window->running(); };
        return *window;
    }
    // Lets the window's timer and queued events run for about ms.
    static void settle(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static QMimeData* files_data(const QStringList& files) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data->setUrls(urls);
        return data;
    }
    // A drag of these files entering the control; true when it was taken.
    static bool drag_enter(QWidget* target, const QStringList& files) {
        std::unique_ptr<QMimeData> data(files_data(files));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        return enter.isAccepted();
    }
    static void drag_leave(QWidget* target) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
    }
    static void drop_on(QWidget* target, const QStringList& files) {
        std::unique_ptr<QMimeData> data(files_data(files));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    WatchingDialogs dialogs;
    std::unique_ptr<W> window;
    QStringList opened;
};

}  // namespace pdftools_test
