#pragma once

// The data tools write their output files through files::SafeFile (a file
// is put in place whole, or the old one stays); these are their messages
// for files that cannot be used, naming the file without its folder.

#include <QString>

namespace encodings {
struct ReadFault;
}
namespace files {
class SafeFile;
}

namespace data_tools {

class LineReader;

QString unable_to_read(const QString& path);
// "Unable to read <name>", then the cause in words on a line of its own:
// of the fault, or of the reader's (what failed it, or kept it from
// opening).
QString unable_to_read(const QString& path, const encodings::ReadFault& fault);
QString unable_to_read(const LineReader& in);
QString unable_to_create(const QString& path);
QString unable_to_write(const QString& path);

// "Unable to create <name>" when the output could not be made, else
// "Unable to write <name>".
QString error_message(const files::SafeFile& out);

}  // namespace data_tools
