#pragma once

// Who may use a test's files: the ACL as getfacl shows it and as setfacl
// sets it (the acl package's programs, for real), and the mode and group.

#include <QFile>
#include <QString>
#include <QStringList>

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

}  // namespace testsupport
