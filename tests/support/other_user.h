#pragma once

// Another local user, for real: what a workshop's colleague does in a
// folder that both may write in, done in a child process that takes
// "nobody"'s ids (the tests run as root), and such a folder; and that user
// at every step of a folder job (every_move_at_every_step).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <stdio.h>
#include <string>
#include <vector>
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

// ---- The other user at every step of a folder job ------------------------------------

namespace testsupport {

// What the other user does to a folder job's entries, as their rights in a
// folder both may write in let them.
enum class Move {
    OldAwayUsersIn,    // the old output renamed away, the user's folder given the output's name
    HiddenForUsers,    // the job's hidden new folder exchanged with the user's folder
    HiddenForLinkOut,  // the job's hidden new folder exchanged with a link to a folder of the user's elsewhere
    PlaceForUsers,     // the old output's hidden place exchanged with the user's folder
    UsersIntoOld,      // a file of the user's moved into the old output (a folder others may write in)
};
const char* move_name(Move move);

// The steps of a folder job at which the other user acts (the job's own
// steps, files::testing::set_step_watch), with the renames of a file system
// that exchanges names or of one that cannot.
std::vector<std::string> folder_job_steps(bool exchange);

// A folder of this mode that others may write in (0777, or a workshop
// group's 02775), laid for a folder job whose output is `output`: the old
// output there (a folder of one file, of the same mode, as a umask that
// lets the group write makes it), the user's own folder "Important" and
// file "notes.txt" beside it (the other user may move the file, not the
// folder, into another folder), and outside it a folder of the user's
// holding a file of each name the job writes (`written`), which a link may
// lead to.
class SharedJob {
public:
    SharedJob(mode_t mode, const QString& output, const QStringList& written);
    const QString& path() const { return shared_.path(); }
    QString file(const QString& name) const { return shared_.file(name); }
    const QString& output() const { return output_; }
    const QString& important() const { return important_; }
    const QString& notes() const { return notes_; }
    const QString& elsewhere() const { return elsewhere_; }
    // The entry beside the output that is the program's temporary of this
    // kind ('s' the hidden new folder, 'o' an old output's place); empty
    // if none.
    QString temporary(char kind) const;
    // Checks what the job left, told how it ended (ok: it says its output
    // is made; left: it says where it left an old output it could not
    // delete): the user's folder and the folder elsewhere whole wherever
    // they are; the old output gone only where the job says it replaced it
    // and names no place it was left at, else whole; a made output a folder
    // of the new files, and nothing of the job's anywhere else; with
    // `at_name`, a made output under the output's name (where the other
    // user moved nothing after the job put it there). With `into_old` (the
    // user's file was moved into the old output), the old output may have
    // lost what it held when the operator agreed to replace it, and only
    // that.
    void expect_whole(bool ok, bool left, bool at_name = true, bool into_old = false) const;

private:
    SharedFolder shared_;
    QTemporaryDir outside_;
    QString output_, important_, notes_, elsewhere_;
    QStringList written_, important_laid_, elsewhere_laid_, old_laid_;
    ino_t important_ino_ = 0, old_ino_ = 0, notes_ino_ = 0;
};

// While it lives, the other user makes `move` the `occurrence`-th time the
// job comes to `step`; moved() tells whether it could (what it moves was
// there).
class OtherUserAt {
public:
    OtherUserAt(const SharedJob& job, std::string step, Move move, int occurrence = 1);
    ~OtherUserAt();
    OtherUserAt(const OtherUserAt&) = delete;
    OtherUserAt& operator=(const OtherUserAt&) = delete;
    bool came() const { return came_; }
    bool moved() const { return moved_; }

private:
    bool act();
    const SharedJob& job_;
    std::string step_;
    Move move_;
    int occurrence_, seen_ = 0;
    bool came_ = false, moved_ = false;
};

// How a folder job ended, as its window shows it.
struct FolderJobEnd {
    bool ok = false;     // its output is made
    bool left = false;   // it names where it left an old output it could not delete
    QStringList said;    // its messages
};

// Runs the job over a folder laid afresh (SharedJob) for every step of
// folder_job_steps, every Move, with and without name exchange, in a 0777
// folder and a group's 02775 one, and checks each outcome
// (SharedJob::expect_whole). The job makes its input in the folder and runs
// as its window does, answering "yes" to replacing the old output. A write
// step is taken at its second coming (one file written, one to come).
void every_move_at_every_step(const QString& output, const QStringList& written,
                              const std::function<FolderJobEnd(const SharedJob& laid)>& job);

}  // namespace testsupport
