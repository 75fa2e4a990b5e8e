#include "platform/files/safe_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

std::atomic<qint64> write_limit{-1};

// The umask, read without changing it (umask() would change it for every
// thread for a moment).
mode_t process_umask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint v = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return static_cast<mode_t>(v & 0777);
        }
    }
    return 022;
}

// How much of a write of n bytes the test limit lets through.
qint64 allowed(qint64 n) {
    qint64 left = write_limit.load();
    while (left >= 0) {
        const qint64 take = std::min(left, n);
        if (write_limit.compare_exchange_weak(left, left - take)) return take;
    }
    return n;
}

}  // namespace

namespace testing {
void set_write_limit(qint64 bytes) { write_limit.store(bytes < 0 ? -1 : bytes); }
}  // namespace testing

SafeFile::SafeFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {}

SafeFile::~SafeFile() { cancel(); }

bool SafeFile::fail(int code) {
    if (error_ == 0) error_ = code != 0 ? code : EIO;
    return false;
}

QString SafeFile::error_string() const {
    return error_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error_));
}

bool SafeFile::open() {
    cancel();
    error_ = 0;
    const QFileInfo info(target_);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                           QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    fd_ = fd;
    temp_ = pattern;
    return true;
}

bool SafeFile::write(const char* data, qint64 size) {
    if (fd_ < 0 || error_ != 0) return fail(error_ != 0 ? error_ : EBADF);
    while (size > 0) {
        const qint64 chunk = allowed(size);
        if (chunk == 0) return fail(ENOSPC);
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (n == 0) return fail(ENOSPC);
        data += n;
        size -= n;
    }
    return true;
}

bool SafeFile::commit() {
    if (fd_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    if (error_ == 0) {
        // The permissions of the file replaced, or of a new file.
        const QByteArray target = QFile::encodeName(target_);
        struct stat st {};
        const bool plain = ::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode);
        const mode_t mode = plain ? (st.st_mode & 07777) : (0666 & ~process_umask());
        if (::fchmod(fd_, mode) != 0) fail(errno);
    }
    if (error_ == 0 && ::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (error_ == 0 && std::rename(temp_.constData(), QFile::encodeName(target_).constData()) != 0)
        fail(errno);
    if (error_ != 0) {
        ::unlink(temp_.constData());
        temp_.clear();
        return false;
    }
    temp_.clear();
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeFile::cancel() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(temp_.constData());
        temp_.clear();
    }
}

bool SafeFile::read_back(qint64 offset, char* data, qint64 size) const {
    if (fd_ < 0 || offset < 0 || size < 0) return false;
    while (size > 0) {
        const ssize_t n = ::pread(fd_, data, static_cast<size_t>(size), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        offset += n;
        size -= n;
    }
    return true;
}

bool write_file_safely(const QString& target, const QByteArray& bytes, QString* error, int* code) {
    SafeFile file(target);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok) {
        if (error) *error = file.error_string();
        if (code) *code = file.error_code();
    }
    return ok;
}

}  // namespace files
