#pragma once

// A job run in a child process of the test (fork), which tells the test
// when it has got to a point of its work and waits there: the test then
// kills it (SIGKILL, as a crash or an operator's kill ends a job), lets it
// go on, or does something of its own while the job is half done. The
// child shares nothing with the test once forked: what it leaves on the
// disk is what a killed job leaves.
//
// The child runs only the job: it must not need threads the test started
// before the fork (a PDF engine without a work pool, the file layer).

#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// A hook for the job's yields that stops the job at the first of them
// only (`stop` as ChildJob gives it).
inline std::function<void()> stop_at_first(std::function<void()> stop) {
    return [stop = std::move(stop), stopped = false]() mutable {
        if (stopped) return;
        stopped = true;
        stop();
    };
}

class ChildJob {
public:
    // The job gets the function to call at its point (each call waits
    // there until resume()); the child exits with 0 when the job returns
    // true, 1 when it returns false.
    using Job = std::function<bool(const std::function<void()>& stop)>;

    explicit ChildJob(const Job& job) {
        int up[2], down[2];
        if (::pipe(up) != 0) return;
        if (::pipe(down) != 0) {
            ::close(up[0]);
            ::close(up[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            const int tell = up[1], hear = down[0];
            const auto stop = [tell, hear] {
                char c = 's';
                if (::write(tell, &c, 1) != 1) ::_exit(3);
                if (::read(hear, &c, 1) != 1) ::_exit(4);
            };
            ::_exit(job(stop) ? 0 : 1);
        }
        ::close(up[1]);
        ::close(down[0]);
        hear_ = up[0];
        tell_ = down[1];
        if (pid_ < 0) {
            close_pipes();
            pid_ = -1;
        }
    }
    ~ChildJob() {
        kill();
        close_pipes();
    }
    ChildJob(const ChildJob&) = delete;
    ChildJob& operator=(const ChildJob&) = delete;

    // True once the child has got to its point; false when it ended
    // without getting there (or has not within a minute: a bound against a
    // test that hangs, not a measure).
    bool wait_stopped() {
        if (pid_ <= 0 || hear_ < 0) return false;
        pollfd p{hear_, POLLIN, 0};
        if (::poll(&p, 1, 60000) != 1) return false;
        char c = 0;
        return ::read(hear_, &c, 1) == 1 && c == 's';
    }
    // Lets the child go on from its point.
    void resume() {
        char c = 'r';
        if (tell_ >= 0 && ::write(tell_, &c, 1) != 1) return;
    }
    // The child's exit code once it has ended; -1 when it was killed or is
    // no more.
    int wait_exit() {
        if (pid_ <= 0) return -1;
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Kills the child where it is and waits for its end.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    void close_pipes() {
        if (hear_ >= 0) ::close(hear_);
        if (tell_ >= 0) ::close(tell_);
        hear_ = tell_ = -1;
    }
    pid_t pid_ = -1;
    int hear_ = -1, tell_ = -1;
};

}  // namespace testsupport
