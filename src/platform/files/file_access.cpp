#include "platform/files/file_access.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files::access {

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

// The system's form of an ACL: a 4-byte version, then 8-byte entries of a
// tag, the rights (both 16 bits) and an id (32 bits), little-endian.
constexpr qsizetype kHeader = 4, kEntry = 8;
constexpr uint16_t kGroupObj = 0x04, kMask = 0x10;

uint16_t u16_at(const QByteArray& b, qsizetype at) {
    return uint16_t(uint8_t(b[at]) | (uint16_t(uint8_t(b[at + 1])) << 8));
}

// The owning group's rights and the mask's (7 where there is no mask).
void group_entries(const QByteArray& acl, uint16_t& group, uint16_t& mask) {
    group = 0;
    mask = 7;
    for (qsizetype at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        const uint16_t tag = u16_at(acl, at);
        if (tag == kGroupObj) group = u16_at(acl, at + 2) & 7;
        if (tag == kMask) mask = u16_at(acl, at + 2) & 7;
    }
}

// The ACL with no rights for the owning group.
QByteArray without_owning_group(QByteArray acl) {
    for (qsizetype at = kHeader; at + kEntry <= acl.size(); at += kEntry)
        if (u16_at(acl, at) == kGroupObj) acl[at + 2] = acl[at + 3] = 0;
    return acl;
}

template <typename Get>
QByteArray read_attribute(Get get) {
    for (size_t size = 256; size <= 65536; size *= 4) {
        QByteArray b(qsizetype(size), Qt::Uninitialized);
        const ssize_t n = get(b.data(), size);
        if (n >= 0) {
            b.resize(n);
            return b;
        }
        if (errno != ERANGE) break;
    }
    return {};
}

Access from_stat(const struct stat& st) {
    Access a;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return a;
    a.known = true;
    a.folder = S_ISDIR(st.st_mode);
    a.mode = st.st_mode & 07777;
    a.owner = st.st_uid;
    a.group = st.st_gid;
    return a;
}

}  // namespace

Access of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {};
    Access a = from_stat(st);
    if (!a.known) return a;
    a.acl = read_attribute([fd](char* b, size_t n) { return ::fgetxattr(fd, kAccessAcl, b, n); });
    if (a.folder) a.default_acl = read_attribute([fd](char* b, size_t n) { return ::fgetxattr(fd, kDefaultAcl, b, n); });
    return a;
}

Access at(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return {};
    Access a = from_stat(st);
    if (!a.known) return a;
    const char* p = path.constData();
    a.acl = read_attribute([p](char* b, size_t n) { return ::lgetxattr(p, kAccessAcl, b, n); });
    if (a.folder) a.default_acl = read_attribute([p](char* b, size_t n) { return ::lgetxattr(p, kDefaultAcl, b, n); });
    return a;
}

Access at(int dir, const QByteArray& name, const struct stat* known) {
    struct stat st {};
    if (known) st = *known;
    else if (dir < 0 || ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    Access a = from_stat(st);
    if (!a.known) return a;
    // The entry through the folder's descriptor (its magic link), never
    // its path looked up again.
    char path[80];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d/", dir);
    const QByteArray full = QByteArray(path) + name;
    const char* p = full.constData();
    a.acl = read_attribute([p](char* b, size_t n) { return ::lgetxattr(p, kAccessAcl, b, n); });
    if (a.folder) a.default_acl = read_attribute([p](char* b, size_t n) { return ::lgetxattr(p, kDefaultAcl, b, n); });
    return a;
}

bool give(int fd, const Access& wanted, mode_t owner_rights) {
    if (!wanted.known) return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    const bool folder = S_ISDIR(st.st_mode);
    // The owner first: a change of owner or group clears the set-id bits,
    // which the mode then sets again where they may stay.
    const bool owner_kept = st.st_uid == wanted.owner || ::fchown(fd, wanted.owner, gid_t(-1)) == 0;
    const bool group_kept = st.st_gid == wanted.group || ::fchown(fd, uid_t(-1), wanted.group) == 0;
    mode_t mode = wanted.mode & 07777;
    QByteArray acl = wanted.acl;
    if (!group_kept) {
        // Another group owns it now: that group gets none of the rights.
        if (acl.isEmpty()) mode &= ~mode_t(S_IRWXG);
        else acl = without_owning_group(acl);
        if (!folder) mode &= ~mode_t(S_ISGID);
    }
    if (!owner_kept) mode &= ~mode_t(S_ISUID);
    if (!acl.isEmpty()) {
        if (::fsetxattr(fd, kAccessAcl, acl.constData(), size_t(acl.size()), 0) != 0) {
            // Without its ACL the owning group has only what its entry and
            // the mask gave it together; the named entries have nothing.
            uint16_t group = 0, mask = 7;
            group_entries(acl, group, mask);
            ::fremovexattr(fd, kAccessAcl);
            mode = (mode & ~mode_t(S_IRWXG)) | (mode_t(group & mask) << 3);
        }
    } else {
        // An ACL the new one took from its folder's default goes with it.
        ::fremovexattr(fd, kAccessAcl);
    }
    if (folder) {
        if (!wanted.default_acl.isEmpty())
            ::fsetxattr(fd, kDefaultAcl, wanted.default_acl.constData(), size_t(wanted.default_acl.size()), 0);
        else
            ::fremovexattr(fd, kDefaultAcl);
    }
    return ::fchmod(fd, mode | owner_rights) == 0;
}

}  // namespace files::access
