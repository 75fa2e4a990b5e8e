#pragma once

// What a name leads to, asked of the kernel once: the name is opened for
// its path alone (links followed, nothing read), the open file's own name
// gives the canonical path and its status the kind, size and modification
// time; the descriptor is closed again. QFileInfo's isFile(),
// canonicalFilePath(), size() and lastModified() give the same answers,
// but each canonical path walks the name again, one link read a component.
//
// Nothing is kept: every call asks anew, so a file renamed, relinked or
// replaced since the last call is seen at once. Where the open file's name
// cannot be read (no /proc), or the open fails otherwise than for a missing
// name, the answers are QFileInfo's.

#include <QString>
#include <QtGlobal>

namespace files {

struct ResolvedFile {
    bool exists = false;  // the name leads to something
    bool regular = false;  // a plain file (through links)
    bool folder = false;
    QString path;  // canonical: absolute, links, "." and ".." resolved; empty when missing
    qint64 size = 0;
    qint64 mtime_ms = 0;  // modification time, milliseconds since the epoch
};

ResolvedFile resolve(const QString& name);

// resolve(name).path alone (QFileInfo::canonicalFilePath()), the status
// left unasked.
QString canonical_path(const QString& name);

// True when `name` (one plain component: no '/', not "." or "..") is a
// plain file in `folder` through any links, and none of them leads out of
// the folder: its canonical path lies in the folder's. An entry that is no
// link lies where its folder does, so only a link costs resolving the two.
bool regular_file_in(const QString& folder, const QString& name);

namespace testing {
// The folder whose entries name the process's open descriptors ("" : the
// system's); a folder that does not exist makes resolve() answer the
// other way, as on a system without /proc.
void set_descriptor_folder(const QByteArray& folder);
}  // namespace testing

}  // namespace files
