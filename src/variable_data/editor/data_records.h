#pragma once

// The records of the data tab as plain functions: which records a rows text
// lists, the record an edited list row makes, the saved form of a record,
// and the sort on key fields. Records are texts of fields separated by TAB,
// as the data-file readers leave them (every "[" of the data stored as "(("
// and every "]" as "))"). Free of widgets and state; safe on any thread.

#include <QList>
#include <QString>
#include <QStringList>

namespace vd::editor {

// The record numbers (from 1) that a framed page list (",1,2,5,") names, in
// its order and with its repeats; items that name no record of 1 to count
// (0, words, numbers beyond the count) are left out. A fraction is dropped.
QList<qint64> listed_records(const QString& framed_list, qint64 count);

// Field `column` (from 0) of a record; an empty text when the record has
// fewer fields.
QString record_field(QStringView record, qsizetype column);

// The record an edited list row stores: the row's cells joined by TAB, then
// the fields of the old record beyond the row's cells, so that fields the
// list does not show are kept. Brackets typed into a cell are stored as the
// reader stores them.
QString updated_record(const QStringList& cells, const QString& old_record);

// A record as the data file holds it: the reader's "((" and "))" written
// back as "[" and "]", so that reading the file again gives the same record.
QString saved_record(QString record);

// The sort of the data tab. The key text holds items separated by ";": a
// field number from 1, optionally followed by "," and a pad text. Each key
// part is the record's field brought to the longest length of that field
// over all records: the pad text repeated in front of a shorter value, or
// blanks after it when there is no pad text. A record's key is its parts
// joined; records are put in the order of their keys compared ignoring
// letter case, records of equal keys keeping their order, and every record
// gets its key as a new last field.
void sort_records(QStringList& records, const QString& key_text);

}  // namespace vd::editor
