#pragma once

// The MySQL export's engine: one table of the server written as a data file
// (a heading line of the column names, then a line per row, fields joined by
// TAB). Rows are read from the server one at a time and written as they
// come, so the memory used does not grow with the table.
//
// A name or value never breaks the file's one-record-a-line form: a TAB in it
// becomes a space, and each line break (CR LF, CR or LF) "|", the line break
// of the text fields. The file is written to a temporary file renamed at the
// end; a server or write failure leaves no file behind.

#include "data_tools/data_generator_engine.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace mysql {
class MySQLCommunityServer;
}

namespace data_tools {

// Appends a name or value as a field of a data file line.
void append_field(QByteArray& line, QByteArrayView value);

// The name the save dialog proposes: the table's name and ".txt" (a "/" in
// the name, which would point into a folder, becomes "_").
QString export_file_name(const QString& table);

// "Error in Database connection : " and the client's error text.
QString database_error(const QString& error);
// "Tab Separated Vaule file named <name> created."
QString export_created(const QString& path);

// Writes the table whose columns are `columns` (the client's column list of
// it) to path. records counts the rows written.
Result export_table(mysql::MySQLCommunityServer& client, const QString& table,
                    const QStringList& columns, const QString& path, const Yield& yield = {});

}  // namespace data_tools
