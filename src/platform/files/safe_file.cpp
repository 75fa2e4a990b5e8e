#include "platform/files/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QHash>
#include <QSet>

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// ---- What killed jobs leave ------------------------------------------------------

constexpr qsizetype kRandomLength = 6;

bool is_random_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Six letters or digits, for a name nothing else has.
QByteArray random_part() {
    static constexpr char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray r(kRandomLength, Qt::Uninitialized);
    for (char& c : r) c = chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
    return r;
}

// Whether name is prefix, six letters or digits, and suffix.
bool has_form(const QByteArray& name, const QByteArray& prefix, const char* suffix) {
    const qsizetype tail = qsizetype(std::strlen(suffix));
    if (name.size() != prefix.size() + kRandomLength + tail || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    return std::all_of(name.begin() + prefix.size(), name.begin() + prefix.size() + kRandomLength, is_random_char);
}

// What a SafeFile's new file is named before its six letters or digits:
// "." + the target's name + ".", the name cut short (at a whole UTF-8
// character) where it is near the longest a name may be in its folder.
QByteArray new_file_prefix(const QString& folder, const QString& file_name) {
    QByteArray name = QFile::encodeName(file_name);
    const long name_max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const qsizetype room = (name_max > 0 ? name_max : 255) - 8;  // "." and ".XXXXXX"
    if (name.size() > room) {
        qsizetype cut = std::max<qsizetype>(room, 0);
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.truncate(cut);
    }
    return "." + name + ".";
}

// What a StagedFolder (and an old folder moved aside, with ".old" after
// the six) is named before its six letters or digits.
QByteArray staged_prefix(const QString& folder_name) { return "." + QFile::encodeName(folder_name) + "-"; }

// The names in a folder, by its descriptor (which stays open).
QList<QByteArray> names_in(int dir) {
    QList<QByteArray> names;
    const int fd = ::dup(dir);
    if (fd < 0) return names;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return names;
    }
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] == '.' && e->d_name[1] != '\0' && !(e->d_name[1] == '.' && e->d_name[2] == '\0'))
            names << QByteArray(e->d_name);
    ::closedir(d);
    return names;
}

// The entry's own status, when it belongs to the process's user.
bool own_entry(int dir, const QByteArray& name, struct stat& st) {
    return ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_uid == ::geteuid();
}

// Holds a folder for a job: a shared lock on it, taken alone first when no
// other job holds it, so that clear (given the folder's descriptor) runs
// while no job anywhere has hidden names there. The descriptor that keeps
// the lock, or -1 where the folder cannot be opened or locked.
int hold_folder(const QString& folder, const std::function<void(int dir)>& clear) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r == 0) {
        if (clear) clear(fd);
    } else if (errno != EWOULDBLOCK) {
        ::close(fd);  // no locks on this file system: nothing is cleared
        return -1;
    }
    // Shared from here on; a job clearing meanwhile is waited for.
    do r = ::flock(fd, LOCK_SH);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void release(int& hold) {
    if (hold >= 0) ::close(hold);
    hold = -1;
}

// The plain files of the user in the folder that have the form of a new
// file of some SafeFile.
QList<QByteArray> leftover_files(int dir) {
    QList<QByteArray> found;
    for (const QByteArray& name : names_in(dir)) {
        struct stat st {};
        const qsizetype dot = name.size() - kRandomLength - 1;
        if (dot < 1 || name[dot] != '.' || !has_form(name, name.left(dot + 1), "")) continue;
        if (own_entry(dir, name, st) && S_ISREG(st.st_mode)) found << name;
    }
    return found;
}

// Removes the leftovers found that are new files of the target with this
// prefix.
void clear_new_files(int dir, QList<QByteArray>& leftovers, const QByteArray& prefix) {
    for (qsizetype i = leftovers.size(); i-- > 0;) {
        if (!has_form(leftovers[i], prefix, "")) continue;
        ::unlinkat(dir, leftovers[i].constData(), 0);
        leftovers.removeAt(i);
    }
}

