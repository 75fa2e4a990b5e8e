#pragma once

// A folder whose file system no longer answers, as a network share whose
// server is gone: an empty folder mounted over its path with FUSE (bindfs,
// in the foreground as the test's own child), the server stopped while the
// object lives. And a job run meanwhile in a child process, bound in time,
// so that a job that waits on that file system fails the test instead of
// hanging it.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/types.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace testsupport {

class StoppedMount {
public:
    explicit StoppedMount(const QString& at) : at_(at) {
        server_ = ::fork();
        if (server_ == 0) {
            ::execlp("bindfs", "bindfs", "-f", "--no-allow-other", "-o", "nonempty",
                     QFile::encodeName(source_.path()).constData(), QFile::encodeName(at).constData(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (server_ < 0) return;
        for (int i = 0; i < 200 && !mounted_; ++i) {
            struct statfs fs {};
            mounted_ = ::statfs(QFile::encodeName(at).constData(), &fs) == 0 &&
                       static_cast<unsigned long>(fs.f_type) == 0x65735546;
            if (!mounted_) ::usleep(20000);
        }
        if (!mounted_) {
            ::kill(server_, SIGKILL);
            ::waitpid(server_, nullptr, 0);
            server_ = -1;
            return;
        }
        mounted_ = ::kill(server_, SIGSTOP) == 0;
    }
    ~StoppedMount() { end(); }
    StoppedMount(const StoppedMount&) = delete;
    StoppedMount& operator=(const StoppedMount&) = delete;

    // Whether the mount was made and its server stopped.
    bool mounted() const { return mounted_; }

    // Runs the job in a child process: its exit code (0 when it returned
    // true), or -1 when it did not end within `seconds` (it is then
    // killed).
    int run_bounded(const std::function<bool()>& job, int seconds) {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(job() ? 0 : 1);
        if (pid < 0) return -1;
        int status = -1;
        bool ended = false;
        for (int i = 0; i < seconds * 20 && !ended; ++i) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) ::usleep(50000);
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            if (server_ > 0) ::kill(server_, SIGCONT);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The server goes on and the mount is taken away.
    void end() {
        if (server_ <= 0) return;
        ::kill(server_, SIGCONT);
        run_program("fusermount", {"-u", at_});
        ::waitpid(server_, nullptr, 0);
        server_ = -1;
    }

private:
    QTemporaryDir source_;
    QString at_;
    pid_t server_ = -1;
    bool mounted_ = false;
};

}  // namespace testsupport
