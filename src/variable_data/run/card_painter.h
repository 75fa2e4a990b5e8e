#pragma once

// The drawing of one card of a production run, apart from the run's own
// thread: a card's drawing depends only on what it starts from (CardInput:
// its record and number, its place on the sheet, the numbering and the
// field language's state as the run reaches it, the random source, the
// field's font in force, and the state of the page it goes on), so any
// painter gives the same drawing for the same input. Each painter has its
// own PDF object (drawing on a page of its own, placed afterwards on the
// run's page, see pdf::PdfEngine::BeginCard), run context, render context,
// renderers and barcode symbols; the run keeps one per thread. The template
// and the files of the "PDF Function" rows are the run's own readings of
// them, shared (pdf::PdfEngine::AdoptImportFile): a painter reads neither,
// and a page it places from them the run places from the same reading.
//
// The card is drawn as the run draws each copy: the card's saved state and
// place on the sheet (with the registration marks of its row), the template
// page, the card's field rows with their conditions and repeats ("Next
// Page" and "Add Pages" rows begin further pages: segments of the drawing
// the run places on pages it begins), the cut marks, and the state restored.
// What the card leaves behind (the numbering and language state, the error
// lines in order, the files it read, its log lines and its messages to the
// operator, a stop) comes back in CardOutput: a drawing changes nothing
// outside its painter and its output.

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "platform/barcode/symbol.h"
#include "platform/pdf/pdf_engine.h"
#include "variable_data/render/pdf_field.h"
#include "variable_data/render/render_context.h"
#include "variable_data/run/card_logs.h"
#include "variable_data/run/run_context.h"
#include "variable_data/run/run_settings.h"

namespace vd::render {
class TextRenderer;
}

namespace vd::run {

class FieldDispatch;
class RunFiles;

// The field's own font of a render context, its scale and line break: set
// by every text field, read by the next.
struct FieldFont {
    QString default_font;
    std::int64_t default_type = 0;
    double default_size = 0;
    double fscale = 1;
    QString new_line = QStringLiteral("|");

    static FieldFont of(const vd::render::RenderContext& ctx);
    void apply(vd::render::RenderContext& ctx) const;
    bool operator==(const FieldFont&) const = default;
};

// How many numbers a random source in the state `from` draws to reach the
// state `to`; -1 when it is more than 65,536, or never.
std::int64_t draws_between(const std::mt19937_64& from, const std::mt19937_64& to);

class DrawingUnderWay;

// The state of a random source, shared by the starts and ends that hold the
// same one: a source kept once and how many numbers were drawn from it
// since, so that a run whose cards draw few random numbers copies and
// compares a pointer and a count, not the source. A state may also be one
// known later: the state a drawing under way ends in, some numbers on, for
// a start foreseen before the drawing it follows is done. It is taken up
// when it is first read, after that drawing (engine() and == wait for it).
class RandomState {
public:
    RandomState() = default;
    explicit RandomState(const std::mt19937_64& engine) : base_(std::make_shared<const std::mt19937_64>(engine)) {}
    // The state the drawing `end` leaves, `draws` numbers on.
    static RandomState after(std::shared_ptr<const DrawingUnderWay> end, std::int64_t draws);
    // `like` when it holds that engine's state, else a state of its own.
    static RandomState of(const std::mt19937_64& engine, const RandomState& like)
    {
        return like.holds(engine) ? like : RandomState(engine);
    }
    // Whether this is that engine's state.
    bool holds(const std::mt19937_64& engine) const;
    // This state `draws` numbers on.
    RandomState advanced(std::int64_t draws) const;
    // The same, where `there` is known to be that engine's state: it is
    // copied rather than drawn again when the state is kept anew.
    RandomState advanced(std::int64_t draws, const std::mt19937_64& there) const;
    std::mt19937_64 engine() const;
    // How many numbers on from `earlier` this state is, where both are of
    // the same kept source (-1: not known so).
    std::int64_t on_from(const RandomState& earlier) const;
    // The same state, taken up: one that holds no drawing under way.
    RandomState known() const { return resolved(); }
    // The drawing under way it waits for (none: it is known).
    std::shared_ptr<const DrawingUnderWay> awaits() const;
    bool empty() const { return !base_ && !later_; }
    bool operator==(const RandomState& o) const;

private:
    struct Later;
    // A source is kept again once this many numbers were drawn from it.
    static constexpr std::int64_t kMostOffset = 64;
    const RandomState& resolved() const;
    // advanced(): `there`, where not null, is the state it comes to.
    RandomState moved(std::int64_t draws, const std::mt19937_64* there) const;
    std::shared_ptr<const std::mt19937_64> base_;
    std::int64_t offset_ = 0;  // the numbers drawn from base_
    std::shared_ptr<Later> later_;
};

// The part of the run's state that a card's drawing reads and may change,
// and that the next card (or the sheet's header pass, or the record
// condition) reads after it. Every member is compared by
// CardInput::same_apart_from_lead (the row and the font by operator==).
struct CarriedState {
    std::int64_t page_no = 0;
    std::int64_t counter = 0;
    std::int64_t saved_page_number = 0;
    std::int64_t sheet_no = 0;
    std::int64_t cr = 0;
    RandomState rng;
    FieldFont font;

