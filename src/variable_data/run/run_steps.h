#pragma once

// Steps of a variable-data run that read only the settings snapshot and draw
// on the run's PDF object: the names of the output files, the card size of a
// template page, the copies of a record, the running numbers in plain and
// cut-and-stack order, the start cell and the step of the card grid, and the
// marks around laid-out cards ("Outer Cut" around the grid, the registration
// marks beside a row of cards). Lengths of the snapshot are in the preferred
// unit and are converted once, rounded to two decimals, as every run does.

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "variable_data/run/run_context.h"
#include "variable_data/run/run_settings.h"

namespace files {
class SafeFile;
}
namespace pdf {
class PdfEngine;
}
namespace vd::render {
class RenderContext;
class TextRenderer;
}
namespace vd::language {
class FieldLanguage;
}

namespace vd::run {

// The running numbers of a run, one entry per card in production order
// (only when asked for: a card's number is otherwise made as it is drawn,
// card_stack_text), and the record (line of the data, from 0) each card
// shows.
struct CardNumbers {
    QStringList auto_number;
    std::vector<std::int64_t> data_sequence;  // cut-and-stack only; plain order is card - 1
    std::int64_t cards_per_page = 0;          // cut-and-stack: rows times columns
};

class RunSteps {
public:
    RunSteps(const RunSettings& settings, vd::render::RenderContext& ctx) : s_(settings), ctx_(ctx) {}

    // A length text of the snapshot in points: without its sign, and signed.
    double pt(const QString& length) const;
    double spt(const QString& length) const;
    double pt_value(double value) const;

    // Output file number file_number: the template's name (with the data
    // file's name after "_" when one is chosen), the back suffix, and
    // "_variable.pdf", or "_variable_<n>.pdf" when the output is split by a
    // quantity per file other than 0; beside the data file when one is
    // chosen, else beside the template.
    QString output_name(std::int64_t file_number, std::int64_t qty_per_file, const QString& back_suffix) const;

    // The card size of page `page` of the current import file by the size
    // rule (crop box, or the media box when the crop box is missing or
    // narrower than 1 point; swapped for a quarter turn), and its rotation.
    void card_size(std::int64_t page, double& w, double& h, std::int64_t& rotation) const;

    // The cards the current record gives: "Multiples of", or the record's
    // quantity field rounded up to a multiple of it.
    std::int64_t copy_count(const vd::RunContext& rc) const;
    // The same, held to `most`; *problem then holds the error line.
    std::int64_t copy_count(const vd::RunContext& rc, std::int64_t most, QString* problem) const;

    // The cell of the grid where a sheet begins, by the start corner ("BL",
    // "BR", "TL", "TR"; any other text counts as "BL").
    void start_cell(std::int64_t& column, std::int64_t& row) const;

    // Moves the cell to the next one in "Row Wise" or column order from the
    // start corner; true when the grid is full (the cell is back at the
    // start and the sheet ends).
    bool advance_grid(std::int64_t& column, std::int64_t& row) const;

    // Moves the origin to the card's cell of the grid (from the margins, by
    // the card size in force and the gutters), turns it by the orientation
    // of the card's position on the sheet, and draws the row's registration
    // marks when the cell is in the first column.
    void place_card(std::int64_t column, std::int64_t row, std::int64_t card_no) const;

    // Begins a sheet: a new page in device CMYK with the spot colours of the
    // colour list, sized to the sheet under a card layout and to the card
    // without one, and the "Outer Cut" marks when they are chosen.
    void begin_sheet(vd::render::TextRenderer& text) const;

