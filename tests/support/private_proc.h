#pragma once

// A /proc that hides other users' processes (hidepid=2), as some systems
// mount it, for a test's child process alone: a mount namespace of the
// child's own with such a /proc mounted in it. Making one takes the right
// to mount, which a container may not give, and a mount whose changes stay
// in the namespace: the root folder made private, or /proc itself where
// the root folder is no mount point (a chroot). Where neither can be made,
// the test that needs it skips and says why.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testsupport {

// Gives the calling process (a child of the test: it stays in the new
// namespace) its /proc that hides other users' processes. Empty when it
// has one; else which step failed, and why.
inline std::string hide_other_users_processes() {
    const auto failed = [](const char* step) { return std::string(step) + ": " + std::strerror(errno); };
    if (::unshare(CLONE_NEWNS) != 0) return failed("a mount namespace of its own (unshare)");
    // The new /proc must not show in the test's namespace: it is mounted on
    // a mount that passes no mounts on, the whole tree made so where it can
    // be, else /proc alone.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        const std::string root = failed("the root folder made a private mount");
        if (::mount(nullptr, "/proc", nullptr, MS_PRIVATE, nullptr) != 0)
            return root + "; " + failed("/proc made a private mount");
    }
    if (::mount("proc", "/proc", "proc", 0, "hidepid=2") != 0) return failed("/proc mounted with hidepid=2");
    return {};
}

// Why a child of this process could not have such a /proc: tried in a
// child of its own, which ends with it. Empty when it could.
inline std::string why_no_hidden_processes() {
    int fds[2];
    if (::pipe(fds) != 0) return std::string("no pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string why = hide_other_users_processes();
        const ssize_t n = ::write(fds[1], why.data(), why.size());
        ::_exit(n == ssize_t(why.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string why;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) why.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child that tried it did not say";
    return why.empty() ? why : "no /proc hiding other users' processes can be made here: " + why;
}

// Where the test's own program runs again, in a child: without the right
// to mount (as in a container that does not give it), or in a chroot whose
// root folder is no mount point, with or without a /proc mounted in it.
enum class Confinement { NoRightToMount, ChrootWithoutProc, ChrootWithProc };

// What the program, run again there with these arguments, wrote (its
// standard output and error together) and its exit code. The chroot holds
// the system's folders (bind mounts of those that hold programs, libraries,
// settings and devices, the program's own and the temporary one, in a
// mount namespace of the child's own) and links for the system's links.
// Where the confinement cannot be made, false with why.
struct ConfinedRun {
    bool made = false;
    std::string why;  // why it could not be made
    int exit_code = -1;
    QByteArray out;
};
inline ConfinedRun run_self_confined(Confinement how, const QStringList& args) {
    ConfinedRun run;
    const QByteArray self = QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    // The root folder: a plain folder, removed empty entry by entry, never
    // as a tree (a mount still in it would take what it shows).
    QByteArray r = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kelvory-chroot-XXXXXX"));
    QByteArray proc;
    const auto top = [](const QByteArray& path) {
        const qsizetype slash = path.indexOf('/', 1);
        return slash < 0 ? path.mid(1) : path.mid(1, slash - 1);
    };
    const QByteArray kept[] = {"usr", "etc", "dev", "bin", "sbin", "lib", "lib32", "lib64", "libx32",
                               top(self), top(QFile::encodeName(QDir::tempPath()))};
    std::vector<QByteArray> made_here;                    // what the root holds, to be removed after
    std::vector<std::pair<QByteArray, QByteArray>> binds;  // the folders the child binds there
    const bool chroot = how != Confinement::NoRightToMount;
    if (chroot) {
        if (!::mkdtemp(r.data()) || ::chmod(r.constData(), 0755) != 0) {
            run.why = std::string("no root folder: ") + std::strerror(errno);
            return run;
        }
        proc = r + "/proc";
        // The entries of the system's root folder that it keeps, made empty
        // (folders) or as they are (links) before the child mounts anything.
        if (DIR* d = ::opendir("/")) {
            while (const dirent* e = ::readdir(d)) {
                const QByteArray name(e->d_name);
                if (std::find(std::begin(kept), std::end(kept), name) == std::end(kept)) continue;
                const QByteArray from = '/' + name, to = r + '/' + name;
                struct stat st {};
                if (::lstat(from.constData(), &st) != 0) continue;
                char target[4096];
                const ssize_t n = S_ISLNK(st.st_mode) ? ::readlink(from.constData(), target, sizeof target - 1) : -1;
                if (n > 0 && ::symlink(QByteArray(target, n).constData(), to.constData()) == 0) {
                    made_here.push_back(to);
                } else if (S_ISDIR(st.st_mode) && ::mkdir(to.constData(), 0755) == 0) {
                    made_here.push_back(to);
                    binds.emplace_back(from, to);
                }
            }
            ::closedir(d);
        }
        if (::mkdir(proc.constData(), 0555) == 0) made_here.push_back(proc);
    }
    std::vector<QByteArray> words{self};
    for (const QString& a : args) words.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) {
        run.why = std::string("no pipe: ") + std::strerror(errno);
        return run;
    }
    // The child makes system calls only, up to the program's start.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        const auto fail = [](const char* step) {
            const char* error = std::strerror(errno);
            const bool said = ::write(2, "\n", 1) == 1 && ::write(2, step, std::strlen(step)) > 0 &&
                              ::write(2, ": ", 2) == 2 && ::write(2, error, std::strlen(error)) > 0;
            ::_exit(said ? 125 : 126);
        };
        if (!chroot) {
            if (::prctl(PR_CAPBSET_DROP, CAP_SYS_ADMIN, 0, 0, 0) != 0) fail("the right to mount given up");
        } else {
            if (::unshare(CLONE_NEWNS) != 0) fail("a mount namespace of its own (unshare)");
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                fail("the root folder made a private mount");
            for (const auto& [from, to] : binds)
                if (::mount(from.constData(), to.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
                    fail("a system folder bound in the chroot");
            if (how == Confinement::ChrootWithProc && ::mount("proc", proc.constData(), "proc", 0, nullptr) != 0)
                fail("a /proc mounted in the chroot");
            if (::chroot(r.constData()) != 0 || ::chdir("/") != 0) fail("chroot");
        }
        ::execv(self.constData(), argv.data());
        fail("the program started again");
    }
    ::close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    const bool ended = pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    for (auto at = made_here.rbegin(); at != made_here.rend(); ++at)
        if (::unlink(at->constData()) != 0) ::rmdir(at->constData());
    if (chroot) ::rmdir(r.constData());
    if (!ended) {
        run.why = "the child ended without an exit code";
    } else if (WEXITSTATUS(status) == 125) {
        run.why = run.out.trimmed().split('\n').last().toStdString();
    } else {
        run.made = true;
        run.exit_code = WEXITSTATUS(status);
    }
    return run;
}

}  // namespace testsupport
