/*
 * Turns the texts of a preset into one CR-joined record and files it in the Module1 list pair of
 * its kind. add_set picks the pair, evens out its two lists, builds the record, then replaces or
 * appends by name. It does not call set_name_problem, so a caller has to ask that first to keep
 * separators in a name out of the record.
 */
#include "settings/set_records.h"

#include "shared/module1.h"

namespace settings {

bool is_plate_set(const SetFields& fields) { return !fields.pl_wd.isEmpty(); }

QString build_set_record(const QString& name, const SetFields& f, const QString& unit)
{
    // values[i] is paired with set_keys[i], so both must keep the same order and length; a key
    // added there needs its value here.
    const QString values[] = {unit,     f.pl_wd,  f.pl_ht,  f.pl_o,  f.pl_g,
                              f.sh_wd,  f.sh_ht,  f.prt_wd, f.prt_ht, f.bleed,
                              f.bleed_length, f.bleed_offset, f.cut_mark_color};
    QString record = name + QStringLiteral(":type:") +
                     (is_plate_set(f) ? QStringLiteral("plate") : QStringLiteral("sheet"));
    for (qsizetype i = 0; i < set_keys.size(); ++i) {
        record += u'\r';
        record += name + u':' + set_keys[i] + u':' + values[i];
    }
    return record;
}

qsizetype find_set_name(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

AddedSet add_set(const QString& name, const SetFields& fields, const QString& unit)
{
    AddedSet out;
    out.plate = is_plate_set(fields);
    QStringList& names = out.plate ? Module1::default_plate_name : Module1::default_group_name;
    QStringList& records = out.plate ? Module1::default_plate_val : Module1::default_group_val;
    // The two lists of a pair run parallel; should they ever differ in
    // length, the shorter is filled first so that a name keeps its record.
    while (records.size() < names.size())
        records.append(QString());
    while (names.size() < records.size())
        names.append(QString());
    const QString record = build_set_record(name, fields, unit);
    // Only the chosen pair is searched, so a plate set and a sheet set may share a name.
    out.index = find_set_name(names, name);
    if (out.index >= 0) {
        // The record carries the name as typed now, so its letter case can differ from the entry
        // in names.
        records[out.index] = record;
        return out;
    }
    names.append(name);
    records.append(record);
    out.added = true;
    out.index = names.size() - 1;
    return out;
}

QString set_name_problem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Please enter a name for the setting.");
    if (name.contains(u':') || name.contains(u'\r') || name.contains(u'\n'))
        return QStringLiteral("A setting name cannot contain \":\".");
    return QString();
}

}  // namespace settings
