#include "platform/files/temporaries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMessageAuthenticationCode>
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
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/files/folder_tree.h"
#include "platform/files/held_folder.h"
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

QByteArray user_key();
QByteArray tag_of(const QByteArray& key, const QByteArray& prefix, const QByteArray& fields, const Identity& id);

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
    if (k != char(Kind::NewFile) && k != char(Kind::Staged) && k != char(Kind::OldOutput) && k != char(Kind::Batch))
        return false;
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
    case Kind::NewFile:
    case Kind::Batch: return S_ISREG(mode);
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

// The leftovers of killed jobs in the folder open at fd; where someone
// else could have given one of the user's own entries a leftover's name,
// only those whose names are bound to them.
QList<Found> leftovers_in(int fd) {
    QList<Found> found;
    if (fd < 0) return found;
    const bool others = others_may_rename(fd);
    QByteArray key;
    if (others) {
        Identity folder;
        if (!identity_of(fd, {}, &folder)) return found;
        key = user_key();
        if (key.isEmpty()) return found;
    }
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
        if (others) {
            Identity id;
            if (!identity_of(fd, f.name, &id) ||
                f.parsed.fields.right(kRandomSize) !=
                    tag_of(key, f.parsed.prefix, f.parsed.fields.chopped(kRandomSize), id))
                continue;
        }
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


}  // namespace

Maker this_process() {
    std::lock_guard<std::mutex> lock(maker_mutex);
    if (maker_pid != ::getpid()) {
        maker_cached = read_this_process();
        maker_pid = ::getpid();
    }
    return maker_cached;
}

namespace {

// A name with the mark whose random part is r; cut: the output's name as
// it stands in it, head: its fields before r.
QByteArray name_with(const QByteArray& output_name, Kind kind, long name_max, const Maker& maker,
                     const QByteArray& r, QByteArray* cut = nullptr, QByteArray* head = nullptr) {
    const QByteArray front = QByteArray(1, char(kind)) + '-' + maker.boot + '-' + maker.space + '-' +
                             QByteArray::number(maker.pid) + '-' + maker.start + '-';
    const QByteArray fields = front + r;
    const QByteArray tail = kMark + fields + check_of(fields, output_name);
    QByteArray name = output_name;
    const qsizetype room = std::max<qsizetype>(qsizetype(name_max) - 1 - tail.size(), 1);
    if (name.size() > room) {
        qsizetype at = room;
        while (at > 1 && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) --at;
        name.truncate(at);
    }
    if (cut) *cut = name;
    if (head) *head = front;
    return '.' + name + tail;
}

}  // namespace

