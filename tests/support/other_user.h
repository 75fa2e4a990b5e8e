#pragma once

// Another local user, for real: what a workshop's colleague does in a
// folder that both may write in, done in a child process that takes
// "nobody"'s ids (the tests run as root), and such a folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shared/helpers.h"
#include "support/test_support.h"

namespace testsupport {

constexpr uid_t other_user = 65534;  // nobody (and its group, nogroup)

// Runs `act` as the other user in a child process; true when it returned
// true there.
inline bool as_other_user(const std::function<bool()>& act) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(other_user, other_user, other_user) != 0 ||
            ::setresuid(other_user, other_user, other_user) != 0)
            ::_exit(3);
        ::_exit(act() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The two names exchanged in one step (renameat2, RENAME_EXCHANGE).
inline bool exchange_names(const QString& a, const QString& b) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}
inline bool rename_entry(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// While it lives, the other user exchanges a found old folder with `with`
// just before its deletion lists it (Module1::del_folder), and
// place() tells where that folder was; exchanged() whether it could.
class ExchangeBeforeListing {
public:
    explicit ExchangeBeforeListing(const QString& with) {
        Module1::testing::set_before_listing([this, with](const QString& at) {
            place_ = at;
            exchanged_ = as_other_user([&] { return exchange_names(at, with); });
        });
    }
    ~ExchangeBeforeListing() { Module1::testing::set_before_listing({}); }
    ExchangeBeforeListing(const ExchangeBeforeListing&) = delete;
    ExchangeBeforeListing& operator=(const ExchangeBeforeListing&) = delete;
    const QString& place() const { return place_; }
    bool exchanged() const { return exchanged_; }

private:
    QString place_;
    bool exchanged_ = false;
};

// A folder of this mode (0777, a group's 0775 with the other user in the
// group, a sticky 01777) of the test's user, in a folder that every user
// may pass through; removed with all it holds.
class SharedFolder {
public:
    explicit SharedFolder(mode_t mode = 0777) : base_(QDir::tempPath() + QStringLiteral("/kelvory-shared-XXXXXX")) {
        ::chmod(QFile::encodeName(base_.path()).constData(), 0755);
        path_ = base_.filePath(QStringLiteral("shared"));
        QDir().mkpath(path_);
        const QByteArray p = QFile::encodeName(path_);
        if ((mode & S_IWGRP) && !(mode & S_IWOTH)) {
            if (::chown(p.constData(), uid_t(-1), other_user) != 0) return;
        }
        ::chmod(p.constData(), mode);
    }
    const QString& path() const { return path_; }
    QString file(const QString& name) const { return path_ + u'/' + name; }

private:
    QTemporaryDir base_;
    QString path_;
};

// The user's own folder of `count` files, which the other user may rename
// (in a folder both may write in) but not empty: its files' names, sorted.
inline QStringList lay_users_folder(const QString& folder, int count) {
    QDir().mkpath(folder);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("file %1.txt").arg(i, 3, 10, QLatin1Char('0'));
        write_file(folder + u'/' + name, "the user's own");
        names << name;
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    return names;
}

}  // namespace testsupport
