#include "platform/files/temporaries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <mutex>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/files/folder_tree.h"
#include "platform/files/safe_file.h"

namespace files {

namespace temporaries {

namespace {

constexpr char kMark[] = ".kelvory-";
constexpr qsizetype kMarkSize = sizeof kMark - 1;
constexpr qsizetype kRandomSize = 8, kCheckSize = 8, kBootSize = 12;
std::atomic<int> shared_override{-1};
std::atomic<qint64> readings{0};
std::mutex hook_mutex;
std::function<void(const QString&)> before_clear;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_random_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z'); }
bool all_of(const QByteArray& s, bool (*ok)(char)) { return !s.isEmpty() && std::all_of(s.begin(), s.end(), ok); }

// A small file of /proc or /sys, whole (empty when it cannot be read).
QByteArray read_small(const char* path, int* error = nullptr) {
    QByteArray out;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = errno;
        return out;
    }
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && error) *error = errno;
        if (n <= 0) break;
        out.append(buf, n);
        if (out.size() > 16384) break;
    }
    ::close(fd);
    return out;
}

// What a process's stat line says: its id, its state and its start time
// (field 22); false when the line has not that form.
bool read_stat_line(const QByteArray& line, qint64* pid, char* state, QByteArray* start) {
    const qsizetype open = line.indexOf(" ("), close = line.lastIndexOf(')');
    if (open <= 0 || close < open || close + 2 >= line.size()) return false;
    bool ok = false;
    *pid = line.left(open).toLongLong(&ok);
    if (!ok) return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0].size() != 1 || !all_of(fields[19], is_digit)) return false;
    *state = fields[0][0];
    *start = fields[19];
    return true;
}

Maker read_this_process() {
    Maker m;
    m.pid = ::getpid();
    m.boot = m.space = m.start = "x";
    QByteArray boot = read_small("/proc/sys/kernel/random/boot_id").trimmed().toLower();
    boot.replace("-", "");
    if (boot.size() >= kBootSize && all_of(boot.left(kBootSize), is_hex)) m.boot = boot.left(kBootSize);
    // Only a /proc that shows this process under its own id tells of the
    // processes of its namespace.
    qint64 pid = 0;
    char state = 0;
    QByteArray start;
    struct stat ns {};
    if (read_stat_line(read_small("/proc/self/stat"), &pid, &state, &start) && pid == m.pid &&
        ::stat("/proc/self/ns/pid", &ns) == 0) {
        m.start = start;
        m.space = QByteArray::number(qulonglong(ns.st_ino), 16);
    }
    return m;
}

std::mutex maker_mutex;
pid_t maker_pid = 0;
Maker maker_cached;

// When this machine booted (seconds since 1970; 0 where it cannot be read).
qint64 boot_time() {
    static const qint64 booted = [] {
        for (const QByteArray& line : read_small("/proc/stat").split('\n'))
            if (line.startsWith("btime ")) return line.mid(6).trimmed().toLongLong();
        return qint64(0);
    }();
    return booted;
}

QByteArray random_part() {
    static constexpr char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray r(kRandomSize, Qt::Uninitialized);
    for (char& c : r) c = chars[QRandomGenerator::global()->bounded(int(sizeof chars - 1))];
    return r;
}

// The check of a name's fields (its kind to its random part) for an output.
QByteArray check_of(const QByteArray& fields, const QByteArray& output_name) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("kelvory temporary", 18));  // with its 0 byte
    h.addData(fields);
    h.addData(QByteArrayView("\0", 1));
    h.addData(output_name);
    return h.result().toHex().left(kCheckSize);
}

// A name with the mark, taken apart (before it is matched with an output).
struct Parsed {
    QByteArray prefix;  // the output's name as the name has it (maybe cut)
    QByteArray fields;  // kind to random part, as checked
    QByteArray check;
    Kind kind = Kind::NewFile;
    Maker maker;
    bool fits(const QByteArray& output_name) const {
        return output_name.startsWith(prefix) && check == check_of(fields, output_name);
    }
};

