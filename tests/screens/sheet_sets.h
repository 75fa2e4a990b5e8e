#pragma once

// The shop's sheet sets the imposition scenes open their windows with: each
// set as Preferences stores it, swapped into Module1 for the scene and put
// back when it ends.

#include <QString>
#include <QStringList>

#include <utility>

#include "shared/module1.h"

namespace screens {

// One stored sheet set in millimetres, with a 3 mm bleed and black marks.
inline QString sheet_set(const QString& name, const char* w, const char* h, const char* pw, const char* ph)
{
    QString r = name + QStringLiteral(":type:sheet");
    const std::pair<const char*, QString> lines[] = {
        {"pref_unit", QStringLiteral("mm")}, {"sh_wd", QString::fromLatin1(w)},   {"sh_ht", QString::fromLatin1(h)},
        {"prt_wd", QString::fromLatin1(pw)}, {"prt_ht", QString::fromLatin1(ph)}, {"bleed", QStringLiteral("3")},
        {"bleed_length", QStringLiteral("4")}, {"bleed_offset", QStringLiteral("2")},
        {"cut_mark_color", QStringLiteral("Black")},
    };
    for (const auto& [key, value] : lines) r += u'\r' + name + u':' + QLatin1String(key) + u':' + value;
    return r;
}

// The sets of a scene; the sets stored before come back at its end.
class ScopedSheetSets {
public:
    ScopedSheetSets(const QStringList& names, const QStringList& values)
        : names_(Module1::default_group_name), values_(Module1::default_group_val)
    {
        Module1::default_group_name = names;
        Module1::default_group_val = values;
    }
    ~ScopedSheetSets()
    {
        Module1::default_group_name = names_;
        Module1::default_group_val = values_;
    }
    ScopedSheetSets(const ScopedSheetSets&) = delete;
    ScopedSheetSets& operator=(const ScopedSheetSets&) = delete;

private:
    QStringList names_, values_;
};

}  // namespace screens
