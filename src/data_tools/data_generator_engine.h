#pragma once

// The engine of the data generator: every tool of the window as a function
// of its options and paths, with no widget in sight. Each returns what it
// did (counts) and the message the window shows.
//
// Files are bytes: inputs are read a line at a time (CR, LF or CR LF end a
// line; a line end at the very end adds no line), lines pass unchanged, and
// "\n" goes between two output lines, none after the last. No tool holds a
// whole file: collating holds one set, the others a line per input.
//
// Every input is text, read through LineReader: a UTF-8 file or a file of a
// single-byte encoding passes byte for byte, but for a UTF-8 byte-order
// mark, as spreadsheets save "CSV UTF-8", which is no part of the text; a
// file that starts with a UTF-16 mark, as spreadsheets save "Unicode Text",
// is read as its text and written in UTF-8, as the variable-data tool reads
// it; a file holding a NUL byte (UTF-16 or UTF-32 without its mark, or no
// text at all) is refused as unreadable. An input is read as it comes, once
// (a pipe reads as a file does). A refused read says its cause
// (unable_to_read).
//
// Outputs go to a temporary file beside the target, renamed over it at the
// end, so a refused or failed run leaves every file as it was. An output
// equal to one of the inputs is refused. Options that the tools cannot run
// with (a set of no cards, a negative skip, more unique values than exist)
// are refused before anything is touched.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "platform/files/folder_tree.h"
#include "platform/files/held_folder.h"

namespace files {
class SafeFile;
}