bool parse(const QByteArray& name, Parsed& p) {
    if (!name.startsWith('.')) return false;
    const qsizetype at = name.lastIndexOf(kMark);
    if (at < 2) return false;
    const QByteArray tail = name.mid(at + kMarkSize);
    const QList<QByteArray> parts = tail.split('-');
    if (parts.size() != 6 || parts[0].size() != 1) return false;
    const char k = parts[0][0];
    if (k != char(Kind::NewFile) && k != char(Kind::Staged) && k != char(Kind::OldOutput)) return false;
    const auto known_or_x = [](const QByteArray& s, bool (*ok)(char), qsizetype most) {
        return s == "x" || (s.size() <= most && all_of(s, ok));
    };
    if (!(parts[1] == "x" || (parts[1].size() == kBootSize && all_of(parts[1], is_hex))) ||
        !known_or_x(parts[2], is_hex, 16) || parts[3].size() > 10 || !all_of(parts[3], is_digit) ||
        !known_or_x(parts[4], is_digit, 20) || parts[5].size() != kRandomSize + kCheckSize ||
        !all_of(parts[5].left(kRandomSize), is_random_char) || !all_of(parts[5].right(kCheckSize), is_hex))
        return false;
    p.prefix = name.mid(1, at - 1);
    p.fields = tail.chopped(kCheckSize);
    p.check = tail.right(kCheckSize);
    p.kind = Kind(k);
    p.maker.boot = parts[1];
    p.maker.space = parts[2];
    p.maker.pid = parts[3].toLongLong();
    p.maker.start = parts[4];
    return true;
}

// Whether a process of that id and start time runs (a zombie does not);
// true where that cannot be told.
bool process_runs(qint64 pid, const QByteArray& start) {
    char path[48];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    int error = 0;
    const QByteArray line = read_small(path, &error);
    if (line.isEmpty()) {
        if (error != ENOENT && error != ESRCH) return true;
        // A /proc that hides other users' processes (hidepid) answers as
        // for none: the kernel's own answer for the id tells them apart.
        return !(::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
    }
    qint64 seen = 0;
    char state = 0;
    QByteArray started;
    if (!read_stat_line(line, &seen, &state, &started) || seen != pid) return true;
    if (state == 'Z' || state == 'X' || state == 'x') return false;
    return started == start;
}

// The entries of the type a kind is.
bool of_its_type(Kind kind, mode_t mode) {
    switch (kind) {
    case Kind::NewFile: return S_ISREG(mode);
    case Kind::Staged: return S_ISDIR(mode);
    case Kind::OldOutput: return S_ISDIR(mode) || S_ISREG(mode) || S_ISLNK(mode);
    }
    return false;
}

// When the entry `name` of the folder open at dir last changed (seconds
// since 1970): a file's or a link's own change, a folder's or that of what
// it holds (a file still being written in it changes while the folder
// does not), whichever is the latest.
qint64 last_change(int dir, const QByteArray& name, const struct stat& st) {
    qint64 latest = st.st_ctim.tv_sec;
    if (!S_ISDIR(st.st_mode)) return latest;
    const int fd = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!d) {
        if (fd >= 0) ::close(fd);
        return std::numeric_limits<qint64>::max();  // cannot be told: now
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat in {};
        if (::fstatat(fd, e->d_name, &in, AT_SYMLINK_NOFOLLOW) == 0) latest = std::max<qint64>(latest, in.st_ctim.tv_sec);
    }
    ::closedir(d);
    return latest;
}

// ---- Visits --------------------------------------------------------------------

struct Found {
    QByteArray name;
    Parsed parsed;
    dev_t dev = 0;
    ino_t ino = 0;
};

struct Folder {
    int users = 0;
    int fd = -1;
    QList<Found> gone;  // leftovers of killed jobs, not yet cleared
};

std::mutex visits_mutex;
QHash<QString, Folder> visits;
pid_t visits_pid = 0;

// A child of a fork starts with no visit of its own.
void forget_after_fork() {
    const pid_t pid = ::getpid();
    if (visits_pid == pid) return;
    for (Folder& f : visits)
        if (f.fd >= 0) ::close(f.fd);
    visits.clear();
    visits_pid = pid;
}

}  // namespace

