#pragma once

// The job settings file of the variable-data window: a header line
// "variable_data" and one item line of "key~value|" items. These functions
// build and take apart the values; the window reads and sets its controls.
// No state: safe on any thread.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "scripts/script_line.h"

namespace vdjob {

inline const QString header_line = QStringLiteral("variable_data");
inline constexpr int field_columns = 12;
inline constexpr int text_column = 7;

// The keys of the item line in the order they are written.
const QStringList& item_keys();

// The item line follows the rules of every tool script line: an item is
// the key before the first "~" and the value between the first and a second
// "~", and empty pieces are items with an empty key.
using scripts::Item;
using scripts::split_items;

// The Text cell as written: CR LF "^2^", CR "^1^", LF "^3^", "|" "&&",
// "~" "^^", TAB "^4^"; a "^" that the reader would take for the start of an
// escape "^5^", such an "&" "^6^", and a text of exactly "*" "^7^". Every
// text comes back as it was; a text without TAB, "*" alone or a "^" or "&"
// that would be misread is written as the earlier files wrote it.
QString escape_text_cell(const QString& text);
// The written Text cell back as text, in one pass from left to right, so an
// escape produced by the writer is never taken for part of another one.
QString unescape_text_cell(const QString& cell);

// Rows joined by "#", a "#" inside a row written "##": the field table and
// the constants of the files before this escape never hold "##" (none of
// their rows is empty), so they read as before. The reader takes "##" as a
// "#" and a single "#" as the end of a row, from left to right; so a row
// that begins with "#" (no field type does) or an empty row between two
// others would not come back.
QString join_rows(const QStringList& rows);
QStringList split_rows(const QString& value);
// The Text cell of the first format: "&&" to "|", then "$$" to "~".
QString unescape_old_text_cell(const QString& cell);

using FieldRow = QStringList;  // twelve cells

// The field table value: rows joined by "#" (join_rows), cells by TAB, "*"
// for an empty cell, the Text cell escaped.
QString field_table_value(const QList<FieldRow>& rows);

enum class RowFormat {
    Current,  // cells separated by TAB
    First,    // cells separated by "^", the first format's escapes
};
// Field rows from a field table value, each of exactly twelve cells: a cell
// "*" is empty, missing cells are empty, cells beyond the twelfth are
// dropped. An empty value gives no rows.
QList<FieldRow> parse_field_table(const QString& value, RowFormat format);

using Constant = QPair<QString, QString>;  // name, value
// "name^value" rows joined by join_rows; "~" in a value written "`".
QString constants_value(const QList<Constant>& constants);
// An empty value gives no constants.
QList<Constant> parse_constants(const QString& value);

// The angles joined by "#"; an empty value gives no rows.
QString orientation_value(const QStringList& angles);
QStringList parse_orientation(const QString& value);

// A stored popup index: the number the text begins with, truncated toward
// zero; 0 for a text that begins with no number.
using scripts::popup_index;

}  // namespace vdjob
