/*
 * Draws one card into a drawing that can be placed later, and keeps with it what the run needs to
 * go on from there. A CardInput holds the state a card starts from; drawn loads it through start,
 * runs the rows, and returns a CardOutput with the drawing, error lines, logs and the state
 * carried on. While rows run, out_ points to that output, and hooks, flush_errors and write_error
 * add to it. RandomState names a point in a random sequence cheaply, even one that depends on a
 * card still being drawn, which DrawingUnderWay lets other threads wait for. Reading such a state
 * can therefore block.
 */
#include "variable_data/run/card_painter.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>

#include "shared/pdf_helpers.h"
#include "shared/units.h"
#include "variable_data/language/field_language.h"
#include "variable_data/render/marks.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/run/field_dispatch.h"
#include "variable_data/run/run_steps.h"
#include "variable_data/run/run_text.h"

namespace vd::run {

using namespace vd::run::text;

namespace {

// Compares by content when the pointers differ, so two separately built sets with the same names
// and handles count as the same. A null set equals only another null set.
bool same_spots(const std::shared_ptr<const vd::render::SpotColours>& a,
                const std::shared_ptr<const vd::render::SpotColours>& b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    return a->names == b->names && a->handles == b->handles;
}

}  // namespace

// Counts how many numbers must be drawn from `from` to reach the state `to`, or gives -1 when that
// is not found within kMaxCounted draws.
std::int64_t draws_between(const std::mt19937_64& from, const std::mt19937_64& to)
{
    constexpr std::int64_t kMaxCounted = 65536;
    if (from == to) return 0;
    // A source as `to` draws next what `to` draws next: the states (2.5 kB
    // each) are compared only where `from`, some numbers on, draws that.
    std::mt19937_64 next = to;
    // With `to` three draws on, passes 0 to 2 of the loop yield numbers 1 to 3 and pass 3 yields
    // the fourth, which is `first`; discarding 3 from a copy of `from` then gives `to`, and 3 is
    // returned. An equal number alone proves nothing, so the full state is still compared.
    const std::uint64_t first = next();
    std::mt19937_64 probe = from;
    for (std::int64_t draws = 0; draws < kMaxCounted; ++draws) {
        if (probe() != first) continue;
        std::mt19937_64 at = from;
        at.discard(static_cast<unsigned long long>(draws));
        if (at == to) return draws;
    }
    // The probe has now made exactly kMaxCounted draws, a distance the loop itself does not test.
    return probe == to ? kMaxCounted : -1;
}

// What a state made by RandomState::after waits on: the drawing whose end it follows and the draws
// to add. `state` may be read without the mutex once `known` is seen set, and is not written after
// that.
struct RandomState::Later {
    std::shared_ptr<const DrawingUnderWay> end;
    std::int64_t draws = 0;
    // Taken up once, by the first thread to read it (a mutex, not
    // std::call_once, which calls the system every time).
    std::atomic<bool> known{false};
    std::mutex mutex;
    RandomState state;
};

// Blocks until finish has run, then returns a reference into this object, so the caller must keep
// the object alive while using it.
const CardOutput& DrawingUnderWay::out() const
{
    // It is mostly a few microseconds from done: it is waited for awake a
    // while before the thread sleeps on it.
    if (!done()) {
        // The clock is read once in 256 turns, since reading it costs far more than testing
        // done().
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
        for (int i = 1; !done(); ++i)
            if (i % 256 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    if (!done()) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleepers_;
        // A relaxed read is enough here because finish sets done_ under the same mutex. The
        // condition also covers wake-ups that come without a notice.
        came_.wait(lock, [this] { return done_.load(std::memory_order_relaxed); });
        --sleepers_;
    }
    return out_;
}

// Runs f at once on the calling thread if the drawing is done; otherwise f is kept and runs on the
// thread that calls finish. Either way f is called without the mutex held, so it may use this
// object again.
void DrawingUnderWay::then(std::function<void()> f) const
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!done_.load(std::memory_order_relaxed)) {
            waiting_.push_back(std::move(f));
            return;
        }
    }
    f();
}

