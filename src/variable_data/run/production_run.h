#pragma once

// The production run of the variable-data tool: from the settings snapshot
// it imports the template PDF, walks the cards in record order, draws every
// copy of every card on its own page or at its place on a sheet (template
// page, field rows through the field renderers, registration and cut
// marks), inserts the pages of "Next Page" and "Add Pages" rows, splits the
// output into numbered files when a quantity per file is set and writes
// "error.txt" beside the template. It owns its PDF object, run context and
// render context, runs on a worker thread and reports through RunProgress.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/barcode/symbol.h"
#include "variable_data/render/pdf_field.h"
#include "variable_data/run/run_context.h"
#include "variable_data/run/run_progress.h"
#include "variable_data/run/run_settings.h"
#include "variable_data/run/run_steps.h"

namespace barcode {
class SymbolSource;
}
namespace files {
class SafeFile;
}
namespace pdf {
class PdfEngine;
class WorkPool;
}
namespace vd::language {
class FieldLanguage;
}
namespace vd::render {
class RenderContext;
class TextRenderer;
}

namespace vd::run {

// The drawing of the field types: binds each type of the field table to its
// renderer. Types whose renderer this build lacks are reported per row.
class FieldDispatch;

class ProductionRun {
public:
    ProductionRun(RunSettings settings, std::shared_ptr<RunProgress> progress);
    ~ProductionRun();
    ProductionRun(const ProductionRun&) = delete;
    ProductionRun& operator=(const ProductionRun&) = delete;

    // The whole job. Never throws: every failure ends as a message in the
    // progress record, with the files of the run closed.
    void run();

    // The output files written, in order (tests and the result report).
    const QStringList& output_files() const { return outputs_; }
    // The run's own PDF object (tests).
    const pdf::PdfEngine& pdf() const { return *pdf_; }

    // Bounds on what a row or record can ask for.
    static constexpr std::int64_t kMaxCopies = 1000000;      // copies of one card
    static constexpr std::int64_t kMaxRowRepeat = 100000;    // drawings of one row
    static constexpr std::int64_t kMaxInsertedPages = 10000; // pages of one "Add Pages" row

private:
    friend class FieldDispatch;

    struct Stop {
        QString message;
    };

    void run_job();
    [[noreturn]] void stop(const QString& message);
    void cleanup_after_stop();

    // Set-up.
    void set_up();
    QString output_name(std::int64_t file_number) const;
    void begin_output(const QString& file);
    // Compares the outputs with every file the job names by fixed text and
    // makes the fields report the files they find by data.
    void check_inputs();
    void placed_pages();
    void import_template();
    // A template of the template PDF's page; a page that gives none is
    // reported in the error file.
    std::int64_t import_template_page(std::int64_t page);
    void card_size(std::int64_t page, double& w, double& h, std::int64_t& rotation);
    void record_order();
    void start_corner();
    // Starts encoding the barcodes of the cards to come on the work pool:
    // their texts filled as the card loop will fill them, in a context of
    // their own (a text that comes out otherwise is encoded when drawn).
    void encode_ahead();
    void predict_card(std::int64_t card);

    // The card loop.
    void card_loop();
    void draw_copy();
    void new_sheet();
    void card_step();
    void template_page();
    void header_pass();
    void card_field_loop();
    void next_page_row();
    void add_pages_row();
    void inserted_page(std::int64_t page, std::int64_t handle, bool place);
    void close_card();
    void advance_grid();
    void split_output();
    void end_of_run();

    // Marks drawn at the current origin (in points).
    void cut_marks(double x, double y, double w, double h, double bleed, double offset,
                   double length, std::int64_t column, std::int64_t row);
    void cross_hair(double x, double y, double w, double h);

    // Helpers.
    double pt(const QString& length) const;
    double spt(const QString& length) const;
    double pt_value(double value) const;
    void write_error(const QString& line);
    void flush_errors();
    void check_stop();

    RunSettings s_;
    std::shared_ptr<RunProgress> progress_;
    // Threads beside the run's own: page compression and barcode encoding.
    std::shared_ptr<pdf::WorkPool> pool_;
    std::unique_ptr<pdf::PdfEngine> pdf_;
    std::unique_ptr<barcode::SymbolSource> symbols_;
    vd::RunContext rc_;
    std::unique_ptr<vd::render::RenderContext> ctx_;
    std::unique_ptr<vd::render::TextRenderer> text_;
    std::unique_ptr<FieldDispatch> dispatch_;

    // Run set-up values.
    std::int64_t header_rows_ = 0;
    int number_digits_ = 0;
    QString back_suffix_;
    std::int64_t file_number_ = 1;
    std::int64_t qty_per_file_ = 0;
    QString output_file_;
    bool output_open_ = false;
    QStringList outputs_;
    QString error_path_;
    std::unique_ptr<files::SafeFile> error_file_;
    // The files the job reads: no output may be renamed over one.
    RunFiles files_;
    bool error_open_ = false;
    std::int64_t error_count_ = 0;

    // Placed pages of "PDF Function" rows.
    vd::render::PdfFunctionPages placed_;

    // Template.
    std::int64_t template_file_ = -1;
    std::int64_t template_pages_count_ = 0;
    QStringList listed_pages_;
    std::vector<std::int64_t> template_pages_;
    std::int64_t template_handle_ = -1;  // page-per-card mode only
    std::int64_t page_orientation_ = 0;
    std::vector<std::int64_t> data_sequence_;
    std::int64_t cards_per_page_ = 0;

    // Card state.
    std::int64_t sides_ = 0;
    std::int64_t card_no_ = 1;
    std::int64_t first_c_ = 1, first_r_ = 1;
    std::int64_t template_index_ = 0;
    std::int64_t var_head_ = 0;
    int clip_depth_ = 0;

    // Encoding ahead: the barcode rows (row, symbology), the context their
    // texts are filled in for cards to come, the last card asked for and
    // how far ahead.
    std::vector<std::pair<std::int64_t, std::int64_t>> barcode_rows_;
    vd::RunContext ahead_rc_;
    std::unique_ptr<vd::language::FieldLanguage> ahead_language_;
    std::int64_t ahead_through_ = 0;
    std::int64_t ahead_cards_ = 0;
    std::vector<std::pair<barcode::SymbolKey, std::int64_t>> ahead_keys_;
};

}  // namespace vd::run
