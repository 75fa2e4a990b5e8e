// The earlier run: its frame, the checks before the run, the output and
// error files, the placed PDFs and the template, the running numbers, the
// numbered output files and the end of the run.

#include "earlier/old_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include <cmath>
#include <exception>

#include "earlier/old_run_common.h"
#include "platform/files/safe_file.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/page_list.h"
#include "variable_data/job/data_check.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/run/field_dispatch.h"
#include "variable_data/run/run_steps.h"

namespace earlier {

using namespace old_run_detail;

namespace {

// The system tokens that, written between the markers, need no data file.
const char* const kTokens[] = {"$infile", "$outfile", "$datafile", "$page", "$auto",   "$eauto", "$number",
                               "$enumber", "$skip",   "$skip-",    "$+1",   "$-1",     "$stack", "$row",
                               "$col",     "$var1",   "$var2",     "$var3", "$restore", "$infile"};

bool whole_and_positive(const QString& count)
{
    const double v = val(count);
    return v >= 1 && v == std::trunc(v);
}

bool on_window_thread()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

bool needs_data_file(const QString& text, const QString& start_marker, const QString& end_marker,
                     const QStringList& constants)
{
    // Without both markers a text holds no reference.
    if (start_marker.isEmpty() || end_marker.isEmpty()) return false;
    QString t = text;
    for (const char* token : kTokens)
        t.remove(start_marker + QLatin1String(token) + end_marker, Qt::CaseInsensitive);
    for (const QString& name : constants) t.remove(start_marker + name + end_marker, Qt::CaseInsensitive);
    // The end marker in any letter case; a "$number+" or "$number-" with
    // none after it ends the text there.
    const vdjob::ArgumentRules rules{Qt::CaseInsensitive, true};
    for (const char* prefix : {"$number+", "$number-"})
        vdjob::remove_arguments(t, start_marker + QLatin1String(prefix), end_marker, rules);
    return t.contains(start_marker) && t.contains(end_marker);
}

OldRun::OldRun(vd::run::RunSettings settings, std::shared_ptr<vd::run::RunProgress> progress)
    : s_(std::move(settings)), progress_(std::move(progress)), pdf_(std::make_unique<pdf::PdfEngine>())
{
    if (!progress_) progress_ = std::make_shared<vd::run::RunProgress>();
    vd::run::fill_run_context(rc_, s_);
    s_.filedata.clear();
    ctx_ = std::make_unique<vd::render::RenderContext>(rc_);
    ctx_->pdf = pdf_.get();
    ctx_->m_var = s_.m_var;
    for (QStringList& row : ctx_->m_var)
        while (row.size() < 12) row.append(QString());
    ctx_->pref_unit = s_.pref_unit;
    ctx_->spot_file = s_.spot_file;
    text_ = std::make_unique<vd::render::TextRenderer>(*ctx_);
    dispatch_ = std::make_unique<vd::run::FieldDispatch>(
        vd::run::DispatchParts{*ctx_, *text_, s_, placed_, dispatch_clips_});
}

OldRun::~OldRun() = default;

void OldRun::stop(const QString& message) { throw Stop{message}; }

void OldRun::check_stop()
{
    if (progress_->stop_requested.load())
        stop(QStringLiteral("The run was stopped at card ") + QString::number(rc_.cv) + QStringLiteral("."));
}

void OldRun::run()
{
    if (on_window_thread()) {
        progress_->fail(QStringLiteral("The earlier run works on a thread of its own, not on the windows' thread."));
        return;
    }
    QString failure;
    try {
        run_job();
        return;
    } catch (const Stop& s) {
        failure = s.message;
    } catch (const std::exception& e) {
        failure = QStringLiteral("The run stopped at card ") + QString::number(rc_.cv) + QStringLiteral(": ") +
                  QString::fromLocal8Bit(e.what());
    }
    cleanup_after_stop();
    progress_->fail(failure);
}

// The error file stays with what it holds; the output in work is discarded
// unwritten (so no half-made file is left), and the import files close.
void OldRun::cleanup_after_stop()
{
    flush_errors();
    vd::run::discard_run(*pdf_, error_file_.get(), error_open_);
    output_open_ = false;
    progress_->error_count.store(error_count_);
}

void OldRun::run_job()
{
    checks();
    open_files();
    placed_pages();
    open_template(true);
    if (inputs_read_) inputs_read_();
    numbering();
    record_loop();
    end_of_run();
}

// ---- Checks before the run -------------------------------------------------

void OldRun::checks()
{
    const auto& var = ctx_->m_var;
    if (s_.m_layout) {
        for (const QStringList& row : var)
            if (equals(row[0], u"Next Page")) stop(QStringLiteral("Next Page type not allowed in Layout Generation"));
    }
    if (s_.m_use_as_template && val(s_.m_pg_qty) < 1) stop(QStringLiteral("Quantity not specified."));
    digits_ = static_cast<int>(std::clamp<std::int64_t>(whole(val(s_.m_digits)), 0, 64));
    header_count_ = 0;
    for (const QStringList& row : var)
        if (is_header(row[0])) ++header_count_;
    QStringList constants;
    for (const auto& entry : s_.konstant.entries()) constants.append(entry.first);
    for (const QStringList& row : var) {
        rc_.v_start = s_.m_var_start;
        rc_.v_end = s_.m_var_end;
        if (needs_data_file(row[7], rc_.v_start, rc_.v_end, constants)) {
            data_needed_ = true;
            break;
        }
    }
    if (data_needed_ && s_.data_file.isEmpty()) stop(QStringLiteral("Please select Data file."));
    // A card only begins a sheet at a corner of a grid of whole cells.
    const QString& c = s_.m_start;
    if (!equals(c, u"TL") && !equals(c, u"TR") && !equals(c, u"BL") && !equals(c, u"BR"))
        stop(QStringLiteral("The start corner ") + c + QStringLiteral(" is not TL, TR, BL or BR."));
    if ((s_.m_layout || s_.m_cut_stack) && (!whole_and_positive(s_.m_rows) || !whole_and_positive(s_.m_cols)))
        stop(QStringLiteral("Rows and Columns should be whole numbers of 1 or more."));
    if (s_.template_pdf.isEmpty()) stop(QStringLiteral("Select Template PDF file"));
    if (!QFileInfo(s_.template_pdf).isFile())
        stop(QStringLiteral("Unable to open ") + QFileInfo(s_.template_pdf).fileName());
}

// ---- Output and error files ------------------------------------------------

void OldRun::open_files()
{
    const vd::run::RunSteps steps(s_, *ctx_);
    back_suffix_ = s_.m_reverse ? QStringLiteral("_Back") : QString();
    file_number_ = 1;
    qty_per_file_ = whole(val(s_.m_qty_per_file));
    pdf_out_ = steps.output_name(1, qty_per_file_, back_suffix_);
    error_path_ = QDir(QFileInfo(s_.template_pdf).absolutePath()).filePath(QStringLiteral("error.txt"));
    progress_->set_files(pdf_out_, error_path_);
    // Before anything is deleted or written: no output and not the error
    // file may replace a file the job reads; files named by data are checked
    // as the fields find them.
    files_.set_outputs(pdf_out_, qty_per_file_, error_path_);
    if (const QString problem = files_.add_job_inputs(s_, rc_.v_start); !problem.isEmpty()) stop(problem);
    ctx_->input_hook = [this](const QString& file) {
        if (const QString problem = files_.add_input(file); !problem.isEmpty()) stop(problem);
    };
    // An old error file goes before the constants are checked.
    if (QFileInfo::exists(error_path_)) {
        const QString problem = vd::run::open_error_file(error_file_, error_path_);
        error_file_.reset();
        if (!problem.isEmpty()) stop(problem);
    }
    for (const auto& entry : s_.konstant.entries())
        if (rc_.head.contains(entry.first, Qt::CaseInsensitive))
            stop(QStringLiteral("Constant field ") + entry.first + QStringLiteral(" clashes with variable data."));
    const QString problem = vd::run::open_error_file(error_file_, error_path_);
    if (!problem.isEmpty()) stop(problem);
    error_open_ = true;
    error_count_ = 0;
    progress_->error_count.store(0);
    vd::run::set_run_flags(*pdf_);
    begin_output(pdf_out_);
}

void OldRun::write_error(const QString& line)
{
    // A failed write is kept by the file and reported at the end.
    if (error_open_) error_file_->write(line.toUtf8() + '\n');
    ++error_count_;
    progress_->error_count.store(error_count_);
}

void OldRun::flush_errors()
{
    for (const QString& line : std::as_const(rc_.error_lines)) write_error(line);
    rc_.error_lines.clear();
}

// ---- Placed PDFs and the template -------------------------------------------

void OldRun::placed_pages()
{
    QString problem;
    if (vd::render::prepare_pdf_functions(*ctx_, placed_, &problem)) return;
    const QString line = QStringLiteral("Card ") + QString::number(rc_.cv) + QStringLiteral(" : ") + problem;
    write_error(line);
    stop(line);
}

void OldRun::open_template(bool size_cards)
{
    const QString name = QFileInfo(s_.template_pdf).fileName();
    template_file_ = pdf_->OpenImportFile(s_.template_pdf, 0, QString());
    if (template_file_ < 0) stop(QStringLiteral("Unable to open ") + name);
    template_page_count_ = pdf_->GetInPageCount();
    const QStringList selected =
        Module1::get_page_list(s_.m_pg_no, template_page_count_).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Pages that give no template are reported for the cards that place
    // them, each with its number; here, before any card, nothing is written.
    const auto import_quietly = [this](std::int64_t page) {
        return vd::run::import_template_page(*pdf_, page, template_page_count_, s_.template_pdf, rc_.cv,
                                             [](const QString&) {});
    };
    std::int64_t size_page = 1;
    if (s_.m_use_as_template) {
        if (selected.isEmpty()) stop(QStringLiteral("No template page is selected in Pages."));
        template_pages_ = selected;
        template_handles_.clear();
        for (const QString& entry : std::as_const(template_pages_))
            template_handles_.push_back(import_quietly(whole(val(entry))));
        size_page = whole(val(template_pages_.first()));
    } else {
        // Each record imports its own page again (record_template).
        template_handle_ = import_quietly(1);
    }
    if (size_page < 1 || size_page > template_page_count_)
        stop(QStringLiteral("Page ") + QString::number(size_page) + QStringLiteral(" of ") + name +
             QStringLiteral(" not found"));
    if (!size_cards) return;
    std::int64_t rotation = 0;
    vd::run::RunSteps(s_, *ctx_).card_size(size_page, ctx_->pw, ctx_->ph, rotation);
    if (!s_.m_use_as_template) {
        listed_pages_ = selected;
        s_.m_pg_qty = QString::number(template_page_count_);
    }
}

std::int64_t OldRun::import_template_page(std::int64_t page)
{
    return vd::run::import_template_page(*pdf_, page, template_page_count_, s_.template_pdf, rc_.cv,
                                         [this](const QString& line) { write_error(line); });
}

std::int64_t OldRun::card_template(std::size_t index)
{
    const std::int64_t handle = template_handles_[index];
    if (handle < 0)
        write_error(vd::run::template_page_error(rc_.cv, whole(val(template_pages_[qsizetype(index)])),
                                                 template_page_count_, s_.template_pdf));
    return handle;
}

void OldRun::numbering()
{
    vd::run::CardNumbers numbers = vd::run::number_cards(s_, digits_, [this] { check_stop(); }, true);
    auto_number_ = std::move(numbers.auto_number);
    data_sequence_ = std::move(numbers.data_sequence);
    rc_.m_pg_qty = s_.m_pg_qty;
}

// ---- Output files ------------------------------------------------------------

void OldRun::begin_output(const QString& file)
{
    if (const QString problem = files_.check_output(file); !problem.isEmpty()) stop(problem);
    ctx_->spots.reset();
    if (!pdf_->CreateNewPDF(file)) stop(QStringLiteral("Unable to create ") + QFileInfo(file).fileName());
    output_open_ = true;
    output_file_ = file;
    rc_.pdf_out = file;
}

// Writes the output in work when it holds a page; one without a page is
// discarded, never written.
void OldRun::close_output()
{
    if (!output_open_) return;
    output_open_ = false;
    if (pdf_->GetPageCount() > 0) {
        // Writing ends the document; the import files stay parsed for the
        // next numbered file.
        if (!pdf_->CloseFile()) stop(QStringLiteral("Unable to write ") + QFileInfo(output_file_).fileName());
        outputs_.append(output_file_);
    } else {
        pdf_->FreePDF();
    }
}

// The next numbered output file, on a fresh sheet, with the template and the
// placed pages imported for it.
void OldRun::split_output()
{
    flush_errors();
    pdf_->EndPage();
    close_output();
    ++file_number_;
    const QString next = vd::run::RunSteps(s_, *ctx_).output_name(file_number_, qty_per_file_, back_suffix_);
    if (rc_.cv >= sides_) return;
    begin_output(next);
    rc_.shc = first_c_;
    rc_.shr = first_r_;
    card_no_ = 1;
    placed_pages();
    open_template(false);
}

void OldRun::end_of_run()
{
    flush_errors();
    const bool error_written = error_file_->commit();
    error_open_ = false;
    if (!error_written) stop(QStringLiteral("Unable to write error.txt"));
    close_output();
    pdf_->CloseImportFile();
    if (outputs_.isEmpty())
        stop(QStringLiteral("No page was produced: ") + QFileInfo(pdf_out_).fileName() +
             QStringLiteral(" was not written."));
    progress_->cv.store(rc_.cv);
    progress_->error_count.store(error_count_);
    progress_->finish();
}

}  // namespace earlier