// To be called once: readers hold references to out_ after it, and a second call would change the
// output under them.
void DrawingUnderWay::finish(CardOutput out)
{
    // The output is stored before done_ is set, since a thread that sees done_ goes straight on to
    // read it.
    out_ = std::move(out);
    std::vector<std::function<void()>> now;
    bool wake = false;
    {
        // Setting done_ and taking the list under one lock means a function given to then is
        // either in `now` or finds done_ set and runs itself. In the same way a thread about to
        // sleep is either counted in sleepers_ or sees done_.
        std::lock_guard<std::mutex> lock(mutex_);
        done_.store(true, std::memory_order_release);
        now.swap(waiting_);
        wake = sleepers_ > 0;
    }
    // No call to the system when no thread sleeps on it.
    if (wake) came_.notify_all();
    for (const std::function<void()>& f : now) f();
}

// Gives the state `draws` numbers after the one `end` carries on, without waiting: nothing is
// worked out until resolved is called.
RandomState RandomState::after(std::shared_ptr<const DrawingUnderWay> end, std::int64_t draws)
{
    RandomState r;
    r.later_ = std::make_shared<Later>();
    r.later_->end = std::move(end);
    r.later_->draws = draws;
    return r;
}

// Gives a state with a base and an offset, or an empty one, waiting for the drawing it follows if
// need be. The reference belongs to this object or to its Later, and lasts no longer than they do.
const RandomState& RandomState::resolved() const
{
    if (!later_) return *this;
    Later& l = *later_;
    if (l.known.load(std::memory_order_acquire)) return l.state;
    // The wait comes before the lock, so no thread holds the mutex while the drawing is
    // unfinished. The second look at `known` under the lock keeps a thread that arrived late from
    // writing `state` while others read it.
    const CardOutput& end = l.end->out();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (!l.known.load(std::memory_order_relaxed)) {
        l.state = end.carried.rng.advanced(l.draws);
        l.known.store(true, std::memory_order_release);
    }
    return l.state;
}

RandomState RandomState::advanced(std::int64_t draws) const
{
    return moved(draws, nullptr);
}

// `there` must be the engine as it stands after those draws. It spares discarding the numbers
// again when a new base is needed.
RandomState RandomState::advanced(std::int64_t draws, const std::mt19937_64& there) const
{
    return moved(draws, &there);
}

// Moves on by adding to the offset and sharing the base: offset 10 and 5 draws give the same base
// at 15. `draws` must not be negative, as it is handed to discard as an unsigned number.
RandomState RandomState::moved(std::int64_t draws, const std::mt19937_64* there) const
{
    const RandomState& r = resolved();
    if (draws == 0 || r.empty()) return r;
    // Past kMostOffset a new base is made, which bounds the numbers engine() has to discard. The
    // price is that on_from can no longer relate the new state to the older ones.
    if (r.offset_ + draws > kMostOffset) {
        if (there) return RandomState(*there);
        std::mt19937_64 e = r.engine();
        e.discard(static_cast<unsigned long long>(draws));
        return RandomState(e);
    }
    RandomState out;
    out.base_ = r.base_;
    out.offset_ = r.offset_ + draws;
    return out;
}

// Copies the base and discards the offset, so the cost grows with the offset. An empty state gives
// a default-seeded engine.
std::mt19937_64 RandomState::engine() const
{
    const RandomState& r = resolved();
    if (!r.base_) return std::mt19937_64();
    std::mt19937_64 e = *r.base_;
    if (r.offset_ > 0) e.discard(static_cast<unsigned long long>(r.offset_));
    return e;
}

// The draws from `earlier` to this state, for example 5 for offsets 15 and 10 on one base. The
// result -1 means the distance is not known from the bases, not that the states are unrelated:
// equal engines on different bases also give -1.
std::int64_t RandomState::on_from(const RandomState& earlier) const
{
    const RandomState &a = resolved(), &b = earlier.resolved();
    if (!a.base_ || a.base_ != b.base_ || a.offset_ < b.offset_) return -1;
    return a.offset_ - b.offset_;
}

