#pragma once

// File-name helpers: a file's name without its extension, the extension
// alone, and the files a drag or a drop carries. Both look at the last component of the path only, so a
// dot in a folder's name never counts.
//
// The extension is the text after the name's last dot. A dot that begins
// the name (".profile") starts no extension, and a name without a dot has
// none.
//   "report.pdf"        -> "report", "pdf"
//   "a.pdf.pdf"         -> "a.pdf", "pdf"
//   "README"            -> "README", ""
//   ".profile"          -> ".profile", ""
//   "notes."            -> "notes", ""
//   "/jobs/v1.2/card"   -> "card", ""
//   "/jobs/out.d/"      -> "out", "d"   (a folder's own name)

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QMimeData;

namespace files {

// The file's name (last path component, trailing '/' ignored).
QString FileName(const QString& path);

// The name without its extension and without the dot before it.
QString NameWithoutExtension(const QString& path);

// The extension without the dot; empty when the name has none.
QString NameExtension(const QString& path);

// A name as the file system holds it (one component, bytes as they stand),
// as text: UTF-8, with a U+FEFF at its start kept. QFile::decodeName drops
// that one, as a byte-order mark, so its text would no longer name the file.
QString decode_name(QByteArrayView name);

// The local files a drag or a drop carries, in its order (none for no data).
QStringList local_files(const QMimeData* data);

}  // namespace files