    // The numbering and the row of a run context, and back.
    void take(const vd::RunContext& rc);
    void give(vd::RunContext& rc) const;
    bool operator==(const CarriedState&) const = default;
};

// Everything a card's drawing starts from.
struct CardInput {
    std::int64_t cv = 0;
    QString var_data;
    QString stack_number;
    QString pdf_out;
    std::int64_t shr = 0, shc = 0;
    std::int64_t card_no = 1;
    double pw = 0, ph = 0;
    // Page-per-card runs: the card's own page of the template.
    std::int64_t template_page = 0;
    CarriedState carried;
    std::shared_ptr<const vd::render::SpotColours> spots;
    pdf::CardState page;

    bool operator==(const CardInput& other) const;
    // The same start, the page's state, the field's font and the row
    // (carried.cr) apart: what a card takes from the card before it.
    bool same_apart_from_lead(const CardInput& other) const;
};

// The start of card rc.cv as the run context and the render context's
// field font stand (the random source, the spot colours and the page's state
// are set apart): its record, number, place and card size.
CardInput card_start(const vd::RunContext& rc, const FieldFont& font, std::int64_t card_no, double pw, double ph,
                     bool page_per_card);

// An error line of a card; a line with a key is written only the first
// time its key comes in the run.
struct CardError {
    QString line;
    QString once_key;
    int segment = 0;  // the drawing's page it was reported on
};

// A message a card's drawing showed the operator, after the first
// `logs_before` of its log lines that are no notes.
struct CardMessage {
    QString text;
    size_t logs_before = 0;
};

struct CardOutput {
    pdf::CardDrawing drawing;
    std::vector<CardError> errors;
    // What the drawing logged (its notes go to the run's CardNotes) and
    // showed the operator, in order: the run logs and shows it when it
    // places the card.
    std::vector<CardLog> logs;
    std::vector<CardMessage> messages;
    QStringList inputs;  // files named by data that the card read
    std::vector<std::int64_t> break_rows;  // the row (cr) that began each further page
    bool stopped = false;
    QString stop;        // the run stops at this card with this message
    bool failed = false;
    QString failure;     // an exception stopped the card's drawing
    // The state after the card: what the next card starts from, with the
    // record condition's and the header pass's own.
    CarriedState carried;
    QStringList u_array;
    vd::NameMap vars;
    // How many numbers the card drew from the random source (-1: more than
    // are counted, or not counted).
    std::int64_t draws = 0;
};

// A drawing under way on another thread: what it comes to, once it is
// there, and what waits for it to be.
class DrawingUnderWay {
public:
    bool done() const { return done_.load(std::memory_order_acquire); }
    // The drawing, once it is there (waiting for it).
    const CardOutput& out() const;
    // Runs f once the drawing is there: at once when it is, else on the
    // thread that ends it, as it ends it.
    void then(std::function<void()> f) const;
    // Called once, by the thread that made the drawing.
    void finish(CardOutput out);
    // Whether the caller is the one to make the drawing: true for the first
    // to ask only (a job of the pool as it begins, or a thread that needs
    // the drawing before any job began it and makes it itself).
    bool claim() { return !claimed_.exchange(true, std::memory_order_acq_rel); }

private:
    CardOutput out_;
    std::atomic<bool> done_{false};
    std::atomic<bool> claimed_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable came_;
    mutable int sleepers_ = 0;
    mutable std::vector<std::function<void()>> waiting_;
};

// The run's readings of the files its "PDF" rows place, shared as the run
// reads them ahead of the cards, by the path the rows' fields find: a
// painter draws from them rather than read the files itself. Filled on the
// run's thread, read on any; it holds the latest kMax files.
class RunReadings {
public:
    pdf::SharedImportFile find(const QString& path) const;
    void put(const QString& path, const pdf::SharedImportFile& file);

private:
    static constexpr qsizetype kMax = 256;
    mutable std::mutex mutex_;
    QHash<QString, pdf::SharedImportFile> files_;
    std::deque<QString> order_;  // the paths, oldest first
};

// What every painter of a run shares: the settings snapshot, the run
// context's data (copied once per painter), the template and the pages its
// rows place, and the files the run writes. The template and the files of
// the placed pages are the run's readings of them (its PDF object's, shared):
// a painter reads neither, and the run places what the painters drew from
// them from those very readings.
struct PainterSetup {
    const RunSettings* settings = nullptr;
    const vd::RunContext* run = nullptr;
    const RunFiles* files = nullptr;
    QString template_pdf;
    pdf::SharedImportFile template_file;
    QStringList listed_pages;                 // the template pages of the page list
    std::vector<std::int64_t> template_page_numbers;  // shared-template mode: the page of each listed entry
    std::int64_t template_pages_count = 0;
    const vd::render::PdfFunctionPages* placed = nullptr;  // the run's, by its PDF object's handles
    std::vector<pdf::SharedImportFile> placed_files;       // the file of each entry (empty: none)
    std::shared_ptr<const RunReadings> readings;           // none: the job has no "PDF" row
    // The run's own random source, for the painters of the run's thread: a
    // drawing whose start holds no state of the source (the run draws its
    // cards in order there, as one thread alone does) draws from it in
    // place, counting nothing (its draws -1, its state's source none). Any
    // other drawing draws from a source of its painter's, started as its
    // input's.
    std::mt19937_64* source = nullptr;
};

class CardPainter {
public:
    explicit CardPainter(const PainterSetup& setup);
    ~CardPainter();
    CardPainter(const CardPainter&) = delete;
    CardPainter& operator=(const CardPainter&) = delete;

