#include "variable_data/run/production_run.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "platform/files/safe_file.h"
#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/work_pool.h"
#include "shared/page_list.h"
#include "shared/pdf_helpers.h"
#include "shared/units.h"
#include "variable_data/language/field_language.h"
#include "variable_data/render/marks.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/run/run_steps.h"
#include "variable_data/run/run_text.h"

namespace vd::run {

using namespace vd::run::text;

ProductionRun::ProductionRun(RunSettings settings, std::shared_ptr<RunProgress> progress)
    : s_(std::move(settings)), progress_(std::move(progress)), pdf_(std::make_unique<pdf::PdfEngine>())
{
    if (const int threads = pdf::WorkPool::threads_for(s_.workers); threads > 0)
        pool_ = std::make_shared<pdf::WorkPool>(threads);
    pdf_->SetWorkPool(pool_);
    if (!progress_) progress_ = std::make_shared<RunProgress>();
    fill_run_context(rc_, s_);
    if (s_.seed) {
        seeded_.seed(*s_.seed);
        rc_.randomizer = &seeded_;
    }
    // The run works from its own copy of the data; the snapshot's copy is not
    // needed twice (and clear() on a shared list would allocate its size anew).
    s_.filedata = decltype(s_.filedata)();

    ctx_ = std::make_unique<vd::render::RenderContext>(rc_);
    ctx_->pdf = pdf_.get();
    ctx_->m_var = s_.m_var;
    ctx_->pref_unit = s_.pref_unit;
    ctx_->spot_file = s_.spot_file;
    text_ = std::make_unique<vd::render::TextRenderer>(*ctx_);
}


// ---- Helpers -------------------------------------------------------------

double ProductionRun::pt_value(double value) const { return ctx_->unsigned_points(value); }
double ProductionRun::pt(const QString& length) const { return pt_value(val(length)); }
double ProductionRun::spt(const QString& length) const
{
    return ctx_->signed_points(val(length));
}

void ProductionRun::write_error(const QString& line)
{
    if (error_open_) {
        QByteArray bytes = line.toUtf8();
        bytes.append('\n');
        error_file_->write(bytes);  // a failure is kept and reported at the end
        error_bytes_ += bytes.size();
    }
    ++error_count_;
    progress_->error_count.store(error_count_);
}

void ProductionRun::flush_errors()
{
    if (rc_.error_lines.isEmpty()) return;
    for (const QString& line : std::as_const(rc_.error_lines)) write_error(line);
    rc_.error_lines.clear();
}

void ProductionRun::check_files_placed()
{
    const QString lost = pdf_->FileNotPlaced();
    if (lost.isEmpty()) return;
    // The run ends at that file, as though it had waited for it: the error
    // lines of the cards after it go.
    for (const ClosedFile& f : closed_)
        if (f.file == lost && error_open_ && error_file_->truncate(f.error_bytes)) {
            error_bytes_ = f.error_bytes;
            error_count_ = f.error_count;
            progress_->error_count.store(error_count_);
        }
    stop(QStringLiteral("Unable to write ") + QFileInfo(lost).fileName());
}

void ProductionRun::check_stop()
{
    if (progress_->stop_requested.load())
        stop(QStringLiteral("The run was stopped at card ") + QString::number(rc_.cv) + QStringLiteral("."));
}

void ProductionRun::stop(const QString& message) { throw Stop{message}; }

// Closes what the run has open: the error file, the output document (its
// file is not written, so no half-made output is left as if done) and the
// import files.
void ProductionRun::cleanup_after_stop()
{
    wait_for_cards();
    flush_errors();
    discard_run(*pdf_, error_file_.get(), error_open_);
    output_open_ = false;
}

// ---- The run -----------------------------------------------------------

void ProductionRun::run()
{
    // What the cards' drawing logs is kept with each card and logged when
    // it is placed.
    const LogRouting routing;
    try {
        run_job();
        return;
    } catch (const Stop& s) {
        cleanup_after_stop();
        progress_->fail(s.message);
    } catch (const std::exception& e) {
        cleanup_after_stop();
        progress_->fail(QStringLiteral("The run stopped at card ") + QString::number(rc_.cv) +
                        QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        cleanup_after_stop();
        progress_->fail(QStringLiteral("The run stopped at card ") + QString::number(rc_.cv) + QStringLiteral("."));
    }
}

void ProductionRun::run_job()
{
    set_up();
    placed_pages();
    import_template();
    if (inputs_read_) inputs_read_();
    record_order();
    // An old output of the run's files that cannot go stops it before any
    // file is written.
    if (const QString problem = old_outputs_problem(output_name(1), qty_per_file_, sides_); !problem.isEmpty())
        stop(problem);
    start_corner();
    card_loop();
    end_of_run();
}

// ---- Run set-up -----------------------------------------------------------

QString ProductionRun::output_name(std::int64_t file_number) const
{
    return RunSteps(s_, *ctx_).output_name(file_number, qty_per_file_, back_suffix_);
}

void ProductionRun::begin_output(const QString& file)
{
    if (const QString problem = files_.check_output(file); !problem.isEmpty()) stop(problem);
    ctx_->spots.reset();
    if (!pdf_->CreateNewPDF(file))
        stop(QStringLiteral("Unable to create ") + QFileInfo(file).fileName());
    output_open_ = true;
    output_file_ = file;
    rc_.pdf_out = file;
    outputs_.append(file);
}

void ProductionRun::check_inputs()
{
    files_.set_outputs(output_name(1), qty_per_file_, error_path_);
    if (const QString problem = files_.add_job_inputs(s_, rc_.v_start); !problem.isEmpty()) stop(problem);
    // Files named by data are checked as the fields find them.
    ctx_->input_hook = [this](const QString& file) {
        if (const QString problem = files_.add_input(file); !problem.isEmpty()) stop(problem);
    };
    ctx_->written_output = [this](const QString& file) { return files_.written_before(file, rc_.pdf_out); };
}

void ProductionRun::set_up()
{
    const auto& var = s_.m_var;
    // 1. Layout check.
    if (s_.m_layout) {
        for (const QStringList& row : var)
            if (!row.isEmpty() && equals(row[0], u"Next Page"))
                stop(QStringLiteral("Next Page type not allowed in Layout Generation"));
    }
    // 2. Quantity check.
    if (s_.m_use_as_template && val(s_.m_pg_qty) < 1) stop(QStringLiteral("Quantity not specified."));
    // Cut and stack divides by the grid and the set size.
    if (s_.m_cut_stack && (whole(val(s_.m_rows) * val(s_.m_cols)) < 1 || val(s_.m_pg_set) < 0))
        stop(QStringLiteral("Cut && Stack needs at least one row and one column and a Pages / Set that is not negative."));
    // The template must be there before any file beside it is touched.
    if (s_.template_pdf.isEmpty()) stop(QStringLiteral("Select Template PDF file"));
    if (!QFileInfo(s_.template_pdf).isFile())
        stop(QStringLiteral("Unable to open ") + QFileInfo(s_.template_pdf).fileName());
    // 3. Number format.
    number_digits_ = static_cast<int>(std::clamp<std::int64_t>(whole(val(s_.m_digits)), 0, 64));
    // 4. Header rows.
    header_rows_ = 0;
    for (const QStringList& row : var)
        if (!row.isEmpty() && is_header(row[0])) ++header_rows_;
    // 5. Back suffix, file number, quantity per file.
    back_suffix_ = s_.m_reverse ? QStringLiteral("_Back") : QString();
    file_number_ = 1;
    qty_per_file_ = whole(val(s_.m_qty_per_file));
    // 6. Output file.
    const QString first_output = output_name(1);
    // 7. Error file beside the template.
    error_path_ = QDir(QFileInfo(s_.template_pdf).absolutePath()).filePath(QStringLiteral("error.txt"));
    progress_->set_files(first_output, error_path_);
    // Before anything is written: no output and not the error file may
    // replace a file the job reads.
    check_inputs();
    // 8. Error stream: written beside the template under a temporary name
    // and renamed to "error.txt" when the run ends.
    const QString problem = open_error_file(error_file_, error_path_);
    if (!problem.isEmpty()) stop(problem);
    error_open_ = true;
    error_count_ = 0;
    error_bytes_ = 0;
    progress_->error_count.store(0);
    // 9. PDF object settings.
    set_run_flags(*pdf_);
    // 10. The output document.
    begin_output(first_output);
}

// ---- Placed pages of "PDF Function" rows ---------------------------------

void ProductionRun::placed_pages()
{
    auto& t = placed_;
    t.clear();
    for (const QStringList& row : s_.m_var) {
        if (row.isEmpty()) continue;
        QString type = row[0];
        if (is_header(type)) type = type.mid(2);
        if (!equals(type, u"PDF Function")) continue;
        const QString key = row.value(7);
        if (t.m_cpdfn.contains(key, Qt::CaseInsensitive)) continue;
        t.m_cpdfn.append(key);
        const qsizetype open = key.indexOf(QLatin1Char('('));
        t.m_cpdf.append(open < 0 ? key : key.left(open));
        std::int64_t page = 1;
        if (open >= 0) {
            QString inner = key.mid(open + 1);
            const qsizetype close = inner.indexOf(QLatin1Char(')'));
            const qsizetype again = inner.indexOf(QLatin1Char('('));
            qsizetype end = close;
            if (again >= 0 && (end < 0 || again < end)) end = again;
            if (end >= 0) inner = inner.left(end);
            const double p = val(inner);
            if (p > 0) page = whole(p);
        }
        t.m_cpdfp.push_back(page);
    }
    for (qsizetype i = 0; i < t.m_cpdf.size(); ++i) {
        const QString name = t.m_cpdf[i];
        // Only a plain name inside the template's folder is looked for.
        const QString file = vd::render::marks_detail::file_beside_template(*ctx_, name);
        t.cpdf_file.append(file);
        if (file.isEmpty()) {
            const QString line = QStringLiteral("Card ") + QString::number(rc_.cv) + QStringLiteral(" : PDF ") + name +
                                 QStringLiteral(" not found");
            write_error(line);
            stop(line);
        }
        const std::int64_t page = t.m_cpdfp[static_cast<size_t>(i)];
        const std::int64_t handle = pdf_->OpenImportFile(file, 0, QString());
        std::int64_t tmpl = -1;
        double w = 0, h = 0;
        std::int64_t rot = 0;
        if (handle >= 0) {
            tmpl = pdf_->ImportPage(page);
            card_size(page, w, h, rot);
        }
        // A file that is no PDF, or lacks the page, is reported and its rows
        // draw nothing.
        if (tmpl < 0)
            write_error(QStringLiteral("Card ") + QString::number(rc_.cv) + QStringLiteral(" : Page : ") +
                        QString::number(page) + QStringLiteral(" of PDF ") + name + QStringLiteral(" not found"));
        t.cpdf_handle.push_back(handle);
        t.cpdf_template.push_back(tmpl);
        t.cpdf_width.push_back(w);
        t.cpdf_height.push_back(h);
        t.cpdf_rot.push_back(rot);
    }
}

// ---- Template pages and card sequence ------------------------------------

void ProductionRun::card_size(std::int64_t page, double& w, double& h, std::int64_t& rotation)
{
    RunSteps(s_, *ctx_).card_size(page, w, h, rotation);
}

void ProductionRun::import_template()
{
    const QString name = QFileInfo(s_.template_pdf).fileName();
    template_file_ = pdf_->OpenImportFile(s_.template_pdf, 0, QString());
    if (template_file_ < 0) stop(QStringLiteral("Unable to open ") + name);
    template_pages_count_ = pdf_->GetInPageCount();
    listed_pages_ = Module1::get_page_list(s_.m_pg_no, template_pages_count_).split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::int64_t size_page = 1;
    if (s_.m_use_as_template) {
        if (listed_pages_.isEmpty()) stop(QStringLiteral("No template page is selected in Pages."));
        for (const QString& entry : std::as_const(listed_pages_))
            import_template_page(whole(val(entry)));
        size_page = whole(val(listed_pages_.first()));
    } else {
        import_template_page(1);
        s_.m_pg_qty = QString::number(template_pages_count_);
        rc_.m_pg_qty = s_.m_pg_qty;
    }
    if (size_page < 1 || size_page > template_pages_count_)
        stop(QStringLiteral("Page ") + QString::number(size_page) + QStringLiteral(" of ") + name +
             QStringLiteral(" not found"));
    std::int64_t rotation = 0;
    card_size(size_page, ctx_->pw, ctx_->ph, rotation);
}

std::int64_t ProductionRun::import_template_page(std::int64_t page)
{
    return vd::run::import_template_page(*pdf_, page, template_pages_count_, s_.template_pdf, rc_.cv,
                                         [this](const QString& line) { write_error(line); });
}

void ProductionRun::record_order()
{
    CardNumbers numbers = number_cards(s_, number_digits_, [this] { check_stop(); });
    data_sequence_ = std::move(numbers.data_sequence);
    cards_per_page_ = numbers.cards_per_page;
    rc_.m_pg_qty = s_.m_pg_qty;
    sides_ = whole(val(s_.m_pg_qty));
    progress_->sides.store(sides_);
}

void ProductionRun::start_corner()
{
    RunSteps(s_, *ctx_).start_cell(first_c_, first_r_);
    rc_.shc = first_c_;
    rc_.shr = first_r_;
    rc_.page_no = whole(val(s_.m_num_start) - val(s_.m_skip));
    rc_.sheet_no = 0;
    rc_.counter = 0;
}

// ---- Card loop -------------------------------------------------------------

// ---- Painters and the cards drawn ahead -------------------------------------

// The painters of the pool's jobs: made by the first job that finds none
// idle, kept for the next.
struct ProductionRun::Painters {
    explicit Painters(PainterSetup s) : setup(std::move(s)) {}
    std::unique_ptr<CardPainter> take()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!idle.empty()) {
                std::unique_ptr<CardPainter> p = std::move(idle.back());
                idle.pop_back();
                return p;
            }
        }
        return make(setup);
    }
    // A painter reads the template and the placed pages again: what its
    // reading logs, the run's own reading logged already.
    static std::unique_ptr<CardPainter> make(const PainterSetup& setup)
    {
        std::vector<CardLog> again;
        const LogCapture quiet(again);
        return std::make_unique<CardPainter>(setup);
    }
    void give(std::unique_ptr<CardPainter> p)
    {
        std::lock_guard<std::mutex> lock(mutex);
        idle.push_back(std::move(p));
    }
    PainterSetup setup;
    std::mutex mutex;
    std::vector<std::unique_ptr<CardPainter>> idle;
    CardNotes notes;
};

