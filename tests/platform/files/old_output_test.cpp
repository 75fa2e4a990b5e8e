// What the system says would keep an old output from going: the rules for
// a file, a folder tree in the order its deletion takes it, and the
// system's own answer for another user.

#include "platform/files/old_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"

using files::OldOutput;

namespace {

// ---- The rules --------------------------------------------------------------------------

TEST(OldOutputRules, WhatKeepsAFileFromGoing)
{
    constexpr unsigned me = 1000, other = 1001;
    const struct {
        const char* what;
        std::function<void(OldOutput&)> set;
        int error;
    } cases[] = {
        {"a file of the user's own folder", [](OldOutput&) {}, 0},
        {"a folder that cannot be written to", [](OldOutput& o) { o.folder_access = EACCES; }, EACCES},
        {"an immutable folder", [](OldOutput& o) { o.folder_access = EPERM; }, EPERM},
        {"a read-only file system", [](OldOutput& o) { o.folder_access = EROFS; }, EROFS},
        {"a file that cannot be looked at", [](OldOutput& o) { o.read_error = ENOENT; }, ENOENT},
        {"an immutable file", [](OldOutput& o) { o.file_immutable = true; }, EPERM},
        {"an append-only file", [](OldOutput& o) { o.file_append_only = true; }, EPERM},
        {"an append-only folder", [](OldOutput& o) { o.folder_append_only = true; }, EPERM},
        {"someone else's file in someone else's sticky folder",
         [](OldOutput& o) {
             o.folder_sticky = true;
             o.file_owner = o.folder_owner = other;
         },
         EPERM},
        {"the user's own file in a sticky folder",
         [](OldOutput& o) {
             o.folder_sticky = true;
             o.folder_owner = other;
         },
         0},
        {"someone else's file in the user's sticky folder",
         [](OldOutput& o) {
             o.folder_sticky = true;
             o.file_owner = other;
         },
         0},
        {"someone else's file and sticky folder, for a process that acts as any owner",
         [](OldOutput& o) {
             o.folder_sticky = true;
             o.file_owner = o.folder_owner = other;
             o.acts_as_any_owner = true;
         },
         0},
        {"someone else's file in a folder without the sticky bit",
         [](OldOutput& o) { o.file_owner = o.folder_owner = other; }, 0},
        {"an immutable file stops root too",
         [](OldOutput& o) {
             o.user = o.file_owner = o.folder_owner = 0;
             o.acts_as_any_owner = true;
             o.file_immutable = true;
         },
         EPERM},
        {"the folder is asked first",
         [](OldOutput& o) {
             o.folder_access = EACCES;
             o.file_immutable = true;
         },
         EACCES},
    };
    for (const auto& c : cases) {
        OldOutput o;
        o.user = o.file_owner = o.folder_owner = me;
        c.set(o);
        EXPECT_EQ(files::deletion_error(o), c.error) << c.what;
    }
}

// The folder's rules are those the system applies to the user the process
// acts as: asked in a child process that acts as another user when the test
// runs as root (root itself may delete anything there), else as the user
// the test runs as. The check's answer is compared with the system's own
// answer to a real deletion.
struct Answer {
    int check = -1, system = -1;
};

std::vector<Answer> ask_as(uid_t uid, const std::vector<QByteArray>& files)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (uid != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
                                   ::setresuid(uid, uid, uid) != 0))
            ::_exit(3);
        for (const QByteArray& f : files) {
            Answer a;
            a.check = files::deletion_error(files::read_old_output(QFile::decodeName(f)));
            a.system = ::unlink(f.constData()) == 0 ? 0 : errno;
            if (::write(fds[1], &a, sizeof a) != sizeof a) ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::vector<Answer> answers;
    Answer a;
    while (::read(fds[0], &a, sizeof a) == sizeof a) answers.push_back(a);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return answers;
}

TEST(OldOutputOwners, TheFolderRulesAreTheSystemsForTheUser)
{
    // A folder every user may look into.
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/kelvory-owners-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const auto folder = [&](const char* name, mode_t mode, uid_t owner) {
        const QString f = base.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkdir(f));
        EXPECT_EQ(::chown(QFile::encodeName(f).constData(), owner, static_cast<gid_t>(-1)), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(f).constData(), mode), 0);
        return f;
    };
    const auto file = [](const QString& in, const char* name, uid_t owner) {
        const QString f = in + QLatin1Char('/') + QLatin1String(name);
        EXPECT_TRUE(testsupport::write_file(f, "old"));
        EXPECT_EQ(::chown(QFile::encodeName(f).constData(), owner, static_cast<gid_t>(-1)), 0);
        return QFile::encodeName(f);
    };
    struct Case {
        const char* what;
        QByteArray file;
        int error;
    };
    std::vector<Case> cases;
    uid_t user = ::geteuid();
    const uid_t me = ::geteuid();
    if (me == 0) {
        // Asked as "nobody", of root's folders and files.
        user = 65534;
        const QString closed = folder("closed", 0755, 0);
        const QString sticky = folder("sticky", 01777, 0);
        const QString theirs = folder("theirs", 01777, user);
        cases = {
            {"a folder the user cannot write to", file(closed, "x_ups.pdf", 0), EACCES},
            {"root's file in root's sticky folder", file(sticky, "x_ups.pdf", 0), EPERM},
            {"the user's file in root's sticky folder", file(sticky, "own_ups.pdf", user), 0},
            {"root's file in the user's sticky folder", file(theirs, "x_ups.pdf", 0), 0},
        };
    } else {
        const QString sticky = folder("sticky", 01777, me);
        const QString fixed = folder("closed", 0755, me);
        cases = {
            {"the user's file in the user's sticky folder", file(sticky, "x_ups.pdf", me), 0},
            {"a folder the user cannot write to", file(fixed, "x_ups.pdf", me), EACCES},
        };
        ASSERT_EQ(::chmod(QFile::encodeName(fixed).constData(), 0555), 0);
    }
    std::vector<QByteArray> files;
    for (const Case& c : cases) files.push_back(c.file);
    const std::vector<Answer> answers = ask_as(user, files);
    ASSERT_EQ(answers.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(answers[i].system, cases[i].error) << cases[i].what;
        EXPECT_EQ(answers[i].check, answers[i].system) << cases[i].what;
    }
    if (me != 0) ::chmod(QFile::encodeName(base.filePath(QStringLiteral("closed"))).constData(), 0755);
}

}  // namespace
