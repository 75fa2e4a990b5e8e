#pragma once

// Inode flags (chattr +i, +a) on a test's files and folders, set for real
// where the system lets the process: it needs CAP_LINUX_IMMUTABLE and a file
// system that keeps the flags. Elsewhere the setting fails with the system's
// error and the test takes the case through a seam instead.

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

// Adds and removes inode flags of a file or folder: 0, or the system's error.
inline int change_inode_flags(const QString& path, int add, int remove) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    int flags = 0;
    int error = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else {
        flags = (flags | add) & ~remove;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) error = errno;
    }
    ::close(fd);
    return error;
}

// Flags set on a file or folder while the object lives: the destructor
// clears them, so that the test's temporary folder can go.
class InodeFlags {
public:
    InodeFlags(QString path, int flags) : path_(std::move(path)), flags_(flags) {
        error_ = change_inode_flags(path_, flags_, 0);
    }
    ~InodeFlags() {
        if (error_ == 0) change_inode_flags(path_, 0, flags_);
    }
    InodeFlags(const InodeFlags&) = delete;
    InodeFlags& operator=(const InodeFlags&) = delete;
    bool set() const { return error_ == 0; }
    int error() const { return error_; }

private:
    QString path_;
    int flags_;
    int error_ = 0;
};

// Whether an error of setting flags says that the system cannot set them
// for this process here (rather than that the test did something wrong).
inline bool flags_not_allowed_here(int error) {
    return error == EPERM || error == ENOTTY || error == EOPNOTSUPP || error == EINVAL || error == EACCES;
}

}  // namespace testsupport