bool RandomState::holds(const std::mt19937_64& engine) const
{
    const RandomState& r = resolved();
    if (!r.base_) return false;
    // At offset 0 the base is compared directly, which saves copying an engine.
    return r.offset_ == 0 ? *r.base_ == engine : r.engine() == engine;
}

// Two empty states are equal, and an empty one differs from one with a base. On a shared base the
// offsets decide; engines are built and compared only for different bases. Both sides are resolved
// first, so this can wait for a drawing.
bool RandomState::operator==(const RandomState& o) const
{
    const RandomState &a = resolved(), &b = o.resolved();
    if (!a.base_ || !b.base_) return !a.base_ && !b.base_;
    if (a.base_ == b.base_) return a.offset_ == b.offset_;
    return a.engine() == b.engine();
}

// The unfinished drawing that reading this state would wait for, or null when it can be read
// without waiting for one.
std::shared_ptr<const DrawingUnderWay> RandomState::awaits() const
{
    if (!later_ || later_->known.load(std::memory_order_acquire) || later_->end->done()) return nullptr;
    return later_->end;
}

// Reads the five font values of the context that rows can change and that pass from card to card.
// A value added here must be added to apply as well, or it would be kept but not put back.
FieldFont FieldFont::of(const vd::render::RenderContext& ctx)
{
    return FieldFont{ctx.default_font, ctx.default_type, ctx.default_size, ctx.fscale, ctx.new_line};
}

void FieldFont::apply(vd::render::RenderContext& ctx) const
{
    ctx.default_font = default_font;
    ctx.default_type = default_type;
    ctx.default_size = default_size;
    ctx.fscale = fscale;
    ctx.new_line = new_line;
}

// Takes the values of the run that one card hands to the next; give writes the same ones back. The
// random state and the font are not touched, and callers set them separately.
void CarriedState::take(const vd::RunContext& rc)
{
    page_no = rc.page_no;
    counter = rc.counter;
    saved_page_number = rc.saved_page_number;
    sheet_no = rc.sheet_no;
    cr = rc.cr;
}

void CarriedState::give(vd::RunContext& rc) const
{
    rc.page_no = page_no;
    rc.counter = counter;
    rc.saved_page_number = saved_page_number;
    rc.sheet_no = sheet_no;
    rc.cr = cr;
}

// Leaves the random state, the spot colours and the page at their defaults for the caller to fill
// in.
CardInput card_start(const vd::RunContext& rc, const FieldFont& font, std::int64_t card_no, double pw, double ph,
                     bool page_per_card)
{
    CardInput in;
    in.cv = rc.cv;
    in.var_data = rc.var_data;
    in.stack_number = rc.stack_number;
    in.pdf_out = rc.pdf_out;
    in.shr = rc.shr;
    in.shc = rc.shc;
    in.card_no = card_no;
    in.pw = pw;
    in.ph = ph;
    // draw imports this page when m_use_as_template is off: the card's own number with a page per
    // card, otherwise 0.
    in.template_page = page_per_card ? rc.cv : 0;
    in.carried.take(rc);
    in.carried.font = font;
    return in;
}

// Leaves out the row number, the font and the page, which operator== adds. The random states are
// compared after the plain values, because that comparison can wait for a drawing or build
// engines; a difference found earlier avoids it.
bool CardInput::same_apart_from_lead(const CardInput& o) const
{
    const CarriedState& c = carried;
    const CarriedState& oc = o.carried;
    return cv == o.cv && shr == o.shr && shc == o.shc && card_no == o.card_no && pw == o.pw && ph == o.ph &&
           template_page == o.template_page && var_data == o.var_data && stack_number == o.stack_number &&
           pdf_out == o.pdf_out && c.page_no == oc.page_no && c.counter == oc.counter &&
           c.saved_page_number == oc.saved_page_number && c.sheet_no == oc.sheet_no && c.rng == oc.rng &&
           same_spots(spots, o.spots);
}

bool CardInput::operator==(const CardInput& o) const
{
    return same_apart_from_lead(o) && carried.cr == o.carried.cr && carried.font == o.carried.font && page == o.page;
}

