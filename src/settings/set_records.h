#pragma once

// Sheet sets and plate sets: the named presets of "defaults.txt". A set
// record is fourteen lines joined by CR, each the set name, ":", a key, ":"
// and a value; the four Module1 set lists hold the names and the records of
// both kinds in parallel.

#include <QString>
#include <QStringList>

namespace settings {

// The keys of a set record after "type", in their order.
inline const QStringList set_keys = {
    QStringLiteral("pref_unit"),   QStringLiteral("pl_wd"),        QStringLiteral("pl_ht"),
    QStringLiteral("pl_o"),        QStringLiteral("pl_g"),         QStringLiteral("sh_wd"),
    QStringLiteral("sh_ht"),       QStringLiteral("prt_wd"),       QStringLiteral("prt_ht"),
    QStringLiteral("bleed"),       QStringLiteral("bleed_length"), QStringLiteral("bleed_offset"),
    QStringLiteral("cut_mark_color"),
};

// The texts of the set fields of the Preferences window, as they stand.
struct SetFields {
    QString pl_wd, pl_ht, pl_o, pl_g;
    QString sh_wd, sh_ht, prt_wd, prt_ht;
    QString bleed, bleed_length, bleed_offset;
    QString cut_mark_color;  // the name of the chosen colour row
};

// A plate set when the plate width holds any text (a blank included).
bool is_plate_set(const SetFields& fields);

// The record of a set, built from the texts as they stand: nothing is
// converted, checked or trimmed. unit is the preferred unit in force.
QString build_set_record(const QString& name, const SetFields& fields, const QString& unit);

// The index of the first name equal to name, letter case ignored; -1 when
// there is none.
qsizetype find_set_name(const QStringList& names, const QString& name);

// What add_set did.
struct AddedSet {
    bool plate = false;   // which pair of lists it went into
    bool added = false;   // a new name (appended) or a replaced record
    qsizetype index = -1; // its place in the lists
};

// Adds the set to the Module1 lists of its kind, or replaces the record of
// the set of that name (letter case ignored) in its place; the name list
// keeps the spelling it had.
AddedSet add_set(const QString& name, const SetFields& fields, const QString& unit);

// Why a set name cannot be kept in "defaults.txt" as typed (empty, or
// holding ":" or a line end, which would not read back); empty when it can.
QString set_name_problem(const QString& name);

}  // namespace settings
