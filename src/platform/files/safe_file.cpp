#include "platform/files/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

using temporaries::Kind;

namespace {

std::atomic<qint64> write_limit{-1};

// How much of a write of n bytes the test limit lets through.
qint64 allowed(qint64 n) {
    qint64 left = write_limit.load();
    while (left >= 0) {
        const qint64 take = std::min(left, n);
        if (write_limit.compare_exchange_weak(left, left - take)) return take;
    }
    return n;
}

QString strerror_text(int code) { return code == 0 ? QString() : QString::fromLocal8Bit(std::strerror(code)); }


// The file as a device for Qt's writers.
class Device final : public QIODevice {
public:
    explicit Device(SafeFile& file) : file_(file) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (file_.write(data, size)) return size;
        setErrorString(file_.error_string());
        return -1;
    }

private:
    SafeFile& file_;
};

std::mutex folder_test_mutex;
std::function<bool(const char*)> folder_step_hook;
std::atomic<bool> no_name_exchange{false};

// Where one sync of the file system stops costing more than a sync of each
// file's data on a disk that others keep busy (below it a sync of each file
// is the faster, by 12 times for one file and twice for 100; on a quiet disk
// the file system's sync is the faster from 10 files): measured by
// bench/sync_bench.cpp.
constexpr qsizetype kFileSystemSyncFrom = 300;
std::atomic<qsizetype> file_system_sync_from{-1};
std::atomic<qint64> file_system_syncs{0}, file_data_syncs{0};

int sync_file_system(int fd) {
    ++file_system_syncs;
    return ::syncfs(fd);
}

int sync_file_data(int fd) {
    ++file_data_syncs;
    return ::fdatasync(fd);
}

// False when a test stops put_folder_in_place before this step.
bool step(const char* name) {
    std::lock_guard<std::mutex> lock(folder_test_mutex);
    return !folder_step_hook || folder_step_hook(name);
}

// ---- Who may use a new file -----------------------------------------------------------

// The folders whose new files take the access the files of the folder they
// replace had (a StagedFolder over a folder whose files were all alike), by
// their cleaned absolute paths.
std::mutex file_access_mutex;
std::vector<std::pair<QString, access::Access>> folder_file_access;


access::Access file_access_in(const QString& folder) {
    std::lock_guard<std::mutex> lock(file_access_mutex);
    if (folder_file_access.empty()) return {};
    const QString key = clean_path(folder);
    for (const auto& [path, a] : folder_file_access)
        if (path == key) return a;
    return {};
}

// The access the plain files directly in the folder open at dir share,
// where they all share one (unknown where they differ or there is none).
access::Access shared_file_access(int dir) {
    access::Access shared;
    const int list = dir >= 0 ? ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* d = list >= 0 ? ::fdopendir(list) : nullptr;
    if (!d) {
        if (list >= 0) ::close(list);
        return shared;
    }
    bool first = true;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const access::Access a = access::at(list, QByteArray(e->d_name));
        if (!a.known || a.folder) continue;
        if (first) shared = a;
        else if (a != shared) shared = access::Access{};
        first = false;
        if (!shared.known) break;
    }
    ::closedir(d);
    return shared;
}

// The longest name the folder open at dir allows (255 where it does not say).
long longest_name_at(int dir) {
    const long n = ::fpathconf(dir, _PC_NAME_MAX);
    return n > 0 ? n : 255;
}

// Renames from to to (each a name in a folder open) unless something
// stands at to.
int rename_to_free(int from_dir, const QByteArray& from, int to_dir, const QByteArray& to) {
    int done = ::renameat2(from_dir, from.constData(), to_dir, to.constData(), RENAME_NOREPLACE);
    if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: a folder appearing meanwhile is
        // left alone unless it is empty.
        struct stat st {};
        if (::fstatat(to_dir, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return -1;
        }
        done = ::renameat(from_dir, from.constData(), to_dir, to.constData());
    }
    return done;
}

// Whether the entry `name` of the folder open at dir is the one (dev, ino).
bool holds(int dir, const QByteArray& name, dev_t dev, ino_t ino) {
    struct stat st {};
    return ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == dev && st.st_ino == ino;
}

// Gives the unnamed file open at fd the name `name` in the folder open at dir.
bool link_unnamed(int fd, int dir, const QByteArray& name) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, dir, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// How the temporaries of the folder open at dir are named; a folder made
// for the job alone (own) holds no one else's entries: nothing there needs
// binding.
TemporaryNames temporary_names(int dir, bool own) {
    return TemporaryNames{longest_name_at(dir),
                          !own && temporaries::others_may_rename(dir) && temporaries::can_bind(dir)};
}