CardPainter::CardPainter(const PainterSetup& setup)
    : s_(*setup.settings), files_(*setup.files), rc_(*setup.run)
{
    source_ = setup.source;
    rc_.randomizer = source_ ? source_ : &rng_;
    ctx_ = std::make_unique<vd::render::RenderContext>(rc_);
    ctx_->pdf = &pdf_;
    ctx_->symbols = &symbols_;
    ctx_->m_var = s_.m_var;
    ctx_->pref_unit = s_.pref_unit;
    ctx_->spot_file = s_.spot_file;
    ctx_->defer_once = true;
    // A file named by data is refused here as the run would refuse it; the
    // run takes it among its inputs when it places the card.
    ctx_->input_hook = [this](const QString& file) {
        // The Stop passes up through the rows to drawn, which ends the card there and records the
        // text as the reason.
        if (const QString problem = files_.input_problem(file); !problem.isEmpty()) throw Stop{problem};
        if (out_) out_->inputs.append(file);
    };
    // The split's files before the card's own are there for it, as they are
    // for the run, whenever the card is drawn.
    ctx_->written_output = [this](const QString& file) { return files_.written_before(file, rc_.pdf_out); };
    ctx_->message_hook = [this](const QString& text) {
        if (out_)
            out_->messages.push_back(CardMessage{
                // The message's place among the log lines that remain once CardNotes::take has
                // moved the notes out. After a warning, an info line and a warning it is 2, not 3.
                text, static_cast<size_t>(std::count_if(out_->logs.begin(), out_->logs.end(),
                                                        [](const CardLog& l) { return !is_note(l); }))});
    };
    // The files of the "PDF" rows as the run read them.
    if (setup.readings)
        ctx_->shared_import = [readings = setup.readings](const QString& file) { return readings->find(file); };
    text_ = std::make_unique<vd::render::TextRenderer>(*ctx_);
    set_run_flags(pdf_);

    template_pdf_ = setup.template_pdf;
    template_pages_count_ = setup.template_pages_count;
    listed_pages_ = setup.listed_pages;
    template_page_numbers_ = setup.template_page_numbers;
    // The template as the run read it: this painter never reads the file.
    template_file_ = pdf_.AdoptImportFile(setup.template_file);
    // A page that cannot be had still gets an entry of -1, which keeps the indexes in step with
    // template_page_numbers_. ImportPage is given no file, so this runs before the files below are
    // adopted.
    for (const std::int64_t page : setup.template_page_numbers)
        template_pages_.push_back(template_file_ < 0 ? -1 : pdf_.ImportPage(page));
    // The pages "PDF Function" rows place, as this painter's own templates
    // of the run's readings.
    if (setup.placed) {
        // The copied handles belong to the run's document, so those in use are replaced by handles
        // of this painter's pdf_, or by -1 when the file is lacking or cannot be adopted.
        placed_ = *setup.placed;
        for (size_t i = 0; i < placed_.cpdf_template.size(); ++i) {
            std::int64_t handle = -1;
            if (placed_.cpdf_template[i] >= 0 && i < setup.placed_files.size() &&
                pdf_.AdoptImportFile(setup.placed_files[i]) >= 0)
                handle = pdf_.ImportPage(placed_.m_cpdfp[i]);
            placed_.cpdf_template[i] = handle;
        }
    }
    // Made last, because it is built from the context, the text renderer and the handles just
    // filled in.
    dispatch_ = std::make_unique<FieldDispatch>(DispatchParts{*ctx_, *text_, s_, placed_, clip_depth_});
}

CardPainter::~CardPainter() = default;

// Gives a default-made reading for a path that is not held. A lookup does not change which reading
// put drops next.
pdf::SharedImportFile RunReadings::find(const QString& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.value(path);
}

// Replacing a reading keeps its place in order_, so a path stands there once. When kMax are held,
// the one first put in is dropped, however recently it was looked up.
void RunReadings::put(const QString& path, const pdf::SharedImportFile& file)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (files_.contains(path)) {
        files_[path] = file;
        return;
    }
    if (files_.size() >= kMax) {
        files_.remove(order_.front());
        order_.pop_front();
    }
    files_.insert(path, file);
    order_.push_back(path);
}

