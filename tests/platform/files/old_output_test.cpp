// What the system says would keep an old output from going: the rules for
// a file, a folder tree in the order its deletion takes it, and the
// system's own answer for another user.

#include "platform/files/old_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <dirent.h>
#include <vector>

#include "platform/files/folder_tree.h"
#include "support/inode_flags.h"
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

// ---- A folder with all it holds -----------------------------------------------------

// The entries a test says the system would refuse to delete (EPERM), read
// as the system gives every other.
QSet<QString>& refused()
{
    static QSet<QString> paths;
    return paths;
}
OldOutput refusing(const QString& path)
{
    OldOutput o = files::read_old_output(path);
    if (refused().contains(path)) o.file_immutable = true;
    return o;
}

// A folder tree as an old split leaves it: files, a folder inside with its
// own, a link (never followed: what it names stays out of the deletion).
QString old_tree(const QTemporaryDir& base)
{
    const QString top = base.filePath(QStringLiteral("Pages from book"));
    EXPECT_TRUE(QDir().mkpath(top + QStringLiteral("/inner")));
    for (const char* f : {"book_1-2.pdf", "book_3-4.pdf", "inner/notes.txt"})
        EXPECT_TRUE(testsupport::write_file(top + u'/' + QLatin1String(f), "old"));
    EXPECT_TRUE(testsupport::write_file(base.filePath(QStringLiteral("elsewhere.pdf")), "not in the tree"));
    EXPECT_TRUE(QFile::link(base.filePath(QStringLiteral("elsewhere.pdf")), top + QStringLiteral("/link.pdf")));
    return top;
}

// The first entry that stops the deletion, in its order: every file first,
// then the folders from the innermost out, the folder itself last; a file or
// link at the name is itself the entry.
TEST(DeletionBlock, TheFirstEntryThatWouldStopTheDeletionOfAFolderInItsOrder)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString top = old_tree(base);
    EXPECT_FALSE(files::deletion_block(top));
    files::set_old_output_reader(&refusing);
    const struct {
        const char* what;
        QStringList refused;
        QString blocked;
    } cases[] = {
        {"a file inside", {top + "/inner/notes.txt"}, top + "/inner/notes.txt"},
        {"a link inside, never what it names", {base.filePath("elsewhere.pdf")}, QString()},
        {"a file before a folder", {top + "/inner", top + "/book_3-4.pdf"}, top + "/book_3-4.pdf"},
        {"the innermost folder before the outer", {top, top + "/inner"}, top + "/inner"},
        {"the folder itself, last", {top}, top},
    };
    for (const auto& c : cases) {
        refused() = QSet<QString>(c.refused.begin(), c.refused.end());
        const files::DeletionBlock block = files::deletion_block(top);
        EXPECT_EQ(block.path, c.blocked) << c.what;
        EXPECT_EQ(block.error, c.blocked.isEmpty() ? 0 : EPERM) << c.what;
    }
    refused() = {top + "/link.pdf", base.filePath("elsewhere.pdf")};
    EXPECT_EQ(files::deletion_block(top + "/link.pdf").path, top + "/link.pdf");
    EXPECT_EQ(files::deletion_block(base.filePath("elsewhere.pdf")).path, base.filePath("elsewhere.pdf"));
    files::set_old_output_reader(nullptr);
    refused().clear();

    // An immutable file inside, as the system keeps it, where this process
    // may set the flag (root with CAP_LINUX_IMMUTABLE): the check and the
    // system's own deletion meet it.
    testsupport::InodeFlags flags(top + "/inner/notes.txt", FS_IMMUTABLE_FL);
    if (flags.set()) {
        const files::DeletionBlock block = files::deletion_block(top);
        EXPECT_EQ(block.path, top + "/inner/notes.txt");
        EXPECT_EQ(block.error, EPERM);
        EXPECT_FALSE(QDir(top).removeRecursively());
    } else {
        EXPECT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
    }
}

// The check walks the tree as its deletion does (files::FolderTree): a
// folder that walk does not enter stops it there, with why; the same tree
// within the walk's depth passes, and its deletion takes all of it.
TEST(DeletionBlock, AFolderTheDeletionDoesNotEnterStopsItThere)
{
    QTemporaryDir base;
    const QString top = base.filePath("Pages from book");
    const auto chain = [&](int levels) {
        QString at = top;
        for (int i = 0; i < levels; ++i) at += "/d";
        EXPECT_TRUE(QDir().mkpath(at));
        EXPECT_TRUE(testsupport::write_file(at + "/deepest.txt", "old"));
        return at;
    };
    const int deepest = files::FolderTree::deepest;
    for (const int levels : {deepest, deepest + 1, 1500}) {
        SCOPED_TRACE(levels);
        const QString bottom = chain(levels);
        const files::DeletionBlock block = files::deletion_block(top);
        if (levels <= deepest) {
            EXPECT_FALSE(block) << block.path.toStdString();
            EXPECT_TRUE(files::remove_folder(QFile::encodeName(top)));
            EXPECT_FALSE(QFileInfo::exists(top));
        } else {
            QString first = top;
            for (int i = 0; i <= deepest; ++i) first += "/d";
            EXPECT_EQ(block.path, first);
            EXPECT_EQ(block.error, ELOOP);
            EXPECT_TRUE(QFileInfo::exists(bottom + "/deepest.txt"));
            ASSERT_TRUE(QDir(top).removeRecursively());
        }
    }
    // Another file system mounted inside, where this process may mount one.
    ASSERT_TRUE(QDir().mkpath(top + "/inner/mounted"));
    const QByteArray at = QFile::encodeName(top + "/inner/mounted");
    if (::mount("tmpfs", at.constData(), "tmpfs", 0, "size=1m") != 0) {
        // Only for want of the right to mount (a plain user, a container).
        const int error = errno;
        EXPECT_EQ(error, EPERM) << std::strerror(error);
        GTEST_SKIP() << "a file system mounted inside: no tmpfs can be mounted here (" << std::strerror(error) << ")";
    }
    const files::DeletionBlock block = files::deletion_block(top);
    EXPECT_EQ(block.path, top + "/inner/mounted");
    EXPECT_EQ(block.error, EXDEV);
    ::umount2(at.constData(), MNT_DETACH);
    EXPECT_FALSE(files::deletion_block(top));
}

