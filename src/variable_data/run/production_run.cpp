#include "variable_data/run/production_run.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/barcode/symbol.h"
#include "platform/files/safe_file.h"
#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/work_pool.h"
#include "shared/page_list.h"
#include "shared/pdf_helpers.h"
#include "shared/units.h"
#include "variable_data/language/field_language.h"
#include "variable_data/render/barcode_field.h"
#include "variable_data/render/marks.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/run/field_dispatch.h"
#include "variable_data/run/run_steps.h"

namespace vd::run {

namespace {

double val(QStringView text) { return Module1::read_number(text); }

// A number kept as a whole number: its integer part, cut toward zero, and
// held inside the range of a 64-bit integer.
std::int64_t whole(double v)
{
    if (!std::isfinite(v)) return 0;
    if (v >= 9.0e18) return static_cast<std::int64_t>(9.0e18);
    if (v <= -9.0e18) return static_cast<std::int64_t>(-9.0e18);
    return static_cast<std::int64_t>(std::trunc(v));
}

bool equals(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool is_header(const QString& type) { return type.left(2).compare(QLatin1String("H_"), Qt::CaseInsensitive) == 0; }

}  // namespace

ProductionRun::ProductionRun(RunSettings settings, std::shared_ptr<RunProgress> progress)
    : s_(std::move(settings)), progress_(std::move(progress)), pdf_(std::make_unique<pdf::PdfEngine>())
{
    if (const int threads = pdf::WorkPool::threads_for(s_.workers); threads > 0)
        pool_ = std::make_shared<pdf::WorkPool>(threads);
    pdf_->SetWorkPool(pool_);
    symbols_ = std::make_unique<barcode::SymbolSource>(pool_);
    ahead_language_ = std::make_unique<vd::language::FieldLanguage>(ahead_rc_);
    if (!progress_) progress_ = std::make_shared<RunProgress>();
    fill_run_context(rc_, s_);
    // The run works from its own copy of the data; the snapshot's copy is not
    // needed twice.
    s_.filedata.clear();

    ctx_ = std::make_unique<vd::render::RenderContext>(rc_);
    ctx_->pdf = pdf_.get();
    ctx_->symbols = symbols_.get();
    ctx_->m_var = s_.m_var;
    ctx_->pref_unit = s_.pref_unit;
    ctx_->spot_file = s_.spot_file;
    text_ = std::make_unique<vd::render::TextRenderer>(*ctx_);
    dispatch_ = std::make_unique<FieldDispatch>(*this);
}

ProductionRun::~ProductionRun() = default;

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
    flush_errors();
    discard_run(*pdf_, error_file_.get(), error_open_);
    output_open_ = false;
}

// ---- The run -----------------------------------------------------------

void ProductionRun::run()
{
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
    record_order();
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
    template_pages_.clear();
    if (s_.m_use_as_template) {
        if (listed_pages_.isEmpty()) stop(QStringLiteral("No template page is selected in Pages."));
        for (const QString& entry : std::as_const(listed_pages_))
            template_pages_.push_back(import_template_page(whole(val(entry))));
        size_page = whole(val(listed_pages_.first()));
    } else {
        template_handle_ = import_template_page(1);
        s_.m_pg_qty = QString::number(template_pages_count_);
        rc_.m_pg_qty = s_.m_pg_qty;
    }
    if (size_page < 1 || size_page > template_pages_count_)
        stop(QStringLiteral("Page ") + QString::number(size_page) + QStringLiteral(" of ") + name +
             QStringLiteral(" not found"));
    card_size(size_page, ctx_->pw, ctx_->ph, page_orientation_);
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

void ProductionRun::encode_ahead()
{
    if (!symbols_->ahead() || barcode_rows_.empty()) return;
    symbols_->forget_through(rc_.cv - 1);
    // In batches of a few cards: one job (and one wake of a thread) each.
    const std::int64_t batch = std::max<std::int64_t>(1, ahead_cards_ / 4);
    const std::int64_t last = std::min(sides_, rc_.cv + ahead_cards_);
    const std::int64_t first = std::max(ahead_through_ + 1, rc_.cv);
    if (last < first || (last - first + 1 < batch && last < sides_ && ahead_through_ >= rc_.cv)) return;
    ahead_keys_.clear();
    for (std::int64_t j = first; j <= last; ++j) predict_card(j);
    symbols_->prefetch(std::move(ahead_keys_));
    ahead_keys_.clear();
    ahead_through_ = last;
}

void ProductionRun::predict_card(std::int64_t card)
{
    vd::RunContext& a = ahead_rc_;
    a.cv = card;
    a.var_data = card_record(a, data_sequence_, s_.m_cut_stack, card);
    a.stack_number = card_stack_text(s_, number_digits_, data_sequence_, card);
    const std::int64_t steps = card - rc_.cv;
    a.page_no = s_.m_number_selected ? rc_.page_no : whole(double(rc_.page_no) + double(steps) * val(s_.m_skip));
    a.saved_page_number = s_.m_save_number ? a.page_no : rc_.saved_page_number;
    a.counter = rc_.counter;
    a.sheet_no = rc_.sheet_no;
    a.shr = rc_.shr;
    a.shc = rc_.shc;
    a.vars.clear();
    a.u_array.clear();
    const QString record = a.filedata.isEmpty() ? QString() : a.var_data;
    for (const auto& [row, symbology] : barcode_rows_) {
        a.cr = row;
        const QStringList& cells = ctx_->m_var[static_cast<size_t>(row)];
        const QString text = vd::render::barcode_text(*ahead_language_, cells.value(7), record, symbology);
        ahead_keys_.emplace_back(vd::render::barcode_key(symbology, cells.value(6), text), card);
    }
    a.error_lines.clear();
}

void ProductionRun::card_loop()
{
    // The context the barcodes of cards to come are filled in: the run's,
    // with a random source of its own, so that nothing done ahead changes
    // what the cards draw.
    barcode_rows_.clear();
    for (std::int64_t r = 0; r < static_cast<std::int64_t>(s_.m_var.size()); ++r) {
        const QString& type = s_.m_var[static_cast<size_t>(r)].value(0);
        if (const std::int64_t sym = vd::render::barcode_symbology(type); sym > 0 && !is_header(type))
            barcode_rows_.emplace_back(r, sym);
    }
    if (symbols_->ahead() && !barcode_rows_.empty()) {
        ahead_rc_ = rc_;
        ahead_rc_.randomizer = nullptr;
        ahead_rc_.error_lines.clear();
        ahead_cards_ = std::min(64, 4 * pool_->threads() + 8);
        ahead_through_ = 0;
    }
    for (rc_.cv = 1; rc_.cv <= sides_; ++rc_.cv) {
        progress_->cv.store(rc_.cv);
        check_stop();
        // Record.
        start_record(rc_, s_, data_sequence_, number_digits_);
        encode_ahead();
        const bool pass = record_passes(rc_, s_, ctx_->language);
        flush_errors();
        if (!pass) continue;
        if (!s_.m_use_as_template) {
            pdf_->ReOpenImportFile(template_file_);
            template_handle_ = import_template_page(rc_.cv);
            card_size(rc_.cv, ctx_->pw, ctx_->ph, page_orientation_);
        }
        QString too_many;
        const std::int64_t copies = RunSteps(s_, *ctx_).copy_count(rc_, kMaxCopies, &too_many);
        if (!too_many.isEmpty()) write_error(too_many);
        for (std::int64_t copy = 1; copy <= copies; ++copy) {
            draw_copy();
            if ((copy & 0xFF) == 0) check_stop();
        }
        if (s_.m_save_number) rc_.page_no = rc_.saved_page_number;
        if (qty_per_file_ > 0 && rc_.cv % qty_per_file_ == 0) split_output();
    }
    rc_.cv = std::max<std::int64_t>(sides_, 0);
    progress_->cv.store(rc_.cv);
}

void ProductionRun::draw_copy()
{
    const double saved_w = ctx_->pw, saved_h = ctx_->ph;
    const std::int64_t saved_orientation = page_orientation_;
    template_index_ = 0;
    if (rc_.shc == first_c_ && rc_.shr == first_r_) new_sheet();
    card_step();
    template_page();
    close_card();
    ctx_->pw = saved_w;
    ctx_->ph = saved_h;
    page_orientation_ = saved_orientation;
}

void ProductionRun::new_sheet()
{
    RunSteps(s_, *ctx_).begin_sheet(*text_);
    card_no_ = 1;
    flush_errors();
    if (header_rows_ > 0) header_pass();
}

void ProductionRun::cut_marks(double x, double y, double w, double h, double bleed, double offset,
                              double length, std::int64_t column, std::int64_t row)
{
    vd::render::cut_marks(*ctx_, x, y, w, h, bleed, offset, length, column, row);
}

void ProductionRun::cross_hair(double x, double y, double w, double h) { vd::render::cross_hair(*ctx_, x, y, w, h); }

void ProductionRun::card_step()
{
    pdf_->SaveGraphicState();
    rc_.u_array.clear();
    if (s_.m_layout) RunSteps(s_, *ctx_).place_card(rc_.shc, rc_.shr, card_no_);
}

void ProductionRun::template_page()
{
    const bool clip = s_.m_layout && s_.m_place_template;
    if (clip) {
        pdf_->SaveGraphicState();
        pdf_->Rectangle(0, 0, ctx_->pw, ctx_->ph, 10);
        pdf_->ClipPath(1, 10);
    }
    if (s_.m_place_template) {
        std::int64_t h = template_handle_;
        if (s_.m_use_as_template)
            h = template_index_ < static_cast<std::int64_t>(template_pages_.size())
                    ? template_pages_[static_cast<size_t>(template_index_)]
                    : -1;
        if (h >= 0) pdf_->PlaceTemplateEx(h, 0, 0, ctx_->pw, ctx_->ph);
    }
    if (!s_.m_use_as_template && !listed_pages_.contains(QString::number(rc_.cv))) return;
    if (s_.m_number_selected) rc_.page_no = whole(double(rc_.page_no) + val(s_.m_skip));
    var_head_ = 0;
    rc_.vars.clear();
    rc_.cr = 0;
    card_field_loop();
}

void ProductionRun::header_pass()
{
    pdf_->SaveGraphicState();
    const double kept_w = ctx_->pw, kept_h = ctx_->ph;
    ctx_->pw = pt(s_.m_sheetx);
    ctx_->ph = pt(s_.m_sheety);
    var_head_ = 1;
    rc_.vars.clear();
    ++rc_.sheet_no;
    clip_depth_ = 0;
    const std::int64_t count = static_cast<std::int64_t>(s_.m_var.size());
    for (rc_.cr = 0; rc_.cr < count; ++rc_.cr) {
        const QString& type = ctx_->m_var[static_cast<size_t>(rc_.cr)].value(0);
        if (!is_header(type)) continue;
        dispatch_->draw(type.mid(2), true);
        flush_errors();
    }
    while (clip_depth_ > 0) {
        pdf_->RestoreGraphicState();
        --clip_depth_;
    }
    ctx_->pw = kept_w;
    ctx_->ph = kept_h;
    pdf_->RestoreGraphicState();
}

void ProductionRun::card_field_loop()
{
    clip_depth_ = 0;
    const std::int64_t count = static_cast<std::int64_t>(ctx_->m_var.size());
    for (rc_.cr = 0; rc_.cr < count; ++rc_.cr) {
        QStringList& row = ctx_->m_var[static_cast<size_t>(rc_.cr)];
        const QString type = row.value(0);
        if (is_header(type)) continue;
        const QString cond = row.value(11);
        if (!cond.isEmpty()) {
            const bool pass = ctx_->language.get_filter(cond);
            flush_errors();
            if (!pass) continue;
        }
        while (row.size() < 12) row.append(QString());
        const QString saved_x = row[1], saved_y = row[2];
        double n = 0, dx = 0, dy = 0;
        const qsizetype plus = saved_x.indexOf(QLatin1Char('+'));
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
        if (n >= double(kMaxRowRepeat))
            rc_.report_error(QStringLiteral("The row is repeated ") + QString::number(kMaxRowRepeat) +
                             QStringLiteral(" times, not ") + Module1::number_text(n + 1));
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
        row[1] = saved_x;
        row[2] = saved_y;
    }
    while (clip_depth_ > 0) {
        pdf_->RestoreGraphicState();
        --clip_depth_;
    }
}

// ---- Inserted pages ----------------------------------------------------------

void ProductionRun::inserted_page(std::int64_t page, std::int64_t handle, bool place)
{
    pdf_->Append();
    text_->create_spot();
    flush_errors();
    // The boxes are read from the template, whatever import file a field
    // opened since.
    pdf_->ReOpenImportFile(template_file_);
    std::int64_t rotation = 0;
    card_size(page, ctx_->pw, ctx_->ph, rotation);
    pdf_->SetPageWidth(ctx_->pw);
    pdf_->SetPageHeight(ctx_->ph);
    if (place && handle >= 0) pdf_->PlaceTemplateEx(handle, 0, 0, ctx_->pw, ctx_->ph);
    pdf_->SetColorSpace(1);
    // The graphic states saved on the page before were closed with it: the
    // card's own state is saved again here for the close of the card to
    // restore, and an open clip no longer needs its "End Clip".
    pdf_->SaveGraphicState();
    clip_depth_ = 0;
}

void ProductionRun::next_page_row()
{
    if (s_.m_layout) return;
    pdf_->EndPage();
    const QString text = ctx_->cell(7).trimmed();
    if (text.isEmpty()) ++template_index_;
    else template_index_ = whole(val(text) - 1);
    if (template_index_ < 0 || template_index_ > static_cast<std::int64_t>(template_pages_.size()) - 1)
        template_index_ = 0;
    std::int64_t handle = -1;
    if (s_.m_place_template)
        handle = s_.m_use_as_template ? template_pages_[static_cast<size_t>(template_index_)] : template_handle_;
    inserted_page(template_index_ + 1, handle, s_.m_place_template);
}

void ProductionRun::add_pages_row()
{
    if (s_.m_layout) return;
    // The page drawn so far is ended by the first page begun (Append ends
    // it): a range that begins no page (pages outside the template, a range
    // running backwards) leaves the card drawing on its page instead of on
    // none.
    std::int64_t first = 0, last = 0;
    page_range(ctx_->cell(7), template_pages_count_, first, last);
    const QString tpl_name = QFileInfo(s_.template_pdf).fileName();
    std::int64_t pages = 0;
    if (last - first + 1 > kMaxInsertedPages)
        rc_.report_error(QStringLiteral("Add Pages inserts at most ") + QString::number(kMaxInsertedPages) +
                         QStringLiteral(" pages"));
    for (std::int64_t i = first; i <= last && pages < kMaxInsertedPages; ++i, ++pages) {
        const QString missing = QStringLiteral("Card ") + QString::number(rc_.cv) + QStringLiteral(" : Page : ") +
                                QString::number(i + 1) + QStringLiteral(" of PDF ") + tpl_name +
                                QStringLiteral(" not found");
        // A page outside the template has no box to size a page after.
        if (i < 0 || i >= template_pages_count_) {
            write_error(missing);
            continue;
        }
        if (s_.m_place_template) {
            if (i > static_cast<std::int64_t>(template_pages_.size()) - 1) {
                inserted_page(i + 1, -1, false);
                write_error(missing);
            } else {
                inserted_page(i + 1, template_pages_[static_cast<size_t>(i)], true);
            }
        } else {
            inserted_page(i + 1, template_handle_, true);
        }
    }
}

// ---- Close of a card -----------------------------------------------------------

void ProductionRun::close_card()
{
    if (s_.m_layout && s_.m_place_template) pdf_->RestoreGraphicState();
    if (equals(s_.m_reg_mark, u"Cut Marks")) {
        pdf_->SetLineWidth(s_.m_rm_stroke);
        cut_marks(0, 0, pt(s_.m_cardx), pt(s_.m_cardy), pt(s_.m_bleed), spt(s_.m_rm_offset), pt(s_.m_rm_width), 0, 0);
        pdf_->SetLineWidth(1);
    }
    pdf_->RestoreGraphicState();
    if (s_.m_layout) {
        ++card_no_;
        advance_grid();
    } else {
        pdf_->EndPage();
    }
}

void ProductionRun::advance_grid()
{
    if (RunSteps(s_, *ctx_).advance_grid(rc_.shc, rc_.shr)) pdf_->EndPage();
}

// ---- Output split and end of run ---------------------------------------------

void ProductionRun::split_output()
{
    flush_errors();
    // The import files stay open (and parsed) for the next file: a template
    // or a placed PDF is read once per run.
    if (!pdf_->CloseFile()) stop(QStringLiteral("Unable to write ") + QFileInfo(output_file_).fileName());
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
