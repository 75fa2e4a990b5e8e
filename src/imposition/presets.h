#pragma once

// Loading a sheet set or a plate set into an imposition window: the rule
// both imposition windows follow, each putting the values into its own
// controls (and its own fixed values for the sheet row "Custom").
//
// A set's record is its lines joined by line ends (CR, LF or CR LF); each
// line is the set name, ":", a key, ":" and a value (a fourth field is
// ignored). Only the lines whose name equals the name the popup shows
// apply. A "pref_unit" line names the unit of the lengths on the lines
// after it; a length before any such line is taken as already in the
// preferred unit.
//
// Free of state and safe on any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace imposition {

// One line of a set that applies.
struct SetLine {
    QString key;     // the second field, in lower case
    QString value;   // the third field, as stored
    QString length;  // the value with the set's unit so far, in the preferred
                     // unit with two decimals (convert_units); "" for an empty
                     // value with a unit
};

// The record of the first set named name (letter case ignored); nullopt
// when the list holds no such name.
std::optional<QString> set_record(const QString& name, const QStringList& names, const QStringList& records);

// The lines of the record that belong to the set shown_name (letter case
// ignored), in order, each with its length in pref_unit. The "pref_unit"
// lines are among them.
QList<SetLine> set_lines(const QString& record, const QString& shown_name, const QString& pref_unit);

// What a plate set's lines give, in the preferred unit; a value whose line
// the set lacks stays nullopt (the window keeps what it had).
struct PlateSet {
    std::optional<double> pl_x, pl_y, pl_o, pl_g;  // width, height, offset, gripper
    // The plate label: the width text, "x", the height text; set by the
    // height line, from a width line before it (none: "x" and the height).
    std::optional<QString> label;
};
PlateSet plate_set(const QList<SetLine>& lines);

}  // namespace imposition
