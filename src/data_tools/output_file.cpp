/*
 * Builds the short texts shown when a file cannot be read, created or written, with the cause of a
 * read failure added where one is known.
 */
#include "data_tools/output_file.h"

#include "data_tools/line_reader.h"
#include "platform/files/file_names.h"
#include "platform/files/safe_file.h"
#include "shared/text_reader.h"

namespace data_tools {

QString unable_to_read(const QString& path) {
    return QStringLiteral("Unable to read ") + files::FileName(path);
}
QString unable_to_read(const QString& path, const encodings::ReadFault& fault) {
    // Reuses the plain message, so both forms name the file alike; the carriage return starts the
    // cause's line.
    return unable_to_read(path) + u'\r' + fault.words();
}
QString unable_to_read(const LineReader& in) { return unable_to_read(in.path(), in.fault()); }
QString unable_to_create(const QString& path) {
    return QStringLiteral("Unable to create ") + files::FileName(path);
}
QString unable_to_write(const QString& path) {
    return QStringLiteral("Unable to write ") + files::FileName(path);
}

QString error_message(const files::SafeFile& out) {
    return out.open_failed() ? unable_to_create(out.target()) : unable_to_write(out.target());
}

}  // namespace data_tools