// The leftovers of a folder target: the old folder moved aside put back
// where nothing stands at the name, then every other staged or aside
// entry removed.
void clear_staged(int dir, const QString& parent, const QString& name) {
    const QByteArray prefix = staged_prefix(name);
    const QByteArray encoded = QFile::encodeName(name);
    struct Entry {
        QByteArray name;
        struct stat st;
    };
    QList<Entry> staged, aside;
    for (const QByteArray& n : names_in(dir)) {
        struct stat st {};
        const bool is_staged = has_form(n, prefix, ""), is_aside = has_form(n, prefix, ".old");
        if (!(is_staged || is_aside) || !own_entry(dir, n, st)) continue;
        if (is_aside) aside.append({n, st});
        else if (S_ISDIR(st.st_mode)) staged.append({n, st});
    }
    struct stat at {};
    if (!aside.isEmpty() && ::fstatat(dir, encoded.constData(), &at, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        // The last one moved aside is the one that stood at the name.
        const auto last = std::max_element(aside.begin(), aside.end(), [](const Entry& a, const Entry& b) {
            return std::pair(a.st.st_ctim.tv_sec, a.st.st_ctim.tv_nsec) <
                   std::pair(b.st.st_ctim.tv_sec, b.st.st_ctim.tv_nsec);
        });
        int done = ::renameat2(dir, last->name.constData(), dir, encoded.constData(), RENAME_NOREPLACE);
        if (done != 0 && (errno == EINVAL || errno == ENOSYS))
            done = ::renameat(dir, last->name.constData(), dir, encoded.constData());
        if (done == 0) {
            ::fsync(dir);
            aside.erase(last);
        }
    }
    for (const QList<Entry>* list : {&staged, &aside}) {
        for (const Entry& e : *list) {
            if (S_ISDIR(e.st.st_mode)) QDir(parent + u'/' + QFile::decodeName(e.name)).removeRecursively();
            else ::unlinkat(dir, e.name.constData(), 0);
        }
    }
}

}  // namespace

void sync_folder(const QString& folder) {
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    const QFileInfo info(target_);
    const QByteArray target = QFile::encodeName(target_);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        open_failed_ = true;
        return fail(EISDIR);
    }
    // A hidden name beside the target (the random suffix keeps it apart
    // from other writers'), once the folder is held: the new files that
    // killed jobs left for this target go first. A folder made for this
    // job alone (SyncedFolder) holds no leftovers.
    const QString folder = info.absolutePath();
    const QByteArray prefix = new_file_prefix(folder, info.fileName());
    if (batch_) {
        batch_->hold_for(folder, prefix);
    } else if (!SyncedFolder::covers(folder)) {
        hold_ = hold_folder(folder, [&prefix](int dir) {
            QList<QByteArray> leftovers = leftover_files(dir);
            clear_new_files(dir, leftovers, prefix);
        });
    }
    QByteArray pattern = QFile::encodeName(folder) + '/' + prefix + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        release(hold_);
        open_failed_ = true;
        return fail(errno);
    }
    fd_ = fd;
    temp_ = pattern;
    return true;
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

bool SafeFile::set_mode() {
    // The permissions of the plain file replaced, or of a new file.
    struct stat st {};
    const bool plain = ::lstat(QFile::encodeName(target_).constData(), &st) == 0 && S_ISREG(st.st_mode);
    const mode_t mode = plain ? (st.st_mode & 07777) : (0666 & ~process_umask());
    return ::fchmod(fd_, mode) == 0 || fail(errno);
}

bool SafeFile::commit() {
    if (fd_ < 0) return fail(error_ != 0 ? error_ : EBADF);
    if (batch_) {
        flush();
        buf_ = QByteArray();
        if (error_ == 0) set_mode();
        if (error_ == 0) {
            batch_->take(fd_, temp_, target_);
            fd_ = -1;
            temp_.clear();
            release(hold_);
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
    if (error_ == 0) set_mode();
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
        ::unlink(temp_.constData());
        temp_.clear();
        release(hold_);
        return false;
    }
    return true;
}

bool SafeFile::place(QString* folder_to_sync) {
    if (folder_to_sync) folder_to_sync->clear();
    if (fd_ >= 0 || temp_.isEmpty()) return fail(error_ != 0 ? error_ : EBADF);
    if (error_ == 0 && std::rename(temp_.constData(), QFile::encodeName(target_).constData()) != 0)
        fail(errno);
    if (error_ != 0) {
        ::unlink(temp_.constData());
        temp_.clear();
        release(hold_);
        return false;
    }
    temp_.clear();
    release(hold_);
    if (own_sync_) {
        const QString folder = QFileInfo(target_).absolutePath();
        if (folder_to_sync) *folder_to_sync = folder;
        else sync_folder(folder);
    }
    return true;
}

void SafeFile::cancel() {
    buf_ = QByteArray();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(temp_.constData());
        temp_.clear();
    }
    release(hold_);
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
    for (Folder& f : folders_) release(f.hold);
}

