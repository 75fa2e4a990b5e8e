/*
 * Keeps a process-wide table of folders held open, keyed by clean path, so that later work at such
 * a path goes through the open descriptor even when the name has come to mean another folder. A
 * HeldFolder enters its descriptor when constructed and takes it out on release; open_folder,
 * folder_held and staged_at look the path up, while entry_id and remove_file reach an entry's
 * parent through open_folder. The table and its count change only under held_mutex. A separate
 * mutex guards the step watch.
 */
#include "platform/files/held_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/temporaries.h"

namespace files {

namespace {

struct Held {
    quint64 token;
    QString path;
    int fd;
    const StagedFolder* staged;
};

std::mutex held_mutex;
std::vector<Held> held_folders;
// Changed under held_mutex but read without it, so that with nothing held the lookups skip both
// the lock and the cleaning of the path.
std::atomic<size_t> held_count{0};
// Raised before use, so the first token is 1 and 0 can mean a HeldFolder with no entry in the
// table.
quint64 next_token = 0;

std::mutex watch_mutex;
std::function<void(const char*)> step_watch;
std::atomic<bool> watching{false};


// The latest folder held at the path (clean_path), under the lock.
const Held* find_held(const QString& key) {
    // Searched from the back: of two folders held at one path the later answers, and the earlier
    // does again once that one is released.
    for (auto it = held_folders.rbegin(); it != held_folders.rend(); ++it)
        if (it->path == key) return &*it;
    return nullptr;
}

}  // namespace

QString clean_path(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

HeldFolder::HeldFolder(const QString& path, int fd) : path_(clean_path(path)), fd_(fd) {
    if (fd_ < 0) return;
    std::lock_guard<std::mutex> lock(held_mutex);
    token_ = ++next_token;
    held_folders.push_back(Held{token_, path_, fd_, nullptr});
    held_count.store(held_folders.size());
}

HeldFolder::~HeldFolder() { release(); }

// The table knows a folder by its token, not by the object's address, so a move leaves the entry
// alone; clearing the source keeps its destructor from removing the entry or closing the
// descriptor.
HeldFolder::HeldFolder(HeldFolder&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_), token_(other.token_) {
    other.fd_ = -1;
    other.token_ = 0;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        token_ = other.token_;
        other.fd_ = -1;
        other.token_ = 0;
    }
    return *this;
}

void HeldFolder::release() {
    if (token_ != 0) {
        // The entry goes before the descriptor is closed: open_folder copies descriptors under
        // this lock, and could otherwise copy a number already closed or reused.
        std::lock_guard<std::mutex> lock(held_mutex);
        std::erase_if(held_folders, [this](const Held& h) { return h.token == token_; });
        held_count.store(held_folders.size());
        token_ = 0;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void HeldFolder::mark_staged(const StagedFolder* staged) {
    std::lock_guard<std::mutex> lock(held_mutex);
    for (Held& h : held_folders)
        if (h.token == token_) h.staged = staged;
}

HeldFolder HeldFolder::open(const QString& path) {
    return HeldFolder(path, ::open(QFile::encodeName(clean_path(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

HeldFolder HeldFolder::open_safely(const QString& path, bool make, int* error) {
    const auto failed = [error](int code, int at) {
        if (at >= 0) ::close(at);
        if (error) *error = code != 0 ? code : EIO;
        return HeldFolder();
    };
    const QString clean = clean_path(path);
    QList<QByteArray> todo = QFile::encodeName(clean).split('/');
    int at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return failed(errno, -1);
    int links = 0;
    while (!todo.isEmpty()) {
        const QByteArray name = todo.takeFirst();
        if (name.isEmpty() || name == ".") continue;
        struct stat st {};
        if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !make) return failed(errno, at);
            // EEXIST means the name was made meanwhile by someone else; the second fstatat then
            // tells what stands there.
            if (::mkdirat(at, name.constData(), 0777) != 0 && errno != EEXIST) return failed(errno, at);
            if (::fstatat(at, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return failed(errno, at);
        }
        if (S_ISLNK(st.st_mode)) {
            // A link the user made where no one else may rename it is the
            // user's way to the folder; any other may be anyone's.
            const bool own = st.st_uid == ::geteuid() || st.st_uid == 0;
            if (++links > 40 || !own || temporaries::others_may_rename(at)) return failed(ELOOP, at);
            char target[4096];
            const ssize_t n = ::readlinkat(at, name.constData(), target, sizeof target);
            if (n <= 0 || n >= ssize_t(sizeof target)) return failed(n < 0 ? errno : ENAMETOOLONG, at);
            const QByteArray to(target, n);
            if (to.startsWith('/')) {
                ::close(at);
                at = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (at < 0) return failed(errno, -1);
            }
            todo = to.split('/') + todo;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) return failed(ENOTDIR, at);
        // Should a link have taken the name since fstatat looked, O_NOFOLLOW makes this fail
        // instead of following it unchecked.
        const int next = ::openat(at, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return failed(errno, at);
        ::close(at);
        at = next;
    }
    // The walk's O_PATH descriptors cannot list entries, so the folder reached is opened again for
    // reading, through "." and not by its name.
    const int fd = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int code = errno;
    ::close(at);
    if (fd < 0) return failed(code, -1);
    return HeldFolder(clean, fd);
}

int open_folder(const QString& path) {
    if (held_count.load() > 0) {
        const QString key = clean_path(path);
        std::lock_guard<std::mutex> lock(held_mutex);
        // Copied under the lock, so that the holder cannot close it first; the caller closes only
        // the copy.
        if (const Held* h = find_held(key)) return ::fcntl(h->fd, F_DUPFD_CLOEXEC, 0);
    }
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool folder_held(const QString& path, bool* staged) {
    if (staged) *staged = false;
    if (held_count.load() == 0) return false;
    const QString key = clean_path(path);
    std::lock_guard<std::mutex> lock(held_mutex);
    const Held* h = find_held(key);
    if (h && staged) *staged = h->staged != nullptr;
    return h != nullptr;
}

bool folder_staged(const QString& path) { return staged_at(path) != nullptr; }

StagedFolder* staged_at(const QString& path) {
    if (held_count.load() == 0) return nullptr;
    const QString key = clean_path(path);
    std::lock_guard<std::mutex> lock(held_mutex);
    const Held* h = find_held(key);
    return h ? const_cast<StagedFolder*>(h->staged) : nullptr;
}

EntryId entry_id(int dir, const QByteArray& name) {
    EntryId id;
    struct stat st {};
    if (dir < 0 || ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
}

EntryId entry_id(const QString& path) {
    const QFileInfo info(clean_path(path));
    const int dir = open_folder(info.absolutePath());
    const EntryId id = entry_id(dir, QFile::encodeName(info.fileName()));
    if (dir >= 0) ::close(dir);
    return id;
}

bool remove_file(const QString& path) {
    const QFileInfo info(clean_path(path));
    const int dir = open_folder(info.absolutePath());
    if (dir < 0) return false;
    // With no flags, unlinkat removes a link itself and refuses a folder.
    const bool gone = ::unlinkat(dir, QFile::encodeName(info.fileName()).constData(), 0) == 0;
    ::close(dir);
    return gone;
}

namespace testing {
void set_step_watch(std::function<void(const char* step)> watch) {
    std::lock_guard<std::mutex> lock(watch_mutex);
    step_watch = std::move(watch);
    watching.store(bool(step_watch));
}
}  // namespace testing

void watch_step(const char* step) {
    if (!watching.load()) return;
    // The watch is called from a copy, outside the lock, so it may itself call set_step_watch
    // without deadlock.
    std::function<void(const char*)> watch;
    {
        std::lock_guard<std::mutex> lock(watch_mutex);
        watch = step_watch;
    }
    if (watch) watch(step);
}

}  // namespace files
