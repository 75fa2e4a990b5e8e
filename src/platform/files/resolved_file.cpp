#include "platform/files/resolved_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

QByteArray g_descriptor_folder;  // set by tests only, before any thread asks

ResolvedFile by_file_info(const QString& name) {
    const QFileInfo info(name);
    ResolvedFile r;
    r.exists = info.exists();
    if (!r.exists) return r;
    r.regular = info.isFile();
    r.folder = info.isDir();
    r.path = info.canonicalFilePath();
    r.size = info.size();
    r.mtime_ms = info.lastModified().toMSecsSinceEpoch();
    return r;
}

// The process's folder of descriptors, opened once (its entries are read
// by number, without walking /proc/self again for each); -1: none. A child
// made by fork opens its own.
std::atomic<int> g_descriptors{-2};

void forget_descriptors_in_child() { g_descriptors.store(-2, std::memory_order_relaxed); }

int descriptors() {
    int fd = g_descriptors.load(std::memory_order_acquire);
    if (fd != -2) return fd;
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, forget_descriptors_in_child); });
    fd = ::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fd = -1;
    int expected = -2;
    if (!g_descriptors.compare_exchange_strong(expected, fd, std::memory_order_acq_rel)) {
        if (fd >= 0) ::close(fd);  // another thread's came first
        fd = expected;
    }
    return fd;
}

// The name of the file open at fd, as the kernel holds it; "" where it
// cannot be told (no /proc, a file unlinked since, a root out of reach).
QByteArray open_name(int fd) {
    char buf[PATH_MAX + 1];
    ssize_t n = -1;
    if (g_descriptor_folder.isEmpty()) {
        const int dir = descriptors();
        if (dir < 0) return {};
        char number[24];
        std::snprintf(number, sizeof number, "%d", fd);
        n = ::readlinkat(dir, number, buf, sizeof buf);
    } else {
        const QByteArray link = g_descriptor_folder + '/' + QByteArray::number(fd);
        n = ::readlink(link.constData(), buf, sizeof buf);
    }
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf) || buf[0] != '/') return {};
    QByteArray out(buf, n);
    if (out.endsWith(" (deleted)")) return {};
    return out;
}

}  // namespace

namespace {

enum class Opened { Missing, Other, Resolved };

// Opens the name for its path alone and reads the name the kernel holds
// for it (and, given st, its status); Other where the answer must be
// QFileInfo's.
Opened open_resolved(const QString& name, QByteArray* real, struct stat* st) {
    if (name.isEmpty() || name.contains(QChar(0))) return Opened::Missing;
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::open(native.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Opened::Missing;
        return Opened::Other;  // e.g. a link loop, no search right, no descriptor left
    }
    const bool known = !st || ::fstat(fd, st) == 0;
    if (known) *real = open_name(fd);
    ::close(fd);
    return real->isEmpty() ? Opened::Other : Opened::Resolved;
}

}  // namespace

QString canonical_path(const QString& name) {
    QByteArray real;
    switch (open_resolved(name, &real, nullptr)) {
    case Opened::Missing:
        return {};
    case Opened::Other:
        return QFileInfo(name).canonicalFilePath();
    case Opened::Resolved:
        break;
    }
    return QDir::cleanPath(QFile::decodeName(real));
}

bool regular_file_in(const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (path.contains(QChar(0)) || ::lstat(native.constData(), &st) != 0) return false;
    const bool plain_name = !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
    if (S_ISREG(st.st_mode) && plain_name) return true;
    if (!S_ISLNK(st.st_mode) && plain_name) return false;
    // A link: where it leads must be a plain file inside the folder.
    const ResolvedFile file = resolve(path);
    if (!file.regular) return false;
    return file.path.startsWith(canonical_path(folder) + QLatin1Char('/'));
}

ResolvedFile resolve(const QString& name) {
    QByteArray real;
    struct stat st {};
    switch (open_resolved(name, &real, &st)) {
    case Opened::Missing:
        return {};
    case Opened::Other:
        return by_file_info(name);
    case Opened::Resolved:
        break;
    }
    ResolvedFile r;
    r.exists = true;
    r.regular = S_ISREG(st.st_mode);
    r.folder = S_ISDIR(st.st_mode);
    r.path = QDir::cleanPath(QFile::decodeName(real));
    r.size = st.st_size;
    r.mtime_ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    return r;
}

namespace testing {
void set_descriptor_folder(const QByteArray& folder) { g_descriptor_folder = folder; }
}  // namespace testing

}  // namespace files