// The hints of the records ahead, read on the pool a chunk at a time, each
// on a context of its own: a slot holds the record's position above the
// hint's bits, so a slot read for another record is no hint.
struct ProductionRun::HintTable {
    static constexpr int kBits = 24;  // hints of up to this many Ifs
    static constexpr std::int64_t kSlots = 4096, kChunk = 256, kAhead = 2048;
    std::vector<std::int64_t> rows;  // the rows of the Ifs, and the Ifs
    std::vector<QString> conditions;
    std::array<std::atomic<std::uint64_t>, kSlots> entries{};

    std::optional<std::uint64_t> find(std::int64_t cv) const
    {
        const std::uint64_t v = entries[static_cast<size_t>(cv % kSlots)].load(std::memory_order_relaxed);
        if ((v >> kBits) != static_cast<std::uint64_t>(cv)) return std::nullopt;
        return v & ((std::uint64_t(1) << kBits) - 1);
    }
    void store(std::int64_t cv, std::uint64_t hint)
    {
        entries[static_cast<size_t>(cv % kSlots)].store((static_cast<std::uint64_t>(cv) << kBits) | hint,
                                                      std::memory_order_relaxed);
    }
};

namespace {

// The Ifs a record passes (a bit each), read on `rc`, a context at the
// record of the reader's own: what their fields and constants hold once
// filled may move the numbering or draw random numbers (a field holding
// "[$counter+1]" or a random call), and that stays on it.
std::uint64_t record_hint(vd::RunContext& rc, vd::language::FieldLanguage& language,
                          const std::vector<std::int64_t>& rows, const std::vector<QString>& conditions)
{
    std::uint64_t hint = 0;
    const std::int64_t cr = rc.cr;
    for (size_t i = 0; i < rows.size(); ++i) {
        rc.cr = rows[i];
        if (language.get_filter(conditions[i])) hint |= std::uint64_t(1) << i;
    }
    rc.cr = cr;
    rc.error_lines.clear();
    return hint;
}

}  // namespace

// A card drawn ahead, with a start for each lead of its kind taken of late.
// Its lead is what the card before it ends in: a start is drawn when the
// chain of drawings before it leads there (`expected`), or, before that is
// known, the start hinted by the rows the card before draws or taken most
// (the drawing that keeps the pool ahead of the chain), or every start when
// the end of the card before tells nothing; when the run comes to the card
// and took another, it draws that one now.
namespace {
constexpr int kUntaken = -1, kNoneTaken = -2, kUnknown = -3;
}

struct ProductionRun::CardAhead : std::enable_shared_from_this<CardAhead> {
    std::atomic<int> taken{kUntaken};  // the start the run took, or kNoneTaken
    bool first = false;                // the card is first on its sheet
    std::optional<std::uint64_t> hint; // the rows its record draws (hint_of)
    // The card's start, its lead left out, and each lead's part: a start
    // is put together by the job that draws it (and is read by the run
    // once that drawing is done).
    std::shared_ptr<const CardInput> base;
    size_t count = 0;                  // of starts
    std::array<std::shared_ptr<const LeadStart>, kMaxLeads> lead_starts;
    std::array<std::shared_ptr<const CardInput>, kMaxLeads> starts;
    std::array<std::int64_t, kMaxLeads> leads{};  // the lead of each start
    // Set by whoever draws a start: a job of the pool (with the time it
    // began, on the steady clock), or the run's thread when it comes to the
    // card before the job has begun.
    std::array<std::atomic<bool>, kMaxLeads> claimed{};
    std::array<std::atomic<std::int64_t>, kMaxLeads> claimed_at{};
    // Under the forecast's lock.
    int expected = kUntaken;           // the start the drawings before lead to (kUnknown: they tell nothing)
    std::array<std::future<CardOutput>, kMaxLeads> drawings;  // of the starts begun
    std::array<bool, kMaxLeads> begun{};
    std::array<std::optional<Ending>, kMaxLeads> ends;        // of the drawings done
    std::shared_ptr<CardAhead> next;                          // the card after, once made
};

// Shared by the run and the drawings on the pool: the leads that came after
// cards that ended so (learnt by the run as it places the cards), and the
// drawings in work (the run ends only when none is). A drawing done tells
// the card after it which start to draw, and that one's end the card after
// that: the chain runs along the cards drawn ahead as fast as they are
// drawn, and a card whose end its record decides costs one drawing, or two
// when the start its kind takes most was not the one.
struct ProductionRun::Forecast : std::enable_shared_from_this<Forecast> {
    struct After {
        Ending end;
        bool first = false;
        std::int64_t lead = 0;
    };
    static constexpr size_t kMaxAfters = 32;

    std::mutex mutex;
    std::condition_variable idle;
    pdf::WorkPool* pool = nullptr;
    std::shared_ptr<Painters> painters;
    std::vector<After> afters;  // the latest first
    std::atomic<int> running{0};  // drawings handed to the pool and not done
    // Cards of a kind took several leads of late: the drawings' ends are
    // followed (else every card has one start to draw).
    std::atomic<bool> several{false};
    // How long a drawing takes on the pool of late (nanoseconds).
    std::atomic<std::int64_t> drawing_time{0};

    // The lead that came after a card that ended so, for a card first on
    // its sheet or not; 0 when none is known.
    std::int64_t lead_after(const Ending& end, bool first) const
    {
        for (const After& a : afters)
            if (a.first == first && a.end == end) return a.lead;
        return 0;
    }
    void learn(const Ending& end, bool first, std::int64_t lead)
    {
        auto it = std::find_if(afters.begin(), afters.end(),
                               [&](const After& a) { return a.first == first && a.end == end; });
        if (it != afters.end()) afters.erase(it);
        else if (afters.size() >= kMaxAfters) afters.pop_back();
        afters.insert(afters.begin(), After{end, first, lead});
    }

    static std::int64_t now_ns()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // A drawing that took `ns`, into the time drawings take of late.
    static void took(std::atomic<std::int64_t>& time, std::int64_t ns)
    {
        const std::int64_t before = time.load(std::memory_order_relaxed);
        time.store(before == 0 ? ns : before + (ns - before) / 8, std::memory_order_relaxed);
    }