    // Draws one card. Never throws: a failure comes back in the output.
    CardOutput draw(const CardInput& in);

    // The header pass of a sheet of w x h points begun for the card `in`
    // (its state as the pass begins, the sheet's page state in in.page),
    // the previous card's random values `u_array` in hand, drawn to be
    // placed as a card is: the state it leaves (the numbering, the sheet
    // count, the random source, the field's font and row), its error lines,
    // log lines, messages and files read in the output, a row that stops
    // it as a card's. Never throws.
    CardOutput draw_header(const CardInput& in, const QStringList& u_array, double w, double h);

    // Bounds on what a row can ask for (as the run's).
    static constexpr std::int64_t kMaxRowRepeat = 100000;
    static constexpr std::int64_t kMaxInsertedPages = 10000;

private:
    struct Stop {
        QString message;
    };

    // Takes up the card's start.
    void start(const CardInput& in);
    // A drawing from the start `in` of the rows `rows` draws.
    CardOutput drawn(const CardInput& in, const std::function<void()>& rows);
    void card_step();
    void template_page();
    void card_field_loop();
    void next_page_row();
    void add_pages_row();
    void inserted_page(std::int64_t page, std::int64_t handle, bool place, std::int64_t template_page);
    // Places a template page over the card's page; a page that cannot be
    // placed is reported.
    void place_template(std::int64_t handle, std::int64_t template_page);
    // The template page of a listed entry (shared-template mode) or the
    // card's own (page-per-card mode).
    std::int64_t listed_page(std::int64_t index) const;
    void close_card();
    void flush_errors();
    void write_error(const QString& line);
    std::int64_t template_handle(std::int64_t page);

    const RunSettings& s_;
    const RunFiles& files_;
    pdf::PdfEngine pdf_;
    barcode::SymbolSource symbols_;
    vd::RunContext rc_;
    std::mt19937_64 rng_;
    std::mt19937_64 rng_start_;  // rng_ as the drawing began
    std::mt19937_64* source_ = nullptr;  // the run's, drawn from in place
    bool in_place_ = false;              // the drawing under way draws from source_
    std::unique_ptr<vd::render::RenderContext> ctx_;
    std::unique_ptr<vd::render::TextRenderer> text_;
    std::unique_ptr<FieldDispatch> dispatch_;
    vd::render::PdfFunctionPages placed_;
    int clip_depth_ = 0;

    QString template_pdf_;
    std::int64_t template_file_ = -1;
    std::int64_t template_pages_count_ = 0;
    QStringList listed_pages_;
    std::vector<std::int64_t> template_page_numbers_;
    std::vector<std::int64_t> template_pages_;  // this painter's handles
    std::int64_t template_handle_ = -1;         // page-per-card mode: the card's page
    std::int64_t template_index_ = 0;
    std::int64_t card_no_ = 1;

    CardOutput* out_ = nullptr;
    int segment_ = 0;
};

}  // namespace vd::run