// Adds a line directly to the output, past rc_.error_lines. Callers flush first where lines may be
// waiting, so that the order stays as reported. Outside a drawing the line is dropped.
void CardPainter::write_error(const QString& line)
{
    if (out_) out_->errors.push_back(CardError{line, QString(), segment_});
}

// Moves the waiting error lines into the output, marked with the page of the card being drawn. It
// has to run before segment_ changes, or the lines would count for the next page.
void CardPainter::flush_errors()
{
    if (rc_.error_lines.isEmpty()) return;
    size_t keyed = 0;
    for (qsizetype i = 0; i < rc_.error_lines.size(); ++i) {
        CardError e{rc_.error_lines[i], QString(), segment_};
        if (keyed < ctx_->deferred_once.size() && ctx_->deferred_once[keyed].first == i)
            e.once_key = ctx_->deferred_once[keyed++].second;
        if (out_) out_->errors.push_back(std::move(e));
    }
    rc_.error_lines.clear();
    ctx_->deferred_once.clear();
}

// The template file is selected again first, since a field may have opened another import file.
std::int64_t CardPainter::template_handle(std::int64_t page)
{
    pdf_.ReOpenImportFile(template_file_);
    return pdf_.ImportPage(page);
}

// The page number named in error lines: the card's number when m_use_as_template is off, otherwise
// the listed number at `index`, or 0 outside the list.
std::int64_t CardPainter::listed_page(std::int64_t index) const
{
    if (!s_.m_use_as_template) return rc_.cv;
    return index >= 0 && index < static_cast<std::int64_t>(template_page_numbers_.size())
               ? template_page_numbers_[static_cast<size_t>(index)]
               : 0;
}

// A negative handle means there is nothing to place and is passed over without an error line; a
// failed placing is reported.
void CardPainter::place_template(std::int64_t handle, std::int64_t template_page)
{
    if (handle < 0 || pdf_.PlaceTemplateEx(handle, 0, 0, ctx_->pw, ctx_->ph)) return;
    flush_errors();
    write_error(template_page_error(rc_.cv, template_page, template_pages_count_, template_pdf_));
}

// Sets what a former drawing may have left behind, so that the result depends on the input and not
// on the cards this painter drew before.
void CardPainter::start(const CardInput& in)
{
    segment_ = 0;
    // The run's state as the card starts.
    rc_.cv = in.cv;
    rc_.var_data = in.var_data;
    rc_.stack_number = in.stack_number;
    rc_.pdf_out = in.pdf_out;
    rc_.shr = in.shr;
    rc_.shc = in.shc;
    in.carried.give(rc_);
    rc_.u_array.clear();
    rc_.vars.clear();
    rc_.error_lines.clear();
    // A start that holds no state of the random source is drawn from the
    // run's own source in place; any other from a source of this painter's.
    in_place_ = source_ && in.carried.rng.empty();
    rc_.randomizer = in_place_ ? source_ : &rng_;
    if (!in_place_) {
        // The starting engine is kept beside the working one so that drawn can count the numbers
        // used.
        rng_start_ = in.carried.rng.engine();
        rng_ = rng_start_;
    }
    ctx_->deferred_once.clear();
    in.carried.font.apply(*ctx_);
    ctx_->pw = in.pw;
    ctx_->ph = in.ph;
    if (in.spots) ctx_->spots = *in.spots;
    else ctx_->spots.reset();
    card_no_ = in.card_no;
    template_index_ = 0;
    clip_depth_ = 0;
    // draw fills this in after start when m_use_as_template is off; otherwise it stays -1.
    template_handle_ = -1;
}

// Uses the same frame as draw, but runs the header pass without the card's template or marks. The
// array is set inside the rows because start clears it.
CardOutput CardPainter::draw_header(const CardInput& in, const QStringList& u_array, double w, double h)
{
    return drawn(in, [&] {
        rc_.u_array = u_array;
        dispatch_->header_pass(w, h, [this] { flush_errors(); });
    });
}

CardOutput CardPainter::draw(const CardInput& in)
{
    return drawn(in, [this, &in] {
        // Imported inside the rows, so that it follows start's reset and an exception from it is
        // caught by drawn.
        if (!s_.m_use_as_template) template_handle_ = template_handle(in.template_page);
        card_step();
        template_page();
        close_card();
    });
}