    // A drawing in work, counted from when it is handed to the pool (the
    // lock held) until it is done, however it ends.
    struct InWork {
        explicit InWork(std::shared_ptr<Forecast> f) : forecast(std::move(f)) {}
        InWork(InWork&&) = default;
        InWork& operator=(InWork&&) = delete;
        ~InWork() { reset(); }
        void reset()
        {
            if (!forecast) return;
            // No lock: a job given up while the lock is held (its hand-over
            // to the pool failing) counts off too. wait() looks again now
            // and then for a call it missed.
            if (forecast->running.fetch_sub(1) == 1) forecast->idle.notify_all();
            forecast.reset();
        }
        std::shared_ptr<Forecast> forecast;
    };
    InWork in_work()
    {
        running.fetch_add(1);
        return InWork(shared_from_this());
    }
    // What a job holds, let go as it ends: a future keeps its job's function
    // as long as it lives, and a card keeps the futures of its drawings.
    template <class... T>
    struct LetGo {
        explicit LetGo(T&... held) : held(held...) {}
        ~LetGo()
        {
            std::apply([](auto&... h) { (h.reset(), ...); }, held);
        }
        std::tuple<T&...> held;
    };

    // A drawing of card's start i, on the pool (the lock held), in turn
    // with the pages' compression and the other cards.
    void begin(CardAhead& card, int i)
    {
        card.begun[static_cast<size_t>(i)] = true;
        auto job = [work = in_work(), card = card.shared_from_this(), i]() mutable {
            const LetGo<InWork, std::shared_ptr<CardAhead>> let_go(work, card);
            Forecast* forecast = work.forecast.get();
            const auto wanted = [&] {
                const int t = card->taken.load(std::memory_order_relaxed);
                return t == kUntaken || t == i;
            };
            // Not drawn when the run took another start, or draws it itself.
            const size_t at = static_cast<size_t>(i);
            if (!wanted() || card->claimed[at].exchange(true)) return CardOutput();
            const std::int64_t began = now_ns();
            card->claimed_at[at].store(began);
            std::unique_ptr<CardPainter> painter = forecast->painters->take();
            std::shared_ptr<const CardInput> start;
            CardOutput out = forecast->draw(*card, i, *painter, start);
            card->starts[at] = std::move(start);
            forecast->painters->give(std::move(painter));
            forecast->took(forecast->drawing_time, now_ns() - began);
            // One the run did not take is freed here.
            if (!wanted()) return CardOutput();
            return out;
        };
        // A start that follows a drawing under way (a sheet's header rows)
        // is known once that drawing is done: the card is handed to the
        // pool then.
        if (const std::shared_ptr<const DrawingUnderWay> under_way = card.base->carried.rng.awaits()) {
            auto task = std::make_shared<std::packaged_task<CardOutput()>>(std::move(job));
            card.drawings[static_cast<size_t>(i)] = task->get_future();
            under_way->then([pool = pool, task] { pool->post_next([task] { (*task)(); }); });
            return;
        }
        card.drawings[static_cast<size_t>(i)] = pool->run(std::move(job));
    }

    // Draws card's start i on a painter: the start put together (into
    // `start`), the drawing, and, when the cards after follow the drawings'
    // ends, the start this one's end leads the card after to.
    CardOutput draw(CardAhead& card, int i, CardPainter& painter, std::shared_ptr<const CardInput>& start)
    {
        const LeadStart& lead = *card.lead_starts[static_cast<size_t>(i)];
        auto made = std::make_shared<CardInput>(*card.base);
        made->page = lead.page;
        made->carried.font = lead.font;
        made->carried.cr = lead.cr;
        start = made;
        CardOutput out = painter.draw(*made);
        painters->notes.take(made->cv, out.logs);
        if (several.load(std::memory_order_relaxed) && !out.drawing.empty() && !out.stopped && !out.failed) {
            std::lock_guard<std::mutex> lock(mutex);
            card.ends[static_cast<size_t>(i)] = Ending{out.carried.font, out.carried.cr};
            follow(card);
        }
        return out;
    }

    // From a card whose start is known (taken or expected) and drawn, the
    // starts of the cards after it, as far as their drawings are done (the
    // lock held). A card after whose start was known before was followed
    // from then on already.
    void follow(CardAhead& from)
    {
        for (CardAhead* c = &from; c;) {
            const int t = c->taken.load();
            const int known = t >= 0 ? t : t == kNoneTaken ? kNoneTaken : c->expected;
            if (known < 0 || !c->ends[static_cast<size_t>(known)]) return;
            CardAhead* n = c->next.get();
            if (!n || n->taken.load() != kUntaken || n->expected != kUntaken) return;
            const std::int64_t lead = lead_after(*c->ends[static_cast<size_t>(known)], n->first);
            const auto it = std::find(n->leads.begin(), n->leads.begin() + n->count, lead);
            if (lead == 0 || it == n->leads.begin() + n->count) {
                // Nothing known of what comes after such an end: every start.
                n->expected = kUnknown;
                for (size_t j = 0; j < n->count; ++j)
                    if (!n->begun[j]) begin(*n, static_cast<int>(j));
                return;
            }
            n->expected = static_cast<int>(it - n->leads.begin());
            if (!n->begun[static_cast<size_t>(n->expected)]) begin(*n, n->expected);
            c = n;
        }
    }

    // Waits until no drawing is in work.
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!idle.wait_for(lock, std::chrono::milliseconds(2), [this] { return running.load() == 0; })) {
        }
    }
};

// Where the drawing ahead stands: the card whose copies it draws and the
// run's state as it will be before the next of them, the cards before it
// having left the state as the cards drawn so far did.
struct ProductionRun::Ahead {
    bool valid = false;
    std::int64_t cv = 0;
    std::int64_t copy = 0, copies = 0;  // copies of card cv drawn ahead, and its copies
    vd::RunContext rc;
    std::mt19937_64 rng;
    RandomState rng_state;
    vd::language::FieldLanguage language{rc};
    std::int64_t card_no = 1, file_number = 1;
    double pw = 0, ph = 0;
    // The field's font the card before leaves, and the page's state a sheet
    // after it begins with, as after the last card of a record that passed
    // the same Ifs (none: as after the card placed last).
    std::optional<FieldFont> font;
    pdf::CardState sheet_page;
    // While set, the random source is the one this drawing of a sheet's
    // header rows (under way on the pool) leaves, `skip` numbers on: `rng`
    // is stale until taken up.
    std::shared_ptr<const DrawingUnderWay> rng_after;
    std::int64_t skip = 0;
    bool later() const { return rng_after != nullptr; }
    RandomState random_state()
    {
        // Once the drawing is done, the source is worked out from it once
        // (not for every start after it, each further on).
        if (later() && rng_after->done()) take_up();
        if (later()) return RandomState::after(rng_after, skip);
        rng_state = RandomState::of(rng, rng_state);
        return rng_state;
    }
    void discard(std::int64_t draws)
    {
        if (draws <= 0) return;
        if (later()) skip += draws;
        else rng.discard(static_cast<unsigned long long>(draws));
    }
    // The random source as it stands, once the drawing it follows is done.
    void take_up()
    {
        if (!later()) return;
        rng_state = RandomState::after(rng_after, skip).known();
        rng = rng_state.engine();
        rng_after.reset();
        skip = 0;
    }
};

ProductionRun::~ProductionRun()
{
    wait_for_cards();
    // The painters go on the threads that made them, all at once.
    if (pool_ && painters_) {
        std::vector<std::future<void>> gone;
        for (int i = 0; i < pool_->threads(); ++i)
            gone.push_back(pool_->run([painters = painters_] {
                for (;;) {
                    std::unique_ptr<CardPainter> p;
                    {
                        std::lock_guard<std::mutex> lock(painters->mutex);
                        if (painters->idle.empty()) return;
                        p = std::move(painters->idle.back());
                        painters->idle.pop_back();
                    }
                }
            }));
        for (std::future<void>& f : gone) f.wait();
    }
}

void ProductionRun::start_painters()
{
    // What every painter copies, taken once: the run's own context goes on
    // changing while they are made.
    painter_run_ = std::make_unique<vd::RunContext>(rc_);
    painter_run_->randomizer = nullptr;
    painter_run_->error_lines.clear();
    PainterSetup setup;
    // The painters read the settings while the run goes on: from here on
    // this thread only reads them too, and only by const access (a list's
    // non-const [] detaches it, a write the painters' copies race with).
    setup.settings = &s_;
    setup.run = painter_run_.get();
    setup.files = &files_;
    setup.template_pdf = s_.template_pdf;
    setup.listed_pages = listed_pages_;
    if (s_.m_use_as_template)
        for (const QString& entry : std::as_const(listed_pages_)) setup.template_page_numbers.push_back(whole(val(entry)));
    setup.template_pages_count = template_pages_count_;
    setup.placed = &placed_;
    share_inputs(setup);
    for (size_t r = 0; r < s_.m_var.size(); ++r) {
        QString type = s_.m_var[r].value(0);
        if (is_header(type)) type = type.mid(2);
        if (equals(type, u"PDF")) pdf_rows_.push_back(static_cast<std::int64_t>(r));
    }
    if (!pdf_rows_.empty()) {
        readings_ = std::make_shared<RunReadings>();
        setup.readings = readings_;
        reading_rc_ = std::make_unique<vd::RunContext>(rc_);
        reading_rc_->randomizer = nullptr;
        reading_rc_->error_lines.clear();
        files_read_to_ = 0;
    }
    painters_ = std::make_shared<Painters>(std::move(setup));
    ahead_ = std::make_unique<Ahead>();
    if (!pool_) return;
    forecast_ = std::make_shared<Forecast>();
    forecast_->pool = pool_.get();
    forecast_->painters = painters_;
    // The rows whose If reads nothing but the record: no function call, no
    // token, no variable of the table in its text (what a field or a
    // constant it names holds may still be one: the Ifs are read ahead on
    // contexts of their own, for a forecast only).
    QStringList variables;
    for (const QStringList& r : s_.m_var)
        if (equals(r.value(0), u"Variable") && !r.value(1).isEmpty()) variables << r.value(1);
    const auto record_only = [&variables](const QString& cond) {
        return !cond.contains(QLatin1String("@@")) && !cond.contains(QLatin1Char('$')) &&
               std::none_of(variables.begin(), variables.end(),
                            [&cond](const QString& v) { return cond.contains(v, Qt::CaseInsensitive); });
    };
    // A condition once, whatever rows it stands on.
    const auto add = [this](std::vector<std::int64_t>& rows, size_t i) {
        const QString& cond = s_.m_var[i].at(11);
        if (std::none_of(rows.begin(), rows.end(),
                         [&](std::int64_t r) { return s_.m_var[static_cast<size_t>(r)].at(11) == cond; }))
            rows.push_back(static_cast<std::int64_t>(i));
    };
    // A header row's If is never read: the header pass tests none.
    for (size_t i = 0; i < s_.m_var.size(); ++i) {
        const QStringList& r = s_.m_var[i];
        const QString cond = r.value(11);
        if (cond.isEmpty() || is_header(r.value(0))) continue;
        if (hint_rows_.size() < 64 && record_only(cond)) add(hint_rows_, i);
    }
    for (std::int64_t r : hint_rows_) hint_conditions_.push_back(s_.m_var[static_cast<size_t>(r)].at(11));
    if (!hint_rows_.empty() && hint_rows_.size() <= static_cast<size_t>(HintTable::kBits)) {
        hint_table_ = std::make_shared<HintTable>();
        hint_table_->rows = hint_rows_;
        hint_table_->conditions = hint_conditions_;
    }
    // Enough cards to keep every thread busy while this one, on a busy
    // machine, waits for a processor.
    max_window_ = static_cast<size_t>(8 * pool_->threads() + 8);
    window_ = max_window_;
    // The first card drawn is drawn on every thread at once: each thread's
    // painter is made and has its fonts, symbols and pages ready before
    // the cards drawn ahead come.
    warm_up_ = pool_->threads();
}