QByteArray fresh_name(const QByteArray& output_name, Kind kind, long name_max, const Maker& maker) {
    return name_with(output_name, kind, name_max, maker, random_part());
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

// ---- Names bound to their entry ------------------------------------------------------

namespace {

std::mutex key_mutex;
QHash<QByteArray, QByteArray> keys;  // by the state folder's path
QByteArray system_home_override;
constexpr qsizetype kKeySize = 32;

// The program's folder in a state folder base, open (made where missing),
// when it is the user's and no one else may write in it; -1 otherwise.
int state_folder_in(const QByteArray& base) {
    if (!base.startsWith('/')) return -1;
    const QByteArray path = base + "/kelvory";
    QDir().mkpath(QFile::decodeName(path));
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The user's home as the system names it.
QByteArray system_home() {
    if (!system_home_override.isEmpty()) return system_home_override;
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_dir ? QByteArray(pw->pw_dir) : QByteArray();
}

// The user's state folder for the program, open, and its path; -1 where
// none is the user's.
int state_folder(QByteArray* path) {
    QByteArray base = qgetenv("XDG_STATE_HOME");
    if (!base.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        base = home.startsWith('/') ? home + "/.local/state" : QByteArray();
    }
    int fd = state_folder_in(base);
    if (fd < 0) {
        const QByteArray home = system_home();
        base = home.startsWith('/') ? home + "/.local/state" : QByteArray();
        fd = state_folder_in(base);
    }
    if (fd >= 0) *path = base;
    return fd;
}

// The key in the state folder open at dir: read, or made where there is
// none yet (whole or not at all: written unnamed, then linked to its name).
QByteArray read_or_make_key(int dir) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::openat(dir, "key", O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            QByteArray key(kKeySize, Qt::Uninitialized);
            const bool fits = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                              (st.st_mode & 077) == 0 && st.st_size == kKeySize &&
                              ::pread(fd, key.data(), size_t(kKeySize), 0) == kKeySize;
            ::close(fd);
            return fits ? key : QByteArray();
        }
        if (errno != ENOENT) return {};
        QByteArray key(kKeySize, Qt::Uninitialized);
        QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(key.data()),
                                             reinterpret_cast<quint32*>(key.data() + kKeySize));
        int made = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        QByteArray spare;
        if (made < 0) {
            spare = "key." + random_part();
            made = ::openat(dir, spare.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
        if (made < 0) return {};
        bool linked = ::write(made, key.constData(), size_t(kKeySize)) == kKeySize && ::fsync(made) == 0;
        if (linked && spare.isEmpty()) {
            char self[64];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", made);
            linked = ::linkat(AT_FDCWD, self, dir, "key", AT_SYMLINK_FOLLOW) == 0;
        } else if (linked) {
            linked = ::linkat(dir, spare.constData(), dir, "key", 0) == 0;
        }
        const int code = errno;
        ::close(made);
        if (!spare.isEmpty()) ::unlinkat(dir, spare.constData(), 0);
        if (linked) {
            ::fsync(dir);
            return key;
        }
        if (code != EEXIST) return {};
        // Another process made it meanwhile: that one is read.
    }
    return {};
}

// The user's key (empty where none can be kept), read once for the state
// folder the environment names.
QByteArray user_key() {
    std::lock_guard<std::mutex> lock(key_mutex);
    QByteArray wanted = qgetenv("XDG_STATE_HOME");
    if (!wanted.startsWith('/')) wanted = qgetenv("HOME") + "/.local/state";
    wanted += '\n' + system_home_override;
    auto it = keys.find(wanted);
    if (it != keys.end() && !it->isEmpty()) return *it;
    QByteArray path;
    const int dir = state_folder(&path);
    if (dir < 0) return {};
    const QByteArray key = read_or_make_key(dir);
    ::close(dir);
    keys.insert(wanted, key);
    return key;
}

// The tag of a name's other fields for the entry: eight letters or digits.
QByteArray tag_of(const QByteArray& key, const QByteArray& prefix, const QByteArray& fields, const Identity& id) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData("kelvory bound", 14);  // with its 0 byte
    mac.addData(prefix);
    mac.addData("\0", 1);
    mac.addData(fields);
    mac.addData("\0", 1);
    mac.addData(QByteArray::number(id.dev, 16) + ' ' + QByteArray::number(id.ino, 16) + ' ' +
                QByteArray::number(id.born) + ' ' + QByteArray::number(id.born_ns));
    static constexpr char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray h = mac.result();
    QByteArray tag(kRandomSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < kRandomSize; ++i) tag[i] = chars[static_cast<unsigned char>(h[i]) % 36];
    return tag;
}

}  // namespace