// The frame shared by draw and draw_header. Exceptions from the rows end here as a stopped or
// failed output, so callers must look at those flags rather than expect a throw.
CardOutput CardPainter::drawn(const CardInput& in, const std::function<void()>& rows)
{
    CardOutput out;
    // Declared after `out`, so the capture ends before the list it writes to is gone.
    const LogCapture logs(out.logs);
    out_ = &out;
    start(in);

    if (!pdf_.BeginCard(in.page)) {
        out.failed = true;
        out.failure = QStringLiteral("the card's page could not be begun");
        // out_ is cleared on both ways out, as it points to a local. On this one no rows have run
        // and the carried state is not filled in.
        out_ = nullptr;
        return out;
    }
    try {
        rows();
    } catch (const Stop& s) {
        out.stopped = true;
        out.stop = s.message;
    } catch (const std::exception& e) {
        out.failed = true;
        out.failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        out.failed = true;
    }
    // Reached after a stop or failure too: errors reported before it are kept, and the card begun
    // is ended.
    flush_errors();
    out.drawing = pdf_.EndCard();
    // The numbers drawn (most cards draw the same count every time, which
    // lets the run tell the next card's random source ahead).
    out.carried.take(rc_);
    // Numbers drawn from the run's own source are not counted, hence -1. Otherwise a card that
    // used 7 gets draws 7 and a state 7 beyond its start, normally on the same base. If the count
    // is not found or the start was empty, the engine itself becomes a new base.
    if (in_place_) {
        out.draws = -1;
    } else {
        out.draws = draws_between(rng_start_, rng_);
        out.carried.rng =
            out.draws >= 0 && !in.carried.rng.empty() ? in.carried.rng.advanced(out.draws, rng_) : RandomState(rng_);
    }
    out.carried.font = FieldFont::of(*ctx_);
    out.u_array = rc_.u_array;
    out.vars = rc_.vars;
    out_ = nullptr;
    return out;
}

// ---- The card ------------------------------------------------------------

void CardPainter::card_step()
{
    // Restored by the last line of close_card, unless an inserted page closes it and saves a state
    // of its own.
    pdf_.SaveGraphicState();
    rc_.u_array.clear();
    if (s_.m_layout) RunSteps(s_, *ctx_).place_card(rc_.shc, rc_.shr, card_no_);
}

void CardPainter::template_page()
{
    // close_card tests the same two settings to restore the state saved here, so the conditions
    // must change together. Inserted pages cannot come between, as their rows do nothing when
    // m_layout is set.
    const bool clip = s_.m_layout && s_.m_place_template;
    if (clip) {
        pdf_.SaveGraphicState();
        pdf_.Rectangle(0, 0, ctx_->pw, ctx_->ph, 10);
        pdf_.ClipPath(1, 10);
    }
    if (s_.m_place_template) {
        std::int64_t h = template_handle_;
        if (s_.m_use_as_template)
            h = template_index_ < static_cast<std::int64_t>(template_pages_.size())
                    ? template_pages_[static_cast<size_t>(template_index_)]
                    : -1;
        place_template(h, listed_page(template_index_));
    }
    // With m_use_as_template off, a card that is not listed gets its template page but none of its
    // field rows.
    if (!s_.m_use_as_template && !listed_pages_.contains(QString::number(rc_.cv))) return;
    if (s_.m_number_selected) rc_.page_no = whole(double(rc_.page_no) + val(s_.m_skip));
    rc_.vars.clear();
    rc_.cr = 0;
    card_field_loop();
}

