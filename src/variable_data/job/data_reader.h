#pragma once

// Reading the data file of the variable-data window: the file's lines in
// their encoding, the separator conversion to TAB, the marker replacement,
// and the building of records, plain or grouped. The window asks the
// heading question and fills its controls; everything here is free of
// widgets and state.

#include "shared/encodings.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace vdjob {

// The lines of a text file, read one at a time. LF, CR LF and a lone CR
// each end a line; a line end at the very end of the file starts no further
// line. Once the lines are used up, at_end() is true and every further line
// read is empty.
class LineSource {
public:
    LineSource() = default;
    explicit LineSource(const QString& text);
    // The file decoded in the encoding; nullopt when it cannot be read, with
    // the file error code (QFileDevice::FileError) in *error.
    static std::optional<LineSource> open(const QString& path, encodings::Encoding encoding,
                                          int* error = nullptr);

    bool at_end() const { return next_ >= lines_.size(); }
    QString read_line();

private:
    QStringList lines_;
    qsizetype next_ = 0;
};

// One comma-separated line as TAB-separated fields. The quote is the
// double-quote character when text_sep is exactly one, "'" otherwise.
QString csv_to_tsv(const QString& line, const QString& text_sep);

// The separator conversion of one line: an empty separator leaves the line,
// "," goes through csv_to_tsv, any other text is replaced by TAB wherever it
// stands (letter case ignored).
QString convert_separator(const QString& line, const QString& separator, const QString& text_sep);

// Every "[" made "((", then every "]" made "))".
QString replace_markers(QString record);

// The line without a leading U+FEFF.
QString drop_bom(const QString& line);

// Number of TAB-separated fields of a record (an empty record has one).
qsizetype field_count(const QString& record);

// Records of lines_per_record lines each, joined by TAB; a record ends early
// at an empty line or at the end of the file. lines_per_record must be 1 or
// more.
struct PlainRecords {
    QStringList records;  // after the marker replacement
    qsizetype widest = 0; // most fields of any record
    QString last;         // the last record (before the marker replacement)
};
PlainRecords read_plain_records(LineSource& source, int lines_per_record,
                                const QString& separator, const QString& text_sep);

// The most lines a grouped record may be given: past the end of the file a
// run is filled up to its limit with empty lines, and a card of more lines
// than this is no real job.
inline constexpr int max_group_lines = 10000;

// The group setting "N" or "N*F".
struct GroupSetting {
    int limit = 0;           // lines per record; 0 or less: no limit
    int key_number = 0;      // key field counted from 1; 0: none (or a name)
    bool key_is_name = false;
    QString key_name;        // the field name when key_is_name
};
GroupSetting parse_group_setting(const QString& text);
// The key field number of a field name among the heading fields (letter case
// ignored, nothing trimmed), counted from 1; 0 when it is not there.
int key_number_of(const QString& name, const QStringList& heading);

// Runs of consecutive lines sharing a key (compared ignoring letter case),
// each run at most limit lines when limit > 0, joined with TAB into one
// record. The first line read (a leading U+FEFF dropped) starts the first
// run. A run with no line limit ends at the end of the file.
struct GroupedRecords {
    QStringList records;    // after the marker replacement
    qsizetype longest = 0;  // most lines joined into one record
    qsizetype widest = 0;   // most fields of any record
    QStringList first_d;    // the line that ended the first run, split at TAB; the
                            // run's first line when the file ended it
};
GroupedRecords group_records(LineSource& source, int limit, int key_number,
                             const QString& separator, const QString& text_sep);

// Field names of grouped records: each heading field trimmed, or "Fld" and
// its number for fields 1 to width, with "(i)" for every line position i;
// at most `limit` of them, in that order.
QStringList grouped_names(const QStringList& heading, qsizetype width, qsizetype positions,
                          qsizetype limit);
// How many names a grouped read would make (positions x names per line).
qsizetype grouped_name_count(const QStringList& heading, qsizetype width, qsizetype positions);

// The field names a grouped read makes at most: the names past the fields of
// the widest record hold no value in any record, so beyond this floor they
// are not made, and the names stay in proportion to the file (a heading of
// 4,000 fields with 10,000 line positions would be 40 million names).
inline constexpr qsizetype min_name_bound = 10000;
inline qsizetype grouped_name_bound(const GroupedRecords& read) {
    return std::max(min_name_bound, read.widest);
}

// The most rows the field-name popup holds.
inline constexpr qsizetype max_popup_names = 10000;

}  // namespace vdjob