void SafeFileBatch::hold_for(const QString& folder, const QByteArray& prefix) {
    auto it = folders_.find(folder);
    if (it == folders_.end()) {
        // The leftovers are found while no job holds the folder, once for
        // every file of the batch that goes there.
        Folder f;
        f.hold = hold_folder(folder, [&f](int dir) { f.leftovers = leftover_files(dir); });
        it = folders_.insert(folder, std::move(f));
    }
    if (it->hold >= 0 && !it->leftovers.isEmpty()) clear_new_files(it->hold, it->leftovers, prefix);
}

QString SafeFileBatch::error_string() const { return strerror_text(error_); }

void SafeFileBatch::fail(const Entry& e, int code) {
    ::unlink(e.temp.constData());
    if (error_ != 0) return;
    error_ = code != 0 ? code : EIO;
    failed_ = e.target;
}

void SafeFileBatch::take(int fd, QByteArray temp, const QString& target) {
    open_.push_back(Entry{fd, std::move(temp), target});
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
    QSet<QString> folders;
    for (const Entry& e : synced_) {
        if (std::rename(e.temp.constData(), QFile::encodeName(e.target).constData()) != 0) {
            fail(e, errno);
            continue;
        }
        folders.insert(QFileInfo(e.target).absolutePath());
    }
    synced_.clear();
    for (const QString& folder : std::as_const(folders)) sync_folder(folder);
    return error_ == 0;
}

void SafeFileBatch::cancel() {
    for (const Entry& e : open_) {
        ::close(e.fd);
        ::unlink(e.temp.constData());
    }
    open_.clear();
    for (const Entry& e : synced_) ::unlink(e.temp.constData());
    synced_.clear();
}

// ---- A folder put in place -------------------------------------------------------

namespace {

// A new folder beside target under a hidden name of its form (prefix, six
// letters or digits, suffix) that nothing else has; empty (errno set) when
// none can be made.
QByteArray make_hidden_folder(const QString& target, const char* suffix, mode_t mode) {
    const QFileInfo info(target);
    const QByteArray start = QFile::encodeName(info.absolutePath()) + '/' + staged_prefix(info.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = start + random_part() + suffix;
        if (::mkdir(path.constData(), mode) == 0) return path;
        if (errno != EEXIST) return {};
    }
    return {};
}

// A name beside target that nothing has, for the old folder moved aside,
// reserved as an empty folder.
QByteArray reserve_hidden_name(const QString& target) { return make_hidden_folder(target, ".old", 0700); }

// Deletes what stands at path: a file or a link itself, a folder through
// remove_old (or with all it holds).
bool remove_entry(const QByteArray& path, const std::function<bool(const QString&)>& remove_old) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.constData()) == 0;
    const QString folder = QFile::decodeName(path);
    return remove_old ? remove_old(folder) : QDir(folder).removeRecursively();
}

}  // namespace

