#pragma once

// Reading the data file of the variable-data window: the file's lines in
// their encoding, the separator conversion to TAB, the marker replacement,
// and the building of records, plain or grouped. The window asks the
// heading question and fills its controls; everything here is free of
// widgets and state.

#include "shared/encodings.h"
#include "shared/text_reader.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <optional>

namespace vdjob {

// The lines of a text file, read one at a time. LF, CR LF and a lone CR
// each end a line; a line end at the very end of the file starts no further
// line. Once the lines are used up, at_end() is true and every further line
// read is empty. A file is read and decoded a block at a time, as it comes
// (a pipe as a file), through encodings::TextReader: what is held is the
// block and the line being read, never the whole file.
//
// A file's byte-order mark is no part of its text (encodings::TextReader),
// and a text in memory that is a byte-order mark (U+FEFF) and nothing else
// holds no line, as an empty one. A file read stops with its fault where its UTF-16
// bytes are no UTF-16 text, where it is seen to have changed since it was
// opened (files::ReadSnapshot), and where the system refuses a read.
class LineSource {
public:
    LineSource();
    // The lines of a text in memory.
    explicit LineSource(const QString& text);
    ~LineSource();
    LineSource(LineSource&&) noexcept;
    LineSource& operator=(LineSource&&) noexcept;

    // The file in the encoding, its first block read; nullopt when it cannot
    // be opened or that block cannot be read, with the cause in *fault.
    static std::optional<LineSource> open(const QString& path, encodings::Encoding encoding,
                                          encodings::ReadFault* fault = nullptr);

    bool at_end();
    QString read_line();
    // Why a read failed part way through the file, where the lines then
    // stopped; empty when none did.
    const encodings::ReadFault& fault() const { return fault_; }

    // Starts again at the first line. The text read is still held until a
    // line after the first is asked for (so that a pipe's first line can be
    // read again once it is known not to be a heading); past that the file
    // is read again from its start, which a pipe cannot be.
    bool rewind();

    // Bytes read from the file at a time.
    static constexpr qint64 block_size = 256 * 1024;

private:
    bool fill();  // decodes the next block behind the text; false at the end of the file
    bool stop();  // at the end of the file, or at its fault (which closes it); false

    encodings::TextReader file_;
    QString text_;            // decoded text from the start of the next line on
    qsizetype pos_ = 0;       // where the next line starts in text_
    qsizetype scanned_ = 0;   // text_ from pos_ up to here holds no line end
    bool after_cr_ = false;   // the last line ended at CR: a LF right behind it belongs to that end
    bool from_start_ = true;  // text_ holds the text from its start
    encodings::ReadFault fault_;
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
// The same among the fields of the heading line itself, which need not be
// split for it.
int key_number_in_line(const QString& name, QStringView heading_line);

// Runs of consecutive lines sharing a key (compared ignoring letter case),
// each run at most limit lines when limit > 0, joined with TAB into one
// record. The first line read (a leading U+FEFF dropped) starts the first
// run. A run with no line limit ends at the end of the file.
struct GroupedRecords {
    QStringList records;    // after the marker replacement
    qsizetype longest = 0;  // most lines joined into one record
    qsizetype widest = 0;   // most fields of any record
    QStringList first_d;    // the line that ended the first run, split at TAB; the
                            // run's first line when the file ended it (as record_fields()
                            // holds them)
    qsizetype first_width = 0;  // the fields of that line, every one of them
};
GroupedRecords group_records(LineSource& source, int limit, int key_number,
                             const QString& separator, const QString& text_sep);

// How field names were held within their memory.
struct NamesKept {
    bool cut = false;   // heading fields longer than max_name_length were cut to it
    bool full = false;  // the names stopped at max_names_bytes
};

// The memory the field names of a read may take. Each name costs its
// characters and some sixty bytes beside them, so a name for every field of
// a line of millions of TABs would otherwise take some sixty times its
// size, and a long heading field repeated for thousands of line positions
// gigabytes.
inline constexpr qsizetype max_names_bytes = 128 * 1024 * 1024;
// The characters of a heading field that the names keep when, whole, they
// would take more than max_names_bytes.
inline constexpr qsizetype max_name_length = 256;

// The fields of a heading line as field names take them, each trimmed.
// The fields are whole when, whole, they fit max_names_bytes; otherwise
// those longer than max_name_length characters are cut to it, and they stop
// where the next would pass max_names_bytes; `kept` says which happened.
// `count` is the number of fields of the line all the same, since the names
// of a grouped read follow it. A list of fields converts to one whole.
struct HeadingFields {
    HeadingFields() = default;
    HeadingFields(const QStringList& all);
    HeadingFields(std::initializer_list<QString> all) : HeadingFields(QStringList(all)) {}

    QStringList fields;   // the first fields of the line (all of them but as kept says)
    qsizetype count = 0;  // every field of the line
    NamesKept kept;
};
// The heading fields of a converted first line, each trimmed; an empty line
// holds none.
HeadingFields heading_fields(QStringView line);

// The field names of a plain read without heading names: the numbers 1 to
// width, stopping where the next would pass max_names_bytes (*kept says so).
QStringList numbered_names(qsizetype width, NamesKept* kept = nullptr);

// The fields of a record split at TAB, as the shared list of one record's
// fields holds them: all of them, or the first max_record_fields. Each
// field held apart costs some sixty bytes beyond its characters, so the
// list of a line of millions of TABs would take some thirty times its size;
// nothing reads that list but for its count, which field_count() gives whole.
inline constexpr qsizetype max_record_fields = 2 * 1024 * 1024;
QStringList record_fields(QStringView record);

// Field names of grouped records: each heading field trimmed, or "Fld" and
// its number for fields 1 to width, with "(i)" for every line position i;
// at most `limit` of them, in that order. The names are whole when, whole,
// they fit max_names_bytes; otherwise their heading fields are cut to
// max_name_length characters, and they stop where the next would pass
// max_names_bytes, or where the heading's fields stopped. *kept (when
// given) says which happened (cut also when the heading's fields were).
QStringList grouped_names(const HeadingFields& heading, qsizetype width, qsizetype positions,
                          qsizetype limit, NamesKept* kept = nullptr);
// How many names a grouped read would make (positions x names per line).
qsizetype grouped_name_count(const HeadingFields& heading, qsizetype width, qsizetype positions);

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