void ProductionRun::share_inputs(PainterSetup& setup)
{
    // The painters draw from this object's readings of the template and of
    // the placed pages' files, each shared once, with the verdict on every
    // page a card may place: in page-per-card mode each page of the
    // template is checked now, as its card would check it (quietly: the
    // card reports its page), so that no painter places a page the card
    // reports as unreadable.
    if (!s_.m_use_as_template) {
        pdf_->ReOpenImportFile(template_file_);
        for (std::int64_t page = 1; page <= template_pages_count_; ++page) {
            pdf_->ImportPage(page);
            if ((page & 0xFF) == 0) check_stop();
        }
    }
    std::map<std::int64_t, pdf::SharedImportFile> shared;
    const auto share = [&](std::int64_t handle) {
        auto it = shared.find(handle);
        if (it == shared.end()) it = shared.emplace(handle, pdf_->ShareImportFile(handle)).first;
        return it->second;
    };
    setup.template_file = share(template_file_);
    for (size_t i = 0; i < placed_.cpdf_handle.size(); ++i)
        setup.placed_files.push_back(placed_.cpdf_template[i] >= 0 ? share(placed_.cpdf_handle[i]) : pdf::SharedImportFile());
    pdf_->ReOpenImportFile(template_file_);
}

void ProductionRun::read_files_ahead(std::int64_t cv, const QString& var_data)
{
    // Each record once: the cards drawn ahead read theirs before the run
    // comes to them, and a record's copies are one record.
    if (!readings_ || cv <= files_read_to_) return;
    files_read_to_ = cv;
    // The rows' texts as this card fills them, on a context of its own: what
    // they call (a text with "@@") is left to the card. A row whose text
    // comes out otherwise on the card reads its file there.
    vd::RunContext& rc = *reading_rc_;
    rc.cv = cv;
    rc.var_data = var_data;
    vd::language::FieldLanguage language(rc);
    const QString record = rc.filedata.isEmpty() ? QString() : var_data;
    bool opened = false;
    for (const std::int64_t row : pdf_rows_) {
        const QString text = s_.m_var[static_cast<size_t>(row)].value(7);
        if (text.contains(QLatin1String("@@"))) continue;
        rc.cr = row;
        const QString ref = language.get_text(text, record);
        rc.error_lines.clear();
        if (ref.contains(QLatin1String("@@"))) continue;
        const vd::render::PdfReference named = vd::render::pdf_reference(ref);
        // Each name and page once (a name that was no file then is left to
        // the cards).
        const QString key = named.name + QLatin1Char('\n') + QString::number(named.page);
        if (read_ahead_.contains(key)) continue;
        if (read_ahead_.size() >= 4096) read_ahead_.clear();
        read_ahead_.insert(key);
        const QString file = vd::render::marks_detail::file_in_template_folder(s_.template_pdf, named.name);
        // The run's own outputs are never read ahead.
        if (file.isEmpty() || files_.is_output(file)) continue;
        opened = true;
        const std::int64_t handle = pdf_->OpenImportFile(file, 0, QString());
        if (handle < 0) continue;
        // The page checked here, as the card's field checks it (its template
        // adds nothing to the output until a card shows it).
        pdf_->ImportPage(named.page);
        readings_->put(file, pdf_->ShareImportFile(handle, false));
    }
    if (opened) pdf_->ReOpenImportFile(template_file_);
}

void ProductionRun::wait_for_cards()
{
    if (forecast_) {
        {
            std::lock_guard<std::mutex> lock(forecast_->mutex);
            if (last_taken_) last_taken_->next.reset();
            for (const std::shared_ptr<CardAhead>& card : pending_) {
                card->taken.store(kNoneTaken);
                card->next.reset();
            }
        }
        forecast_->wait();
    }
    last_taken_.reset();
    pending_.clear();
    spent_ahead_.clear();
}

void ProductionRun::drop_ahead()
{
    // Drawings not begun are not made, those being made free themselves.
    std::lock_guard<std::mutex> lock(forecast_->mutex);
    if (last_taken_) last_taken_->next.reset();
    for (std::shared_ptr<CardAhead>& card : pending_) {
        card->taken.store(kNoneTaken);
        card->next.reset();
        spent_ahead_.push_back(std::move(card));
    }
    pending_.clear();
    ahead_->valid = false;
}

void ProductionRun::forecast_hit(bool hit)
{
    hit_rate_ += ((hit ? 1.0 : 0.0) - hit_rate_) / 16;
    // How often the run came to a card drawn ahead from the start foreseen,
    // of late. The k-th card ahead starts from what the cards before it
    // were foreseen to leave: the run comes to it from that very start
    // about hit_rate_ to the k-th of the time. Cards are drawn ahead only
    // as far as the run comes to them one time in four at least.
    size_t most = max_window_;
    if (hit_rate_ < 1)
        most = static_cast<size_t>(std::clamp(std::log(0.25) / std::log(std::max(hit_rate_, 1e-3)), 1.0,
                                              static_cast<double>(max_window_)));
    window_ = hit ? std::min(most, window_ * 2) : std::clamp<size_t>(window_ / 4, 1, most);
    // Forecasts that miss more often than not cost this thread the cards'
    // forecasting and a card drawn twice for one drawn ahead: the cards
    // are drawn in order for a while, as one thread alone draws them.
    if (hit) {
        if (++hits_since_ == kInOrderFirst) in_order_span_ = kInOrderFirst;
    } else if (hit_rate_ < 0.5) {
        in_order_until_ = cards_placed_ + 1 + in_order_span_;
        in_order_span_ = std::min(in_order_span_ * 2, kInOrderMost);
        hits_since_ = 0;
        // What the run foresees when it draws ahead again: what came of late.
        hit_rate_ = 0.75;
        window_ = 1;
    }
}

// The pace of the run's thread over the current stretch of cards, drawn
// ahead or in order, and the last pace of each.
struct ProductionRun::Pace {
    // The cards of a stretch drawn in order, and of one drawing ahead (the
    // way that may cost more is timed over fewer).
    static constexpr std::int64_t kStretch = 256, kAheadStretch = 64;
    // Cards not counted at the start of a stretch: while the pool's first
    // drawings of a stretch drawing ahead come in, or while the cards drawn
    // ahead before a stretch in order are taken.
    static constexpr std::int64_t kSettle = 16;
    // A stretch drawing ahead that took this many times as long a card as
    // drawing in order halfway through is not timed further.
    static constexpr double kPlainly = 1.25;
    // A stretch drawing ahead whose first kPoolJudged cards the pool drew
    // fewer than one in kPoolShare of, with fewer cards ahead than it has
    // threads, while the forecasts missed one in kMissShare of them or
    // more, ends there: the pool waits for cards the forecasts cannot
    // foresee far enough, and this thread draws the cards (those the pool
    // had not begun, those the forecasts missed) as in order, with the
    // forecasting on top. Where the forecasts hit, a pool slow to draw is
    // a busy machine's, and the cards it does draw still save this thread
    // their drawing.
    static constexpr std::int64_t kPoolJudged = 32, kPoolShare = 4, kMissShare = 8;
    bool ahead = true;           // the way of the stretch
    std::int64_t settle = kSettle;
    std::int64_t cards = 0, ns = 0, last_ns = 0;
    // The stretch's cards, settling ones too, and pool_drew_ and missed_ as
    // it began.
    std::int64_t placed = 0, pool_at = 0, missed_at = 0;
    std::int64_t costs_at = 0;   // the forecasts missed and the headers drawn here to foresee, as it began
    double order_ns = 0;         // a card's time drawn in order, of late
    // Cards drawn in order where drawing ahead took longer: twice as many
    // each time it did again, half as many each time it did not.
    std::int64_t order_span = kStretch;
    // Where forecasts cost this thread drawings (a card in eight), the
    // cards are drawn in order for a stretch to time that: from the first
    // stretch timed on, and no sooner than `probe_at`, each time twice as
    // long after the last.
    std::int64_t probe_at = 0, probe_gap = 4 * kStretch;
};

void ProductionRun::keep_pace()
{
    if (!pool_ || pool_->threads() < 2 || !s_.timed_pace) return;
    if (!pace_) pace_ = std::make_unique<Pace>();
    Pace& p = *pace_;
    const std::int64_t now = Forecast::now_ns(), costs = missed_ + foreseen_here_;
    // The card placed now was drawn the stretch's way.
    if (p.last_ns != 0) {
        if (p.settle > 0) {
            --p.settle;
        } else {
            p.ns += now - p.last_ns;
            ++p.cards;
        }
    }
    p.last_ns = now;
    ++p.placed;
    const bool ahead = cards_placed_ >= in_order_until_;
    // A stretch drawing ahead plainly slower than drawing in order ends
    // halfway.
    const bool plainly_slower = p.ahead && p.cards == Pace::kAheadStretch / 2 && p.order_ns > 0 &&
                                double(p.ns) > Pace::kPlainly * p.order_ns * double(p.cards);
    const bool pool_idle = p.ahead && ahead && p.placed == Pace::kPoolJudged &&
                           (pool_drew_ - p.pool_at) * Pace::kPoolShare < p.placed &&
                           (missed_ - p.missed_at) * Pace::kMissShare >= p.placed &&
                           pending_.size() < static_cast<size_t>(pool_->threads());
    if (ahead == p.ahead && p.cards < (p.ahead ? Pace::kAheadStretch : Pace::kStretch) && !plainly_slower &&
        !pool_idle)
        return;
    if (pool_idle) {
        // Drawing in order for a while again, as where that was faster.
        in_order_until_ = std::max(in_order_until_, cards_placed_ + p.order_span);
        p.order_span = std::min(p.order_span * 2, kInOrderMost);
    } else if (p.cards >= Pace::kAheadStretch / 4) {
        const double per_card = double(p.ns) / double(p.cards);
        if (!p.ahead) {
            p.order_ns = p.order_ns > 0 ? (p.order_ns + per_card) / 2 : per_card;
        } else if (p.order_ns > 0 && per_card > p.order_ns) {
            // Drawing in order was faster: for a while again.
            in_order_until_ = std::max(in_order_until_, cards_placed_ + p.order_span);
            p.order_span = std::min(p.order_span * 2, kInOrderMost);
        } else {
            if (p.order_ns > 0) p.order_span = std::max(p.order_span / 2, Pace::kStretch);
            // A card drawn here costs at least its drawing: a pace below
            // that needs no timing of drawing in order.
            const double drawing = double(own_time_.load());
            const bool costly = (costs - p.costs_at) * 8 >= p.cards;
            if (costly && cards_placed_ >= p.probe_at && (drawing <= 0 || per_card > drawing)) {
                in_order_until_ = std::max(in_order_until_, cards_placed_ + Pace::kStretch);
                p.probe_at = cards_placed_ + p.probe_gap;
                p.probe_gap = std::min(p.probe_gap * 2, kInOrderMost);
            }
        }
    }
    // The next stretch.
    p.ahead = cards_placed_ >= in_order_until_;
    p.settle = p.ahead ? Pace::kSettle : static_cast<std::int64_t>(pending_.size()) + 1;
    p.cards = p.ns = 0;
    p.costs_at = costs;
    p.placed = 0;
    p.pool_at = pool_drew_;
    p.missed_at = missed_;
}