FolderReplacement put_folder_in_place(const QString& fresh, const QString& target,
                                      const std::function<bool(const QString& old)>& remove_old) {
    FolderReplacement r;
    const QByteArray from = QFile::encodeName(QDir::cleanPath(QFileInfo(fresh).absoluteFilePath()));
    const QString to_path = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
    const QByteArray to = QFile::encodeName(to_path);
    const QString parent = QFileInfo(to_path).absolutePath();
    struct stat st {};
    const bool taken = ::lstat(to.constData(), &st) == 0;
    if (!taken) {
        if (!step("in")) return r;
        // Nothing stood there: the name is taken only while it is free.
        int done = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the flag: a folder appearing meanwhile
            // is left alone unless it is empty.
            done = std::rename(from.constData(), to.constData());
        }
        if (done != 0) {
            r.error = errno;
            return r;
        }
        r.placed = true;
        sync_folder(parent);
        return r;
    }
    QByteArray old;  // where the old folder went
    if (!no_name_exchange.load()) {
        if (!step("exchange")) return r;
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            old = from;
        } else if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            r.error = errno;
            return r;
        }
    }
    if (old.isEmpty()) {
        // No exchange here: the old folder goes aside first, to a name of
        // its own, and the new one takes the name after it.
        if (!step("aside")) return r;
        const QByteArray aside = reserve_hidden_name(to_path);
        if (aside.isEmpty()) {
            r.error = errno;
            return r;
        }
        // A folder replaces the empty reserved one in one rename; anything
        // else needs the name free.
        if (!S_ISDIR(st.st_mode)) ::rmdir(aside.constData());
        if (std::rename(to.constData(), aside.constData()) != 0) {
            r.error = errno;
            ::rmdir(aside.constData());
            return r;
        }
        if (!step("in")) return r;
        if (std::rename(from.constData(), to.constData()) != 0) {
            r.error = errno;
            // The old folder takes its name back; should even that fail, it
            // is whole where it went.
            if (std::rename(aside.constData(), to.constData()) != 0) r.left = QFile::decodeName(aside);
            sync_folder(parent);
            return r;
        }
        old = aside;
    }
    r.placed = true;
    sync_folder(parent);
    if (!step("remove")) {
        r.left = QFile::decodeName(old);
        return r;
    }
    // An old folder is deleted from the new one's hidden name, now free: a
    // folder under the ".old" name stays whole.
    if (old != from && ::lstat(old.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        int moved = ::renameat2(AT_FDCWD, old.constData(), AT_FDCWD, from.constData(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS) && ::lstat(from.constData(), &st) != 0)
            moved = std::rename(old.constData(), from.constData());
        if (moved == 0) old = from;
    }
    if (!remove_entry(old, remove_old)) r.left = QFile::decodeName(old);
    return r;
}

// ---- StagedFolder -----------------------------------------------------------------

StagedFolder::StagedFolder(const QString& target) : target_(QDir::cleanPath(QFileInfo(target).absoluteFilePath())) {
    const QFileInfo info(target_);
    const QString parent = info.absolutePath(), name = info.fileName();
    hold_ = hold_folder(parent, [&](int dir) { clear_staged(dir, parent, name); });
}

StagedFolder::~StagedFolder() {
    // Only the folder this object made: after an exchange of names the old
    // folder stands at the hidden name.
    struct stat st {};
    if (!path_.isEmpty() && ::lstat(QFile::encodeName(path_).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_dev == dev_ && st.st_ino == ino_)
        QDir(path_).removeRecursively();
    release(hold_);
}

bool StagedFolder::make() {
    if (!path_.isEmpty()) return true;
    // The mode a person's own new folder gets: the umask (or the folder's
    // default ACL) takes from 0777.
    const QByteArray made = make_hidden_folder(target_, "", 0777);
    struct stat st {};
    if (made.isEmpty() || ::lstat(made.constData(), &st) != 0) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    path_ = QFile::decodeName(made);
    return true;
}

// ---- SyncedFolder -----------------------------------------------------------------

namespace {

// The folders synced once, by their cleaned absolute paths, with how their
// commits sync (a job has one at a time; any thread may commit into one).
std::mutex synced_mutex;
std::vector<std::pair<QString, SyncedFolder::CommitSync>> synced_folders;

QString folder_key(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

}  // namespace

qsizetype SyncedFolder::file_system_sync_from() {
    const qsizetype set = files::file_system_sync_from.load();
    return set >= 0 ? set : kFileSystemSyncFrom;
}

SyncedFolder::SyncedFolder(const QString& folder, qsizetype files)
    : folder_(folder_key(folder)), whole_file_system_(files >= file_system_sync_from()) {
    // Opened now, so that its sync reports a failed write of any file made
    // in the folder from here on.
    fd_ = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    const QString key = folder_key(folder);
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
    const QString to = folder_key(target);
    if (std::rename(QFile::encodeName(folder_).constData(), QFile::encodeName(to).constData()) != 0) {
        error_ = errno;
        return false;
    }
    moved(to);
    sync_folder(QFileInfo(to).absolutePath());
    return true;
}

FolderReplacement SyncedFolder::replace(const QString& target,
                                        const std::function<bool(const QString& old)>& remove_old) {
    FolderReplacement r = put_folder_in_place(folder_, target, remove_old);
    if (r.placed) moved(folder_key(target));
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
