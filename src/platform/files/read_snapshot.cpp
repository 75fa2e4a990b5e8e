/*
 * Records which plain file a descriptor has open, with its size and modification time, and later
 * compares both the descriptor and the name with that record. A constructor fills the record,
 * after which unchanged() may be asked repeatedly; a snapshot never filled answers true. A mutex
 * guards the test hook.
 */
#include "platform/files/read_snapshot.h"

#include <QFile>

#include <mutex>
#include <sys/stat.h>

namespace files {

namespace {

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; }

std::mutex hook_mutex;
std::function<void(const QString&)> before_check;

void run_hook(const QString& path) {
    std::function<void(const QString&)> hook;
    {
        std::lock_guard<std::mutex> lock(hook_mutex);
        hook = before_check;
    }
    // Run outside the lock, so the hook may replace itself.
    if (hook) hook(path);
}

}  // namespace

ReadSnapshot::ReadSnapshot(int fd, const QString& path) : path_(path) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    plain_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    size_ = st.st_size;
    mtime_ns_ = nanoseconds(st.st_mtim);
}

ReadSnapshot::ReadSnapshot(const QFile& file) : ReadSnapshot(file.handle(), file.fileName()) {}

bool ReadSnapshot::unchanged(int fd) const {
    if (!plain_) return true;
    run_hook(path_);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != device_ || st.st_ino != inode_ || st.st_size != size_ ||
        nanoseconds(st.st_mtim) != mtime_ns_)
        return false;
    // The name may now be another file's, the one read having lost it.
    struct stat named {};
    // stat follows links, so a link still leading to the recorded inode passes; a name that is
    // gone fails.
    return ::stat(QFile::encodeName(path_).constData(), &named) == 0 && named.st_dev == device_ &&
           named.st_ino == inode_;
}

bool ReadSnapshot::unchanged(const QFile& file) const { return unchanged(file.handle()); }

namespace testing {
void set_before_read_check(std::function<void(const QString& path)> hook) {
    std::lock_guard<std::mutex> lock(hook_mutex);
    before_check = std::move(hook);
}
}  // namespace testing

}  // namespace files