void ProductionRun::refresh_spots()
{
    const vd::render::SpotColours& now = ctx_->spots;
    if (spots_ && spots_->names == now.names && spots_->handles == now.handles) return;
    spots_ = std::make_shared<const vd::render::SpotColours>(now);
}

bool ProductionRun::in_place() const
{
    // Not the run's first card (drawn on the pool) nor one with cards drawn
    // ahead before it; the last cards of a stretch in order are drawn with
    // their states kept, for what the cards drawn ahead after it learn.
    if (!pool_) return true;
    return warm_up_ == 0 && pending_.empty() &&
           (pool_->threads() < 2 || cards_placed_ + kRelearn < in_order_until_);
}

CardInput ProductionRun::card_input()
{
    CardInput in = card_start(rc_, FieldFont::of(*ctx_), card_no_, ctx_->pw, ctx_->ph, !s_.m_use_as_template);
    // Compared with the source the state stands for, not drawn from it
    // again. A card drawn in order on this thread draws from the source
    // itself, its start holding no state of it.
    if (!in_place()) {
        if (rng_state_.empty() || !(rc_.rng() == rng_held_)) {
            rng_state_ = RandomState(rc_.rng());
            rng_held_ = rc_.rng();
        }
        in.carried.rng = rng_state_;
    }
    in.spots = spots_;
    in.page = pdf_->GetCardState();
    return in;
}

std::future<CardOutput> ProductionRun::draw_on_pool(const std::shared_ptr<const CardInput>& in)
{
    Forecast::InWork work = forecast_->in_work();
    return pool_->run_next([work = std::move(work), in]() mutable {
        const Forecast::LetGo<Forecast::InWork> let_go(work);
        Painters& painters = *work.forecast->painters;
        std::unique_ptr<CardPainter> painter = painters.take();
        CardOutput out = painter->draw(*in);
        painters.give(std::move(painter));
        painters.notes.take(in->cv, out.logs);
        return out;
    });
}

CardOutput ProductionRun::take_card(CardInput& now, std::shared_ptr<const CardInput>& in)
{
    if (!pending_.empty()) {
        std::shared_ptr<CardAhead> card = std::move(pending_.front());
        pending_.pop_front();
        int hit = kNoneTaken;
        bool loose = false;  // taken from a lead kept without the page's font
        if (card->base->same_apart_from_lead(now))
            for (size_t i = 0; i < card->count && hit == kNoneTaken; ++i)
                if (const pdf::CardState::Match m = card->lead_starts[i]->match(now); m != pdf::CardState::Match::Other) {
                    hit = static_cast<int>(i);
                    loose = m == pdf::CardState::Match::WithoutFont;
                }
        std::future<CardOutput> drawing;
        bool here = false;  // this thread draws the start
        {
            std::lock_guard<std::mutex> lock(forecast_->mutex);
            // The card taken before needs no card after it any more: the
            // cards let go are freed one by one, not a whole chain at once.
            if (last_taken_) last_taken_->next.reset();
            last_taken_ = card;
            card->taken.store(hit);
            if (hit >= 0) {
                const size_t h = static_cast<size_t>(hit);
                if (!card->begun[h]) {
                    card->begun[h] = true;
                    card->claimed[h] = true;
                    here = true;
                }
                drawing = std::move(card->drawings[h]);
                // The cards after were expected from another start: they
                // follow this one.
                if (forecast_->several.load()) {
                    if (card->expected != hit)
                        for (CardAhead* c = card->next.get(); c; c = c->next.get())
                            if (c->taken.load() == kUntaken) c->expected = kUntaken;
                    forecast_->follow(*card);
                }
            }
        }
        spent_ahead_.push_back(card);
        taken_hint_ = hit >= 0 ? card->hint : std::nullopt;
        if (card->base->cv == now.cv) placed_hint_ = card->hint;
        forecast_hit(hit >= 0);
        if (hit >= 0) {
            ++drawn_ahead_;
            const size_t h = static_cast<size_t>(hit);
            // A drawing the pool has not begun yet is made here at once; one
            // being made is waited for, with nothing else done meanwhile,
            // unless what is left of it (as long as drawings take there of
            // late) is longer than its making here: then it is made here too
            // and the pool's goes.
            if (!here) here = !card->claimed[h].exchange(true);
            // How often the pool had not begun the cards drawn ahead when
            // the run came to them, of late.
            pool_behind_ += ((here ? 1.0 : 0.0) - pool_behind_) / 32;
            if (s_.timed_pace && pool_behind_ > kPoolBehind) headers_in_place_ = true;
            else if (pool_behind_ < kPoolBehind / 4) headers_in_place_ = false;
            if (!here && drawing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                const std::int64_t began = card->claimed_at[h].load();
                const std::int64_t left = forecast_->drawing_time.load() - (Forecast::now_ns() - began);
                const std::int64_t here_takes = own_time_.load();
                here = began != 0 && here_takes > 0 && left > here_takes;
            }
            CardOutput out;
            if (!here) {
                out = drawing.get();
                // The start drawn from, the same as the card's, shares its lead's state.
                in = card->starts[h];
            } else {
                std::shared_ptr<const CardInput> start;
                const std::int64_t began = Forecast::now_ns();
                out = forecast_->draw(*card, hit, own_painter(), start);
                Forecast::took(own_time_, Forecast::now_ns() - began);
                in = std::move(start);
            }
            // A drawing from a start without the page's font that read the
            // font is not this card's: the card is drawn here from its own.
            if (!loose || !out.drawing.reads_start_font()) {
                if (!here) ++pool_drew_;
                return out;
            }
            --drawn_ahead_;
            spent_.emplace_back(std::move(in), std::move(out));
        }
        // Drawn from starts the run did not reach: so were the cards after it.
        ++missed_;
        drop_ahead();
    }
    ahead_->valid = false;
    in = std::make_shared<const CardInput>(std::move(now));
    if (pool_ && warm_up_ > 0) {
        // The run's first card, on a painter of the pool, while every other
        // thread makes its painter ready with a drawing of the same card.
        std::future<CardOutput> drawing = draw_on_pool(in);
        for (; warm_up_ > 0; --warm_up_) draw_on_pool(in);
        return drawing.get();
    }
    // A card not drawn ahead is drawn here, as one thread alone draws it:
    // nothing is drawn ahead until it is done (the cards after it start
    // from what it leaves).
    const std::int64_t began = pool_ ? Forecast::now_ns() : 0;
    CardOutput out = own_painter().draw(*in);
    if (pool_) Forecast::took(own_time_, Forecast::now_ns() - began);
    painters_->notes.take(in->cv, out.logs);
    return out;
}

std::unique_ptr<CardPainter> ProductionRun::run_painter()
{
    // The painters of this thread draw in place from the run's own source
    // a start that holds no state of it.
    PainterSetup setup = painters_->setup;
    setup.source = &rc_.rng();
    return Painters::make(setup);
}

CardPainter& ProductionRun::own_painter()
{
    if (!own_painter_) own_painter_ = run_painter();
    return *own_painter_;
}

void ProductionRun::place_card(const CardOutput& out)
{
    const auto write_errors = [this, &out](int segment) {
        for (const CardError& e : out.errors)
            if (e.segment == segment && (e.once_key.isEmpty() || ctx_->first_report(e.once_key))) write_error(e.line);
    };
    // What the drawing logged and showed the operator, as the drawing did
    // it (the operator's messages are shown and dismissed before the run
    // goes on).
    painters_->notes.log_up_to(rc_.cv);
    size_t logged = 0;
    for (const CardMessage& m : out.messages) {
        const size_t upto = std::min(m.logs_before, out.logs.size());
        if (upto > logged) log_again({out.logs.begin() + logged, out.logs.begin() + upto});
        logged = std::max(logged, upto);
        ctx_->tell(m.text);
    }
    if (logged < out.logs.size()) log_again({out.logs.begin() + logged, out.logs.end()});
    if (out.stopped || out.failed) {
        const int last = out.drawing.empty() ? 0 : std::max(0, out.drawing.segments() - 1);
        for (int i = 0; i <= last; ++i) write_errors(i);
        if (out.stopped) stop(out.stop);
        throw std::runtime_error(out.failure.isEmpty() ? std::string("the card could not be drawn")
                                                       : out.failure.toStdString());
    }
    const int segments = out.drawing.segments();
    for (int i = 0; i < segments; ++i) {
        if (i > 0) {
            // A further page of the card, begun here as the card's rows begin it.
            if (static_cast<size_t>(i) <= out.break_rows.size()) rc_.cr = out.break_rows[static_cast<size_t>(i - 1)];
            pdf_->Append();
            text_->create_spot();
            flush_errors();
            refresh_spots();
            for (const auto& [which, value] : out.drawing.segment_sizes(i)) {
                if (which == 0) pdf_->SetPageWidth(value);
                else pdf_->SetPageHeight(value);
            }
        }
        write_errors(i);
        place_segment(out.drawing, i);
        if (out.drawing.segment_ended(i)) pdf_->EndPage();
    }
    for (const QString& file : std::as_const(out.inputs))
        if (const QString problem = files_.add_input(file); !problem.isEmpty()) stop(problem);
    out.carried.give(rc_);
    // The run's source as the card left it: drawn on from the state it
    // holds where the card's is that one some numbers on. A card drawn in
    // place left the source itself so (its state is none): the state held
    // no longer stands for it.
    if (out.carried.rng.empty()) {
        rng_state_ = RandomState();
    } else {
        const std::int64_t on = rng_state_.empty() ? -1 : out.carried.rng.on_from(rng_state_);
        if (on >= 0 && rc_.rng() == rng_held_) rc_.rng().discard(static_cast<unsigned long long>(on));
        else rc_.rng() = out.carried.rng.engine();
        rng_state_ = out.carried.rng;
        rng_held_ = rc_.rng();
    }
    rc_.u_array = out.u_array;
    rc_.vars = out.vars;
    out.carried.font.apply(*ctx_);
}

