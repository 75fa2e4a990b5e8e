#pragma once

// "defaults.txt" and the exported defaults file: the default-font line, the
// MySQL line (whose password item is always written empty: the password
// lives in the credential store) and the set records.

#include <QString>
#include <QStringList>
#include <optional>

namespace settings {

// The header line of an exported defaults file.
inline const QString export_header = QStringLiteral("Kelvory IMPOSE Defaults");
// The name offered when the defaults are exported.
inline const QString export_default_name = QStringLiteral("kelvory_impose defaults.txt");

// "default_font~" then family, style and size (plain number text) joined by ",".
QString font_line(const QString& family, const QString& style, double size);
// "default_sql~" then host, port, database and user name joined by ",", and
// an empty password item.
QString sql_line(const QString& host, const QString& port, const QString& db, const QString& user);

// The whole text of "defaults.txt": the font line, the SQL line, every sheet
// set record and every plate set record, each followed by a line end.
QString defaults_file_text(const QString& font_family, const QString& style, double size,
                           const QString& host, const QString& port, const QString& db,
                           const QString& user, const QStringList& sheet_records,
                           const QStringList& plate_records);

// The whole text of an exported defaults file: the header, the font line and
// the set records, each followed by a line end.
QString export_file_text(const QString& font_family, const QString& style, double size,
                         const QStringList& sheet_records, const QStringList& plate_records);

// Why a font or MySQL item cannot be kept as typed ("," and "~" separate the
// items; a line end would end the line); empty when every item can.
QString items_problem(const QStringList& items);

// What an exported defaults file holds.
struct ImportedDefaults {
    bool has_font_line = false;
    QString font_family;
    QString font_style;
    double font_size = 0;
    QStringList group_name, group_val;  // sheet sets
    QStringList plate_name, plate_val;  // plate sets
};

// Reads the text of an exported defaults file; nullopt when its first line is
// not the header (letter case ignored), an empty text included.
std::optional<ImportedDefaults> parse_export_text(const QString& text);

}  // namespace settings
