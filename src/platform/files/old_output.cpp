#include "platform/files/old_output.h"

#include "platform/files/file_names.h"
#include "platform/files/folder_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace files {

namespace {

std::atomic<OldOutputReader> reader{nullptr};

// The file's immutable and append-only flags: from statx where the file
// system reports them there, else from the inode flags of an open file or
// folder (which needs the right to open it; without it, none are seen).
void read_flags(const QByteArray& path, bool folder, bool& immutable, bool& append_only) {
    constexpr uint64_t wanted = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    struct statx sx {};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_TYPE, &sx) != 0)
        return;
    if ((sx.stx_attributes_mask & wanted) == wanted) {
        immutable = sx.stx_attributes & STATX_ATTR_IMMUTABLE;
        append_only = sx.stx_attributes & STATX_ATTR_APPEND;
        return;
    }
    // Only a plain file or a folder is opened: a link has no flags, and
    // opening a device or a pipe could block or act.
    if (!S_ISREG(sx.stx_mode) && !S_ISDIR(sx.stx_mode)) return;
    const int fd = ::open(path.constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        immutable = flags & FS_IMMUTABLE_FL;
        append_only = flags & FS_APPEND_FL;
    }
    ::close(fd);
}

// Whether the process holds CAP_FOWNER, which lets it act as the owner of
// any file (and so delete in a sticky folder).
bool acts_as_any_owner() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32));
}

}  // namespace

OldOutput read_old_output(const QString& output) {
    OldOutput old;
    const QByteArray file = QFile::encodeName(output);
    const QByteArray folder = QFile::encodeName(QFileInfo(output).absolutePath());
    // The kernel's own answer for this process, capabilities included: a
    // folder that is not writable or searchable, an immutable one, a
    // read-only file system.
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0) old.folder_access = errno;
    struct stat dir {}, st {};
    if (::stat(folder.constData(), &dir) != 0 || ::lstat(file.constData(), &st) != 0) {
        old.read_error = errno;
        return old;
    }
    old.folder_sticky = dir.st_mode & S_ISVTX;
    old.folder_owner = dir.st_uid;
    old.file_owner = st.st_uid;
    old.user = ::geteuid();
    old.acts_as_any_owner = acts_as_any_owner();
    bool folder_immutable = false;
    read_flags(folder, true, folder_immutable, old.folder_append_only);
    read_flags(file, false, old.file_immutable, old.file_append_only);
    return old;
}

int deletion_error(const OldOutput& old) {
    if (old.folder_access != 0) return old.folder_access;
    if (old.read_error != 0) return old.read_error;
    if (old.folder_append_only) return EPERM;
    if (old.folder_sticky && !old.acts_as_any_owner && old.file_owner != old.user && old.folder_owner != old.user)
        return EPERM;
    if (old.file_immutable || old.file_append_only) return EPERM;
    return 0;
}

void set_old_output_reader(OldOutputReader r) { reader.store(r); }

int entry_deletion_error(const QString& path) {
    const OldOutputReader r = reader.load();
    return deletion_error((r ? r : &read_old_output)(path));
}

DeletionBlock deletion_block(const QString& path) {
    const QString top = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat st {};
    if (::lstat(QFile::encodeName(top).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const int error = entry_deletion_error(top);
        return error != 0 ? DeletionBlock{top, error} : DeletionBlock{};
    }
    const QFileInfo info(top);
    const int parent = ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return {top, errno != 0 ? errno : EIO};
    const DeletionBlock block =
        deletion_block(FoundEntry{parent, QFile::encodeName(info.fileName()), st.st_dev, st.st_ino, top});
    ::close(parent);
    return block;
}

DeletionBlock deletion_block(const FoundEntry& entry, FolderTree* listed) {
    const QString top = entry.path;
    struct stat st {};
    if (entry.dir < 0 || ::fstatat(entry.dir, entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        st.st_dev != entry.dev || st.st_ino != entry.ino)
        return {top, ESTALE};
    if (!S_ISDIR(st.st_mode)) {
        const int error = entry_deletion_error(top);
        return error != 0 ? DeletionBlock{top, error} : DeletionBlock{};
    }
    // The tree as the deletion lists it (FolderTree): a folder it does not
    // enter (another file system, deeper than it goes, one it cannot read)
    // keeps what it holds, and so itself and every folder around it.
    FolderTree own;
    FolderTree& tree = listed ? *listed : own;
    if (!tree.list(entry.dir, entry.name, st.st_dev, st.st_ino)) return {top, errno != 0 ? errno : ENOENT};
    const QList<FolderTree::Folder>& folders = tree.folders();
    QStringList paths{top};
    paths.reserve(folders.size());
    for (qsizetype i = 1; i < folders.size(); ++i)
        paths.append(paths[folders[i].parent] + u'/' + decode_name(folders[i].name));
    for (const FolderTree::File& f : tree.files())
        if (const int error = entry_deletion_error(paths[f.folder] + u'/' + decode_name(f.name)))
            return {paths[f.folder] + u'/' + decode_name(f.name), error};
    for (qsizetype i = folders.size(); i-- > 0;) {
        if (!folders[i].entered) return {paths[i], folders[i].error != 0 ? folders[i].error : EIO};
        if (const int error = entry_deletion_error(paths[i])) return {paths[i], error};
    }
    return {};
}

}  // namespace files
