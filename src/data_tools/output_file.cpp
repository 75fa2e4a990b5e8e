#include "data_tools/output_file.h"

#include "platform/files/file_names.h"

#include <QFile>
#include <QIODevice>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace data_tools {

namespace {
constexpr qsizetype buffer_size = qsizetype(1) << 20;

// A hidden name beside the target, unlikely to be taken.
QByteArray temp_name(const QByteArray& target) {
    static std::mt19937_64 names{std::random_device{}()};
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = target.left(slash + 1);
    QByteArray name = target.mid(slash + 1);
    if (name.size() > 200) name = "kelvory";
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray tail;
    for (int i = 0; i < 8; ++i) tail += alphabet[names() % (sizeof alphabet - 1)];
    return dir + '.' + name + '.' + tail;
}
}  // namespace

QString unable_to_read(const QString& path) {
    return QStringLiteral("Unable to read ") + files::FileName(path);
}
QString unable_to_create(const QString& path) {
    return QStringLiteral("Unable to create ") + files::FileName(path);
}
QString unable_to_write(const QString& path) {
    return QStringLiteral("Unable to write ") + files::FileName(path);
}

OutputFile::OutputFile(const QString& path) : path_(path) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open() {
    // Writing into a link writes into the file it names, as an editor would.
    QFileInfo info(path_);
    const QString real = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    target_ = QFile::encodeName(real);
    struct stat old {};
    const bool replacing = ::stat(target_.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        failed_ = open_failed_ = true;
        return false;
    }
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temp_ = temp_name(target_);
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        failed_ = open_failed_ = true;
        return false;
    }
    if (replacing) ::fchmod(fd_, old.st_mode & 07777);
    opened_ = true;
    buf_.reserve(buffer_size);
    return true;
}

bool OutputFile::write_out(const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void OutputFile::flush() {
    if (buf_.isEmpty()) return;
    if (!failed_ && !write_out(buf_.constData(), buf_.size())) failed_ = true;
    buf_.resize(0);
}

void OutputFile::write(QByteArrayView bytes) {
    if (failed_ || !opened_) return;
    if (buf_.size() + bytes.size() > buffer_size) {
        flush();
        if (bytes.size() >= buffer_size) {
            if (!write_out(bytes.data(), bytes.size())) failed_ = true;
            return;
        }
    }
    buf_.append(bytes.data(), bytes.size());
}

void OutputFile::put(char c) {
    if (failed_ || !opened_) return;
    if (buf_.size() >= buffer_size) flush();
    buf_.append(c);
}

bool OutputFile::copy_from(QIODevice& in, const std::function<void()>& after_block) {
    if (failed_ || !opened_) return true;
    flush();
    // File to file, the kernel copies (as cat does), when it can.
    if (auto* file = qobject_cast<QFile*>(&in); file && file->handle() >= 0 && !file->isTextModeEnabled()) {
        constexpr size_t chunk = size_t(64) << 20;
        for (;;) {
            const ssize_t n = ::copy_file_range(file->handle(), nullptr, fd_, nullptr, chunk, 0);
            if (n == 0) return true;
            if (n < 0) {
                if (errno == EINTR) continue;
                break;  // not for these files: copy through the buffer
            }
            if (after_block) after_block();
        }
        if (errno == EIO) return false;
        if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
            failed_ = true;
            return true;
        }
    }
    // The buffer itself takes each block: no copy between reading and writing.
    buf_.resize(buffer_size);
    for (;;) {
        const qint64 n = in.read(buf_.data(), buffer_size);
        if (n < 0) {
            buf_.resize(0);
            return false;
        }
        if (n == 0) break;
        if (!write_out(buf_.constData(), n)) {
            failed_ = true;
            break;
        }
        if (after_block) after_block();
    }
    buf_.resize(0);
    return true;
}

bool OutputFile::commit() {
    if (!opened_) return false;
    flush();
    opened_ = false;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (failed_ || !closed || ::rename(temp_.constData(), target_.constData()) != 0) {
        failed_ = true;
        ::unlink(temp_.constData());
        return false;
    }
    return true;
}

void OutputFile::discard() {
    if (!opened_) return;
    opened_ = false;
    buf_.clear();
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.constData());
}

QString OutputFile::error_message() const {
    return open_failed_ ? unable_to_create(path_) : unable_to_write(path_);
}

}  // namespace data_tools
