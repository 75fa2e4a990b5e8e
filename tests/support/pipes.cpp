#include "support/pipes.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

void write_all(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the reader went away
        done += n;
    }
}

}  // namespace

const char* name_of(FedPipe::Kind kind) { return kind == FedPipe::Kind::Named ? "named pipe" : "/dev/fd of a pipe"; }

FedPipe::FedPipe(Kind kind, const QString& folder, const QList<QByteArray>& pieces, const QString& name) {
    // A reader that goes away leaves the feeder with a write that fails, not
    // with the signal that would end the tests.
    std::signal(SIGPIPE, SIG_IGN);
    const auto feed = [this, pieces](int fd) {
        for (qsizetype i = 0; i < pieces.size() && !stop_; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            write_all(fd, pieces[i]);
        }
        ::close(fd);
    };
    if (kind == Kind::Anonymous) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        read_end_ = ends[0];
        write_end_ = ends[1];
        path_ = QStringLiteral("/dev/fd/") + QString::number(read_end_);
        feeder_ = std::thread([feed, fd = write_end_] { feed(fd); });
        return;
    }
    path_ = folder + u'/' + name;
    const QByteArray fifo = QFile::encodeName(path_);
    ::unlink(fifo.constData());
    if (::mkfifo(fifo.constData(), 0600) != 0) return;
    feeder_ = std::thread([this, feed, fifo] {
        // The write end opens once a reader has the pipe open.
        int fd = -1;
        while (!stop_ && (fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        feed(fd);
    });
}

FedPipe::~FedPipe() {
    stop_ = true;
    // A feeder blocked on a full pipe no one reads gets its write refused.
    if (read_end_ >= 0) ::close(read_end_);
    if (feeder_.joinable()) feeder_.join();
    // The FIFO goes; a file a tool wrote over its name stays.
    struct stat st {};
    const QByteArray fifo = QFile::encodeName(path_);
    if (read_end_ < 0 && ::lstat(fifo.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) ::unlink(fifo.constData());
}

}  // namespace testsupport