namespace data_tools {

class LineReader;

// The random source the generators draw from (the application's randomizer,
// or a seeded one in the tests).
using Rng = std::mt19937_64;
// Called now and then in long loops, so the window can keep painting.
using Yield = std::function<void()>;

struct Result {
    bool ok = false;     // false: refused, or a file could not be used
    QString message;     // the message to show; empty for none
    qint64 records = 0;  // records (lines) written
    qint64 files = 0;    // files written (split)
    qint64 rows = 0;     // rows or sets (line/tab conversions)
    qint64 columns = 0;  // widest row, or most lines of a set
    bool cancelled = false;  // the run stopped at a question answered "No"
    // Messages shown before `message`, in order (what kept an old output
    // from going).
    QStringList notes;
};

// ---- Helpers ----------------------------------------------------------------

// The number a text begins with (blanks, an optional sign, digits, a point
// and digits), read exactly: its whole part (the fraction dropped toward
// zero), whether that part is a 64-bit number, and whether the fraction is
// other than 0.
struct ExactNumber {
    qint64 whole = 0;  // saturated at the 64-bit limits when it does not fit
    bool fits = true;
    bool fraction = false;
};
ExactNumber exact_number(QStringView text);
// The whole number a text begins with, exactly, saturating at the 64-bit
// limits; 0 when the text does not begin with a number.
qint64 whole_number(QStringView text);
// A file's name up to its first "."; the whole name when it has none.
QString base_name(const QString& path);
// True when both paths name one existing file (links followed).
bool same_file(const QString& a, const QString& b);
// The refusal of an output that is one of the inputs.
QString output_among_inputs_message();
// The success message "Data file <name> created.".
QString data_file_created(const QString& path);
// Whether a line is empty once white space is trimmed from both ends.
bool is_blank(QByteArrayView line);
// The refusal of an input that cannot be opened for reading, with its
// cause ("Unable to read <name>" and the system's words); empty when it
// can. Nothing is opened (a pipe would lose what it holds).
QString check_readable(const QString& path);
// Appends the rest of the text of an open input to out, as the tools read
// it (after_block runs after every block). False when it cannot be read
// (in.fault() says why).
bool copy_text(LineReader& in, files::SafeFile& out, const Yield& after_block = {});

// ---- Numbering ----------------------------------------------------------------

enum class AddMode { None, Rows, Column, ToData };

// The numbering options as the window's fields hold them.
struct NumberingOptions {
    QString start_num = QStringLiteral("1");
    QString no_digits;
    QString num_count = QStringLiteral("1");
    QString num_prefix, num_suffix;
    QString field_name;
    QString repeat_each, repeat_after;
    QString skip, skip_after;
    bool random_numbers = false;
    bool random_alpha = false;
    bool unique = false;
    bool unique_digits = false;
    bool digit_column = false;
    bool calendar = false;
    AddMode add = AddMode::None;
};

// What a random value is drawn from: the window properties fs, min_num and
// max_num, the Digits field and the two check boxes that get_number reads.
struct RandomSpec {
    QString fs, min_num, max_num;
    QString no_digits;
    bool random_numbers = false;
    bool unique_digits = false;
};

// The window properties a numbering run sets (empty when it leaves them).
struct NumberState {
    bool set_fs = false;
    bool set_bounds = false;
    QString fs, min_num, max_num;
};

// One random value: a number between the bounds written with fs, Digits
// distinct digits, or Digits characters each a digit or a capital letter
// (distinct with unique_digits).
QString get_number(const RandomSpec& spec, Rng& rng);

// The most records a random run with Unique ticked draws: every value drawn
// is kept (as a 64-bit key) to test the next ones against.
inline constexpr qint64 max_unique_records = 10000000;

// Sequential and skip numbering count in exact 64-bit whole numbers: every
// record is its own number up to the largest one, 9223372036854775807. A
// Start Number or a Skip with a fraction is counted in real numbers, which
// hold such a number only below 2^53 (9007199254740992).
//
// Why the options cannot run, checked before any file is touched; empty when
// they can: among others a run whose numbers would pass the largest number
// (in Add Column and Add to Data, whose length the old file decides, the run
// stops with the same message at the number that would pass it, and the
// file stays as it was). skip_numbering: the run is skip numbering (after
// above 0).
QString check_numbering(const NumberingOptions& options, bool skip_numbering);
// True when "GENERATE DATA" runs skip numbering: the number in "after" above 0.
bool is_skip_numbering(const NumberingOptions& options);

// Sequential, random or calendar numbering into path, by the add mode.
Result generate_data(const NumberingOptions& options, const QString& path, Rng& rng,
                     NumberState* state = nullptr, const Yield& yield = {});
// Skip numbering into path, by the add mode.
Result generate_skip_data(const NumberingOptions& options, const QString& path,
                          NumberState* state = nullptr, const Yield& yield = {});

// ---- Collate and split -----------------------------------------------------------

// The largest set a collate run holds (Cards / Page x Pages / Set).
inline constexpr qint64 max_set_records = 1000000;

struct CollateOptions {
    QString input, output;
    QString cards_page = QStringLiteral("1");
    QString pages_set = QStringLiteral("1");
    bool page_wise = false;
    bool heading = false;  // the first line holds field names
};
QString check_collate(const QString& cards_page, const QString& pages_set);
Result collate(const CollateOptions& options, const Yield& yield = {});
// The same, the input read from `in`, opened on it and standing at its
// start (as the window leaves it once it has asked about the heading).
Result collate(const CollateOptions& options, LineReader& in, const Yield& yield = {});

struct SplitOptions {
    QString input;
    QString per_file = QStringLiteral("1");
    bool include_start = false;
    bool heading = false;
    // The operator agreed to replace what stands at the folder's name.
    // Without it a split finds the name taken and stops (cancelled), with
    // nothing written.
    bool replace = false;
    // What stood at the name when the operator was asked (unset: what the
    // split finds there): anything else found there is not replaced, and
    // the split stops as for an old folder that cannot be deleted.
    files::EntryId agreed;
    // Deletes the old folder, given as the entry found at the hidden place
    // it was moved to once the new one has its name; true when it is gone.
    // Unset: deleted with all it holds.
    std::function<bool(const files::FoundEntry& old)> remove_old;
};
QString check_split(const QString& per_file);
// The folder a split writes into: "Split Files from " and the base name,
// beside the input.
QString split_folder(const QString& input);
// Whether anything stands at the folder's name (a link too, even one that
// names nothing): what a split asks about before it replaces it.
bool split_folder_taken(const QString& input);
// Splits into split_folder(input). The files are written into a hidden
// folder beside it (files::StagedFolder) that takes the name only once
// every file is written and on the disk; a split that fails for any reason
// leaves nothing under the name but what stood there. An old folder is
// deleted only once the new one has its name (files::put_folder_in_place);
// what would stop its deletion stops the split before anything is written,
// with the item that stops it as a note ("Aborting process. Unable to
// delete " + its name) and "Unable to delete " + the folder's full path.
// Should its deletion still fail at the end, the split is done and the
// hidden name it was left under is noted ("Unable to delete " + that path).
Result split_file(const SplitOptions& options, const Yield& yield = {});
// The same, the input read from `in`, opened on it and standing at its
// start.
Result split_file(const SplitOptions& options, LineReader& in, const Yield& yield = {});

// ---- Combining -----------------------------------------------------------------

// ROW WISE: the n-th lines of all inputs joined by the separator (csv
// trimmed, a TAB when that leaves nothing).
Result row_wise(const QStringList& inputs, const QString& output, const QString& csv,
                const Yield& yield = {});
// APPEND FILES: the inputs one after another, a line end between two.
Result append_files(const QStringList& inputs, const QString& output, const Yield& yield = {});
// INTERLEAVE: the n-th lines of all inputs joined by CR into one record.
Result interleave(const QStringList& inputs, const QString& output, const Yield& yield = {});

// ---- Conversions ---------------------------------------------------------------

// The outputs the conversions write beside their input.
QString tab_output(const QString& input);   // base + "_tab.txt"
QString line_output(const QString& input);  // base + "_line.txt"
// LINE TO TAB: lines gathered into rows of num_line values (0: a blank line
// ends a row; below 0: one row).
Result line_to_tab(const QString& input, const QString& num_line, const Yield& yield = {});
// TAB TO LINE: the values of every line one a line.
Result tab_to_line(const QString& input, bool blanks, bool line_separator,
                   const Yield& yield = {});
// NUMBER TO TAB: every line followed by each of its characters, TAB-separated.
Result number_to_tab(const QString& input, const Yield& yield = {});

// ---- Folder listing and scratch data ------------------------------------------------

// The names of the folder's items, one a line, but those beginning with "."
// and, when ftypes is not empty, those whose extension is not among its
// comma-separated entries.
Result list_folder(const QString& folder, const QString& ftypes, const QString& output);

// The largest pool of scratch values a run holds.
inline constexpr qint64 max_scratch_pool = 10000000;

struct ScratchRow {
    QString value;
    QString quantity;
};
QString check_scratch(const QString& setcount);
// Every value as often as its quantity, shuffled anew for every set.
Result generate_scratch(const std::vector<ScratchRow>& rows, const QString& setcount,
                        const QString& output, Rng& rng, const Yield& yield = {});

}  // namespace data_tools
