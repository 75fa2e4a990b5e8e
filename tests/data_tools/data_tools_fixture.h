#pragma once

// A fresh folder for every data-tools test, with helpers that write and
// read its files as bytes.

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "shared/dialogs.h"
#include "shared/module1.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

// Bytes shown with their line ends and tabs visible.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"';
    for (char c : b) {
        if (c == '\n') *os << "\\n";
        else if (c == '\r') *os << "\\r";
        else if (c == '\t') *os << "\\t";
        else *os << c;
    }
    *os << '"';
}

namespace dgtest {

// Files of this process cannot grow beyond the limit while the object lives
// (writes fail as on a full disk, also for root).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_signal_);
    }

private:
    rlimit old_{};
    void (*old_signal_)(int) = nullptr;
};

// Checks that the keyboard focus moves through the controls in this order
// (the widgets between them that take no part, such as a table's scroll
// bars, are passed over).
inline void expect_focus_order(std::initializer_list<QWidget*> order) {
    const QSet<QWidget*> listed(order.begin(), order.end());
    const std::vector<QWidget*> v(order);
    for (size_t i = 1; i < v.size(); ++i) {
        QWidget* next = v[i - 1]->nextInFocusChain();
        while (!listed.contains(next)) next = next->nextInFocusChain();
        EXPECT_EQ(next, v[i]) << v[i - 1]->objectName().toStdString() << " is followed by "
                              << next->objectName().toStdString();
    }
}

// A close of the shown window as the window manager asks for it: an event
// of the window that no user input carries, so it is delivered while a run
// lets the window paint.
inline void post_window_manager_close(QWidget* window) {
    ASSERT_NE(window->windowHandle(), nullptr);
    QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
}

// Scripted dialogs that note, for every message shown, whether the watched
// window was still there and shown.
class WatchingDialogs : public dialogs::ScriptedDialogs {
public:
    QPointer<QWidget> window;
    std::vector<bool> window_open_at_message;
    void message(const QString& text) override {
        window_open_at_message.push_back(window && window->isVisible());
        ScriptedDialogs::message(text);
    }
};

// Checks that a tool window opened from the menu has closed: hidden, off
// the open-window list, and freed once deferred deletions run.
template <class W>
void expect_closed_and_freed(const QPointer<W>& window) {
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

class Folder : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString put(const QString& name, const QByteArray& bytes) const {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(testsupport::write_file(p, bytes)) << p.toStdString();
        return p;
    }
    QByteArray get(const QString& name) const { return testsupport::read_file(path(name)); }
    // An empty file in the folder `sub` whose name is these bytes, as they
    // stand (a line break, a TAB, bytes that are not UTF-8).
    void put_named(const QString& sub, const QByteArray& name) const {
        QDir().mkpath(path(sub));
        const QByteArray file = QFile::encodeName(path(sub)) + '/' + name;
        const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0644);
        EXPECT_GE(fd, 0) << file.constData();
        if (fd >= 0) ::close(fd);
    }
    // The items of folder-names.sh: names that hold a line break, a TAB,
    // bytes that are not UTF-8, plain ones, a subfolder and a link to the
    // folder above.
    void put_odd_names(const QString& sub) const {
        for (const QByteArray& name : {QByteArray("a\nb.pdf"), QByteArray("tab\tname.pdf"), QByteArray("bad\377\376.pdf"),
                                       QByteArray("c\rd.pdf"), QByteArray("plain.PDF")})
            put_named(sub, name);
        QDir().mkpath(path(sub + "/sub"));
        EXPECT_EQ(::symlink("..", QFile::encodeName(path(sub + "/loop")).constData()), 0);
    }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }
    // The folder's items, sorted (the leftovers of a run show here).
    QStringList items(const QString& sub = {}) const {
        QDir d(sub.isEmpty() ? dir_.path() : path(sub));
        return d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir_;
};

}  // namespace dgtest