void ProductionRun::place_segment(const pdf::CardDrawing& drawing, int segment)
{
    std::vector<pdf::PdfPageRef> missing;
    if (!pdf_->PlaceCard(drawing, segment, &missing))
        throw std::runtime_error("the card's drawing could not be placed on its page");
    // A page the card placed that this object cannot read as the card read
    // it is left out and reported, by the name the job gives its file.
    for (const pdf::PdfPageRef& page : missing) {
        QString name = QFileInfo(page.file).fileName();
        const auto named = [&](const QString& file) { return QFileInfo(file).canonicalFilePath() == page.file; };
        if (named(s_.template_pdf)) name = QFileInfo(s_.template_pdf).fileName();
        for (qsizetype i = 0; i < placed_.cpdf_file.size(); ++i)
            if (named(placed_.cpdf_file[i])) name = placed_.m_cpdf.value(i);
        write_error(vd::render::unreadable_page_line(rc_.cv, name, page.page));
    }
}

void ProductionRun::read_hints_ahead(std::int64_t cv)
{
    if (!hint_table_) return;
    // Whole chunks, the last one up to the last record.
    const std::int64_t until = std::min(sides_ + 1, cv + HintTable::kAhead);
    hints_read_to_ = std::max(hints_read_to_, cv);
    while (hints_read_to_ + HintTable::kChunk <= until || (until == sides_ + 1 && hints_read_to_ < until)) {
        const std::int64_t from = hints_read_to_, to = std::min(until, from + HintTable::kChunk);
        hints_read_to_ = to;
        std::vector<QString> records;
        records.reserve(static_cast<size_t>(to - from));
        for (std::int64_t c = from; c < to; ++c)
            records.push_back(card_record(ahead_->rc, data_sequence_, s_.m_cut_stack, c));
        // Its own context: the conditions read the record and the constants
        // alone, and whatever the record's values call draws from its own
        // random source.
        auto rc = std::make_shared<vd::RunContext>(ahead_->rc);
        rc->randomizer = nullptr;
        rc->error_lines.clear();
        // Before the work queued behind the cards: where the pool always has
        // cards to draw that come sooner (each after its sheet's header
        // rows, drawn on the pool one sheet after the other), work queued
        // behind them waits until the run ends, and the run would read every
        // hint itself. A chunk whose reading throws is read, record by
        // record, when the run needs the hints.
        pool_->post_next([table = hint_table_, rc, records = std::move(records), from] {
            try {
                vd::language::FieldLanguage language(*rc);
                for (size_t k = 0; k < records.size(); ++k) {
                    rc->cv = from + static_cast<std::int64_t>(k);
                    rc->var_data = records[k];
                    table->store(rc->cv, record_hint(*rc, language, table->rows, table->conditions));
                }
            } catch (...) {
            }
        });
    }
}

std::uint64_t ProductionRun::hint_of(std::int64_t cv)
{
    if (hint_table_) {
        read_hints_ahead(cv);
        if (const std::optional<std::uint64_t> hint = hint_table_->find(cv)) return *hint;
        ++ifs_read_here_;
    }
    // On a copy: reading the Ifs changes nothing of what the cards ahead are
    // foreseen to start from.
    vd::RunContext rc = ahead_->rc;
    rc.randomizer = nullptr;
    vd::language::FieldLanguage language(rc);
    return record_hint(rc, language, hint_rows_, hint_conditions_);
}

void ProductionRun::learn(const std::shared_ptr<const CardInput>& in, const CardOutput& out, bool first_on_sheet)
{
    // The card's lead goes first among those of its kind (the one taken
    // least of late makes way for a new one).
    ++cards_placed_;
    // One thread alone draws every card in order: nothing is foreseen. A
    // card drawn in place (in order) counted no numbers drawn: the cards
    // drawn ahead learn nothing of it, and what comes after it follows no
    // card they know.
    if (!pool_) return;
    if (in->carried.rng.empty()) {
        last_end_.reset();
        last_hint_.reset();
        taken_hint_.reset();
        placed_hint_.reset();
        return;
    }
    std::vector<Lead>& leads = first_on_sheet ? first_leads_ : next_leads_;
    // A card that selected a font before reading the one its page had
    // drawn alike whatever font that was: its lead is kept without it, and
    // the cards after records that end in fonts of their own (a text fitted
    // to its width ends in a size of its own) share a lead.
    LeadStart start{in->page, in->carried.font, in->carried.cr};
    if (!out.drawing.reads_start_font()) start.page = start.page.without_font();
    auto it = std::find_if(leads.begin(), leads.end(), [&start](const Lead& l) { return *l.start == start; });
    if (it == leads.end()) {
        if (leads.size() >= kMaxLeads) leads.pop_back();
        leads.insert(leads.begin(), Lead{std::make_shared<const LeadStart>(std::move(start)), ++leads_made_, cards_placed_, 0});
    } else {
        it->seen = cards_placed_;
        std::rotate(leads.begin(), it, it + 1);
    }
    // How often each is taken, the latest cards counting most.
    for (Lead& l : leads) l.taken *= 0.875;
    leads.front().taken += 1;
    // What came after the card before, for the drawings to follow.
    if (forecast_ && last_end_ && forecast_->lead_after(*last_end_, first_on_sheet) != leads.front().id) {
        std::lock_guard<std::mutex> lock(forecast_->mutex);
        forecast_->learn(*last_end_, first_on_sheet, leads.front().id);
    }
    last_end_ = Ending{out.carried.font, out.carried.cr};
    if (last_hint_) {
        const auto it = std::find_if(hint_afters_.begin(), hint_afters_.end(), [&](const HintAfter& h) {
            return h.hint == *last_hint_ && h.first == first_on_sheet;
        });
        if (it != hint_afters_.end()) hint_afters_.erase(it);
        else if (hint_afters_.size() >= 64) hint_afters_.pop_back();
        hint_afters_.insert(hint_afters_.begin(), HintAfter{*last_hint_, first_on_sheet, leads.front().id});
    }
    last_hint_ = taken_hint_;
    taken_hint_.reset();
    page_step_ = out.carried.page_no - in->carried.page_no;
    counter_step_ = out.carried.counter - in->carried.counter;
    saved_step_ = out.carried.saved_page_number - in->carried.saved_page_number;
    draws_ = out.draws;
    if (const std::optional<std::uint64_t> hint = std::exchange(placed_hint_, std::nullopt)) {
            auto at = std::find_if(hint_steps_.begin(), hint_steps_.end(),
                                   [&](const StepsAfter& h) { return h.hint == *hint; });
            pdf::CardState sheet_page;
            if (at != hint_steps_.end()) {
                sheet_page = at->sheet_page;
                hint_steps_.erase(at);
            } else if (hint_steps_.size() >= 64) {
                hint_steps_.pop_back();
            }
            hint_steps_.insert(hint_steps_.begin(), StepsAfter{*hint, page_step_, counter_step_, saved_step_, draws_,
                                                               out.carried.font, std::move(sheet_page)});
        }
    last_carried_ = out.carried;
    last_u_array_ = out.u_array;
    last_vars_ = out.vars;
}

bool ProductionRun::predict(CardInput& in, bool& first)
{
    Ahead& a = *ahead_;
    while (a.copy >= a.copies) {
        // A record whose reading draws random numbers (its filter or its
        // number of copies) reads them from the source as it stands: one
        // known later is taken up first, once the records were seen to
        // draw, and the drawing ahead waits for it (this thread waits for
        // no drawing while it hands cards to the pool).
        if (a.later() && records_draw_) {
            if (!a.rng_after->done()) return false;
            a.take_up();
        }
        // The card after: the end of this one's copies, then the next record.
        if (a.cv > 0) {
            if (s_.m_save_number) a.rc.page_no = a.rc.saved_page_number;
            if (qty_per_file_ > 0 && a.cv % qty_per_file_ == 0) {
                if (a.cv >= sides_) return false;
                ++a.file_number;
                a.rc.pdf_out = output_name(a.file_number);
                a.rc.shc = first_c_;
                a.rc.shr = first_r_;
                a.card_no = 1;
            }
        }
        if (a.cv >= sides_) return false;
        a.rc.cv = ++a.cv;
        a.copy = a.copies = 0;
        // Numbers drawn before that from the stale one move the source
        // known later as many numbers on (what the run foresees of their
        // values may be wrong; the start of each card is checked as the run
        // reaches it).
        std::optional<std::mt19937_64> stale;
        if (a.later()) stale = a.rng;
        const auto count_draws = [this, &a, &stale] {
            if (!stale || *stale == a.rng) return;
            records_draw_ = true;
            const std::int64_t n = draws_between(*stale, a.rng);
            a.rng = *stale;
            if (n > 0) a.skip += n;
        };
        start_record(a.rc, s_, data_sequence_, number_digits_);
        const bool pass = record_passes(a.rc, s_, a.language);
        a.rc.error_lines.clear();
        if (!pass) {
            count_draws();
            continue;
        }
        if (!s_.m_use_as_template) {
            std::int64_t rotation = 0;
            pdf_->ReOpenImportFile(template_file_);
            card_size(a.cv, a.pw, a.ph, rotation);
        }
        a.copies = RunSteps(s_, *ctx_).copy_count(a.rc, kMaxCopies, nullptr);
        count_draws();
    }
    first = a.rc.shc == first_c_ && a.rc.shr == first_r_;
    // Nothing drawn yet to go by.
    if ((first ? first_leads_ : next_leads_).empty() || !last_carried_) return false;
    // Before its header rows or the card is drawn anywhere.
    read_files_ahead(a.cv, a.rc.var_data);
    if (first) {
        a.card_no = 1;
        if (header_rows_ > 0 && !foresee_header(a)) return false;
    }
    // The page's state, the field's font and the row come from a lead.
    in = card_start(a.rc, FieldFont(), a.card_no, a.pw, a.ph, !s_.m_use_as_template);
    in.carried.rng = a.random_state();
    in.spots = spots_;
    // The card moves the numbering and the random source as the last card
    // of a record that passed the same Ifs (that read the record alone)
    // moved them, else as the last card drawn; it leaves the language's
    // state as the last card drawn left it.
    StepsAfter steps{0, page_step_, counter_step_, saved_step_, draws_, std::nullopt, {}};
    predicted_hint_.reset();
    if (hint_table_) {
        predicted_hint_ = hint_of(a.cv);
        const auto at = std::find_if(hint_steps_.begin(), hint_steps_.end(),
                                     [&](const StepsAfter& h) { return h.hint == *predicted_hint_; });
        if (at != hint_steps_.end()) steps = *at;
    }
    a.font = steps.font;
    a.sheet_page = steps.sheet_page;
    a.rc.page_no += steps.page;
    a.rc.counter += steps.counter;
    a.rc.saved_page_number += steps.saved;
    a.discard(steps.draws);
    a.rc.u_array = last_u_array_;
    a.rc.vars = last_vars_;
    ++a.copy;
    if (s_.m_layout) {
        ++a.card_no;
        RunSteps(s_, *ctx_).advance_grid(a.rc.shc, a.rc.shr);
    }
    return true;
}

