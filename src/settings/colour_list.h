#pragma once

// The colour list ("spot.txt") and the colour value text: four CMYK
// fractions (cyan, magenta, yellow, black) separated by single blanks.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QList>

namespace settings {

// One fraction of a colour value text from a percentage: two decimals, "0"
// or "1" for those values, otherwise without the leading zero (".50").
// Percentages outside 0 to 100 are taken as 0 or 100.
QString fraction_text(double percentage);

// The colour value text of four percentages.
QString color_value_text(double c, double m, double y, double k);

// The percentage of each of the four parts of a colour value text: every
// single blank separates two parts, and an empty or missing part is 0.
QList<double> color_value_percentages(const QString& value);

// The rough screen colour of four ink percentages: each cut toward zero to a
// whole number, 255 - round(2.55 × (ink + black)) per channel, kept within
// 0 to 255.
QColor preview_color(double c, double m, double y, double k);

// Black at 100 % with any other ink: the question before the colour is kept.
bool black_with_other_inks(double c, double m, double y, double k);
inline const QString black_question = QStringLiteral("Black is 100%. Ok to proceed ?");

// One line of "spot.txt" taken apart.
struct SpotLine {
    QString name;   // before the first "|" (the whole line when it has none)
    QString rest;   // after the first "|" up to the second "|" or the end
    QString type;   // rest before its first "-" (all of rest when it has none)
    QString value;  // rest after its first "-" up to its second "-"
};
SpotLine split_spot_line(const QString& line);

// A row of the colour list: the name and the text after the "|".
struct SpotRow {
    QString name;
    QString rest;  // type, "-" and the colour value text
};

// The lines of "spot.txt"; empty when the file is missing. False, with
// *error set, when an existing file cannot be read.
bool read_spot_lines(const QString& path, QStringList* lines, QString* error = nullptr);

// Rewrites "spot.txt" whole: one line per row, the last without a line end.
// No rows: the file is removed and none is written. False, with *error set,
// when the file could not be written or removed; the old file is then kept.
bool write_spot_file(const QString& path, const QList<SpotRow>& rows, QString* error = nullptr);

}  // namespace settings
