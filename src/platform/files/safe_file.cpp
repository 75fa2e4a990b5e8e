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

QString clean_path(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

access::Access file_access_in(const QString& folder) {
    std::lock_guard<std::mutex> lock(file_access_mutex);
    if (folder_file_access.empty()) return {};
    const QString key = clean_path(folder);
    for (const auto& [path, a] : folder_file_access)
        if (path == key) return a;
    return {};
}

// The access the plain files directly in a folder share, where they all
// share one (unknown where they differ or there is none).
access::Access shared_file_access(const QByteArray& folder) {
    access::Access shared;
    DIR* d = ::opendir(folder.constData());
    if (!d) return shared;
    bool first = true;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const access::Access a = access::at(folder + '/' + e->d_name);
        if (!a.known || a.folder) continue;
        if (first) shared = a;
        else if (a != shared) shared = access::Access{};
        first = false;
        if (!shared.known) break;
    }
    ::closedir(d);
    return shared;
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
    // A hidden name with the program's mark beside the target, once the new
    // files that killed jobs left for this target are gone. A folder made
    // for this job alone (SyncedFolder) holds no leftovers.
    const QString folder = info.absolutePath();
    const QByteArray name = QFile::encodeName(info.fileName());
    if (batch_) {
        batch_->visit(folder, name);
    } else if (!SyncedFolder::covers(folder)) {
        visit_ = temporaries::Visit(folder);
        visit_.clear(name, Kind::NewFile);
    }
    // Made as a person's own new file is (0666 less the umask, or as the
    // folder's default ACL says), never more open than that.
    const QByteArray start = QFile::encodeName(folder) + '/';
    const long name_max = temporaries::longest_name(folder);
    int fd = -1;
    QByteArray path;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        path = start + temporaries::fresh_name(name, Kind::NewFile, name_max);
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int code = errno;
        visit_.leave();
        open_failed_ = true;
        return fail(code);
    }
    fd_ = fd;
    temp_ = path;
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
    access::Access wanted = access::at(QFile::encodeName(target_));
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
            batch_->take(fd_, temp_, target_);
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
        ::unlink(temp_.constData());
        temp_.clear();
        visit_.leave();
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
        visit_.leave();
        return false;
    }
    temp_.clear();
    visit_.leave();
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

SafeFileBatch::~SafeFileBatch() { cancel(); }

