#pragma once

// The production run of the variable-data tool: from the settings snapshot
// it imports the template PDF, walks the cards in record order, draws every
// copy of every card on its own page or at its place on a sheet (template
// page, field rows through the field renderers, registration and cut
// marks), inserts the pages of "Next Page" and "Add Pages" rows, splits the
// output into numbered files when a quantity per file is set and writes
// "error.txt" beside the template. It owns its PDF object, run context and
// render context, runs on a worker thread and reports through RunProgress.
//
// The cards are drawn by painters (card_painter.h), each on a thread of the
// run's work pool, and placed on the output pages in card order by the run's
// thread, which does only what must go in order: the numbering, the record
// condition, the field language's state carried from card to card, the
// sheets, their header rows and the output files, the error lines. A card's
// drawing depends only on what it starts from (CardInput), so the run draws
// the cards to come ahead from the start it foresees for each and places a
// card drawn ahead only when its start is the very one the run reaches. The
// run's first card is drawn on the pool while every thread makes its painter
// ready; any other card not drawn ahead (a job whose cards change what the
// next ones read, a card the run reached from another start than the one
// foreseen) is drawn on the run's thread from its real start, as one thread
// alone draws it, and so is a card drawn ahead whose drawing the pool has
// not begun yet, or whose drawing there would end later (as long as drawings
// take there of late) than one begun here: the run's thread waits for no
// card longer than its drawing would take it, a forecast missed costs only
// drawings made on threads that had nothing else to do, and the cards are
// drawn ahead only as far as the run came to such cards often enough of
// late; where the cards drawn ahead miss more often than not, none is drawn
// ahead for a stretch of cards (256, twice as many each time the forecasts
// go on missing after it), the cards drawn in order on the run's thread.
// So too where the run's thread, timed over stretches of cards, takes
// longer a card drawing ahead than drawing in order (forecasts that miss a
// card in a few, header rows it draws to foresee the cards, a machine whose
// processors the pool's drawings take from it): where forecasts cost it
// drawings, it draws a stretch in order now and then to time that (and a
// stretch drawing ahead that is plainly slower ends halfway, and so, after
// its first few cards, does one whose cards the pool drew few of while it
// had fewer cards ahead than threads and the forecasts missed often: they
// cannot keep the pool busy, and this thread draws the cards anyway). A run
// whose settings keep it from timing its pace draws ahead wherever the
// forecasts allow. A card drawn
// in order in such a stretch (and every card, where the pool has one
// thread) draws from the run's own random source in place, as one thread
// alone draws it: its start holds no state of the source, no drawing ahead
// is of such a start, and the forecasts learn nothing of it; the last few
// cards of the stretch are drawn with their states kept, for what the
// cards drawn ahead after it learn.
// With one thread in the pool nothing is drawn ahead: the cards are drawn
// in order on the run's thread and the pool compresses the pages. A
// card ahead moves the numbering and the random source as the last card of
// a record that passed the same Ifs that read the record alone did (a row
// drawing random characters, or skipping page numbers, under such an If),
// else as the last card drawn; the language's state goes on as the last
// card left it. Those Ifs are read for the records ahead on contexts of
// their own: what their fields and constants hold once filled (the counter
// moved, a random call) moves nothing of the run. A sheet's header rows are
// drawn by a painter and placed as a card is, whether drawn ahead or when
// the run reaches the sheet: the output document makes and names what they
// use as it places them, in the order of its pages, so a file's bytes do
// not depend on where or when they were drawn. Their Ifs are never read,
// for a forecast neither (the header pass tests none). The header rows of
// a sheet ahead are drawn ahead on the pool: alone where they moved the
// numbering and the random source alike for long (the sheet ahead moves
// them so; where the pool has the cards to draw, having not begun one in
// eight of those the run came to of late, they are drawn when the run
// comes to the sheet instead); one sheet after the other on one job where
// they moved the numbering alike of late but drew another count of random
// numbers from sheet to sheet (a number in random colours draws a colour a
// digit), the cards after them starting from the random source they leave,
// known once they are drawn (the cards are handed to the pool then, and a
// record whose reading draws random numbers is read from it too). Rows that
// moved the numbering otherwise are drawn for the sheet on the run's
// thread, for what they leave. Each is drawn from the font and the page's
// state the sheet began with after the last card of a record that passed
// the same Ifs as the card before it, and the drawing is placed on the
// sheet when the run reaches it from that very start (else the rows are
// drawn again there). What a card's start takes from the card before it (the page's state, the field's
// font, the row: its lead) is one of the few leads cards of its kind took of
// late, the first card of a sheet apart from the others. A card that
// selects a font before it reads the one its page had selected (its
// drawing tells) is the same from any font: its lead is kept without the
// page's font, and stands for every start that differs from it in that
// alone, a drawing from it that does read the font being drawn again from
// the card's own start (so cards after a text fitted to its width, which
// ends in a size of its own, share a lead). Where cards end
// alike there is one; where the record decides the end (a last row in a font
// of its own under an If, fonts chosen by the record) there are a few, and
// the drawing of the card before tells which: each card ahead is drawn from
// the lead the card before leads to, as the drawings come in, from the one
// the rows its record draws point to, or at first from the one taken most. A
// drawing changes nothing outside its output: its error lines, the files it
// read, its log lines and its messages to the operator travel with it, and
// the run's thread writes, logs and shows them (waiting for each message's
// dismissal) when it places the card, once, in card order. The files of a
// split are brought to the disk and put in place on the pool, in their
// order, while the run makes the next ones; the first that cannot be is
// reported, and none after it is put in place. A field that names one of
// those files finds it by its name, whether or not it is in place yet, when
// it comes before the card's own file (and refuses it as an input an output
// replaces), so the outcome never depends on when the files reach the disk.
// The output is the same byte for byte whatever the number of threads.

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "variable_data/render/pdf_field.h"
#include "variable_data/run/card_painter.h"
#include "variable_data/run/run_context.h"
#include "variable_data/run/run_progress.h"
#include "variable_data/run/run_settings.h"
#include "variable_data/run/run_steps.h"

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
    // The cards placed as they were drawn ahead on the pool's threads.
    std::int64_t cards_drawn_ahead() const { return drawn_ahead_; }
    // The cards drawn ahead that were drawn again: the run came to them
    // from another start than the one foreseen.
    std::int64_t forecasts_missed() const { return missed_; }
    // The sheets whose header rows were drawn ahead (on the run's thread or
    // the pool's), to foresee what they leave the cards drawn ahead.
    std::int64_t headers_drawn_ahead() const { return headers_drawn_ahead_; }
    // The drawings of sheets' header rows, ahead (on the run's thread or the
    // pool's) or when the run reached the sheet: a sheet's drawn ahead is
    // placed.
    std::int64_t headers_drawn() const { return headers_drawn_; }
    // The sheets whose header rows were drawn ahead on the pool's threads,
    // the cards after them drawing from the random source they leave.
    std::int64_t headers_on_pool() const { return headers_on_pool_; }
    // The records whose Ifs this thread read to foresee their cards, the
    // pool's reading of them not being there yet.
    std::int64_t ifs_read_here() const { return ifs_read_here_; }
    // The most placed cards handed to the pool to be freed and not freed
    // yet, at any time of the run.
    std::int64_t most_cards_held() const { return most_held_; }

    // Called on the run's thread once the run has read its template and the
    // pages of its "PDF Function" rows, before any card (tests change those
    // files there).
    void on_inputs_read(std::function<void()> hook) { inputs_read_ = std::move(hook); }

    // Bounds on what a row or record can ask for.
    static constexpr std::int64_t kMaxCopies = 1000000;      // copies of one card