bool others_may_rename(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    const uid_t user = ::geteuid();
    // The folder's owner may rename anything in it (root anything anywhere).
    if (st.st_uid != user && st.st_uid != 0) return true;
    // A sticky folder keeps each entry to its owner; elsewhere whoever may
    // write in the folder (the group's bits stand for every ACL entry but
    // the owner's) may rename what it holds.
    return (st.st_mode & S_ISVTX) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

namespace {

// The leftovers of killed jobs in the folder open at fd; none where someone
// else could have given one of the user's own entries a leftover's name.
QList<Found> leftovers_in(int fd) {
    QList<Found> found;
    if (fd < 0 || others_may_rename(fd)) return found;
    ++readings;
    const int list = ::dup(fd);
    DIR* d = list >= 0 ? ::fdopendir(list) : nullptr;
    if (!d) {
        if (list >= 0) ::close(list);
        return found;
    }
    const bool shared = shared_file_system(fd);
    const uid_t user = ::geteuid();
    const Maker me = this_process();
    QHash<QByteArray, bool> judged;  // by maker, for this boot's
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] != '.' || !std::strstr(e->d_name, kMark)) continue;
        Found f;
        f.name = QByteArray(e->d_name);
        if (!parse(f.name, f.parsed)) continue;
        struct stat st {};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != user ||
            !of_its_type(f.parsed.kind, st.st_mode))
            continue;
        const Maker& m = f.parsed.maker;
        bool gone;
        if (m.boot == me.boot) {
            // Judged once for every temporary of the same maker.
            const QByteArray who = m.space + '-' + QByteArray::number(m.pid) + '-' + m.start;
            auto it = judged.find(who);
            if (it == judged.end()) it = judged.insert(who, maker_gone(m, shared));
            gone = *it;
        } else {
            gone = maker_gone(m, shared, last_change(fd, f.name, st));
        }
        if (!gone) continue;
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        found << f;
    }
    ::closedir(d);
    return found;
}

QString folder_key(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

}  // namespace

Maker this_process() {
    std::lock_guard<std::mutex> lock(maker_mutex);
    if (maker_pid != ::getpid()) {
        maker_cached = read_this_process();
        maker_pid = ::getpid();
    }
    return maker_cached;
}

long longest_name(const QString& folder) {
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? n : 255;
}

QByteArray fresh_name(const QByteArray& output_name, Kind kind, long name_max, const Maker& maker) {
    const QByteArray fields = QByteArray(1, char(kind)) + '-' + maker.boot + '-' + maker.space + '-' +
                              QByteArray::number(maker.pid) + '-' + maker.start + '-' + random_part();
    const QByteArray tail = kMark + fields + check_of(fields, output_name);
    QByteArray name = output_name;
    const qsizetype room = std::max<qsizetype>(qsizetype(name_max) - 1 - tail.size(), 1);
    if (name.size() > room) {
        qsizetype cut = room;
        while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.truncate(cut);
    }
    return '.' + name + tail;
}

bool read_name(const QByteArray& name, const QByteArray& output_name, Kind* kind, Maker* maker) {
    Parsed p;
    if (!parse(name, p) || !p.fits(output_name)) return false;
    if (kind) *kind = p.kind;
    if (maker) *maker = p.maker;
    return true;
}

bool maker_gone(const Maker& m, bool shared, qint64 changed) {
    const Maker me = this_process();
    if (m.boot == "x" || me.boot == "x") return false;
    // Another boot: this machine's before its last one (or a moved disk's),
    // where only this machine writes and nothing changed it since.
    if (m.boot != me.boot) {
        const qint64 booted = boot_time();
        return !shared && booted > 0 && changed < booted;
    }
    if (m.space == "x" || m.space != me.space || m.start == "x" || me.start == "x") return false;
    // This process's id was another's before: that one is gone.
    if (m.pid == me.pid) return m.start != me.start;
    return !process_runs(m.pid, m.start);
}

bool shared_file_system(int fd) {
    const int forced = shared_override.load();
    if (forced >= 0) return forced != 0;
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:       // NFS
    case 0x517B:       // SMB
    case 0xFF534D42:   // CIFS
    case 0xFE534D42:   // SMB2
    case 0x65735546:   // FUSE (sshfs, bindfs, virtiofs ...)
    case 0x73757245:   // Coda
    case 0x5346414F:   // AFS
    case 0x6B414653:   // kAFS
    case 0x00C36400:   // Ceph
    case 0x01021997:   // 9p
    case 0x01161970:   // GFS2
    case 0x7461636F:   // OCFS2
    case 0x0000564C:   // NCP
    case 0x0BD00BD0:   // Lustre
    case 0x47504653:   // GPFS
    case 0x20030528:   // OrangeFS
    case 0x786F4256:   // VirtualBox shared folders
        return true;
    default:
        return false;
    }
}

bool remove_entry(int dir, const QByteArray& name, dev_t dev, ino_t ino, uid_t owner) {
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != dev || st.st_ino != ino ||
        (owner != uid_t(-1) && st.st_uid != owner))
        return false;
    // A file or a link goes by its name alone: nothing it names is touched.
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.constData(), 0) == 0;
    FolderTree tree;
    return tree.list(dir, name, dev, ino) && tree.remove(dir);
}