bool identity_of(int dir, const QByteArray& name, Identity* id) {
    struct statx sx {};
    const int flags = AT_SYMLINK_NOFOLLOW | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    if (::statx(dir, name.constData(), flags, STATX_INO | STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME) ||
        sx.stx_btime.tv_sec == 0)
        return false;
    id->dev = qulonglong(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    id->ino = sx.stx_ino;
    id->born = sx.stx_btime.tv_sec;
    id->born_ns = sx.stx_btime.tv_nsec;
    return true;
}

bool can_bind(int dir) {
    Identity id;
    return identity_of(dir, {}, &id) && !user_key().isEmpty();
}

QByteArray bound_name(const QByteArray& output_name, Kind kind, long name_max, const Identity& id,
                      const Maker& maker) {
    const QByteArray key = user_key();
    if (key.isEmpty()) return {};
    // The name first with a stand-in for the tag, to know how it is cut;
    // then the tag over the name as it stands.
    QByteArray prefix, head;
    name_with(output_name, kind, name_max, maker, QByteArray(kRandomSize, 'a'), &prefix, &head);
    return name_with(output_name, kind, name_max, maker, tag_of(key, prefix, head, id));
}

bool bound_to(const QByteArray& name, const Identity& id) {
    Parsed p;
    if (!parse(name, p)) return false;
    const QByteArray key = user_key();
    if (key.isEmpty()) return false;
    const QByteArray head = p.fields.chopped(kRandomSize);
    return p.fields.right(kRandomSize) == tag_of(key, p.prefix, head, id);
}

QByteArray fixed_place_name(const QByteArray& output_name, long name_max) {
    Maker none;
    none.boot = none.space = none.start = "x";
    none.pid = 0;
    return name_with(output_name, Kind::OldOutput, name_max, none, QByteArray(kRandomSize, '0'));
}

// ---- Places recorded by earlier versions ---------------------------------------------

namespace {

// The folder of such records in the state folder base, open, when it is
// there, the user's and no one else may write in it; -1 otherwise (nothing
// is made).
int recorded_places_in(const QByteArray& base) {
    if (!base.startsWith('/')) return -1;
    const int fd = ::open((base + "/kelvory/old-outputs").constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A place as its record holds it.
struct RecordedPlace {
    qulonglong folder_dev = 0, folder_ino = 0;
    QByteArray place;
    Identity entry;
};

// The record `name` of the records folder open at records, when it is one
// of the user's: "folder-dev folder-ino entry-dev entry-ino born born-ns
// place folder-path", the numbers in hex but the birth time's, the entry's
// device as major << 32 | minor, the two names in hex bytes.
bool read_recorded_place(int records, const char* name, RecordedPlace* r) {
    const int fd = ::openat(records, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    char buf[8192];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n <= 0) return false;
    const QList<QByteArray> f = QByteArray(buf, n).trimmed().split(' ');
    if (f.size() != 8) return false;
    bool ok[6] = {};
    r->folder_dev = f[0].toULongLong(&ok[0], 16);
    r->folder_ino = f[1].toULongLong(&ok[1], 16);
    const qulonglong dev = f[2].toULongLong(&ok[2], 16);
    r->entry.dev = qulonglong(makedev(unsigned(dev >> 32), unsigned(dev & 0xffffffffu)));
    r->entry.ino = f[3].toULongLong(&ok[3], 16);
    r->entry.born = f[4].toLongLong(&ok[4]);
    r->entry.born_ns = f[5].toUInt(&ok[5]);
    r->place = QByteArray::fromHex(f[6]);
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && !r->place.isEmpty() &&
           !r->place.contains('/');
}

void clear_recorded_places_in(int records, int dir, const struct stat& here, const QByteArray& output_name) {
    QList<QByteArray> names;
    const int list = ::dup(records);
    DIR* d = list >= 0 ? ::fdopendir(list) : nullptr;
    if (!d) {
        if (list >= 0) ::close(list);
        return;
    }
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') names << QByteArray(e->d_name);
    ::closedir(d);
    const bool shared = shared_file_system(dir);
    const Maker me = this_process();
    for (const QByteArray& name : std::as_const(names)) {
        RecordedPlace r;
        // Another folder's record is left as it is: that folder is never
        // looked at from here.
        if (!read_recorded_place(records, name.constData(), &r) || r.folder_dev != qulonglong(here.st_dev) ||
            r.folder_ino != qulonglong(here.st_ino))
            continue;
        Identity now;
        if (!identity_of(dir, r.place, &now) || !(now == r.entry)) {
            // Its place holds its entry no more.
            ::unlinkat(records, name.constData(), 0);
            continue;
        }
        Parsed p;
        struct stat st {};
        if (!parse(r.place, p) || p.kind != Kind::OldOutput || !p.fits(output_name) ||
            ::fstatat(dir, r.place.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid() ||
            qulonglong(st.st_ino) != r.entry.ino || qulonglong(st.st_dev) != r.entry.dev ||
            !of_its_type(p.kind, st.st_mode))
            continue;
        const bool gone = p.maker.boot == me.boot ? maker_gone(p.maker, shared)
                                                  : maker_gone(p.maker, shared, last_change(dir, r.place, st));
        if (gone && remove_entry(dir, r.place, st.st_dev, st.st_ino, ::geteuid()))
            ::unlinkat(records, name.constData(), 0);
    }
}

}  // namespace

void clear_recorded_places(int dir, const QByteArray& output_name) {
    struct stat here {};
    if (::fstat(dir, &here) != 0) return;
    // Where they were kept: the state folder the environment names.
    QByteArray base = qgetenv("XDG_STATE_HOME");
    if (!base.startsWith('/')) {
        const QByteArray home = qgetenv("HOME");
        base = home.startsWith('/') ? home + "/.local/state" : QByteArray();
    }
    const int records = recorded_places_in(base);
    if (records < 0) return;
    clear_recorded_places_in(records, dir, here, output_name);
    ::close(records);
}

// ---- Visit --------------------------------------------------------------------------

Visit::Visit(const QString& folder) : key_(clean_path(folder)) {
    QList<Found> batches;
    int dir = -1;
    {
        std::lock_guard<std::mutex> lock(visits_mutex);
        forget_after_fork();
        Folder& f = visits[key_];
        if (f.users++ == 0) {
            f.fd = open_folder(key_);
            f.gone = leftovers_in(f.fd);
            for (qsizetype i = f.gone.size(); i-- > 0;)
                if (f.gone[i].parsed.kind == Kind::Batch) batches << f.gone.takeAt(i);
            if (!batches.isEmpty()) dir = ::dup(f.fd);
        }
    }
    if (dir < 0) return;
    // The batches killed jobs left half put in place are ended first; what
    // they left is then read again.
    for (const Found& b : std::as_const(batches)) finish_left_batch(dir, b.name, b.dev, b.ino);
    QList<Found> gone = leftovers_in(dir);
    gone.removeIf([](const Found& f) { return f.parsed.kind == Kind::Batch; });
    ::close(dir);
    std::lock_guard<std::mutex> lock(visits_mutex);
    const auto it = visits.find(key_);
    if (it != visits.end()) it->gone = gone;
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
void set_system_home(const QByteArray& home) {
    std::lock_guard<std::mutex> lock(temporaries::key_mutex);
    temporaries::system_home_override = home;
}
}  // namespace testing

}  // namespace files
