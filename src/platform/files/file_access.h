#pragma once

// Who may use a file or a folder, as an output that replaces another takes
// it over (used by the safe writers of safe_file.h).
//
// An output that replaces a plain file, or a folder that replaces a folder,
// is given the old one's access before it takes the name: its mode, its
// owner and group, and its ACL entries (the access ACL, and a folder's
// default ACL, which decides what the files made in it get), as far as the
// process may set them. What it may not set never widens the access: a
// group that cannot be kept loses the owning group's rights, an owner that
// cannot be kept loses the set-user-id bit, and where the ACL cannot be
// set the owning group has only what its entry and the mask gave it
// together. A new output that replaces nothing keeps what a person's own
// new file gets in its folder (the umask, or the folder's default ACL).

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

namespace files::access {

struct Access {
    bool known = false;
    bool folder = false;
    mode_t mode = 0;  // permission and special bits
    uid_t owner = 0;
    gid_t group = 0;
    QByteArray acl;          // the system's form of the access ACL; empty: none beyond the mode
    QByteArray default_acl;  // a folder's; empty: none
    bool operator==(const Access& o) const {
        return known == o.known && folder == o.folder && mode == o.mode && owner == o.owner && group == o.group &&
               acl == o.acl && default_acl == o.default_acl;
    }
    bool operator!=(const Access& o) const { return !(*this == o); }
};

// The access of the plain file or folder open at fd; of the plain file or
// folder at path (not following a link); unknown for anything else.
Access of(int fd);
Access at(const QByteArray& path);
// The same for the entry `name` of the folder open at dir (known: what
// fstatat gave for it, where the caller has it).
Access at(int dir, const QByteArray& name, const struct stat* known = nullptr);

// Gives the plain file or folder open at fd (the process's own) the access
// `wanted`, as far as it may (see above). With owner_rights, the owner's
// rights are those and more (a folder still to be written in). False when
// the mode could not be set.
bool give(int fd, const Access& wanted, mode_t owner_rights = 0);

}  // namespace files::access
