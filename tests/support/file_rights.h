#pragma once

// Who may use a test's files: the ACL as getfacl shows it and as setfacl
// sets it (the acl package's programs, for real), and the mode and group.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/mount.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace testsupport {

// The ACL's entries (a folder's default ones too), one a line; empty when
// getfacl fails.
inline QString acl_text(const QString& path) {
    const ProgramRun r = run_program(QStringLiteral("getfacl"), {QStringLiteral("-c"), QStringLiteral("-p"), path});
    return r.exit_code == 0 ? QString::fromUtf8(r.out) : QString();
}

// setfacl with these arguments on the path; true when it succeeded.
inline bool set_acl(const QString& path, const QStringList& args) {
    return run_program(QStringLiteral("setfacl"), args + QStringList{path}).exit_code == 0;
}

// "mode group" of a file or folder, the mode in octal with its special bits.
inline QString mode_and_group(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("missing");
    return QString::number(st.st_mode & 07777, 8) + u' ' + QString::number(st.st_gid);
}

// An empty folder (made where it is missing) in which ACLs can be set
// while the object lives: the folder itself where its file system takes
// them; else a tmpfs (which takes them) mounted on it, where the process
// may mount one.
class AclFolder {
public:
    explicit AclFolder(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder);
        const QString probe = folder + QStringLiteral("/.acl-probe");
        QFile f(probe);
        const bool made = f.open(QIODevice::WriteOnly);
        f.close();
        const bool takes = made && set_acl(probe, {QStringLiteral("-m"), QStringLiteral("u:nobody:r--")});
        QFile::remove(probe);
        if (!takes)
            mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64m,mode=0755") == 0;
    }
    ~AclFolder() {
        if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    AclFolder(const AclFolder&) = delete;
    AclFolder& operator=(const AclFolder&) = delete;
    const QString& path() const { return folder_; }

private:
    QString folder_;
    bool mounted_ = false;
};

}  // namespace testsupport