void CardPainter::card_field_loop()
{
    clip_depth_ = 0;
    const std::int64_t count = static_cast<std::int64_t>(ctx_->m_var.size());
    // The run's own row number is the loop counter, so that code reading the current cell, such as
    // ctx_->cell(7), sees this row.
    for (rc_.cr = 0; rc_.cr < count; ++rc_.cr) {
        QStringList& row = ctx_->m_var[static_cast<size_t>(rc_.cr)];
        const QString type = row.value(0);
        if (is_header(type)) continue;
        const QString cond = row.value(11);
        if (!cond.isEmpty()) {
            const bool pass = ctx_->language.get_filter(cond);
            // Errors from the condition are taken even when it fails and the row is skipped.
            flush_errors();
            if (!pass) continue;
        }
        while (row.size() < 12) row.append(QString());
        const QString saved_x = row[1], saved_y = row[2];
        double n = 0, dx = 0, dy = 0;
        const qsizetype plus = saved_x.indexOf(QLatin1Char('+'));
        // A plus in the x cell repeats the row: "10+2,5,0" draws it at x 10, 15 and 20, that is
        // once and two repeats, moving by 5 and 0. Text after a second plus is ignored. In such a
        // row an empty position becomes half the card's size, and a negative one counts back from
        // the far edge: -10 on a width of 100 gives 90.
        if (plus >= 0) {
            row[1] = saved_x.left(plus);
            if (row[1].isEmpty()) row[1] = Module1::pref_units_string(ctx_->pw / 2, s_.pref_unit);
            if (val(row[1]) < 0) row[1] = Module1::number_text(val(row[1]) + Module1::pref_units(ctx_->pw, s_.pref_unit));
            if (row[2].isEmpty()) row[2] = Module1::pref_units_string(ctx_->ph / 2, s_.pref_unit);
            if (val(row[2]) < 0) row[2] = Module1::number_text(val(row[2]) + Module1::pref_units(ctx_->ph, s_.pref_unit));
            QString r = saved_x.mid(plus + 1);
            const qsizetype second = r.indexOf(QLatin1Char('+'));
            if (second >= 0) r = r.left(second);
            const QStringList parts = r.split(QLatin1Char(','));
            n = val(parts.value(0));
            dx = val(parts.value(1));
            dy = val(parts.value(2));
        }
        const bool next = equals(type, u"Next Page");
        const bool add = equals(type, u"Add Pages");
        // n counts repeats after the first drawing, so n equal to the limit already asks for one
        // drawing too many.
        if (n >= double(kMaxRowRepeat))
            rc_.report_error(QStringLiteral("The row is repeated ") + QString::number(kMaxRowRepeat) +
                             QStringLiteral(" times, not ") + Module1::number_text(n + 1));
        // A row without a plus has n 0 and is drawn once. A fraction adds no drawing, so 2.5 gives
        // three, and a negative n gives none.
        for (std::int64_t k = 0; double(k) <= n && k < kMaxRowRepeat; ++k) {
            if (next) next_page_row();
            else if (add) add_pages_row();
            else dispatch_->draw(type, false);
            flush_errors();
            if (plus >= 0) {
                row[1] = Module1::number_text(val(row[1]) + dx);
                row[2] = Module1::number_text(val(row[2]) + dy);
            }
        }
        // The row belongs to the context and serves later cards too, so its position cells get
        // their text back.
        row[1] = saved_x;
        row[2] = saved_y;
    }
    // Clips left open are closed here; otherwise the restore in close_card would undo a clip
    // instead of the card's own state.
    while (clip_depth_ > 0) {
        pdf_.RestoreGraphicState();
        --clip_depth_;
    }
}

// ---- Inserted pages ----------------------------------------------------------

// A further page of the card. The run begins the page itself when it places
// the drawing (with the spot colours of the colour list and their error
// lines): here the page is sized and drawn.
void CardPainter::inserted_page(std::int64_t page, std::int64_t handle, bool place, std::int64_t template_page)
{
    // Lines still waiting belong to the page before, so they are taken before segment_ moves on.
    flush_errors();
    pdf_.Append();
    ++segment_;
    if (out_) out_->break_rows.push_back(rc_.cr);
    // The boxes are read from the template, whatever import file a field
    // opened since.
    pdf_.ReOpenImportFile(template_file_);
    std::int64_t rotation = 0;
    // The new size goes into the context, so rows that follow are laid out on this page's size and
    // not on the first page's.
    RunSteps(s_, *ctx_).card_size(page, ctx_->pw, ctx_->ph, rotation);
    pdf_.SetPageWidth(ctx_->pw);
    pdf_.SetPageHeight(ctx_->ph);
    if (place) place_template(handle, template_page);
    pdf_.SetColorSpace(1);
    // The graphic states saved on the page before were closed with it: the
    // card's own state is saved again here for the close of the card to
    // restore, and an open clip no longer needs its "End Clip".
    pdf_.SaveGraphicState();
    clip_depth_ = 0;
}