// A new temporary file of this kind for the output named output, in the
// folder open at dir, made as a person's own new file is (0666 less the
// umask, or as the folder's default ACL says), open to read and write; its
// name in *made. A name to be bound is bound to it from the first: the file
// is made without a name and named once its identity is known (where the
// file system makes no unnamed file: renamed to that name at once). -1
// (errno set) when none can be made.
int make_temporary_file(int dir, const QByteArray& output, Kind kind, QByteArray* made, const TemporaryNames& names) {
    const long name_max = names.name_max;
    const bool bind = names.bind;
    temporaries::Identity id;
    if (bind) {
        const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            const QByteArray name = temporaries::identity_of(fd, {}, &id)
                                        ? temporaries::bound_name(output, kind, name_max, id)
                                        : QByteArray();
            if (!name.isEmpty() && link_unnamed(fd, dir, name)) {
                *made = name;
                return fd;
            }
            ::close(fd);
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaries::fresh_name(output, kind, name_max);
        const int fd = ::openat(dir, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        *made = name;
        if (bind && temporaries::identity_of(fd, {}, &id)) {
            const QByteArray bound = temporaries::bound_name(output, kind, name_max, id);
            if (!bound.isEmpty() && rename_to_free(dir, name, dir, bound) == 0) *made = bound;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// The identity of the file open at fd: its device and inode, and its birth
// time where its file system tells it (0 otherwise).
temporaries::Identity identity_of_file(int fd) {
    temporaries::Identity id;
    if (temporaries::identity_of(fd, {}, &id)) return id;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        id.dev = st.st_dev;
        id.ino = st.st_ino;
    }
    return id;
}

}  // namespace

void sync_folder(const QString& folder) {
    const int dir = open_folder(folder);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

namespace testing {
void set_write_limit(qint64 bytes) { write_limit.store(bytes < 0 ? -1 : bytes); }
void set_folder_step_hook(std::function<bool(const char*)> hook) {
    std::lock_guard<std::mutex> lock(folder_test_mutex);
    folder_step_hook = std::move(hook);
}
void set_no_name_exchange(bool no_exchange) { no_name_exchange.store(no_exchange); }
void set_file_system_sync_from(qsizetype files) { file_system_sync_from.store(files < 0 ? -1 : files); }
SyncCounts sync_counts() { return SyncCounts{file_system_syncs.load(), file_data_syncs.load()}; }
}  // namespace testing

// ---- SafeFile ---------------------------------------------------------------------

SafeFile::SafeFile(const QString& target, SafeFileBatch* batch)
    : target_(QFileInfo(target).absoluteFilePath()), batch_(batch) {}

SafeFile::~SafeFile() { cancel(); }

bool SafeFile::fail(int code) {
    if (error_ == 0) error_ = code != 0 ? code : EIO;
    return false;
}

QString SafeFile::error_string() const { return strerror_text(error_); }

bool SafeFile::open() {
    cancel();
    error_ = 0;
    open_failed_ = false;
    target_ino_ = 0;
    const QFileInfo info(target_);
    const QString folder = info.absolutePath();
    name_ = QFile::encodeName(info.fileName());
    // The target's folder, opened once: everything from here on is done by
    // names in it.
    errno = 0;
    bool staged = false;
    const bool held = folder_held(folder, &staged);
    if (held) watch_step("write");
    TemporaryNames names;
    if (batch_) {
        dir_ = batch_->folder(folder, name_, &names);
        own_dir_ = false;
    } else {
        dir_ = open_folder(folder);
        own_dir_ = dir_ >= 0;
        if (dir_ >= 0) names = temporary_names(dir_, staged);
    }
    if (dir_ < 0) {
        open_failed_ = true;
        return fail(errno != 0 ? errno : ENOENT);
    }
    struct stat st {};
    if (::fstatat(dir_, name_.constData(), &st, 0) == 0 && S_ISDIR(st.st_mode)) {
        open_failed_ = true;
        return fail(EISDIR);
    }
    // A hidden name with the program's mark beside the target, once the new
    // files that killed jobs left for this target are gone. A folder made
    // for this job alone (StagedFolder, SyncedFolder) holds no leftovers.
    if (!batch_ && !staged && !SyncedFolder::covers(folder)) {
        visit_ = temporaries::Visit(folder);
        visit_.clear(name_, Kind::NewFile);
    }
    QByteArray made;
    const int fd = make_temporary_file(dir_, name_, Kind::NewFile, &made, names);
    if (fd < 0) {
        const int code = errno;
        visit_.leave();
        open_failed_ = true;
        return fail(code);
    }
    fd_ = fd;
    temp_ = made;
    made_ = applied_ = access::of(fd);
    // The file it replaces (or its folder's rule) decides who may read it
    // from the start.
    if (take_access()) return true;
    cancel();
    open_failed_ = true;
    return false;
}

bool SafeFile::write_out(const char* data, qint64 size) {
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

bool SafeFile::flush() {
    if (buf_.isEmpty()) return error_ == 0;
    const bool ok = error_ == 0 && write_out(buf_.constData(), buf_.size());
    buf_.resize(0);
    return ok;
}

bool SafeFile::write(const char* data, qint64 size) {
    if (fd_ < 0 || error_ != 0) return fail(error_ != 0 ? error_ : EBADF);
    if (buf_.size() + size > buffer_size) {
        if (!flush()) return false;
        // A large block goes to the file as it is.
        if (size >= buffer_size) return write_out(data, size);
    }
    if (buf_.capacity() < buffer_size) buf_.reserve(buffer_size);
    buf_.append(data, size);
    return true;
}

bool SafeFile::put_slow(char c) { return write(&c, 1); }

bool SafeFile::truncate(qint64 size) {
    if (fd_ < 0 || error_ != 0 || size < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail(errno);
    const qint64 on_disk = st.st_size;
    if (size >= on_disk) {
        if (size - on_disk > buf_.size()) return false;
        buf_.resize(size - on_disk);
        return true;
    }
    buf_.resize(0);
    if (::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) < 0) return fail(errno);
    return true;
}

bool SafeFile::copy_from(QIODevice& in, const std::function<void()>& after_block) {
    if (fd_ < 0 || error_ != 0) return true;
    if (!flush()) return true;
    // File to file, the kernel copies (as cat does), when it can; a buffered
    // QFile may hold bytes read ahead, so it is read through Qt.
    auto* file = qobject_cast<QFile*>(&in);
    if (file && file->handle() >= 0 && (file->openMode() & QIODevice::Unbuffered) && !file->isTextModeEnabled() &&
        write_limit.load() < 0) {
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
            fail(errno);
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
        if (!write_out(buf_.constData(), n)) break;
        if (after_block) after_block();
    }
    buf_.resize(0);
    return true;
}

QIODevice* SafeFile::device() {
    if (!device_) device_ = std::make_unique<Device>(*this);
    return device_.get();
}

bool SafeFile::take_access() {
    // The plain file replaced keeps its access; the files of a folder that
    // replaces one take what its files had, where they all had the same;
    // any other gets what a person's own new file gets here.
    // Read again only where the target has changed since it was read.
    struct stat st {};
    access::Access wanted;
    if (::fstatat(dir_, name_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (qulonglong(st.st_ino) != target_ino_ || st.st_ctim.tv_sec != target_changed_ ||
            st.st_ctim.tv_nsec != target_changed_ns_) {
            target_access_ = access::at(dir_, name_, &st);
            target_ino_ = st.st_ino;
            target_changed_ = st.st_ctim.tv_sec;
            target_changed_ns_ = st.st_ctim.tv_nsec;
        }
        wanted = target_access_;
    }
    if (!wanted.known || wanted.folder) wanted = file_access_in(QFileInfo(target_).absolutePath());
    if (!wanted.known) wanted = made_;
    if (wanted == applied_) return true;
    if (!access::give(fd_, wanted)) return fail(errno);
    applied_ = wanted;
    return true;
}

bool SafeFile::commit() {
    if (fd_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    if (batch_) {
        flush();
        buf_ = QByteArray();
        if (error_ == 0) take_access();
        if (error_ == 0) {
            batch_->take(fd_, temp_, name_, dir_, target_);
            fd_ = -1;
            temp_.clear();
            visit_.leave();
            return true;
        }
    }
    QString folder;
    if (!sync() || !place(&folder)) return false;
    if (!folder.isEmpty()) sync_folder(folder);
    return true;
}

bool SafeFile::sync() {
    if (fd_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    flush();
    buf_ = QByteArray();
    if (error_ == 0) take_access();
    // A file of a folder synced once writes its data now, or waits for the
    // folder's sync (SyncedFolder); the folder's names reach the disk with
    // that sync.
    const SyncedFolder::CommitSync how = SyncedFolder::commit_sync(QFileInfo(target_).absolutePath());
    own_sync_ = how == SyncedFolder::CommitSync::Alone;
    if (error_ == 0 && own_sync_ && ::fsync(fd_) != 0) fail(errno);
    if (error_ == 0 && how == SyncedFolder::CommitSync::Data && sync_file_data(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (error_ != 0) {
        cancel();
        return false;
    }
    return true;
}

bool SafeFile::place(QString* folder_to_sync) {
    if (folder_to_sync) folder_to_sync->clear();
    if (fd_ >= 0 || temp_.isEmpty() || dir_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    if (error_ == 0 && ::renameat(dir_, temp_.constData(), dir_, name_.constData()) != 0) fail(errno);
    if (error_ != 0) {
        cancel();
        return false;
    }
    temp_.clear();
    visit_.leave();
    if (own_sync_) {
        if (folder_to_sync) *folder_to_sync = QFileInfo(target_).absolutePath();
        else ::fsync(dir_);
    }
    cancel();  // its folder is let go
    return true;
}

void SafeFile::cancel() {
    buf_ = QByteArray();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        if (dir_ >= 0) ::unlinkat(dir_, temp_.constData(), 0);
        temp_.clear();
    }
    if (own_dir_ && dir_ >= 0) ::close(dir_);
    dir_ = -1;
    own_dir_ = false;
    visit_.leave();
}

bool SafeFile::read_back(qint64 offset, char* data, qint64 size) const {
    if (fd_ < 0 || offset < 0 || size < 0) return false;
    // The bytes up to the file's length are in the file, those after it
    // still in the buffer.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    const qint64 on_disk = st.st_size;
    while (size > 0 && offset < on_disk) {
        const qint64 want = std::min(size, on_disk - offset);
        const ssize_t n = ::pread(fd_, data, static_cast<size_t>(want), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        offset += n;
        size -= n;
    }
    if (size == 0) return true;
    const qint64 at = offset - on_disk;
    if (at + size > buf_.size()) return false;
    std::memcpy(data, buf_.constData() + at, static_cast<size_t>(size));
    return true;
}

// ---- SafeFileBatch ----------------------------------------------------------------

SafeFileBatch::~SafeFileBatch() {
    cancel();
    drop_lists();
    for (const auto& f : folders_)
        if (f->fd >= 0) ::close(f->fd);
}

int SafeFileBatch::folder(const QString& path, const QByteArray& name, TemporaryNames* names) {
    // The folder is opened and read once for every file of the batch that
    // goes there.
    for (const auto& f : folders_) {
        if (f->path != path) continue;
        if (!f->staged) f->visit.clear(name, Kind::NewFile);
        *names = f->names;
        return f->fd;
    }
    const int fd = open_folder(path);
    if (fd < 0) return -1;
    auto f = std::make_unique<Folder>();
    f->path = path;
    f->fd = fd;
    f->staged = folder_staged(path);
    f->names = temporary_names(fd, f->staged);
    *names = f->names;
    if (!f->staged) {
        f->visit = temporaries::Visit(path);
        f->visit.clear(name, Kind::NewFile);
    }
    folders_.push_back(std::move(f));
    return fd;
}

QString SafeFileBatch::error_string() const { return strerror_text(error_); }

void SafeFileBatch::fail(const Entry& e, int code) {
    ::unlinkat(folders_[e.folder]->fd, e.temp.constData(), 0);
    if (error_ != 0) return;
    error_ = code != 0 ? code : EIO;
    failed_ = e.target;
}

void SafeFileBatch::take(int fd, QByteArray temp, QByteArray name, int dir, const QString& target) {
    size_t folder = 0;
    while (folder < folders_.size() && folders_[folder]->fd != dir) ++folder;
    open_.push_back(Entry{fd, std::move(temp), std::move(name), target, folder, identity_of_file(fd)});
    if (open_.size() >= max_open) sync_open();
}

void SafeFileBatch::sync_open() {
    // Many files: one sync of each file system writes all of them at once,
    // with the journal that holds their sizes and places; the first file
    // opened on it is the one asked, so a failure since then is reported.
    // Each file's own wait then finds its bytes written and reports that
    // file's own failure. A few files, or where the file system's sync
    // failed: each file's data is synced alone.
    QHash<dev_t, bool> file_systems;
    std::vector<bool> on_disk(open_.size(), false);
    // A batch holds at most max_open files open: as many are many.
    const bool together = static_cast<qsizetype>(open_.size()) >=
                          std::min(static_cast<qsizetype>(max_open), SyncedFolder::file_system_sync_from());
    for (size_t i = 0; together && i < open_.size(); ++i) {
        struct stat st {};
        if (::fstat(open_[i].fd, &st) != 0) continue;
        auto it = file_systems.find(st.st_dev);
        if (it == file_systems.end()) it = file_systems.insert(st.st_dev, sync_file_system(open_[i].fd) == 0);
        on_disk[i] = *it;
    }
    for (size_t i = 0; i < open_.size(); ++i) {
        Entry& e = open_[i];
        int code = 0;
        if (on_disk[i] && ::sync_file_range(e.fd, 0, 0,
                                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            code = errno;
        if (!on_disk[i] || code == EINVAL || code == ENOSYS || code == ESPIPE)
            code = sync_file_data(e.fd) == 0 ? 0 : errno;
        if (::close(e.fd) != 0 && code == 0) code = errno;
        e.fd = -1;
        if (code != 0) {
            fail(e, code);
            continue;
        }
        synced_.push_back(std::move(e));
    }
    open_.clear();
}

bool SafeFileBatch::finish() {
    sync_open();
    // A file that could not be brought to the disk keeps every file of the
    // batch out of place.
    if (error_ != 0) {
        cancel();
        return false;
    }
    write_lists();
    // Each file exchanges names with what stands at its target, so the old
    // file waits under the hidden name until every file is in place, and a
    // rename that fails gives every target its old file back.
    struct Placed {
        int dir;
        QByteArray temp, target;
        bool holds_old;  // the hidden name holds what stood at the target
    };
    std::vector<Placed> placed;
    placed.reserve(synced_.size());
    std::vector<bool> touched(folders_.size(), false);
    // The targets of one batch mostly all stand or all are new: each file
    // first tries the way the one before it took.
    bool old_expected = true;
    size_t i = 0;
    for (; i < synced_.size(); ++i) {
        const Entry& e = synced_[i];
        const int dir = folders_[e.folder]->fd;
        const auto exchange = [&] {
            return ::renameat2(dir, e.temp.constData(), dir, e.name.constData(), RENAME_EXCHANGE) == 0;
        };
        const auto rename_new = [&] {
            return ::renameat2(dir, e.temp.constData(), dir, e.name.constData(), RENAME_NOREPLACE) == 0;
        };
        if (!folders_[e.folder]->staged) watch_step("place");
        enum { Failed, Exchanged, Renamed } how = Failed;
        if (old_expected) {
            if (exchange()) how = Exchanged;
            else if (errno == ENOENT && rename_new()) how = Renamed;
        } else {
            if (rename_new()) how = Renamed;
            else if (errno == EEXIST && exchange()) how = Exchanged;
        }
        int code = 0;
        const bool holds_old = how == Exchanged;
        bool undoable = true;
        if (how != Failed) {
            old_expected = holds_old;
            struct stat st {};
            if (holds_old && ::fstatat(dir, e.temp.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
                // A folder that came to the name meanwhile is never replaced.
                exchange();
                code = EISDIR;
            }
        } else if (errno != EINVAL && errno != ENOSYS) {
            code = errno;
        } else {
            // A file system that cannot exchange names: the old file goes
            // with the rename.
            undoable = false;
            if (::renameat(dir, e.temp.constData(), dir, e.name.constData()) != 0) code = errno;
        }
        if (code != 0) {
            fail(e, code);
            break;
        }
        touched[e.folder] = true;
        if (undoable) placed.push_back(Placed{dir, e.temp, e.name, holds_old});
    }
    if (i < synced_.size()) {
        for (size_t j = i + 1; j < synced_.size(); ++j)
            ::unlinkat(folders_[synced_[j].folder]->fd, synced_[j].temp.constData(), 0);
        for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
            if (!p->holds_old) ::unlinkat(p->dir, p->target.constData(), 0);
            else if (::renameat2(p->dir, p->temp.constData(), p->dir, p->target.constData(), RENAME_EXCHANGE) == 0)
                ::unlinkat(p->dir, p->temp.constData(), 0);
        }
    }
    const bool listed = !lists_.empty();
    synced_.clear();
    for (size_t f = 0; f < folders_.size(); ++f)
        if (touched[f]) ::fsync(folders_[f]->fd);
    if (error_ == 0 && listed) watch_step("placed");
    if (error_ == 0)
        for (const Placed& p : placed)
            if (p.holds_old) ::unlinkat(p.dir, p.temp.constData(), 0);
    drop_lists();
    return error_ == 0;
}

void SafeFileBatch::cancel() {
    for (const Entry& e : open_) {
        ::close(e.fd);
        ::unlinkat(folders_[e.folder]->fd, e.temp.constData(), 0);
    }
    open_.clear();
    for (const Entry& e : synced_) ::unlinkat(folders_[e.folder]->fd, e.temp.constData(), 0);
    synced_.clear();
}

namespace {

constexpr char kListHead[] = "kelvory batch\n";

QByteArray list_line(const QByteArray& temp, const QByteArray& target, const temporaries::Identity& id) {
    return temp.toHex() + ' ' + target.toHex() + ' ' + QByteArray::number(id.dev, 16) + ' ' +
           QByteArray::number(id.ino, 16) + ' ' + QByteArray::number(id.born) + ' ' + QByteArray::number(id.born_ns) +
           '\n';
}

// Writes the whole of bytes to fd.
bool write_all(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= n;
    }
    return true;
}

}  // namespace

void SafeFileBatch::write_lists() {
    std::map<size_t, QByteArray> texts;
    for (const Entry& e : synced_) {
        if (folders_[e.folder]->staged) continue;
        QByteArray& text = texts[e.folder];
        if (text.isEmpty()) text = kListHead;
        text += list_line(e.temp, e.name, e.id);
    }
    for (const auto& [folder, text] : texts) {
        const int dir = folders_[folder]->fd;
        const Entry& first = *std::find_if(synced_.begin(), synced_.end(), [f = folder](const Entry& e) {
            return e.folder == f;
        });
        QByteArray made;
        const int fd = make_temporary_file(dir, first.name, Kind::Batch, &made, folders_[folder]->names);
        // A list that cannot be written (a full disk) leaves the batch as
        // it would be without one: whole unless it is killed meanwhile. It
        // is there for a kill, which leaves what was written: it is not
        // brought to the disk on its own.
        bool written = fd >= 0 && write_all(fd, text);
        if (fd >= 0 && ::close(fd) != 0) written = false;
        if (!written) {
            if (fd >= 0) ::unlinkat(dir, made.constData(), 0);
            continue;
        }
        lists_[folder] = made;
    }
}

void SafeFileBatch::drop_lists() {
    for (const auto& [folder, name] : lists_) ::unlinkat(folders_[folder]->fd, name.constData(), 0);
    lists_.clear();
}

void finish_left_batch(int dir, const QByteArray& name, dev_t dev, ino_t ino) {
    const int fd = ::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    QByteArray text;
    // A list is a line a file: a million files make some 100 MB.
    constexpr qint64 most = qint64(1) << 30;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev && st.st_ino == ino && st.st_size < most) {
        text.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < text.size()) {
            const ssize_t n = ::pread(fd, text.data() + got, size_t(text.size() - got), got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        text.truncate(got);
    }
    ::close(fd);
    if (!text.startsWith(kListHead)) return;
    struct Line {
        QByteArray temp, target;
        temporaries::Identity id;
    };
    std::vector<Line> lines;
    for (const QByteArray& l : text.mid(qsizetype(sizeof kListHead - 1)).split('\n')) {
        if (l.isEmpty()) continue;
        const QList<QByteArray> f = l.split(' ');
        if (f.size() != 6) return;  // not a list the program wrote: left as it is
        Line line{QByteArray::fromHex(f[0]), QByteArray::fromHex(f[1]), {}};
        bool ok[4] = {};
        line.id.dev = f[2].toULongLong(&ok[0], 16);
        line.id.ino = f[3].toULongLong(&ok[1], 16);
        line.id.born = f[4].toLongLong(&ok[2]);
        line.id.born_ns = f[5].toUInt(&ok[3]);
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || line.temp.isEmpty() || line.target.isEmpty() ||
            line.temp.contains('/') || line.target.contains('/'))
            return;
        lines.push_back(std::move(line));
    }
    // Whether the entry `at` of the folder is the new file of the line.
    const auto is_new = [dir](const QByteArray& at, const Line& l) {
        struct stat e {};
        if (::fstatat(dir, at.constData(), &e, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(e.st_mode) ||
            qulonglong(e.st_dev) != l.id.dev || qulonglong(e.st_ino) != l.id.ino)
            return false;
        temporaries::Identity now;
        return l.id.born == 0 || (temporaries::identity_of(dir, at, &now) && now == l.id);
    };
    // A plain file or a link at the hidden name that is not the new file:
    // the old one that stood at the target.
    const auto remove_old_at = [dir](const QByteArray& at) {
        struct stat e {};
        if (::fstatat(dir, at.constData(), &e, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(e.st_mode) &&
            e.st_uid == ::geteuid())
            ::unlinkat(dir, at.constData(), 0);
    };
    const bool forward =
        std::all_of(lines.begin(), lines.end(), [&](const Line& l) { return is_new(l.target, l) || is_new(l.temp, l); });
    for (const Line& l : lines) {
        if (forward) {
            if (is_new(l.temp, l)) {
                if (::renameat2(dir, l.temp.constData(), dir, l.target.constData(), RENAME_EXCHANGE) == 0) {
                    struct stat e {};
                    if (::fstatat(dir, l.temp.constData(), &e, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(e.st_mode))
                        ::renameat2(dir, l.temp.constData(), dir, l.target.constData(), RENAME_EXCHANGE);
                    else
                        remove_old_at(l.temp);
                } else if (errno == ENOENT) {
                    rename_to_free(dir, l.temp, dir, l.target);
                }
            } else if (!is_new(l.temp, l)) {
                remove_old_at(l.temp);
            }
        } else if (is_new(l.target, l)) {
            // The old file back under its name, where it waits; none: the
            // new one goes.
            struct stat e {};
            if (::fstatat(dir, l.temp.constData(), &e, AT_SYMLINK_NOFOLLOW) == 0) {
                if (!S_ISDIR(e.st_mode) &&
                    ::renameat2(dir, l.temp.constData(), dir, l.target.constData(), RENAME_EXCHANGE) == 0 &&
                    is_new(l.temp, l))
                    ::unlinkat(dir, l.temp.constData(), 0);
            } else {
                ::unlinkat(dir, l.target.constData(), 0);
            }
        } else if (is_new(l.temp, l)) {
            ::unlinkat(dir, l.temp.constData(), 0);
        }
    }
    ::fsync(dir);
    if (holds(dir, name, dev, ino)) ::unlinkat(dir, name.constData(), 0);
}

// ---- A folder put in place -------------------------------------------------------

namespace {

// A name's folder, open, and the name in it.
struct Entry {
    int dir = -1;
    QByteArray name;
    explicit Entry(const QByteArray& path) {
        const qsizetype slash = path.lastIndexOf('/');
        dir = open_folder(QFile::decodeName(slash > 0 ? path.left(slash) : QByteArray("/")));
        name = path.mid(slash + 1);
    }
    ~Entry() {
        if (dir >= 0) ::close(dir);
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
};

// A new folder in the folder open at dir, beside the output named name, of
// the mode given, under a name with the program's mark of that kind: its
// name there; empty (errno set) when none can be made.
QByteArray make_hidden_folder_at(int dir, const QByteArray& name, Kind kind, mode_t mode) {
    const long name_max = longest_name_at(dir);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray made = temporaries::fresh_name(name, kind, name_max);
        if (::mkdirat(dir, made.constData(), mode) == 0) return made;
        if (errno != EEXIST) return {};
    }
    return {};
}

// A free name in the folder open at dir with the mark of the place of an
// old output named name.
QByteArray free_place_name(int dir, const QByteArray& name) {
    const QByteArray made = make_hidden_folder_at(dir, name, Kind::OldOutput, 0700);
    if (!made.isEmpty()) ::unlinkat(dir, made.constData(), AT_REMOVEDIR);
    return made;
}

// Deletes the entry `name` of the folder open at dir, when it is still the
// entry `was` (what stood at the output's name): a file or a link itself,
// a folder through remove_old, or with all it holds through descriptors
// (what it held when listed, where it was). The entry is never looked up by
// its path again: whatever has taken its name meanwhile stays.
bool remove_old_output(int dir, const QByteArray& name, const QString& path, const struct stat& was,
                       const std::function<bool(const FoundEntry&)>& remove_old, const FolderTree* listed) {
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (st.st_dev != was.st_dev || st.st_ino != was.st_ino) return false;
    if (!S_ISDIR(st.st_mode)) return temporaries::remove_entry(dir, name, st.st_dev, st.st_ino);
    const FoundEntry found{dir, name, st.st_dev, st.st_ino, path, listed};
    return remove_old ? remove_old(found) : remove_folder(found);
}

// The access of the folder open at fd (an O_PATH descriptor serves).
access::Access folder_access(int fd) {
    if (fd < 0) return {};
    const int open = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (open < 0) return {};
    const access::Access a = access::of(open);
    ::close(open);
    return a;
}

// Where the old output's place is to be, in the folder open at dir: a free
// name with the mark of its kind in the user's own folder; where others
// may rename what the folder holds, a name bound to the old output (open
// at old), or the output's one fixed place where names cannot be bound.
// *fixed tells the last.
QByteArray place_name(int dir, const QByteArray& output, int old, bool others, bool* fixed) {
    *fixed = false;
    if (!others) return free_place_name(dir, output);
    temporaries::Identity id;
    if (temporaries::can_bind(dir) && temporaries::identity_of(old, {}, &id)) {
        const QByteArray bound = temporaries::bound_name(output, Kind::OldOutput, longest_name_at(dir), id);
        if (!bound.isEmpty()) return bound;
    }
    *fixed = true;
    return temporaries::fixed_place_name(output, longest_name_at(dir));
}

// What put_folder_in_place works on: the folder that holds the target,
// open; the new folder there (its name and what it is); the target's name,
// and what the operator agreed to replace there (open, O_PATH), if anything.
struct Replacement {
    int parent = -1;
    QString parent_path;
    QByteArray from;
    dev_t fresh_dev = 0;
    ino_t fresh_ino = 0;
    QByteArray to;
    int old = -1;
    struct stat old_st {};
    const FolderTree* listed = nullptr;  // what stood there, as listed once answered
};

FolderReplacement replace_at(const Replacement& p, const std::function<bool(const FoundEntry&)>& remove_old) {
    FolderReplacement r;
    const int at = p.parent;
    const auto fresh_at = [&](const QByteArray& name) { return holds(at, name, p.fresh_dev, p.fresh_ino); };
    const auto old_at = [&](const QByteArray& name) { return holds(at, name, p.old_st.st_dev, p.old_st.st_ino); };
    const auto refused = [&r](int code) {
        r.error = code != 0 ? code : EIO;
        return r;
    };
    QByteArray from = p.from;
    if (p.old < 0) {
        if (!step("in")) return r;
        watch_step("in");
        // Nothing stood there: the name is taken only while it is free, and
        // only by the folder the job made.
        if (!fresh_at(from)) return refused(ESTALE);
        if (rename_to_free(at, from, at, p.to) != 0) return refused(errno);
        watch_step("moved in");
        if (!fresh_at(p.to)) {
            // Another entry had come to the new folder's name: it goes back.
            rename_to_free(at, p.to, at, from);
            return refused(ESTALE);
        }
        r.placed = true;
        ::fsync(at);
        return r;
    }
    // The operator has agreed to replace what stood there, and only that.
    if (!old_at(p.to)) return refused(ESTALE);
    // What killed jobs had moved aside of this output (each after the same
    // agreement) goes now, so that a kill of this job leaves at most its own.
    temporaries::Visit(p.parent_path).clear(p.to, Kind::OldOutput);
    // And those that earlier versions recorded instead of naming them.
    temporaries::clear_recorded_places(at, p.to);
    const bool others = temporaries::others_may_rename(at);
    bool fixed = false;
    const QByteArray place = place_name(at, p.to, p.old, others, &fixed);
    if (place.isEmpty()) return refused(errno);
    if (fixed && entry_id(at, place).exists) return refused(EEXIST);
    QByteArray old;  // where the old output went, in the target's folder
    if (!no_name_exchange.load()) {
        if (!step("exchange")) return r;
        watch_step("exchange");
        // The new folder first takes a name that marks it as an old
        // output's place: exchanged, that is what it holds.
        if (!fresh_at(from)) return refused(ESTALE);
        if (rename_to_free(at, from, at, place) != 0) return refused(errno);
        if (!fresh_at(place)) {
            rename_to_free(at, place, at, from);
            return refused(ESTALE);
        }
        if (::renameat2(at, place.constData(), at, p.to.constData(), RENAME_EXCHANGE) == 0) {
            watch_step("exchanged");
            if (!fresh_at(p.to) || !old_at(place)) {
                // Another entry had come to the name meanwhile: the exchange
                // is undone, and the new folder goes back where its maker
                // looks for it.
                ::renameat2(at, place.constData(), at, p.to.constData(), RENAME_EXCHANGE);
                if (fresh_at(place)) rename_to_free(at, place, at, from);
                return refused(ESTALE);
            }
            old = place;
        } else {
            const int code = errno;
            // The new folder goes back where its maker looks for it.
            if (rename_to_free(at, place, at, from) != 0) from = place;
            if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) return refused(code);
        }
    }
    if (old.isEmpty()) {
        // No exchange here: the old output goes aside first, to a place of
        // its own, and the new folder takes the name after it.
        if (!step("aside")) return r;
        watch_step("aside");
        QByteArray aside = place;
        if (!others) {
            // A folder replaces the empty reserved one in one rename;
            // anything else needs the name free.
            aside = make_hidden_folder_at(at, p.to, Kind::OldOutput, 0700);
            if (aside.isEmpty()) return refused(errno);
            if (!S_ISDIR(p.old_st.st_mode)) ::unlinkat(at, aside.constData(), AT_REMOVEDIR);
        } else if (aside == from) {
            return refused(EEXIST);
        }
        const int moved = others ? rename_to_free(at, p.to, at, aside) : ::renameat(at, p.to.constData(), at, aside.constData());
        if (moved != 0) {
            const int code = errno;
            if (!others) ::unlinkat(at, aside.constData(), AT_REMOVEDIR);
            return refused(code);
        }
        watch_step("moved aside");
        if (!old_at(aside)) {
            // Another entry had come to the name: it goes back there.
            rename_to_free(at, aside, at, p.to);
            return refused(ESTALE);
        }
        // The old output takes its name back where the new folder cannot
        // have it; should even that fail, it is whole where it went.
        const auto put_back = [&] {
            if (rename_to_free(at, aside, at, p.to) != 0) r.left = QFile::decodeName(QFile::encodeName(p.parent_path) + '/' + aside);
            ::fsync(at);
        };
        if (!step("in")) return r;
        watch_step("in");
        if (!fresh_at(from)) {
            put_back();
            return refused(ESTALE);
        }
        if (rename_to_free(at, from, at, p.to) != 0) {
            const int code = errno;
            put_back();
            return refused(code);
        }
        watch_step("moved in");
        if (!fresh_at(p.to)) {
            rename_to_free(at, p.to, at, from);
            put_back();
            return refused(ESTALE);
        }
        old = aside;
    }
    r.placed = true;
    ::fsync(at);
    const QString old_path = QFile::decodeName(QFile::encodeName(p.parent_path) + '/' + old);
    if (!step("remove")) {
        r.left = old_path;
        return r;
    }
    watch_step("remove");
    if (!remove_old_output(at, old, old_path, p.old_st, remove_old, p.listed)) r.left = old_path;
    return r;
}

}  // namespace

FolderReplacement put_folder_in_place(const QString& fresh, const QString& target,
                                      const std::function<bool(const FoundEntry& old)>& remove_old) {
    const QString to_path = clean_path(target);
    // A folder a job made: in place of what stood at the name when it looked.
    if (StagedFolder* staged = staged_at(fresh); staged && staged->target() == to_path)
        return staged->put_in_place(remove_old);
    // Any other: in place of what stands there now.
    FolderReplacement r;
    const Entry to(QFile::encodeName(to_path)), new_folder(QFile::encodeName(clean_path(fresh)));
    if (to.dir < 0 || new_folder.dir < 0) {
        r.error = errno != 0 ? errno : ENOENT;
        return r;
    }
    if (QFileInfo(clean_path(fresh)).absolutePath() != QFileInfo(to_path).absolutePath()) {
        r.error = EXDEV;
        return r;
    }
    Replacement p;
    p.parent = to.dir;
    p.parent_path = QFileInfo(to_path).absolutePath();
    p.from = new_folder.name;
    p.to = to.name;
    struct stat st {};
    if (::fstatat(to.dir, p.from.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        r.error = errno;
        return r;
    }
    p.fresh_dev = st.st_dev;
    p.fresh_ino = st.st_ino;
    p.old = ::openat(to.dir, p.to.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (p.old >= 0 && ::fstat(p.old, &p.old_st) != 0) {
        ::close(p.old);
        p.old = -1;
    }
    // A folder that replaces a folder takes over who may use it.
    if (p.old >= 0 && S_ISDIR(p.old_st.st_mode)) {
        const int fd = ::openat(to.dir, p.from.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            access::give(fd, folder_access(p.old));
            ::close(fd);
        }
    }
    r = replace_at(p, remove_old);
    if (p.old >= 0) ::close(p.old);
    return r;
}

// ---- StagedFolder -----------------------------------------------------------------

namespace {

// Whether the folder open at fd is the empty folder of this user that was
// just made (born no earlier than `made`, where its file system tells).
bool just_made(int fd, const timespec& made) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    temporaries::Identity id;
    if (temporaries::identity_of(fd, {}, &id) && id.born < qint64(made.tv_sec) - 1) return false;
    const int list = ::dup(fd);
    DIR* d = list >= 0 ? ::fdopendir(list) : nullptr;
    if (!d) {
        if (list >= 0) ::close(list);
        return false;
    }
    bool empty = true;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) empty = false;
    ::closedir(d);
    return empty;
}

}  // namespace

StagedFolder::StagedFolder(const QString& target) : target_(clean_path(target)) {
    const QFileInfo info(target_);
    parent_path_ = info.absolutePath();
    name_ = QFile::encodeName(info.fileName());
    parent_ = open_folder(parent_path_);
    if (parent_ < 0) {
        error_ = errno != 0 ? errno : ENOENT;
    } else {
        // The folder that holds the target is worked in through this
        // descriptor from here on.
        held_parent_ = HeldFolder(parent_path_, ::fcntl(parent_, F_DUPFD_CLOEXEC, 0));
        // What stands at the name now is what the job asks about.
        old_ = ::openat(parent_, name_.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (old_ >= 0 && ::fstat(old_, &st) == 0) {
            old_id_ = EntryId{true, st.st_dev, st.st_ino};
            old_mode_ = st.st_mode;
        } else if (old_ >= 0) {
            ::close(old_);
            old_ = -1;
        }
    }
    visit_ = temporaries::Visit(parent_path_);
    visit_.clear(name_, Kind::Staged);
}

StagedFolder::~StagedFolder() {
    if (!path_.isEmpty()) {
        std::lock_guard<std::mutex> lock(file_access_mutex);
        std::erase_if(folder_file_access, [this](const auto& f) { return f.first == path_; });
    }
    held_.release();
    if (fd_ >= 0 && !placed_ &&
        !temporaries::remove_entry(parent_, made_, dev_t(dev_), ino_t(ino_), ::geteuid())) {
        // Moved by someone else: what the job wrote in it goes, through its
        // descriptor, wherever it is; the folder itself stays there.
        FolderTree tree;
        if (tree.list(fd_, ".", dev_t(dev_), ino_t(ino_))) tree.remove(fd_);
    }
    if (fd_ >= 0) ::close(fd_);
    if (old_ >= 0) ::close(old_);
    held_parent_.release();
    if (parent_ >= 0) ::close(parent_);
    visit_.leave();
}

void StagedFolder::look_again() {
    // In the user's own folder only the user's own jobs can have put
    // anything else at the name: the operator's answer stands for the
    // output, whichever of them made what stands there now.
    if (old_ < 0 || parent_ < 0 || temporaries::others_may_rename(parent_)) return;
    const int now = ::openat(parent_, name_.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (now >= 0 && ::fstat(now, &st) != 0) {
        ::close(now);
        return;
    }
    ::close(old_);
    old_ = now;
    old_id_ = now >= 0 ? EntryId{true, st.st_dev, st.st_ino} : EntryId{};
    old_mode_ = now >= 0 ? st.st_mode : 0;
}

bool StagedFolder::agreed_to(const EntryId& asked) const {
    return !asked.exists || parent_ < 0 || !temporaries::others_may_rename(parent_) || asked == old_id_;
}

DeletionBlock StagedFolder::deletion_block() {
    watch_step("answered");
    look_again();
    if (old_ < 0) return {};
    if (!(entry_id(parent_, name_) == old_id_)) return {target_, ESTALE};
    if (temporaries::others_may_rename(parent_)) {
        bool fixed = false;
        const QByteArray place = place_name(parent_, name_, old_, true, &fixed);
        if (fixed && entry_id(parent_, place).exists)
            return {QFile::decodeName(QFile::encodeName(parent_path_) + '/' + place), EEXIST};
    }
    return files::deletion_block(FoundEntry{parent_, name_, old_id_.dev, old_id_.ino, target_}, &answered_);
}

bool StagedFolder::make() {
    if (fd_ >= 0) return true;
    if (parent_ < 0) return false;
    watch_step("make");
    // A new output: made as a person's own new folder is (0777 less the
    // umask, or the folder's default ACL). One that replaces a folder:
    // with that folder's access (and its owner's rights to write in it),
    // never more open than it while it is written.
    const access::Access old = S_ISDIR(old_mode_) ? folder_access(old_) : access::Access{};
    const bool replacing = old.known && old.folder;
    timespec before {};
    ::clock_gettime(CLOCK_REALTIME, &before);
    const QByteArray made = make_hidden_folder_at(parent_, name_, Kind::Staged, replacing ? 0700 : 0777);
    if (made.isEmpty()) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    watch_step("made");
    // The folder under that name must be the one just made: another
    // person may have put something else there.
    const int fd = ::openat(parent_, made.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !just_made(fd, before)) {
        error_ = fd < 0 ? errno : EEXIST;
        if (fd >= 0) ::close(fd);
        return false;
    }
    struct stat st {};
    ::fstat(fd, &st);
    fd_ = fd;
    made_ = made;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    if (temporaries::others_may_rename(parent_)) {
        // Open to no one else while it is written (no one may put anything
        // in it), with its access given at the end; and under a name bound
        // to it, so that a kill leaves it where the next job knows it.
        final_ = replacing ? old : access::of(fd_);
        closed_ = ::fchmod(fd_, 0700) == 0;
        temporaries::Identity id;
        const QByteArray bound = temporaries::can_bind(parent_) && temporaries::identity_of(fd_, {}, &id)
                                     ? temporaries::bound_name(name_, Kind::Staged, longest_name_at(parent_), id)
                                     : QByteArray();
        if (!bound.isEmpty() && rename_to_free(parent_, made_, parent_, bound) == 0) {
            if (holds(parent_, bound, st.st_dev, st.st_ino)) {
                made_ = bound;
            } else {
                rename_to_free(parent_, bound, parent_, made_);
                error_ = ESTALE;
                return false;
            }
        }
    } else if (replacing) {
        access::give(fd_, old, S_IRWXU);
    }
    path_ = QFile::decodeName(QFile::encodeName(parent_path_) + '/' + made_);
    held_ = HeldFolder(path_, ::fcntl(fd_, F_DUPFD_CLOEXEC, 0));
    held_.mark_staged(this);
    if (replacing) {
        const access::Access files = shared_file_access(old_);
        if (files.known) {
            std::lock_guard<std::mutex> lock(file_access_mutex);
            folder_file_access.emplace_back(path_, files);
        }
    }
    return true;
}

FolderReplacement StagedFolder::put_in_place(const std::function<bool(const FoundEntry& old)>& remove_old) {
    FolderReplacement r;
    if (fd_ < 0 || placed_) {
        r.error = placed_ ? EEXIST : (error_ != 0 ? error_ : EBADF);
        return r;
    }
    if (old_ >= 0) look_again();
    // Who may use it, whole: the folder it replaces's access, or a new
    // output's own.
    if (S_ISDIR(old_mode_) && old_ >= 0) access::give(fd_, folder_access(old_));
    else if (closed_) access::give(fd_, final_);
    Replacement p;
    p.parent = parent_;
    p.parent_path = parent_path_;
    p.from = made_;
    p.fresh_dev = dev_t(dev_);
    p.fresh_ino = ino_t(ino_);
    p.to = name_;
    if (old_ >= 0 && ::fstat(old_, &p.old_st) == 0) p.old = old_;
    // Where others may put anything in the old folder, its deletion takes
    // only what it held once the operator answered.
    if (answered_.open_to_others() && answered_.folders()[0].dev == old_id_.dev &&
        answered_.folders()[0].ino == old_id_.ino)
        p.listed = &answered_;
    r = replace_at(p, remove_old);
    placed_ = r.placed;
    return r;
}

// ---- SyncedFolder -----------------------------------------------------------------

namespace {

// The folders synced once, by their cleaned absolute paths, with how their
// commits sync (a job has one at a time; any thread may commit into one).
std::mutex synced_mutex;
std::vector<std::pair<QString, SyncedFolder::CommitSync>> synced_folders;


}  // namespace

qsizetype SyncedFolder::file_system_sync_from() {
    const qsizetype set = files::file_system_sync_from.load();
    return set >= 0 ? set : kFileSystemSyncFrom;
}

SyncedFolder::SyncedFolder(const QString& folder, qsizetype files)
    : folder_(clean_path(folder)), whole_file_system_(files >= file_system_sync_from()) {
    // Opened now, so that its sync reports a failed write of any file made
    // in the folder from here on.
    fd_ = open_folder(folder_);
    if (fd_ < 0) error_ = errno;
    std::lock_guard<std::mutex> lock(synced_mutex);
    synced_folders.emplace_back(folder_, whole_file_system_ ? CommitSync::None : CommitSync::Data);
}

SyncedFolder::~SyncedFolder() {
    forget();
    if (fd_ >= 0) ::close(fd_);
}

void SyncedFolder::forget() {
    std::lock_guard<std::mutex> lock(synced_mutex);
    const auto it = std::find_if(synced_folders.begin(), synced_folders.end(),
                                 [this](const auto& f) { return f.first == folder_; });
    if (it != synced_folders.end()) synced_folders.erase(it);
}

SyncedFolder::CommitSync SyncedFolder::commit_sync(const QString& folder) {
    std::lock_guard<std::mutex> lock(synced_mutex);
    if (synced_folders.empty()) return CommitSync::Alone;
    const QString key = clean_path(folder);
    const auto it =
        std::find_if(synced_folders.begin(), synced_folders.end(), [&key](const auto& f) { return f.first == key; });
    return it == synced_folders.end() ? CommitSync::Alone : it->second;
}

bool SyncedFolder::sync() {
    if (error_ != 0) return false;
    // Many files: the file system's sync writes every file of the folder and
    // waits for them. Either way the folder's own sync then has its names on
    // the disk (a file system that keeps no journal of names needs it).
    errno = 0;
    if ((whole_file_system_ && sync_file_system(fd_) != 0) || ::fsync(fd_) != 0) error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
}

bool SyncedFolder::move_to(const QString& target) {
    const QString to = clean_path(target);
    // A folder a job made goes only where nothing stood when it looked.
    if (StagedFolder* staged = staged_at(folder_); staged && staged->target() == to) {
        const FolderReplacement r = staged->replacing() ? FolderReplacement{false, EEXIST, {}} : staged->put_in_place();
        if (!r.placed) {
            error_ = r.error;
            return false;
        }
        moved(to);
        return true;
    }
    if (std::rename(QFile::encodeName(folder_).constData(), QFile::encodeName(to).constData()) != 0) {
        error_ = errno;
        return false;
    }
    moved(to);
    sync_folder(QFileInfo(to).absolutePath());
    return true;
}

FolderReplacement SyncedFolder::replace(const QString& target,
                                        const std::function<bool(const FoundEntry& old)>& remove_old) {
    FolderReplacement r = put_folder_in_place(folder_, target, remove_old);
    if (r.placed) moved(clean_path(target));
    else error_ = r.error;
    return r;
}

void SyncedFolder::moved(const QString& to) {
    // Under its name the folder is done: what comes into it later is synced
    // file by file.
    forget();
    folder_ = to;
}

// ---- One call ---------------------------------------------------------------------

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