bool ProductionRun::foresee_header(Ahead& a)
{
    // The header rows leave the card the font and the page's state they
    // left on the sheets before (its lead). Their Ifs are not read: the
    // header pass tests none. Rows that moved the numbering and the random
    // source alike for long move them so on this sheet: they are drawn on
    // the pool alone, and the cards after them need not wait for that.
    // Rows that moved the numbering alike on the last sheets but drew
    // another count of random numbers (a number in random colours draws a
    // colour a digit) are drawn on the pool one sheet after the other, and
    // what comes after them draws from the random source they leave, known
    // once they are drawn. Rows that moved the numbering otherwise are
    // drawn here. The drawing is kept, to be placed when the run reaches
    // the sheet from this very start.
    const bool alike = rc_.sheet_no - header_varied_ > kLeadMemory && header_steps_.draws >= 0;
    if (alike && headers_in_place_) {
        // The pool has the cards to draw: the sheet moves them as the
        // sheets before did, and its rows are drawn when the run comes to it.
        ++a.rc.sheet_no;
        a.rc.vars.clear();
        a.rc.page_no += header_steps_.page;
        a.rc.counter += header_steps_.counter;
        a.rc.saved_page_number += header_steps_.saved;
        a.discard(header_steps_.draws);
        return true;
    }
    const bool on_pool = alike || rc_.sheet_no - header_counts_varied_ > kHeaderAlike;
    if (!on_pool) {
        // Not before the drawing it follows is done: this thread waits for
        // no drawing while it hands cards to the pool.
        if (a.later() && !a.rng_after->done()) return false;
        a.take_up();
    }
    auto before = std::make_shared<CardInput>(card_start(a.rc, a.font.value_or(last_carried_->font), a.card_no, a.pw,
                                                         a.ph, !s_.m_use_as_template));
    before->carried.rng = a.random_state();
    before->spots = spots_;
    before->page = a.sheet_page.empty() ? sheet_page_ : a.sheet_page;
    ++headers_drawn_ahead_;
    if (headers_kept_.size() >= kHeadersKept) headers_kept_.pop_front();
    KeptHeader kept{std::move(before), a.rc.u_array, std::make_shared<DrawingUnderWay>()};
    if (on_pool) {
        draw_header_on_pool(kept, alike);
        ++headers_on_pool_;
        ++a.rc.sheet_no;
        a.rc.vars.clear();
        a.rc.page_no += header_steps_.page;
        a.rc.counter += header_steps_.counter;
        a.rc.saved_page_number += header_steps_.saved;
        if (alike) {
            a.discard(header_steps_.draws);
        } else {
            a.rng_after = kept.drawing;
            a.skip = 0;
        }
        headers_kept_.push_back(std::move(kept));
        return true;
    }
    CardOutput out = draw_header_here(*kept.start, a.rc.u_array);
    ++headers_drawn_;
    ++foreseen_here_;
    painters_->notes.take(a.cv, out.logs);
    if (out.stopped || out.failed) return false;
    a.rc.vars.clear();
    a.rc.sheet_no = out.carried.sheet_no;
    a.rc.page_no = out.carried.page_no;
    a.rc.counter = out.carried.counter;
    a.rc.saved_page_number = out.carried.saved_page_number;
    a.rng = out.carried.rng.engine();
    kept.here = true;
    kept.drawing->claim();
    kept.drawing->finish(std::move(out));
    headers_kept_.push_back(std::move(kept));
    return true;
}

// The drawings of sheets' header rows handed to the pool whose starts
// follow one another, drawn in turn by one job at a time: each starts from
// the random source the one before it leaves, so one job draws them one
// after the other as they come, with no wait between them, and ends when
// none is left.
struct ProductionRun::HeaderChain {
    std::mutex mutex;
    std::deque<KeptHeader> jobs;
    bool drawing = false;  // a job of the pool draws them
    double w = 0, h = 0;
};

CardOutput ProductionRun::draw_header_here(const CardInput& start, const QStringList& u_array)
{
    if (!header_painter_) header_painter_ = run_painter();
    return header_painter_->draw_header(start, u_array, pt(s_.m_sheetx), pt(s_.m_sheety));
}

void ProductionRun::draw_header_on_pool(const KeptHeader& header, bool alone)
{
    if (!header_chain_) {
        header_chain_ = std::make_shared<HeaderChain>();
        header_chain_->w = pt(s_.m_sheetx);
        header_chain_->h = pt(s_.m_sheety);
    }
    HeaderChain& chain = *header_chain_;
    if (alone && !header.start->carried.rng.awaits()) {
        // A start known now: a job of its own.
        struct Job {
            Forecast::InWork work;
            KeptHeader header;
            double w = 0, h = 0;
        };
        auto job = std::make_shared<Job>(Job{forecast_->in_work(), header, chain.w, chain.h});
        pool_->post_next([job] {
            const Forecast::LetGo<Forecast::InWork> let_go(job->work);
            const KeptHeader& k = job->header;
            // Not drawn when the run came to the sheet first and draws it.
            if (!k.drawing->claim()) return;
            Painters& painters = *job->work.forecast->painters;
            std::unique_ptr<CardPainter> painter = painters.take();
            CardOutput drawn = painter->draw_header(*k.start, k.u_array, job->w, job->h);
            painters.give(std::move(painter));
            painters.notes.take(k.start->cv, drawn.logs);
            k.drawing->finish(std::move(drawn));
        });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(chain.mutex);
        chain.jobs.push_back(header);
        if (chain.drawing) return;
        chain.drawing = true;
    }
    auto work = std::make_shared<Forecast::InWork>(forecast_->in_work());
    pool_->post_next([work, chain = header_chain_] {
        const Forecast::LetGo<Forecast::InWork> let_go(*work);
        Painters& painters = *work->forecast->painters;
        std::unique_ptr<CardPainter> painter = painters.take();
        for (;;) {
            KeptHeader job;
            {
                std::lock_guard<std::mutex> lock(chain->mutex);
                if (chain->jobs.empty()) {
                    chain->drawing = false;
                    break;
                }
                job = std::move(chain->jobs.front());
                chain->jobs.pop_front();
            }
            if (!job.drawing->claim()) continue;
            CardOutput drawn = painter->draw_header(*job.start, job.u_array, chain->w, chain->h);
            painters.notes.take(job.start->cv, drawn.logs);
            job.drawing->finish(std::move(drawn));
        }
        painters.give(std::move(painter));
    });
}

void ProductionRun::draw_ahead()
{
    // With one thread in the pool, a card handed to it costs this thread
    // about what drawing it does, and that thread compresses the pages too:
    // the cards are drawn here, in order, and the pool compresses the pages.
    if (!pool_ || pool_->threads() < 2 || cards_placed_ < in_order_until_) return;
    Ahead& a = *ahead_;
    if (!a.valid) {
        // From the run as it stands, before the next copy of this card.
        a.rc = rc_;
        a.rng = rc_.rng();
        a.rng_state = rng_state_;
        a.rng_after.reset();
        a.skip = 0;
        a.rc.randomizer = &a.rng;
        a.rc.error_lines.clear();
        a.cv = rc_.cv;
        a.copy = copy_;
        a.copies = copies_;
        a.card_no = card_no_;
        a.file_number = file_number_;
        a.pw = ctx_->pw;
        a.ph = ctx_->ph;
        a.font.reset();
        a.sheet_page = {};
        a.valid = true;
    }
    // The window is filled up once half of it (at least a card for every
    // thread) is free, the cards handed to the pool together: one wake-up
    // call for them all.
    const size_t step = std::min(window_, std::max(window_ / 2, static_cast<size_t>(pool_->threads())));
    if (pending_.size() + step > window_) return;
    const auto fresh = [this](const std::vector<Lead>& leads) {
        return std::count_if(leads.begin(), leads.end(),
                             [this](const Lead& l) { return cards_placed_ - l.seen <= kLeadMemory; });
    };
    // Where cards of a kind took several leads of late, the drawings tell
    // the cards after them their start, and the rows a record draws tell it
    // before.
    const bool several = fresh(first_leads_) > 1 || fresh(next_leads_) > 1;
    forecast_->several.store(several);
    const bool hints = several && !hint_rows_.empty();
    pdf::WorkPool::Batch batch(pool_.get());
    while (pending_.size() < window_) {
        // The card from each lead of its kind that a card took of late.
        CardInput start;
        bool first = false;
        if (!predict(start, first)) break;
        const std::vector<Lead>& leads = first ? first_leads_ : next_leads_;
        auto card = std::make_shared<CardAhead>();
        card->first = first;
        card->base = std::make_shared<const CardInput>(std::move(start));
        // The lead the card before leads to, by the rows its record draws.
        const std::optional<std::uint64_t> before = pending_.empty() ? last_hint_ : pending_.back()->hint;
        std::int64_t hinted = 0;
        if (before)
            for (const HintAfter& h : hint_afters_)
                if (h.hint == *before && h.first == first) {
                    hinted = h.lead;
                    break;
                }
        int most = 0;  // the start of the lead hinted, or of the lead taken most
        double most_taken = -1;
        for (const Lead& lead : leads) {
            if (&lead != &leads.front() && cards_placed_ - lead.seen > kLeadMemory) continue;
            const double taken = lead.id == hinted ? 1e300 : lead.taken;
            if (taken > most_taken) {
                most_taken = taken;
                most = static_cast<int>(card->count);
            }
            card->lead_starts[card->count] = lead.start;
            card->leads[card->count++] = lead.id;
        }
        const size_t n = card->count;
        // The rows its record draws (hint_of), for the lead of the card
        // after it and for what it moves.
        card->hint = predicted_hint_;
        if (hints && !card->hint) card->hint = hint_of(ahead_->cv);
        std::lock_guard<std::mutex> lock(forecast_->mutex);
        if (!pending_.empty()) {
            // Drawn once the card before it is known and drawn.
            pending_.back()->next = card;
            forecast_->follow(*pending_.back());
        } else if (last_end_) {
            // The card before it is the one placed last.
            const std::int64_t lead = forecast_->lead_after(*last_end_, first);
            const auto it = std::find(card->leads.begin(), card->leads.begin() + n, lead);
            card->expected = lead != 0 && it != card->leads.begin() + n ? static_cast<int>(it - card->leads.begin()) : kUnknown;
            for (size_t i = 0; i < n; ++i)
                if (card->expected == kUnknown || card->expected == static_cast<int>(i))
                    forecast_->begin(*card, static_cast<int>(i));
        }
        // Until then the start taken most (or hinted) keeps the pool ahead.
        if (card->expected == kUntaken) forecast_->begin(*card, most);
        pending_.push_back(std::move(card));
    }
}