void CardPainter::next_page_row()
{
    if (s_.m_layout) return;
    pdf_.EndPage();
    const QString text = ctx_->cell(7).trimmed();
    // An empty cell moves one page on, and a number counts from 1, so "3" gives index 2. An index
    // outside the list goes to 0: after the last of four pages, an empty cell returns to the
    // first.
    if (text.isEmpty()) ++template_index_;
    else template_index_ = whole(val(text) - 1);
    if (template_index_ < 0 || template_index_ > static_cast<std::int64_t>(template_pages_.size()) - 1)
        template_index_ = 0;
    std::int64_t handle = -1;
    if (s_.m_place_template)
        handle = s_.m_use_as_template ? template_pages_[static_cast<size_t>(template_index_)] : template_handle_;
    inserted_page(template_index_ + 1, handle, s_.m_place_template, listed_page(template_index_));
}

void CardPainter::add_pages_row()
{
    if (s_.m_layout) return;
    // The page drawn so far is ended by the first page begun (Append ends
    // it): a range that begins no page (pages outside the template, a range
    // running backwards) leaves the card drawing on its page instead of on
    // none.
    std::int64_t first = 0, last = 0;
    page_range(ctx_->cell(7), template_pages_count_, first, last);
    const QString tpl_name = QFileInfo(template_pdf_).fileName();
    std::int64_t pages = 0;
    if (last - first + 1 > kMaxInsertedPages)
        rc_.report_error(QStringLiteral("Add Pages inserts at most ") + QString::number(kMaxInsertedPages) +
                         QStringLiteral(" pages"));
    // i counts from 0 and is shown as i + 1. Pages skipped as missing count towards the limit as
    // well, which bounds the loop and its error lines for a very long range.
    for (std::int64_t i = first; i <= last && pages < kMaxInsertedPages; ++i, ++pages) {
        const QString missing = QStringLiteral("Card ") + QString::number(rc_.cv) + QStringLiteral(" : Page : ") +
                                QString::number(i + 1) + QStringLiteral(" of PDF ") + tpl_name +
                                QStringLiteral(" not found");
        // A page outside the template has no box to size a page after.
        if (i < 0 || i >= template_pages_count_) {
            flush_errors();
            write_error(missing);
            continue;
        }
        if (s_.m_place_template) {
            if (i > static_cast<std::int64_t>(template_pages_.size()) - 1) {
                // The page is in the template but was not imported, so it is added without
                // content. The error is written afterwards so that it is marked with the new page.
                inserted_page(i + 1, -1, false, 0);
                write_error(missing);
            } else {
                inserted_page(i + 1, template_pages_[static_cast<size_t>(i)], true, listed_page(i));
            }
        } else {
            inserted_page(i + 1, template_handle_, true, listed_page(0));
        }
    }
}

// ---- Close of a card -----------------------------------------------------------

void CardPainter::close_card()
{
    // The clip of template_page is lifted before the cut marks, so that they are not cut off at
    // the card's edge. The card's own state is restored after them, so they are still drawn within
    // it.
    if (s_.m_layout && s_.m_place_template) pdf_.RestoreGraphicState();
    if (equals(s_.m_reg_mark, u"Cut Marks")) {
        const RunSteps steps(s_, *ctx_);
        pdf_.SetLineWidth(s_.m_rm_stroke);
        vd::render::cut_marks(*ctx_, 0, 0, steps.pt(s_.m_cardx), steps.pt(s_.m_cardy), steps.pt(s_.m_bleed),
                              steps.spt(s_.m_rm_offset), steps.pt(s_.m_rm_width), 0, 0);
        pdf_.SetLineWidth(1);
    }
    pdf_.RestoreGraphicState();
}

}  // namespace vd::run
