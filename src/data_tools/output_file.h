#pragma once

// The data tools write their output files through files::SafeFile (a file
// is put in place whole, or the old one stays); these are their messages
// for files that cannot be used, naming the file without its folder.

#include <QString>

namespace files {
class SafeFile;
}

namespace data_tools {

QString unable_to_read(const QString& path);
QString unable_to_create(const QString& path);
QString unable_to_write(const QString& path);

// "Unable to create <name>" when the output could not be made, else
// "Unable to write <name>".
QString error_message(const files::SafeFile& out);

}  // namespace data_tools