private:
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

    // The card loop.
    void card_loop();
    void draw_copy();
    void new_sheet();
    void header_pass();
    void close_card();
    void split_output();
    void end_of_run();

    // Cards (see the head of this file).
    struct Painters;
    struct Ahead;
    // A card drawn ahead: its starts, one from each lead its kind took of
    // late, the drawings begun of them, and the one the run took.
    struct CardAhead;
    // What the end of a card's drawing tells of the lead of the card after
    // it: the field's font and the row it left.
    struct Ending {
        FieldFont font;
        std::int64_t cr = 0;
        bool operator==(const Ending&) const = default;
    };
    // What the drawings on the pool share with the run (see
    // production_run.cpp): which lead came after a card that ended so, and
    // the drawings begun.
    struct Forecast;
    // What a card's start takes from what came before it (the card before
    // it, or the sheet's header rows, or the sheet's beginning with the
    // font the card before it selected): the page's state, the field's
    // font and the row. Cards that end alike give the next card the same
    // lead; cards whose end depends on their record give one of a few.
    struct LeadStart {
        pdf::CardState page;
        FieldFont font;
        std::int64_t cr = 0;
        bool operator==(const LeadStart&) const = default;
        // Same, or WithoutFont: a lead kept without the font the page
        // selected, learnt from a card that selected its own before reading
        // it, stands for a start that differs in that font alone, as long as
        // the card's drawing from it does not read it.
        pdf::CardState::Match match(const CardInput& in) const
        {
            return cr == in.carried.cr && font == in.carried.font ? page.match(in.page) : pdf::CardState::Match::Other;
        }
    };
    struct Lead {
        std::shared_ptr<const LeadStart> start;
        std::int64_t id = 0;
        std::int64_t seen = 0;  // the card placed last with this lead (cards_placed_ at the time)
        double taken = 0;       // how often cards took it of late
    };
    void start_painters();
    // The template and the placed pages' files as this object read them,
    // for the painters.
    void share_inputs(PainterSetup& setup);
    // The start of the card about to be drawn, as the run stands.
    CardInput card_input();
    // The drawing of that card: the one drawn ahead from this very start,
    // or one drawn now; `in` is the start it was drawn from.
    CardOutput take_card(CardInput& now, std::shared_ptr<const CardInput>& in);
    std::future<CardOutput> draw_on_pool(const std::shared_ptr<const CardInput>& in);
    // The painter of this thread.
    CardPainter& own_painter();
    // A painter of this thread's, drawing from the run's own source in
    // place where the start holds no state of it.
    std::unique_ptr<CardPainter> run_painter();
    // Whether the card about to be drawn is drawn in order on this thread
    // from the run's own source in place (its start holds no state of it).
    bool in_place() const;
    // Places a card's drawing and takes up the state it leaves.
    void place_card(const CardOutput& out);
    // Places one page's part of a drawing, reporting the pages it placed
    // that cannot be read here; a drawing that cannot be placed stops the run.
    void place_segment(const pdf::CardDrawing& drawing, int segment);
    // Frees a placed card's start and drawing on the pool.
    void let_go(std::shared_ptr<const CardInput> in, CardOutput out);
    void learn(const std::shared_ptr<const CardInput>& in, const CardOutput& out, bool first_on_sheet);
    // Draws ahead the cards to come, up to the window.
    void draw_ahead();
    // The start of the next card to draw ahead, its lead left out, and
    // whether it is first on its sheet.
    bool predict(CardInput& in, bool& first);
    void drop_ahead();
    // After the run came to a card drawn ahead: the window, by how often
    // the cards drawn ahead were the ones it came to of late.
    void forecast_hit(bool hit);
    void wait_for_cards();
    void refresh_spots();

    // Helpers.
    double pt(const QString& length) const;
    double spt(const QString& length) const;
    double pt_value(double value) const;
    void write_error(const QString& line);
    void flush_errors();
    void check_stop();
    // Stops the run when an output file closed before could not be put in place.
    void check_files_placed();

    RunSettings s_;
    std::shared_ptr<RunProgress> progress_;
    // Threads beside the run's own: the cards' drawing and the pages'
    // compression.
    std::shared_ptr<pdf::WorkPool> pool_;
    std::unique_ptr<pdf::PdfEngine> pdf_;
    vd::RunContext rc_;
    std::unique_ptr<vd::render::RenderContext> ctx_;
    std::unique_ptr<vd::render::TextRenderer> text_;
    // The random source when the settings give a seed.
    std::mt19937_64 seeded_;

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
    qint64 error_bytes_ = 0;  // written to the error file
    // The files of the split closed last, with the error lines written by
    // then: the first that cannot be put in place ends the run there.
    struct ClosedFile {
        QString file;
        qint64 error_bytes = 0;
        std::int64_t error_count = 0;
    };
    std::deque<ClosedFile> closed_;

    // Placed pages of "PDF Function" rows.
    vd::render::PdfFunctionPages placed_;
    // The files and pages the "PDF" rows name, read ahead of the cards by
    // this object (its reading is the one the cards are placed from) and
    // shared with the painters: each is read and checked once for the run.
    // The rows' texts are filled for it on a context of its own.
    std::vector<std::int64_t> pdf_rows_;
    std::shared_ptr<RunReadings> readings_;
    std::unique_ptr<vd::RunContext> reading_rc_;
    QSet<QString> read_ahead_;  // file and page, as read ahead
    std::int64_t files_read_to_ = 0;  // the records read ahead end with this one
    void read_files_ahead(std::int64_t cv, const QString& var_data);

    // Template.
    std::int64_t template_file_ = -1;
    std::int64_t template_pages_count_ = 0;
    QStringList listed_pages_;
    std::vector<std::int64_t> data_sequence_;
    std::int64_t cards_per_page_ = 0;

    // Card state.
    std::int64_t sides_ = 0;
    std::int64_t card_no_ = 1;
    std::int64_t first_c_ = 1, first_r_ = 1;
    std::int64_t copy_ = 0, copies_ = 0;  // the copy being drawn of the card, and its copies

    // Cards: the painters (of the pool's jobs, and this thread's when there
    // is no pool), the run context they copy, the spot colours of
    // the output document as cards see them, the cards drawn ahead (in
    // order) and those dropped but still being drawn, how many to draw
    // ahead, and where the drawing ahead stands.
    std::shared_ptr<Painters> painters_;
    std::unique_ptr<vd::RunContext> painter_run_;
    std::unique_ptr<CardPainter> own_painter_;
    std::shared_ptr<const vd::render::SpotColours> spots_;
    RandomState rng_state_;  // the run's random source as the last card left it
    std::mt19937_64 rng_held_;  // the source rng_state_ stands for (when it is not empty)
    std::deque<std::shared_ptr<CardAhead>> pending_;
    std::vector<std::pair<std::shared_ptr<const CardInput>, CardOutput>> spent_;  // placed, to be freed
    // The placed cards handed to the pool to be freed and not freed yet.
    std::shared_ptr<std::atomic<std::int64_t>> held_;
    std::int64_t most_held_ = 0;
    std::vector<std::shared_ptr<CardAhead>> spent_ahead_;                      // taken or dropped, to be freed
    std::shared_ptr<CardAhead> last_taken_;
    std::shared_ptr<Forecast> forecast_;
    size_t window_ = 0, max_window_ = 0;
    double hit_rate_ = 1;
    // Where forecasts kept missing, nothing is drawn ahead until this many
    // cards are placed: the cards are drawn in order, on the run's thread,
    // for a stretch twice as long as the last each time the forecasts go
    // on missing after it.
    std::int64_t in_order_until_ = 0;
    static constexpr std::int64_t kInOrderFirst = 256, kInOrderMost = 16384;
    // The cards at the end of a stretch in order drawn with their random
    // states kept (the others draw in place): the cards drawn ahead after
    // it learn from these.
    static constexpr std::int64_t kRelearn = 32;
    std::int64_t in_order_span_ = kInOrderFirst;
    std::int64_t hits_since_ = 0;  // cards drawn ahead from the start reached since drawing ahead began again
    // The run's pace, drawing ahead and drawing in order, measured on this
    // thread over stretches of cards: where drawing ahead costs this thread
    // more time a card than drawing in order does (forecasts that miss,
    // header rows drawn here to foresee the cards after them, a machine
    // whose processors the pool's drawings take from it), the cards are
    // drawn in order for a stretch, twice as long each time drawing ahead
    // went on costing more after it.
    struct Pace;
    std::unique_ptr<Pace> pace_;
    void keep_pace();
    std::int64_t foreseen_here_ = 0;  // sheets whose header rows this thread drew ahead
    std::int64_t pool_drew_ = 0;      // cards drawn ahead placed as the pool drew them
    // How long a card takes to draw on this thread of late (nanoseconds).
    std::atomic<std::int64_t> own_time_{0};
    int warm_up_ = 0;  // threads whose painters are still to be made
    std::unique_ptr<Ahead> ahead_;
    // What the cards drawn so far began from and left: the leads of the
    // first cards of a sheet and of the other cards, the latest first, and
    // the state the last card left (with how it changed the numbering).
    static constexpr size_t kMaxLeads = 4;
    // A lead no card took in this many cards is no longer drawn from.
    static constexpr std::int64_t kLeadMemory = 64;
    std::vector<Lead> first_leads_, next_leads_;
    std::int64_t cards_placed_ = 0, leads_made_ = 0;
    std::optional<Ending> last_end_;  // of the card placed last
    // Which of the Ifs that read the record alone the record passes (a bit
    // each, up to 64 Ifs): what a card ends in follows from them, and so
    // the lead of the card after, which the run learns; a card ahead is
    // drawn first from the lead its card before points to so.
    struct HintAfter {
        std::uint64_t hint = 0;
        bool first = false;
        std::int64_t lead = 0;
    };
    // The hint of the card of record position cv: read off the pool's
    // reading of the records ahead when it is there, else found now.
    std::uint64_t hint_of(std::int64_t cv);
    // Hands the pool the reading of the records ahead of cv.
    void read_hints_ahead(std::int64_t cv);
    struct HintTable;
    std::shared_ptr<HintTable> hint_table_;
    std::int64_t hints_read_to_ = 1;  // the records handed to the pool end before this one
    std::int64_t ifs_read_here_ = 0;
    std::vector<std::int64_t> hint_rows_;
    std::vector<QString> hint_conditions_;  // the Ifs of hint_rows_
    std::vector<HintAfter> hint_afters_;  // the latest first
    std::optional<std::uint64_t> taken_hint_, last_hint_;  // of the card taken now, and of the card placed last
    // How the cards of a record that passes these Ifs moved the numbering
    // and the random source when last placed (the latest first): what a
    // card ahead moves is taken from its record's Ifs, else from the card
    // placed last.
    struct StepsAfter {
        std::uint64_t hint = 0;
        std::int64_t page = 0, counter = 0, saved = 0, draws = 0;
        std::optional<FieldFont> font;  // the field's font it left
        pdf::CardState sheet_page;      // the page's state the sheet after it began with
    };
    std::vector<StepsAfter> hint_steps_;
    std::optional<std::uint64_t> predicted_hint_;  // of the card predict() foresaw last
    std::optional<std::uint64_t> placed_hint_;     // of the card being placed, when it was drawn ahead
    std::optional<CarriedState> last_carried_;
    QStringList last_u_array_;
    vd::NameMap last_vars_;
    std::int64_t page_step_ = 0, counter_step_ = 0, saved_step_ = 0, draws_ = 0;
    // How the last header pass moved the numbering and the random source.
    struct HeaderSteps {
        std::int64_t page = 0, counter = 0, saved = 0, draws = 0;
        bool operator==(const HeaderSteps&) const = default;
    };
    HeaderSteps header_steps_;
    // The sheets in a row whose header rows moved the numbering alike
    // before the sheets ahead are foreseen to move it so.
    static constexpr std::int64_t kHeaderAlike = 3;
    std::int64_t header_varied_ = INT64_MIN / 2;  // the last sheet whose header rows moved them otherwise
    // How often the pool had not begun a card drawn ahead when the run came
    // to it, of late: above this, header rows that move things alike are
    // not drawn ahead (the pool has the cards to draw) until it is a
    // quarter of it again (where the run times its pace).
    double pool_behind_ = 0;
    static constexpr double kPoolBehind = 0.125;
    bool headers_in_place_ = false;
    std::int64_t header_counts_varied_ = INT64_MIN / 2;  // the last whose rows moved the numbering otherwise
    // What the header rows of a sheet ahead leave: drawn on the pool (the
    // numbering moved alike of late) or on a painter of this thread, from
    // the page a sheet begins with. False when the sheet cannot be foreseen
    // now (its rows stop the run, or the drawing the sheet follows is not
    // done yet and this thread would wait for it).
    bool foresee_header(Ahead& a);
    // A sheet's header rows drawn on this thread's header painter.
    CardOutput draw_header_here(const CardInput& start, const QStringList& u_array);
    std::unique_ptr<CardPainter> header_painter_;
    pdf::CardState sheet_page_;
    // The header drawings made ahead, with the start and the previous
    // card's random values they were drawn from, in sheet order: drawn on
    // this thread or under way on the pool's.
    struct KeptHeader {
        std::shared_ptr<const CardInput> start;
        QStringList u_array;
        std::shared_ptr<DrawingUnderWay> drawing;
        bool here = false;  // drawn on this thread
    };
    std::deque<KeptHeader> headers_kept_;
    std::vector<KeptHeader> spent_kept_;  // placed, to be freed with the cards
    static constexpr size_t kHeadersKept = 256;
    struct HeaderChain;
    std::shared_ptr<HeaderChain> header_chain_;
    // A drawing of a sheet's header rows on the pool: on a job of its own
    // when `alone` and its start is known, else after the drawings of the
    // sheets before on one job.
    void draw_header_on_pool(const KeptHeader& header, bool alone);
    bool records_draw_ = false;  // a record's reading (its filter, its copies) drew random numbers
    std::int64_t drawn_ahead_ = 0, missed_ = 0, headers_drawn_ahead_ = 0, headers_drawn_ = 0, headers_on_pool_ = 0;
    std::function<void()> inputs_read_;
};

}  // namespace vd::run
