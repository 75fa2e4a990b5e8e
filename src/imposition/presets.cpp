/*
 * Finds the stored record of a named sheet or plate set and breaks it into keyed lines whose
 * lengths are converted to the preferred unit. For a plate, those lines are then folded into one
 * set of numbers and a label.
 */
#include "imposition/presets.h"

#include "shared/helpers.h"
#include "shared/units.h"

namespace imposition {

std::optional<QString> set_record(const QString& name, const QStringList& names, const QStringList& records)
{
    // A name whose record is absent because the second list is shorter gives an empty string, so
    // nullopt still means an unknown name.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i < records.size() ? records[i] : QString();
    return std::nullopt;
}

QList<SetLine> set_lines(const QString& record, const QString& shown_name, const QString& pref_unit)
{
    QList<SetLine> out;
    QString unit;
    for (const QString& line : Module1::split_line(record)) {
        // QStringList::value gives an empty string for a field the line lacks, so short lines need
        // no length check.
        const QStringList f = line.split(QLatin1Char(':'));
        if (f.value(0).compare(shown_name, Qt::CaseInsensitive) != 0) continue;
        SetLine s;
        s.key = f.value(1).toLower();
        s.value = f.value(2);
        if (s.key == QLatin1String("pref_unit")) unit = s.value;
        // The unit is appended as text: "5" after a "pref_unit" line of "mm" is converted as
        // "5mm".
        s.length = Module1::convert_units(s.value + unit, pref_unit);
        out.append(s);
    }
    return out;
}

PlateSet plate_set(const QList<SetLine>& lines)
{
    PlateSet p;
    QString width;
    for (const SetLine& s : lines) {
        const double v = Module1::read_number(s.length);
        if (s.key == QLatin1String("pl_wd")) {
            width = s.length;
            p.pl_x = v;
        } else if (s.key == QLatin1String("pl_ht")) {
            p.label = width + QLatin1Char('x') + s.length;
            p.pl_y = v;
        } else if (s.key == QLatin1String("pl_o")) {
            p.pl_o = v;
        } else if (s.key == QLatin1String("pl_g")) {
            p.pl_g = v;
        }
    }
    return p;
}

}  // namespace imposition
