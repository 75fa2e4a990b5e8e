/*
 * Finds a sheet set by name, takes the record at the same position in the second list, and turns
 * its "set:key:value" lines into size texts in the preferred unit.
 */
#include "variable_data/job/sheet_presets.h"

#include "shared/helpers.h"
#include "shared/units.h"

namespace vdjob {

SheetSizes sheet_set_sizes(const QString& name, const QStringList& names,
                           const QStringList& records, const QString& pref_unit) {
    SheetSizes sizes;
    qsizetype index = -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    // Also covers a name list longer than the record list.
    if (index < 0 || index >= records.size()) return sizes;
    QString unit;
    for (const QString& line : Module1::split_line(records.at(index))) {
        const QStringList f = line.split(QLatin1Char(':'));
        const QString set = f.value(0);
        const QString key = f.value(1).toLower();
        const QString value = f.value(2);
        if (set.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (key == QLatin1String("pref_unit")) {
            // The unit is joined to each size as that line is read, so its line must stand above
            // the sizes it applies to.
            unit = value;
            continue;
        }
        std::optional<QString>* target = nullptr;
        if (key == QLatin1String("sh_wd"))
            target = &sizes.sheetx;
        else if (key == QLatin1String("sh_ht"))
            target = &sizes.sheety;
        else if (key == QLatin1String("prt_wd"))
            target = &sizes.printx;
        else if (key == QLatin1String("prt_ht"))
            target = &sizes.printy;
        // A repeated key overwrites the earlier size.
        if (target) *target = Module1::convert_units(value + unit, pref_unit);
    }
    return sizes;
}

}  // namespace vdjob