// ---- The card loop -----------------------------------------------------------

void ProductionRun::card_loop()
{
    start_painters();
    for (rc_.cv = 1; rc_.cv <= sides_; ++rc_.cv) {
        progress_->cv.store(rc_.cv);
        check_stop();
        // Record.
        start_record(rc_, s_, data_sequence_, number_digits_);
        const bool pass = record_passes(rc_, s_, ctx_->language);
        flush_errors();
        if (!pass) continue;
        if (!s_.m_use_as_template) {
            pdf_->ReOpenImportFile(template_file_);
            import_template_page(rc_.cv);
            std::int64_t rotation = 0;
            card_size(rc_.cv, ctx_->pw, ctx_->ph, rotation);
        }
        QString too_many;
        copies_ = RunSteps(s_, *ctx_).copy_count(rc_, kMaxCopies, &too_many);
        if (!too_many.isEmpty()) write_error(too_many);
        for (copy_ = 1; copy_ <= copies_; ++copy_) {
            draw_copy();
            if ((copy_ & 0xFF) == 0) check_stop();
        }
        if (s_.m_save_number) rc_.page_no = rc_.saved_page_number;
        if (qty_per_file_ > 0 && rc_.cv % qty_per_file_ == 0) split_output();
    }
    rc_.cv = std::max<std::int64_t>(sides_, 0);
    progress_->cv.store(rc_.cv);
    wait_for_cards();
}

void ProductionRun::draw_copy()
{
    const double saved_w = ctx_->pw, saved_h = ctx_->ph;
    const bool first = rc_.shc == first_c_ && rc_.shr == first_r_;
    read_files_ahead(rc_.cv, rc_.var_data);
    if (first) new_sheet();
    CardInput now = card_input();
    std::shared_ptr<const CardInput> in;
    CardOutput out = take_card(now, in);
    place_card(out);
    learn(in, out, first);
    close_card();
    ctx_->pw = saved_w;
    ctx_->ph = saved_h;
    let_go(in, std::move(out));
    keep_pace();
    draw_ahead();
}

void ProductionRun::let_go(std::shared_ptr<const CardInput> in, CardOutput out)
{
    // A card drawn in place was made on this thread: it is freed here.
    if (!pool_ || in->carried.rng.empty()) return;
    // A placed card's start and drawing, made mostly on the pool's threads,
    // are freed there too, a few cards at a time: this thread does only
    // what must go in order.
    constexpr size_t kSpentCards = 32;
    if (spent_.empty()) spent_.reserve(kSpentCards);
    spent_.emplace_back(std::move(in), std::move(out));
    if (spent_.size() < kSpentCards) return;
    auto cards = std::make_shared<std::vector<std::pair<std::shared_ptr<const CardInput>, CardOutput>>>();
    cards->swap(spent_);
    auto ahead = std::make_shared<std::vector<std::shared_ptr<CardAhead>>>();
    ahead->swap(spent_ahead_);
    auto kept = std::make_shared<std::vector<KeptHeader>>();
    kept->swap(spent_kept_);
    if (!held_) held_ = std::make_shared<std::atomic<std::int64_t>>(0);
    const std::int64_t count = static_cast<std::int64_t>(cards->size());
    most_held_ = std::max(most_held_, held_->fetch_add(count) + count);
    // Before the work queued behind the cards, as the hints are: else, where
    // the pool always has cards to draw that come sooner, every card's
    // drawing is held until the run ends.
    pool_->post_next([cards = std::move(cards), ahead = std::move(ahead), kept = std::move(kept), held = held_,
                      count]() mutable {
        cards.reset();
        ahead.reset();
        kept.reset();
        held->fetch_sub(count);
    });
}

void ProductionRun::new_sheet()
{
    RunSteps(s_, *ctx_).begin_sheet(*text_);
    card_no_ = 1;
    flush_errors();
    refresh_spots();
    if (header_rows_ > 0) header_pass();
}

void ProductionRun::header_pass()
{
    // What the header rows change of the numbering and the random source,
    // for the cards drawn ahead of later sheets.
    const std::int64_t page_no = rc_.page_no, counter = rc_.counter, saved = rc_.saved_page_number;
    // The header rows are drawn by a painter and placed as a card is,
    // whether they were drawn ahead to foresee the cards of the sheet (the
    // drawing made from this very start) or are drawn now: the document
    // makes and names what they use as it places them, in the order of its
    // pages, so its bytes do not depend on where or when they were drawn.
    const CardInput start = card_input();
    sheet_page_ = start.page;
    std::deque<KeptHeader>::iterator kept = headers_kept_.end();
    // Drawn in place (a start holding no state of the random source), the
    // rows are drawn now: no drawing ahead is of such a start.
    if (!start.carried.rng.empty()) {
        // The page's state a sheet begins with after a card of the record
        // the last card placed was of.
        if (last_hint_) {
            const auto at = std::find_if(hint_steps_.begin(), hint_steps_.end(),
                                         [&](const StepsAfter& h) { return h.hint == *last_hint_; });
            if (at != hint_steps_.end()) at->sheet_page = sheet_page_;
        }
        kept = std::find_if(headers_kept_.begin(), headers_kept_.end(),
                            [&](const KeptHeader& k) { return *k.start == start && k.u_array == rc_.u_array; });
    }
    std::int64_t draws = 0;
    if (kept != headers_kept_.end()) {
        // One the pool has not begun yet is drawn here at once (and given
        // to what waits for it), not waited for.
        if (kept->drawing->claim()) {
            CardOutput drawn = draw_header_here(start, rc_.u_array);
            painters_->notes.take(rc_.cv, drawn.logs);
            kept->drawing->finish(std::move(drawn));
        }
        const CardOutput& out = kept->drawing->out();
        if (!kept->here) ++headers_drawn_;
        place_card(out);
        draws = out.draws;
        // Drawn mostly on the pool's threads, the drawing and its start are
        // freed there with the cards placed.
        if (spent_kept_.empty()) spent_kept_.reserve(64);
        for (auto it = headers_kept_.begin(); it != kept + 1; ++it) spent_kept_.push_back(std::move(*it));
        headers_kept_.erase(headers_kept_.begin(), kept + 1);
    } else {
        // Those kept for this record or one before it are of starts the run
        // did not reach.
        while (!headers_kept_.empty() && headers_kept_.front().start->cv <= rc_.cv) headers_kept_.pop_front();
        CardOutput out = draw_header_here(start, rc_.u_array);
        ++headers_drawn_;
        painters_->notes.take(rc_.cv, out.logs);
        place_card(out);
        draws = out.draws;
    }
    const HeaderSteps steps{rc_.page_no - page_no, rc_.counter - counter, rc_.saved_page_number - saved, draws};
    if (rc_.sheet_no > 1 && !(steps == header_steps_)) header_varied_ = rc_.sheet_no;
    if (rc_.sheet_no > 1 && !(steps.page == header_steps_.page && steps.counter == header_steps_.counter &&
                              steps.saved == header_steps_.saved))
        header_counts_varied_ = rc_.sheet_no;
    header_steps_ = steps;
}

// ---- Close of a card -----------------------------------------------------------

// The card's place on the sheet is done: the next place, and the end of
// the sheet when it is full (or of the card's page without a card layout).
void ProductionRun::close_card()
{
    if (s_.m_layout) {
        ++card_no_;
        if (RunSteps(s_, *ctx_).advance_grid(rc_.shc, rc_.shr)) pdf_->EndPage();
    } else {
        pdf_->EndPage();
    }
}

// ---- Output split and end of run ---------------------------------------------

void ProductionRun::split_output()
{
    flush_errors();
    // The import files stay open (and parsed) for the next file: a template
    // or a placed PDF is read once per run. The file is brought to the disk
    // and put in place on the pool while the next one is made, the files in
    // their order.
    closed_.push_back(ClosedFile{output_file_, error_bytes_, error_count_});
    if (closed_.size() > static_cast<size_t>(2 * (pool_ ? pool_->threads() : 0) + 4)) closed_.pop_front();
    const bool written = pdf_->CloseFileSoon();
    // A file before this one that is not in place comes first.
    if (!written) pdf_->FilesPlaced();
    check_files_placed();
    if (!written) stop(QStringLiteral("Unable to write ") + QFileInfo(output_file_).fileName());
    output_open_ = false;
    ++file_number_;
    const QString next = output_name(file_number_);
    if (rc_.cv >= sides_) return;
    begin_output(next);
    // Each file starts on a fresh sheet. The template's pages need no new
    // import: their handles hold for every document of the run, and each
    // document gets its own copy of a page when the page is first placed.
    rc_.shc = first_c_;
    rc_.shr = first_r_;
    card_no_ = 1;
    pdf_->ReOpenImportFile(template_file_);
}

void ProductionRun::end_of_run()
{
    flush_errors();
    // The files of the split closed before are in place first (or the run
    // ends at the first that is not).
    if (!pdf_->FilesPlaced()) check_files_placed();
    const bool error_written = error_file_->commit();
    error_open_ = false;
    if (!error_written) stop(QStringLiteral("Unable to write error.txt"));
    if (output_open_) {
        const bool written = pdf_->CloseFile();
        pdf_->FreePDF();
        output_open_ = false;
        if (!written) stop(QStringLiteral("Unable to write ") + QFileInfo(output_file_).fileName());
    }
    pdf_->CloseImportFile();
    progress_->cv.store(rc_.cv);
    progress_->finish();
}

}  // namespace vd::run
