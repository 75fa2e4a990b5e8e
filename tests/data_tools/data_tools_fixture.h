#pragma once

// A fresh folder for every data-tools test, with helpers that write and
// read its files as bytes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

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
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }
    // The folder's items, sorted (the leftovers of a run show here).
    QStringList items(const QString& sub = {}) const {
        QDir d(sub.isEmpty() ? dir_.path() : path(sub));
        return d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir_;
};

}  // namespace dgtest
