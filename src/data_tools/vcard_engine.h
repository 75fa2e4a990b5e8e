#pragma once

// The engine of the vCard generator, with no widget in sight: the fifteen
// rows of the vCard field table, the vCard template line, the value of a row
// for a record, the card, and the run that writes a card per record as vCard
// files or as vCard text lines.
//
// Data values are bytes, copied unchanged from the data file into the card
// (a UTF-16 data file's in UTF-8); fixed texts go in as UTF-8. Cards are written to a temporary file renamed
// at the end, so a failed or refused run leaves no half file.

#include "data_tools/data_generator_engine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace data_tools {

class LineReader;

namespace cards {

inline constexpr int row_count = 15;

// The Field Name of every row, in the order the card addresses them.
const std::array<QString, row_count>& field_names();

// One row's binding: its Field ID (a field number, or empty for a fixed
// text) and its Field Description (the bound field's name, or the fixed
// text).
struct Binding {
    QString id;
    QString description;
    bool operator==(const Binding&) const = default;
};
using Table = std::array<Binding, row_count>;

// ---- The vCard template --------------------------------------------------------

// The template line: every row's Field ID, "|" and Field Description, the
// rows joined by ","; no line end.
QByteArray template_line(const Table& table);
// The first row whose cells hold "," or "|", which a template cannot keep;
// -1 when none does.
int row_a_template_cannot_keep(const Table& table);
// The refusal shown for that row.
QString template_refusal(int row);
// The items of a template line, at most one per row (the items past the
// last row are ignored): the text before the first "|" as the Field ID, the
// text between the first and a second "|" as the Field Description. An empty
// line has no items.
std::vector<Binding> parse_template(QByteArrayView line);

// ---- Values and cards ----------------------------------------------------------

// The value of a row for the record split into atext: a fixed text as it
// stands; for a field number (read as a number, cut toward zero), that field
// of the record, or "" when the record has no such field.
QByteArray get_value(const Binding& row, const QList<QByteArray>& atext);

using Values = std::array<QByteArray, row_count>;

// The items of the card, in order, or nullopt when the name (FIRST NAME and
// SECOND NAME joined) is empty once white space is trimmed: such a record
// gives no card.
std::optional<std::vector<QByteArray>> card_items(const Values& values);

// ---- The data file -----------------------------------------------------------------

// Opens a data file as the generator reads it (LineReader): a byte-order
// mark says its encoding (a UTF-8 mark is no part of the first line; a
// UTF-16 file is read in UTF-8); without one its bytes are taken as they
// stand. A line holding a NUL byte, which no text a card can take holds (a
// UTF-16 or UTF-32 file without its mark, or no text file at all), fails
// the reader. false when it cannot be opened.
bool open_data(LineReader& reader, const QString& path);

// ---- The run -----------------------------------------------------------------------

enum class Form {
    Card,      // vCard 3.0 cards, an item a line, cards apart by an empty line
    TextLine,  // a card a line, its items joined by "|"
};

struct Job {
    QString folder;  // where the files go
    QString name;    // the name typed in the save dialog, extension and all
    bool single_file = false;
    Form form = Form::Card;
};

// The file a record number writes to ("<name>.txt" for one file,
// "<name>_001.txt" and on for a file per card).
QString output_path(const Job& job, qint64 record);

// The messages of a run.
QString generated_message();        // "VCARD Generated"
QString no_records_message();       // the data file has no record left

// Writes a card per record of the data file, from where it stands to its
// end, and closes it. Without a data file (nullptr) one card is made from
// the fixed texts. atext gets the fields of each record in turn (it is
// emptied first). A data file with no record left (read to its end, closed
// by an earlier run, or empty) writes nothing; an output that would replace
// the data file is refused before anything is written, and a data file
// whose lines are no text (open_data) before the run's files are put in
// place.
Result write_cards(const Job& job, const Table& table, LineReader* data, QList<QByteArray>* atext,
                   const Yield& yield = {});

}  // namespace cards
}  // namespace data_tools