    // The "Outer Cut" marks along the outside of the card grid of a sheet.
    void outer_cut() const;
    // The "Rectangle", "Circle" or "Cross Hair" registration marks beside
    // the row of cards whose first card is placed at the origin.
    void row_marks() const;

private:
    const RunSettings& s_;
    vd::render::RenderContext& ctx_;
};

// The running numbers: without cut-and-stack one per record of the quantity
// from the first number by the step; with it the quantity made up to whole
// sheets (written back to m_pg_qty, and m_pg_set set to the sheet count when
// it is 0) and numbered so that each stack of cut sheets holds consecutive
// numbers. Each number is written with the prefix, at least `digits` digits
// and the suffix. `check` runs now and then during a long numbering (a stop
// request throws from it). The numbers' texts are listed with `with_texts`.
CardNumbers number_cards(RunSettings& s, int digits, const std::function<void()>& check, bool with_texts = false);

// The running number of card `card` (from 1), "$stack": the first number
// plus (card - 1) steps, or under cut-and-stack the number its place in the
// record order gives; with the prefix, `digits` digits and the suffix.
// Empty past the numbers or when the arithmetic would overflow.
QString card_stack_text(const RunSettings& s, int digits, const std::vector<std::int64_t>& data_sequence,
                        std::int64_t card);

// The run context of a run from its settings snapshot: the data in memory,
// the constants, the field markers, the template and the numbering options.
void fill_run_context(vd::RunContext& rc, const RunSettings& s);

// The record of card `card` (from 1): its line of the data in memory, in
// the cut-and-stack order when the run has one; empty when there is no such
// line.
QString card_record(const vd::RunContext& rc, const std::vector<std::int64_t>& data_sequence, bool cut_stack,
                    std::int64_t card);

// The pages of an "Add Pages" range, zero-based: the first page, "-" and
// the last ("Last" or "L" for the template's last page); no "-" or nothing
// after it: the first page alone. Fields after a second "-" are ignored.
void page_range(const QString& text, std::int64_t page_count, std::int64_t& first, std::int64_t& last);

// The start of record rc.cv: its line of the data (in the cut-and-stack
// order when the run has one), its stack number, the running number
// advanced by the step (unless only selected cards advance it) and saved
// when asked.
void start_record(vd::RunContext& rc, const RunSettings& s, const std::vector<std::int64_t>& data_sequence,
                  int digits);
// The record condition; true when there is none.
bool record_passes(vd::RunContext& rc, const RunSettings& s, vd::language::FieldLanguage& language);
// Both: false when the record does not pass the condition.
bool begin_record(vd::RunContext& rc, const RunSettings& s, vd::language::FieldLanguage& language,
                  const std::vector<std::int64_t>& data_sequence, int digits);

// After a run stopped: commits its error file (open is cleared), so the
// lines written so far stay readable, and discards the output document
// unwritten, so no half-made file is left as if done; closes the import
// files.
void discard_run(pdf::PdfEngine& pdf, files::SafeFile* error_file, bool& open);

// Opens a run's error file at path: written under a temporary name beside
// it and renamed into place, over an existing one, when it is committed.
// An existing one that could not go (or a folder at the name that cannot
// be deleted) is the message why it cannot ("" when it is open).
QString open_error_file(std::unique_ptr<files::SafeFile>& file, const QString& path);

// The first old output of a run's files that the run could not replace,
// found before it writes any: the files are the first output's series
// (file 1 is first_output; with a quantity per file above 0, as many files
// as `sides` records fill, at least one) as they stand now. "Unable to
// write " + the name of the first in the series whose deletion would meet
// an error (files::OldOutput), "Unable to create " + its name for a folder
// there (a file cannot take its place); "" when every one may go.
QString old_outputs_problem(const QString& first_output, std::int64_t qty_per_file, std::int64_t sides);

// Where a file lies, for telling whether two names are one file once a run
// renames its output there: its folder's canonical path (links to folders
// resolved) and its own name.
QString place_of(const QString& path);

// The files a run writes beside the files it reads: no output (the first
// output, any numbered file of a split) and not the error file may replace
// a file the job reads. Each check gives the message that stops the run, or
// "" when the file is safe.
class RunFiles {
public:
    // The run's outputs: the name of output file 1, the quantity per file
    // (above 0: numbered files of a split) and the error file.
    void set_outputs(const QString& first_output, std::int64_t qty_per_file, const QString& error_path);

    // True when the run writes a file at that place.
    bool is_output(const QString& file) const;
    // True when the file is a numbered file of the split that comes before
    // `current` (the file the card in hand goes to): by then the run has
    // written it, whether or not it is in place on the disk yet.
    bool written_before(const QString& file, const QString& current) const;

    // Takes a file the job reads; refused when an output would replace it.
    QString add_input(const QString& file);
    // Why a file cannot be read by the job ("" when it can), taking nothing:
    // safe on any thread while the run adds inputs.
    QString input_problem(const QString& file) const;

    // Takes every file the job names by fixed text: the template, the data
    // file, and the "PDF", "PDF Function" and "Image" files of the field
    // table that lie beside the template (texts with a function call or a
    // data reference after `data_marker` are checked as the fields open
    // them).
    QString add_job_inputs(const RunSettings& s, const QString& data_marker);

    // An output about to be created; refused when it would replace an input.
    QString check_output(const QString& file) const;

private:
    // The number of the split's file at a place (from place_of); 0: none.
    std::int64_t split_number(const QString& place) const;
    // False when the file's name is none an output can have: its folder
    // need not be resolved to tell it is no output.
    bool may_be_output(const QString& file) const;
    // is_output and input_problem for a file whose place is known.
    bool output_at(const QString& place) const;
    QString problem_at(const QString& file, const QString& place) const;

    QSet<QString> inputs_;
    QString first_output_;
    QString error_place_;
    std::int64_t qty_per_file_ = 0;
};

// The error line of card `card` for page `page` of the template (of
// `page_count` pages) that gave no template: "cannot be read" for a page of
// the file, "not found" for one past its end.
QString template_page_error(std::int64_t card, std::int64_t page, std::int64_t page_count,
                            const QString& template_pdf);

// Imports page `page` of the current import file (the template, of
// `page_count` pages) as a template; a page that gives none is reported by
// the error line of card `card` and gives -1.
std::int64_t import_template_page(pdf::PdfEngine& pdf, std::int64_t page, std::int64_t page_count,
                                  const QString& template_pdf, std::int64_t card,
                                  const std::function<void(const QString&)>& report);

// The PDF object's settings for a run: how pages are imported, graphics
// states and pictures written.
void set_run_flags(pdf::PdfEngine& pdf);

// A running number with the prefix, at least `digits` digits and the suffix.
QString card_number_text(const RunSettings& s, int digits, std::int64_t n);

}  // namespace vd::run
