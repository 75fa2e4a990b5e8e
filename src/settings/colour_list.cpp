/*
 * Converts ink percentages to and from the colour value text, works out a preview colour, and
 * reads and writes the spot colour file. The functions keep no state. A file line passes through
 * read_spot_lines and then split_spot_line, whose value part suits color_value_percentages;
 * write_spot_file joins name and rest again with "|".
 */
#include "settings/colour_list.h"

#include "settings/text_files.h"
#include "shared/units.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace settings {

QString fraction_text(double percentage)
{
    // This has to come before the clamp, which would let a NaN through; an infinite value also
    // becomes 0 here, not 100.
    if (!std::isfinite(percentage))
        percentage = 0;
    percentage = std::clamp(percentage, 0.0, 100.0);
    const QString two = Module1::fixed_text(percentage / 100, 2);
    // The choice rests on the two-decimal text, not on the percentage, so a tiny ink whose text is
    // "0.00" is also written as "0". Otherwise only the leading zero goes: 50 gives "0.50", then
    // ".50".
    const double read = Module1::read_number(two);
    if (read == 0 || read == 1)
        return two.left(1);
    return two.mid(1);
}

QString color_value_text(double c, double m, double y, double k)
{
    return fraction_text(c) + u' ' + fraction_text(m) + u' ' + fraction_text(y) + u' ' +
           fraction_text(k);
}

QList<double> color_value_percentages(const QString& value)
{
    // Empty parts are kept, so two blanks in a row shift the later inks by one place. ".50 0 1"
    // gives 50, 0, 100 and 0; parts after the fourth are ignored.
    const QStringList parts = value.split(u' ');
    QList<double> out;
    for (int i = 0; i < 4; ++i)
        out.append(i < parts.size() ? Module1::read_number(parts[i]) * 100 : 0.0);
    return out;
}

namespace {
int channel(double ink, double black)
{
    const auto whole = [](double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; };
    // Ink 50.9 with black 10 counts as 50 + 10 = 60, and 255 - 153 leaves 102. Ink 80 with black
    // 40 would give -51, which the clamp turns into 0.
    const double v = 255 - std::round(2.55 * (whole(ink) + whole(black)));
    return int(std::clamp(v, 0.0, 255.0));
}
}  // namespace

QColor preview_color(double c, double m, double y, double k)
{
    return QColor(channel(c, k), channel(m, k), channel(y, k));
}

bool black_with_other_inks(double c, double m, double y, double k)
{
    return k == 100 && (c != 0 || m != 0 || y != 0);
}

SpotLine split_spot_line(const QString& line)
{
    SpotLine out;
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0) {
        out.name = line;
        out.type = QString();
        return out;
    }
    out.name = line.left(bar);
    const qsizetype bar2 = line.indexOf(u'|', bar + 1);
    // Cutting at the second "|" first keeps a "-" further along the line out of the type and
    // value. "Red|a-0 1 1 0|z" gives rest "a-0 1 1 0", type "a" and value "0 1 1 0".
    out.rest = bar2 < 0 ? line.mid(bar + 1) : line.mid(bar + 1, bar2 - bar - 1);
    const qsizetype dash = out.rest.indexOf(u'-');
    if (dash < 0) {
        out.type = out.rest;
        return out;
    }
    out.type = out.rest.left(dash);
    const qsizetype dash2 = out.rest.indexOf(u'-', dash + 1);
    out.value = dash2 < 0 ? out.rest.mid(dash + 1) : out.rest.mid(dash + 1, dash2 - dash - 1);
    return out;
}

bool read_spot_lines(const QString& path, QStringList* lines, QString* error)
{
    // Cleared first, so a missing file or a failed read never leaves the caller with old lines.
    lines->clear();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return true;
    QString text;
    if (!read_text_file(path, &text, error))
        return false;
    *lines = text_lines(text);
    return true;
}

bool write_spot_file(const QString& path, const QList<SpotRow>& rows, QString* error)
{
    if (rows.isEmpty()) {
        // With no rows, a file that is already absent counts as success.
        if (!QFileInfo::exists(path))
            return true;
        QFile file(path);
        if (file.remove())
            return true;
        if (error)
            *error = file.errorString();
        return false;
    }
    QString text;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += u'\n';
        text += rows[i].name + u'|' + rows[i].rest;
    }
    return write_text_file(path, text, error);
}

}  // namespace settings