// The first entry a real deletion of the folder meets, as del_folder
// deletes one (every file, then the folders from the innermost out), and
// its error.
files::DeletionBlock delete_tree(const QString& top)
{
    QStringList folders{top}, found;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        DIR* d = ::opendir(QFile::encodeName(folders[i]).constData());
        if (!d) continue;
        while (const dirent* e = ::readdir(d)) {
            const QString name = QFile::decodeName(e->d_name);
            if (name == "." || name == "..") continue;
            const QString path = folders[i] + u'/' + name;
            struct stat st{};
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) folders << path;
            else found << path;
        }
        ::closedir(d);
    }
    for (const QString& f : std::as_const(found))
        if (::unlink(QFile::encodeName(f).constData()) != 0) return {f, errno};
    for (qsizetype i = folders.size(); i-- > 0;)
        if (::rmdir(QFile::encodeName(folders[i]).constData()) != 0) return {folders[i], errno};
    return {};
}

// The rules for another user's folder tree are the system's: asked as
// "nobody" of root's trees (root itself may delete anything there), the
// check names the entry the real deletion stops at.
TEST(DeletionBlock, AnotherUsersTreeStopsTheDeletionWhereTheSystemDoes)
{
    if (::geteuid() != 0) {
        // As a plain user: a tree of the user's own with a folder inside
        // that cannot be written to.
        QTemporaryDir base;
        const QString top = old_tree(base);
        ASSERT_EQ(::chmod(QFile::encodeName(top + "/inner").constData(), 0555), 0);
        const files::DeletionBlock check = files::deletion_block(top);
        const files::DeletionBlock system = delete_tree(top);
        ::chmod(QFile::encodeName(top + "/inner").constData(), 0755);
        EXPECT_EQ(check.path, top + "/inner/notes.txt");
        EXPECT_EQ(check.path, system.path);
        EXPECT_EQ(check.error, system.error);
        return;
    }
    constexpr uid_t nobody = 65534;
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/kelvory-trees-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const auto own = [](const QString& path, uid_t owner, mode_t mode) {
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), owner, gid_t(-1)), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const auto tree = [&](const char* parent, uid_t parent_owner, mode_t parent_mode, mode_t top_mode) {
        const QString p = base.filePath(QLatin1String(parent));
        EXPECT_TRUE(QDir().mkpath(p + "/Pages from book/inner"));
        for (const char* f : {"book_1-2.pdf", "inner/notes.txt"})
            EXPECT_TRUE(testsupport::write_file(p + "/Pages from book/" + QLatin1String(f), "old"));
        own(p, parent_owner, parent_mode);
        own(p + "/Pages from book", 0, top_mode);
        own(p + "/Pages from book/inner", 0, top_mode);
        return p + "/Pages from book";
    };
    const struct {
        const char* what;
        QString top;
        QString blocked;
        int error;
    } cases[] = {
        // The user's folder holds root's old split, read-only to the user.
        {"a tree the user cannot write to", tree("mine", nobody, 0755, 0755), "/book_1-2.pdf", EACCES},
        // Root's sticky folder holds root's old split, open to all inside.
        {"a tree in someone else's sticky folder", tree("sticky", 0, 01777, 0777), "", EPERM},
        // The user's own folder holds a tree whose folders are open to all.
        {"a tree open to all in the user's folder", tree("open", nobody, 0755, 0777), "", 0},
    };
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(3);
        for (const auto& c : cases) {
            const files::DeletionBlock check = files::deletion_block(c.top);
            const files::DeletionBlock system = delete_tree(c.top);
            const QByteArray line = QFile::encodeName(check.path) + '\t' + QByteArray::number(check.error) + '\t' +
                                    QFile::encodeName(system.path) + '\t' + QByteArray::number(system.error) + '\n';
            if (::write(fds[1], line.constData(), size_t(line.size())) != line.size()) ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray said;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const QList<QByteArray> lines = said.split('\n');
    ASSERT_GE(lines.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const QList<QByteArray> f = lines[qsizetype(i)].split('\t');
        ASSERT_EQ(f.size(), 4) << c.what;
        const QString expected = c.error == 0 ? QString() : c.top + c.blocked;
        EXPECT_EQ(QFile::decodeName(f[0]), expected) << c.what;
        EXPECT_EQ(f[1].toInt(), c.error) << c.what;
        EXPECT_EQ(QFile::decodeName(f[2]), expected) << c.what;
        EXPECT_EQ(f[3].toInt(), c.error) << c.what;
    }
}

}  // namespace
