#pragma once

// Start-up reading of "defaults.txt" (Module1::defaults_folder): the sheet
// sets, the plate sets, the default font family and the MySQL connection
// defaults are put into the Module1 globals before any window opens.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Module1 {

// What the reading of "defaults.txt" finds in it.
struct DefaultsContent {
    bool has_font_line = false;
    QString font_family;   // item 1 of the font line
    QString font_style;    // item 2
    QString font_size;     // item 3, as written
    bool has_sql_line = false;
    QString sql_host;
    QString sql_port;
    QString sql_db;
    QString sql_user;
    QString sql_pass;      // a password still written in an old file
    QStringList group_name;  // sheet sets
    QStringList group_val;
    QStringList plate_name;  // plate sets
    QStringList plate_val;
};

// The default MySQL host and port when the font line is not followed by an
// SQL line.
inline const QString default_mysql_host = QStringLiteral("localhost");
inline const QString default_mysql_port = QStringLiteral("3306");

// The text of a defaults file's bytes: UTF-8, or Latin-1 when the bytes are
// no valid UTF-8 (a file written by an older program).
QString defaults_text_from_bytes(const QByteArray& bytes);

// The text split into lines at CR, LF and CR LF alike; a line end at the
// very end of the text gives no further empty line.
QStringList defaults_text_lines(const QString& text);

// Reads the text of a defaults file (CR, LF and CR LF are line ends). Pure:
// no globals, no credential store. Empty lines and lines with an empty name
// are skipped; a new set starts at every change of name (letter case
// ignored) and at every "type" line, so a sheet set and a plate set of one
// name stay apart. When the font line is not followed by an SQL line,
// sql_host and sql_port hold default_mysql_host and default_mysql_port.
DefaultsContent parse_defaults_text(const QString& text);

// Loads "defaults.txt" into the globals: the four set lists, default_font and
// the five default_sql_* values. No file: nothing is read and no message. A
// file that cannot be opened (or is too large to be a defaults file):
// "Unable to open defaults folder". A password still written in the SQL line
// of an old file is read; an empty item means the password comes from the
// credential store (empty when the store holds none or is not available).
void scan_defaults();

}  // namespace Module1
