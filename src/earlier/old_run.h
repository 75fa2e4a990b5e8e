#pragma once

// The earlier production run of the variable-data tool: one whole job,
// synchronously on the thread that calls run() (a worker thread: it refuses
// the thread of the windows), from the checks before the run to the numbered
// output files and the final status.
//
// Like the current run it takes a settings snapshot and owns its run
// context, render context and PDF object, draws every field row through the
// current field dispatch and renderers, and reports through RunProgress
// ("ERROR" with a message, or "END"; the card in work, the error count and
// the file names). What differs is its own order of steps: the data-file
// scan and the constant check before the run, the header pass once per
// sheet, a clip that covers exactly one further row, the field types of its
// own table, "Next Page" and "Add Pages" rows that give pages the card's
// size, and the numbered output files.
//
// Beyond its earlier form it never draws without a page and never reports a
// failure as success: a start corner other than TL, TR, BL or BR, rows or
// columns that are no whole number of 1 or more under a card layout or
// cut-and-stack, a missing placed PDF, a template, output or "error.txt"
// that cannot be opened, created or written, and a run that produces no page
// stop it with a message. Graphics states balance on every page: only the
// levels a card saved are restored, all of them before a page ends, and a
// page begun inside a card gets the card's frame again. Each numbered file
// begins a fresh sheet with its placed pages imported again, and a file
// that would hold no page is not written.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "variable_data/render/pdf_field.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/run/field_dispatch.h"
#include "variable_data/run/run_context.h"
#include "variable_data/run/run_progress.h"
#include "variable_data/run/run_settings.h"
#include "variable_data/run/run_steps.h"

namespace files {
class SafeFile;
}

namespace earlier {

// Whether a field text refers to the data file: what is left of it, after
// the system tokens, the constant names and "$number+n" / "$number-n"
// written between the markers are taken out, holds both markers (in either
// order). A "$number+" or "$number-" without an end marker after it ends
// the text there.
bool needs_data_file(const QString& text, const QString& start_marker, const QString& end_marker,
                     const QStringList& constants);

class OldRun {
public:
    OldRun(vd::run::RunSettings settings, std::shared_ptr<vd::run::RunProgress> progress);
    ~OldRun();
    OldRun(const OldRun&) = delete;
    OldRun& operator=(const OldRun&) = delete;

    // The whole job. Never throws.
    void run();

    // The output files written, in order.
    const QStringList& output_files() const { return outputs_; }
    // The run's own PDF object (tests).
    const pdf::PdfEngine& pdf() const { return *pdf_; }

    // What the checks found: the header rows, whether a field text needs the
    // data file, and the digits of the running number.
    std::int64_t header_count() const { return header_count_; }
    bool data_needed() const { return data_needed_; }
    int number_digits() const { return digits_; }
    // The running numbers and the record of each card, in production order.
    const QStringList& auto_number() const { return auto_number_; }
    const std::vector<std::int64_t>& data_sequence() const { return data_sequence_; }

    // Called once the run has read its template and the pages of its "PDF
    // Function" rows, before any card (tests change those files there).
    void on_inputs_read(std::function<void()> hook) { inputs_read_ = std::move(hook); }

    static constexpr std::int64_t kMaxCopies = 1000000;     // cards of one record
    static constexpr std::int64_t kMaxAddedPages = 10000;   // pages of one "Add Pages" row

private:
    struct Stop {
        QString message;
    };
    [[noreturn]] void stop(const QString& message);
    void run_job();
    void cleanup_after_stop();

    // Before the run.
    void checks();
    void open_files();
    void placed_pages();
    void open_template(bool size_cards);
    std::int64_t import_template_page(std::int64_t page);
    // The handle of the selected template page at `index` for the current
    // card; a page that gave none is reported for the card and gives -1.
    std::int64_t card_template(std::size_t index);
    // The template page of entry `index` of the template pages (shared
    // template), or the record's own page.
    std::int64_t card_template_page(std::size_t index) const;
    // Places a template page over the card; one that cannot be placed is
    // reported with the card's number.
    void place_template(std::int64_t handle, std::int64_t page);
    void numbering();

    // The records and their cards.
    void record_loop();
    void record_template();
    void card();
    void sheet_start();
    void header_pass();
    void card_pass();
    void row_step(bool card_pass);
    void draw_row(const QString& type);
    void end_of_row(const QString& type);
    void next_page_row();
    void add_pages_row();
    void page_for_card(std::int64_t handle, std::int64_t page);
    void card_end();
    void record_end();

    // Graphics states the card holds open.
    void close_clips();
    void close_card_levels();

    // Output files.
    void begin_output(const QString& file);
    void close_output();
    void split_output();
    void end_of_run();
    void write_error(const QString& line);
    void flush_errors();
    void check_stop();

    vd::run::RunSettings s_;
    std::shared_ptr<vd::run::RunProgress> progress_;
    std::unique_ptr<pdf::PdfEngine> pdf_;
    vd::RunContext rc_;
    std::unique_ptr<vd::render::RenderContext> ctx_;
    std::unique_ptr<vd::render::TextRenderer> text_;
    std::unique_ptr<vd::run::FieldDispatch> dispatch_;
    vd::render::PdfFunctionPages placed_;
    int dispatch_clips_ = 0;  // "End Clip" is not in this run's table: stays 0

    // Working state of the run.
    std::int64_t header_count_ = 0;
    bool data_needed_ = false;
    int digits_ = 0;
    QStringList auto_number_;  // every card's running number, in production order
    QStringList template_pages_;
    std::vector<std::int64_t> template_handles_;
    QStringList listed_pages_;
    QString back_suffix_;
    std::int64_t file_number_ = 1;
    std::int64_t qty_per_file_ = 0;
    std::int64_t template_page_count_ = 0;
    std::int64_t template_handle_ = -1;
    std::int64_t template_file_ = -1;
    std::int64_t template_index_ = 0;
    std::vector<std::int64_t> data_sequence_;
    std::int64_t sides_ = 0;
    std::int64_t card_no_ = 1;
    std::int64_t first_c_ = 1, first_r_ = 1;
    std::int64_t var_head_ = 0;

    // Graphics states: the card's own level, the template clip, and the
    // levels that "Start Clip" rows opened for the clip of the next row.
    bool card_level_ = false;
    bool template_clip_ = false;
    bool clip_ = false;
    int clip_levels_ = 0;

    // The error file and the output files; no output may be renamed over a
    // file the job reads.
    std::unique_ptr<files::SafeFile> error_file_;
    QString error_path_;
    bool error_open_ = false;
    std::int64_t error_count_ = 0;
    QString pdf_out_;      // the first output's name
    QString output_file_;  // the output in work
    bool output_open_ = false;
    QStringList outputs_;  // the outputs written
    vd::run::RunFiles files_;
    std::function<void()> inputs_read_;
};

}  // namespace earlier