void SafeFileBatch::visit(const QString& folder, const QByteArray& name) {
    // The folder is read once for every file of the batch that goes there.
    auto it = visits_.find(folder);
    if (it == visits_.end()) it = visits_.emplace(folder, temporaries::Visit(folder)).first;
    it->second.clear(name, Kind::NewFile);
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
    // A file that could not be brought to the disk keeps every file of the
    // batch out of place.
    if (error_ != 0) {
        cancel();
        return false;
    }
    // Each file exchanges names with what stands at its target, so the old
    // file waits under the hidden name until every file is in place, and a
    // rename that fails gives every target its old file back.
    struct Placed {
        QByteArray temp, target;
        bool holds_old;  // the hidden name holds what stood at the target
    };
    std::vector<Placed> placed;
    placed.reserve(synced_.size());
    QSet<QString> folders;
    // The targets of one batch mostly all stand or all are new: each file
    // first tries the way the one before it took.
    bool old_expected = true;
    size_t i = 0;
    for (; i < synced_.size(); ++i) {
        const Entry& e = synced_[i];
        const QByteArray target = QFile::encodeName(e.target);
        const auto exchange = [&] {
            return ::renameat2(AT_FDCWD, e.temp.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0;
        };
        const auto rename_new = [&] {
            return ::renameat2(AT_FDCWD, e.temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
        };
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
            if (holds_old && ::lstat(e.temp.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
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
            if (std::rename(e.temp.constData(), target.constData()) != 0) code = errno;
        }
        if (code != 0) {
            fail(e, code);
            break;
        }
        folders.insert(QFileInfo(e.target).absolutePath());
        if (undoable) placed.push_back(Placed{e.temp, target, holds_old});
    }
    if (i < synced_.size()) {
        for (size_t j = i + 1; j < synced_.size(); ++j) ::unlink(synced_[j].temp.constData());
        for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
            if (!p->holds_old) ::unlink(p->target.constData());
            else if (::renameat2(AT_FDCWD, p->temp.constData(), AT_FDCWD, p->target.constData(), RENAME_EXCHANGE) == 0)
                ::unlink(p->temp.constData());
        }
    } else {
        for (const Placed& p : placed)
            if (p.holds_old) ::unlink(p.temp.constData());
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

// A name's folder, open, and the name in it.
struct Entry {
    int dir = -1;
    QByteArray name;
    explicit Entry(const QByteArray& path) {
        const qsizetype slash = path.lastIndexOf('/');
        dir = ::open(slash > 0 ? path.left(slash).constData() : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    const long found = ::fpathconf(dir, _PC_NAME_MAX);
    const long name_max = found > 0 ? found : 255;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray made = temporaries::fresh_name(name, kind, name_max);
        if (::mkdirat(dir, made.constData(), mode) == 0) return made;
        if (errno != EEXIST) return {};
    }
    return {};
}

// The same beside target: the new folder's path.
QByteArray make_hidden_folder(const QString& target, Kind kind, mode_t mode) {
    const QFileInfo info(target);
    const QByteArray parent = QFile::encodeName(info.absolutePath());
    const int dir = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {};
    const QByteArray made = make_hidden_folder_at(dir, QFile::encodeName(info.fileName()), kind, mode);
    const int code = errno;
    ::close(dir);
    errno = code;
    return made.isEmpty() ? made : parent + '/' + made;
}

// A free name in the folder open at dir with the mark of the place of an
// old output named name.
QByteArray free_place_name(int dir, const QByteArray& name) {
    const QByteArray made = make_hidden_folder_at(dir, name, Kind::OldOutput, 0700);
    if (!made.isEmpty()) ::unlinkat(dir, made.constData(), AT_REMOVEDIR);
    return made;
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

// Deletes the entry `name` of the folder open at dir, when it is still the
// entry `was` (what stood at the output's name): a file or a link itself,
// a folder through remove_old, or with all it holds through descriptors.
// The entry is never looked up by its path again: whatever has taken its
// name meanwhile stays.
bool remove_old_output(int dir, const QByteArray& name, const QString& path, const struct stat& was,
                       const std::function<bool(const FoundEntry&)>& remove_old) {
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (st.st_dev != was.st_dev || st.st_ino != was.st_ino) return false;
    if (S_ISDIR(st.st_mode) && remove_old) return remove_old(FoundEntry{dir, name, st.st_dev, st.st_ino, path});
    return temporaries::remove_entry(dir, name, st.st_dev, st.st_ino);
}

// Gives the folder at path the access of the folder at old (see
// file_access.h), with owner_rights added.
void take_folder_access(const QByteArray& path, const access::Access& old, mode_t owner_rights = 0) {
    if (!old.known || !old.folder) return;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    access::give(fd, old, owner_rights);
    ::close(fd);
}

}  // namespace

FolderReplacement put_folder_in_place(const QString& fresh, const QString& target,
                                      const std::function<bool(const FoundEntry& old)>& remove_old) {
    FolderReplacement r;
    const QString to_path = clean_path(target);
    const QString parent = QFileInfo(to_path).absolutePath();
    const QByteArray parent_path = QFile::encodeName(parent) + '/';
    // Every step works on names in the two folders opened here, never on
    // paths looked up again.
    const Entry to(QFile::encodeName(to_path)), new_folder(QFile::encodeName(clean_path(fresh)));
    if (to.dir < 0 || new_folder.dir < 0) {
        r.error = errno != 0 ? errno : ENOENT;
        return r;
    }
    const int at = to.dir;
    QByteArray from = new_folder.name;
    int from_dir = new_folder.dir;
    struct stat st {};
    const bool taken = ::fstatat(at, to.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!taken) {
        if (!step("in")) return r;
        // Nothing stood there: the name is taken only while it is free.
        if (rename_to_free(from_dir, from, at, to.name) != 0) {
            r.error = errno;
            return r;
        }
        r.placed = true;
        sync_folder(parent);
        return r;
    }
    // The operator has agreed to replace what stands there, and with it
    // what killed jobs had moved aside of this output (each after the same
    // agreement): those go now, so that a kill of this job leaves at most
    // its own.
    temporaries::Visit(parent).clear(to.name, Kind::OldOutput);
    // Where others may rename what the folder holds, the places are known
    // by their records alone, and this job's own is recorded before the
    // old output goes there.
    const bool recorded = temporaries::others_may_rename(at);
    if (recorded) temporaries::clear_recorded_places(at, to.name);
    QByteArray record;
    // A folder that replaces a folder takes over who may use it.
    if (S_ISDIR(st.st_mode)) take_folder_access(QFile::encodeName(clean_path(fresh)), access::at(QFile::encodeName(to_path)));
    QByteArray old;  // where the old output went, in the target's folder
    if (!no_name_exchange.load()) {
        if (!step("exchange")) return r;
        // The new folder first takes a name that marks it as an old
        // output's place: exchanged, that is what it holds.
        const QByteArray place = free_place_name(at, to.name);
        if (place.isEmpty() || rename_to_free(from_dir, from, at, place) != 0) {
            r.error = errno;
            return r;
        }
        if (recorded) record = temporaries::record_place(at, place, to.name, st);
        if (::renameat2(at, place.constData(), at, to.name.constData(), RENAME_EXCHANGE) == 0) {
            old = place;
        } else {
            const int code = errno;
            temporaries::forget_place(record);
            record.clear();
            // The new folder goes back where its maker looks for it.
            if (::renameat(at, place.constData(), from_dir, from.constData()) != 0) {
                from = place;
                from_dir = at;
            }
            if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) {
                r.error = code;
                return r;
            }
        }
    }
    if (old.isEmpty()) {
        // No exchange here: the old output goes aside first, to a place of
        // its own, and the new folder takes the name after it.
        if (!step("aside")) return r;
        const QByteArray aside = make_hidden_folder_at(at, to.name, Kind::OldOutput, 0700);
        if (aside.isEmpty()) {
            r.error = errno;
            return r;
        }
        // A folder replaces the empty reserved one in one rename; anything
        // else needs the name free.
        if (!S_ISDIR(st.st_mode)) ::unlinkat(at, aside.constData(), AT_REMOVEDIR);
        if (recorded) record = temporaries::record_place(at, aside, to.name, st);
        if (::renameat(at, to.name.constData(), at, aside.constData()) != 0) {
            r.error = errno;
            temporaries::forget_place(record);
            ::unlinkat(at, aside.constData(), AT_REMOVEDIR);
            return r;
        }
        if (!step("in")) return r;
        if (::renameat(from_dir, from.constData(), at, to.name.constData()) != 0) {
            r.error = errno;
            // The old output takes its name back; should even that fail, it
            // is whole where it went.
            if (::renameat(at, aside.constData(), at, to.name.constData()) != 0)
                r.left = QFile::decodeName(parent_path + aside);
            else
                temporaries::forget_place(record);
            sync_folder(parent);
            return r;
        }
        old = aside;
    }
    r.placed = true;
    sync_folder(parent);
    const QString old_path = QFile::decodeName(parent_path + old);
    if (!step("remove")) {
        r.left = old_path;
        return r;
    }
    if (!remove_old_output(at, old, old_path, st, remove_old)) r.left = old_path;
    else temporaries::forget_place(record);
    return r;
}

// ---- StagedFolder -----------------------------------------------------------------

StagedFolder::StagedFolder(const QString& target) : target_(clean_path(target)) {
    const QFileInfo info(target_);
    visit_ = temporaries::Visit(info.absolutePath());
    visit_.clear(QFile::encodeName(info.fileName()), Kind::Staged);
}

StagedFolder::~StagedFolder() {
    if (!path_.isEmpty()) {
        {
            std::lock_guard<std::mutex> lock(file_access_mutex);
            std::erase_if(folder_file_access, [this](const auto& f) { return f.first == path_; });
        }
        // Only the folder this object made, if it is still under its name.
        const Entry e(QFile::encodeName(path_));
        if (e.dir >= 0) temporaries::remove_entry(e.dir, e.name, dev_t(dev_), ino_t(ino_), ::geteuid());
    }
    visit_.leave();
}

bool StagedFolder::make() {
    if (!path_.isEmpty()) return true;
    // A new output: made as a person's own new folder is (0777 less the
    // umask, or the folder's default ACL). One that replaces a folder:
    // with that folder's access (and its owner's rights to write in it),
    // never more open than it while it is written.
    const access::Access old = access::at(QFile::encodeName(target_));
    const bool replacing = old.known && old.folder;
    const QByteArray made = make_hidden_folder(target_, Kind::Staged, replacing ? 0700 : 0777);
    struct stat st {};
    if (made.isEmpty() || ::lstat(made.constData(), &st) != 0) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    path_ = QFile::decodeName(made);
    if (replacing) {
        take_folder_access(made, old, S_IRWXU);
        const access::Access files = shared_file_access(QFile::encodeName(target_));
        if (files.known) {
            std::lock_guard<std::mutex> lock(file_access_mutex);
            folder_file_access.emplace_back(path_, files);
        }
    }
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
                                        const std::function<bool(const FoundEntry& old)>& remove_old) {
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
