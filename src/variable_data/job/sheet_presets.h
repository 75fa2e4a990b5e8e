#pragma once

// The sheet sets of the print-layout tab: the sizes that one sheet set puts
// into the sheet and print size fields. No state: safe on any thread.

#include <QString>
#include <QStringList>
#include <optional>

namespace vdjob {

// The four size texts of a sheet set, each in the preferred unit with two
// decimals; a size the set's record does not hold stays nullopt (its field
// keeps its text).
struct SheetSizes {
    std::optional<QString> sheetx, sheety, printx, printy;
};

// The sizes of the first set whose name equals name (letter case ignored);
// no sizes when no set bears the name. pref_unit is the unit the sizes are
// shown in.
SheetSizes sheet_set_sizes(const QString& name, const QStringList& names,
                           const QStringList& records, const QString& pref_unit);

}  // namespace vdjob