// ---- Recorded places ----------------------------------------------------------------

namespace {

// The records' folder, open (made where it is missing), when it is the
// user's and no one else may write in it; -1 otherwise.
int records_folder() {
    QByteArray base = qgetenv("XDG_STATE_HOME");
    if (!base.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/')) return -1;
        base = home + "/.local/state";
    }
    const QByteArray path = base + "/kelvory/old-outputs";
    QDir().mkpath(QFile::decodeName(path));
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An entry as a record holds it: its device, inode and birth time.
struct Identity {
    qulonglong dev = 0, ino = 0;
    qint64 born = 0;
    quint32 born_ns = 0;
    bool operator==(const Identity&) const = default;
};

// The entry `name` of the folder open at dir; false when it is missing or
// its file system tells no birth time.
bool identity_of(int dir, const QByteArray& name, Identity* id) {
    struct statx sx {};
    if (::statx(dir, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME) || sx.stx_btime.tv_sec == 0)
        return false;
    id->dev = (qulonglong(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    id->ino = sx.stx_ino;
    id->born = sx.stx_btime.tv_sec;
    id->born_ns = sx.stx_btime.tv_nsec;
    return true;
}

// A folder as a record holds it (by its device and inode as stat gives them).
struct Record {
    QByteArray name;  // the record's own name
    qulonglong folder_dev = 0, folder_ino = 0;
    QByteArray folder_path, place;
    Identity entry;
};

QByteArray record_text(const Record& r) {
    const auto hex = [](qulonglong v) { return QByteArray::number(v, 16); };
    return hex(r.folder_dev) + ' ' + hex(r.folder_ino) + ' ' + hex(r.entry.dev) + ' ' + hex(r.entry.ino) + ' ' +
           QByteArray::number(r.entry.born) + ' ' + QByteArray::number(r.entry.born_ns) + ' ' +
           r.place.toHex() + ' ' + r.folder_path.toHex() + '\n';
}

bool read_record(int records, const QByteArray& name, Record* r) {
    const int fd = ::openat(records, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[8192];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n <= 0) return false;
    const QList<QByteArray> f = QByteArray(buf, n).trimmed().split(' ');
    if (f.size() != 8) return false;
    bool ok[6] = {};
    r->name = name;
    r->folder_dev = f[0].toULongLong(&ok[0], 16);
    r->folder_ino = f[1].toULongLong(&ok[1], 16);
    r->entry.dev = f[2].toULongLong(&ok[2], 16);
    r->entry.ino = f[3].toULongLong(&ok[3], 16);
    r->entry.born = f[4].toLongLong(&ok[4]);
    r->entry.born_ns = f[5].toUInt(&ok[5]);
    r->place = QByteArray::fromHex(f[6]);
    r->folder_path = QByteArray::fromHex(f[7]);
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && !r->place.isEmpty() &&
           !r->place.contains('/');
}

}  // namespace

QByteArray record_place(int dir, const QByteArray& place, const QByteArray& entry, const struct stat& was) {
    Record r;
    struct stat folder {};
    if (::fstat(dir, &folder) != 0 || !identity_of(dir, entry, &r.entry) || r.entry.ino != was.st_ino) return {};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path);
    if (n <= 0 || n >= ssize_t(sizeof path)) return {};
    r.folder_dev = folder.st_dev;
    r.folder_ino = folder.st_ino;
    r.folder_path = QByteArray(path, n);
    r.place = place;
    const int records = records_folder();
    if (records < 0) return {};
    QByteArray made;
    for (int attempt = 0; attempt < 10 && made.isEmpty(); ++attempt) {
        const QByteArray name = random_part() + random_part() + ".rec";
        const int fd = ::openat(records, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST) break;
            continue;
        }
        const QByteArray text = record_text(r);
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
        ::close(fd);
        if (written) made = name;
        else ::unlinkat(records, name.constData(), 0);
    }
    ::close(records);
    return made;
}

void forget_place(const QByteArray& record) {
    if (record.isEmpty()) return;
    const int records = records_folder();
    if (records < 0) return;
    ::unlinkat(records, record.constData(), 0);
    ::close(records);
}

void clear_recorded_places(int dir, const QByteArray& output_name) {
    struct stat here {};
    if (::fstat(dir, &here) != 0) return;
    const int records = records_folder();
    if (records < 0) return;
    QList<QByteArray> names;
    {
        const int list = ::dup(records);
        DIR* d = list >= 0 ? ::fdopendir(list) : nullptr;
        if (!d && list >= 0) ::close(list);
        while (d) {
            const dirent* e = ::readdir(d);
            if (!e) break;
            if (e->d_name[0] != '.') names << QByteArray(e->d_name);
        }
        if (d) ::closedir(d);
    }
    const bool shared = shared_file_system(dir);
    for (const QByteArray& name : std::as_const(names)) {
        Record r;
        if (!read_record(records, name, &r)) continue;
        // Another folder's record stays while its place holds its entry.
        const bool this_folder = r.folder_dev == qulonglong(here.st_dev) && r.folder_ino == qulonglong(here.st_ino);
        int folder = dir;
        if (!this_folder) {
            folder = ::open(r.folder_path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            struct stat there {};
            if (folder >= 0 && (::fstat(folder, &there) != 0 || qulonglong(there.st_dev) != r.folder_dev ||
                                qulonglong(there.st_ino) != r.folder_ino)) {
                ::close(folder);
                folder = -1;
            }
        }
        Identity now;
        const bool holds = folder >= 0 && identity_of(folder, r.place, &now) && now == r.entry;
        if (!this_folder && folder >= 0) ::close(folder);
        if (!holds) {
            ::unlinkat(records, name.constData(), 0);
            continue;
        }
        Kind kind{};
        Maker maker;
        if (!this_folder || !read_name(r.place, output_name, &kind, &maker) || kind != Kind::OldOutput ||
            !maker_gone(maker, shared))
            continue;
        struct stat st {};
        if (::fstatat(dir, r.place.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && qulonglong(st.st_ino) == r.entry.ino &&
            remove_entry(dir, r.place, st.st_dev, st.st_ino, ::geteuid()))
            ::unlinkat(records, name.constData(), 0);
    }
    ::close(records);
}

// ---- Visit --------------------------------------------------------------------------

Visit::Visit(const QString& folder) : key_(folder_key(folder)) {
    std::lock_guard<std::mutex> lock(visits_mutex);
    forget_after_fork();
    Folder& f = visits[key_];
    if (f.users++ == 0) {
        f.fd = ::open(QFile::encodeName(key_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        f.gone = leftovers_in(f.fd);
    }
}

Visit::~Visit() { leave(); }

Visit& Visit::operator=(Visit&& other) noexcept {
    if (this != &other) {
        leave();
        key_ = std::move(other.key_);
        other.key_.clear();
    }
    return *this;
}

void Visit::leave() {
    if (key_.isEmpty()) return;
    std::lock_guard<std::mutex> lock(visits_mutex);
    forget_after_fork();
    const auto it = visits.find(key_);
    if (it != visits.end() && --it->users <= 0) {
        if (it->fd >= 0) ::close(it->fd);
        visits.erase(it);
    }
    key_.clear();
}

void Visit::clear(const QByteArray& output_name, Kind kind) {
    if (key_.isEmpty()) return;
    QList<Found> taken;
    int dir = -1;
    {
        std::lock_guard<std::mutex> lock(visits_mutex);
        forget_after_fork();
        const auto it = visits.find(key_);
        if (it == visits.end() || it->fd < 0) return;
        for (qsizetype i = it->gone.size(); i-- > 0;) {
            const Found& f = it->gone[i];
            if (f.parsed.kind != kind || !f.parsed.fits(output_name)) continue;
            taken << f;
            it->gone.removeAt(i);
        }
        if (!taken.isEmpty()) dir = ::dup(it->fd);
    }
    if (dir < 0) return;
    std::function<void(const QString&)> hook;
    {
        std::lock_guard<std::mutex> lock(hook_mutex);
        hook = before_clear;
    }
    for (const Found& f : std::as_const(taken)) {
        if (hook) hook(key_ + u'/' + QFile::decodeName(f.name));
        remove_entry(dir, f.name, f.dev, f.ino, ::geteuid());
    }
    ::close(dir);
}

}  // namespace temporaries

namespace testing {
void set_before_clear(std::function<void(const QString& path)> hook) {
    std::lock_guard<std::mutex> lock(temporaries::hook_mutex);
    temporaries::before_clear = std::move(hook);
}
qint64 folder_readings() { return temporaries::readings.load(); }
void set_shared_file_systems(int shared) { temporaries::shared_override.store(shared < 0 ? -1 : shared != 0); }
}  // namespace testing

}  // namespace files
