#include "variable_data/run/run_steps.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/files/old_output.h"
#include "platform/files/resolved_file.h"
#include "platform/files/safe_file.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/helpers.h"
#include "shared/pdf_helpers.h"
#include "shared/units.h"
#include "variable_data/language/field_language.h"
#include "variable_data/language/numbers.h"
#include "variable_data/render/marks.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/pdf_field.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/text_renderer.h"

namespace vd::run {

namespace {

double val(QStringView text) { return Module1::read_number(text); }

using vd::language::whole_part;
std::int64_t whole(double v) { return std::isfinite(v) ? whole_part(v) : 0; }
std::int64_t ceil_whole(double v) { return whole(std::ceil(v)); }

bool equals(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

double RunSteps::pt_value(double value) const
{
    // The card's cells come again on every card: the context remembers them.
    if (ctx_.pref_unit == s_.pref_unit) return ctx_.unsigned_points(value);
    return val(Module1::points(value, s_.pref_unit));
}
double RunSteps::pt(const QString& length) const { return pt_value(val(length)); }
double RunSteps::spt(const QString& length) const { return val(Module1::spoints(val(length), s_.pref_unit)); }

QString RunSteps::output_name(std::int64_t file_number, std::int64_t qty_per_file, const QString& back_suffix) const
{
    const QFileInfo tpl(s_.template_pdf);
    const QString ending = qty_per_file == 0 && file_number == 1
                               ? QStringLiteral("_variable.pdf")
                               : QStringLiteral("_variable_") + QString::number(file_number) + QStringLiteral(".pdf");
    if (s_.data_file.isEmpty())
        return QDir(tpl.absolutePath()).filePath(tpl.completeBaseName() + back_suffix + ending);
    const QFileInfo data(s_.data_file);
    return QDir(data.absolutePath())
        .filePath(tpl.completeBaseName() + QLatin1Char('_') + data.completeBaseName() + back_suffix + ending);
}

void RunSteps::card_size(std::int64_t page, double& w, double& h, std::int64_t& rotation) const
{
    pdf::PdfEngine& pdf = *ctx_.pdf;
    rotation = pdf.GetInOrientation(page);
    const auto s = Module1::shown_page_size(pdf.GetInBBox(page, 2), pdf.GetInBBox(page, 4), rotation);
    w = s ? s->width : 0;
    h = s ? s->height : 0;
}

std::int64_t RunSteps::copy_count(const vd::RunContext& rc) const
{
    const double mult = val(s_.m_multiples);
    if (s_.m_qty_field_name.isEmpty()) return whole(mult);
    if (mult <= 0) return 0;
    qsizetype index = -1;
    for (qsizetype i = 0; i < rc.head.size(); ++i)
        if (equals(rc.head[i], s_.m_qty_field_name)) { index = i; break; }
    if (index < 0) return 0;
    // One field read where it stands: a record of millions of fields split
    // into a list for it would cost some thirty times its size a card.
    const double q = val(Module1::tab_field(rc.var_data, index));
    return whole(std::ceil(q / mult) * mult);
}

std::int64_t RunSteps::copy_count(const vd::RunContext& rc, std::int64_t most, QString* problem) const
{
    const std::int64_t copies = copy_count(rc);
    if (copies <= most) return copies;
    if (problem)
        *problem = QStringLiteral("Card ") + QString::number(rc.cv) + QStringLiteral(" : ") + QString::number(copies) +
                   QStringLiteral(" copies asked for; ") + QString::number(most) + QStringLiteral(" drawn");
    return most;
}

void RunSteps::start_cell(std::int64_t& column, std::int64_t& row) const
{
    const std::int64_t cols = whole(val(s_.m_cols));
    const std::int64_t rows = whole(val(s_.m_rows));
    const QString& c = s_.m_start;
    if (equals(c, u"BL")) { column = 1; row = 1; }
    else if (equals(c, u"BR")) { column = cols; row = 1; }
    else if (equals(c, u"TL")) { column = 1; row = rows; }
    else if (equals(c, u"TR")) { column = cols; row = rows; }
    else { column = 1; row = 1; }
}

bool RunSteps::advance_grid(std::int64_t& column, std::int64_t& row) const
{
    const std::int64_t cols = whole(val(s_.m_cols));
    const std::int64_t rows = whole(val(s_.m_rows));
    const bool row_wise = equals(s_.m_colrow, u"Row Wise");
    const QString& c = s_.m_start;
    const bool top = equals(c, u"TL") || equals(c, u"TR");
    const bool right = equals(c, u"BR") || equals(c, u"TR");
    auto step_col = [&]() {
        // True when the column ran past its edge (and was reset).
        if (right) {
            if (--column < 1) { column = cols; return true; }
        } else if (++column > cols) { column = 1; return true; }
        return false;
    };
    auto step_row = [&]() {
        if (top) {
            if (--row < 1) { row = rows; return true; }
        } else if (++row > rows) { row = 1; return true; }
        return false;
    };
    const bool past = row_wise ? step_col() : step_row();
    if (!past) return false;
    return row_wise ? step_row() : step_col();
}

void RunSteps::place_card(std::int64_t column, std::int64_t row, std::int64_t card_no) const
{
    pdf::PdfEngine& pdf = *ctx_.pdf;
    const double x = pt(s_.m_marginl) + double(column - 1) * (pt(s_.m_gutterx) + ctx_.pw);
    const double y = pt(s_.m_marginb) + double(row - 1) * (pt(s_.m_guttery) + ctx_.ph);
    pdf.TranslateCoords(x, y);
    const std::int64_t a = card_no >= 1 && card_no <= static_cast<std::int64_t>(s_.m_orient.size())
                               ? s_.m_orient[static_cast<size_t>(card_no - 1)]
                               : 0;
    if (a > 0) Module1::page_rotate(pdf, a, ctx_.pw, ctx_.ph);
    if (column == 1) row_marks();
}

void RunSteps::begin_sheet(vd::render::TextRenderer& text) const
{
    pdf::PdfEngine& pdf = *ctx_.pdf;
    pdf.Append();
    pdf.SetColorSpace(1);
    text.create_spot();
    if (s_.m_layout) {
        pdf.SetPageWidth(pt(s_.m_sheetx));
        pdf.SetPageHeight(pt(s_.m_sheety));
    } else {
        pdf.SetPageWidth(ctx_.pw);
        pdf.SetPageHeight(ctx_.ph);
    }
    if (equals(s_.m_reg_mark, u"Outer Cut")) outer_cut();
}

void RunSteps::outer_cut() const
{
    pdf::PdfEngine& pdf = *ctx_.pdf;
    pdf.SetLineWidth(s_.m_rm_stroke);
    pdf.SaveGraphicState();
    pdf.TranslateCoords(pt(s_.m_marginl), pt(s_.m_marginb));
    const double rows = val(s_.m_rows), cols = val(s_.m_cols);
    const double cw = pt(s_.m_cardx), ch = pt(s_.m_cardy);
    const double bleed = pt(s_.m_bleed), offset = spt(s_.m_rm_offset), length = pt(s_.m_rm_width);
    const double step_x = cw + pt(s_.m_gutterx), step_y = ch + pt(s_.m_guttery);
    for (std::int64_t i = 1; double(i) <= rows && i <= 10000; ++i) {
        pdf.SaveGraphicState();
        for (std::int64_t j = 1; double(j) <= cols && j <= 10000; ++j) {
            vd::render::cut_marks(ctx_, 0, 0, cw, ch, bleed, offset, length, j, i);
            pdf.TranslateCoords(step_x, 0);
        }
        pdf.RestoreGraphicState();
        pdf.TranslateCoords(0, step_y);
    }
    pdf.RestoreGraphicState();
    pdf.SetLineWidth(1);
}

void RunSteps::row_marks() const
{
    pdf::PdfEngine& pdf = *ctx_.pdf;
    const double cols = val(s_.m_cols);
    const double row_w = pt_value(val(s_.m_cardx) * cols + val(s_.m_gutterx) * (cols - 1));
    const double card_h = pt(s_.m_cardy);
    const QString& kind = s_.m_reg_mark;
    const QString& align = s_.m_rm_align;
    const double W = pt(s_.m_rm_width), H = pt(s_.m_rm_height), B = pt(s_.m_bleed);
    if (equals(kind, u"Rectangle")) {
        const double E = pt(s_.m_rm_offset);
        const double D = pt_value(val(s_.m_rm_width) + val(s_.m_rm_offset));
        double y;
        if (equals(align, u"Die Top")) y = card_h - B - H;
        else if (equals(align, u"Design Top")) y = card_h - H;
        else if (equals(align, u"Die Bottom")) y = B;
        else if (equals(align, u"Design Bottom")) y = 0;
        else return;
        pdf.Rectangle(-D, y, W, H, 3);
        pdf.Rectangle(E + row_w, y, W, H, 3);
        return;
    }
    const bool circle = equals(kind, u"Circle");
    if (!circle && !equals(kind, u"Cross Hair")) return;
    const double D = pt_value(val(s_.m_rm_width) / 2 + val(s_.m_rm_offset));
    const double Hh = pt_value(val(s_.m_rm_height) / 2);
    double y;
    if (equals(align, u"Die Top")) y = circle ? card_h - B - Hh : card_h - B;
    else if (equals(align, u"Design Top")) y = circle ? card_h - Hh : card_h;
    else if (equals(align, u"Die Bottom")) y = circle ? B + Hh : B;
    else if (equals(align, u"Design Bottom")) y = circle ? Hh : 0;
    else return;
    for (const double x : {-D, row_w + D}) {
        if (circle) pdf.DrawChord(x, y, W, H, 0, 360, 3);
        else vd::render::cross_hair(ctx_, x, y, W, H);
    }
}

QString card_record(const vd::RunContext& rc, const std::vector<std::int64_t>& data_sequence, bool cut_stack,
                    std::int64_t card)
{
    if (rc.filedata.isEmpty()) return {};
    std::int64_t line = card - 1;
    if (cut_stack) line = line < static_cast<std::int64_t>(data_sequence.size()) ? data_sequence[size_t(line)] : -1;
    return line >= 0 && line < rc.filedata.size() ? rc.filedata[line] : QString();
}

void page_range(const QString& text, std::int64_t page_count, std::int64_t& first, std::int64_t& last)
{
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    const QString part1 = dash < 0 ? text : text.left(dash);
    const QString part2 = dash < 0 ? QString() : text.mid(dash + 1).section(QLatin1Char('-'), 0, 0);
    first = whole(val(part1) - 1);
    if (part2.isEmpty()) last = first;
    else if (equals(part2, u"Last") || equals(part2, u"L")) last = page_count - 1;
    else last = whole(val(part2) - 1);
}

void start_record(vd::RunContext& rc, const RunSettings& s, const std::vector<std::int64_t>& data_sequence,
                  int digits)
{
    rc.var_data = card_record(rc, data_sequence, s.m_cut_stack, rc.cv);
    rc.stack_number = card_stack_text(s, digits, data_sequence, rc.cv);
    if (!s.m_number_selected) rc.page_no = whole(double(rc.page_no) + double(whole(val(s.m_skip))));
    if (s.m_save_number) rc.saved_page_number = rc.page_no;
}

bool record_passes(vd::RunContext& rc, const RunSettings& s, vd::language::FieldLanguage& language)
{
    if (s.m_filter.isEmpty()) return true;
    rc.cr = -1;
    return language.get_filter(s.m_filter);
}

bool begin_record(vd::RunContext& rc, const RunSettings& s, vd::language::FieldLanguage& language,
                  const std::vector<std::int64_t>& data_sequence, int digits)
{
    start_record(rc, s, data_sequence, digits);
    return record_passes(rc, s, language);
}

void discard_run(pdf::PdfEngine& pdf, files::SafeFile* error_file, bool& open)
{
    if (open) {
        if (error_file) error_file->commit();
        open = false;
    }
    pdf.FreePDF();
    pdf.CloseImportFile();
}

QString open_error_file(std::unique_ptr<files::SafeFile>& file, const QString& path)
{
    const auto io_message = [&path](const char* what, int code) {
        return Module1::io_error(QLatin1String(what), path, code);
    };
    // An old error file (or a link) stays until the new one replaces it
    // whole at its commit, so a run that is killed leaves the last run's
    // lines; what would keep it from going stops the run now. A folder at
    // the name goes at once, or stops the run.
    const QFileInfo old(path);
    if (old.isDir() && !old.isSymLink()) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(path.toStdString()), ec);
        if (ec) return io_message("Unable to delete existing ", ec.value());
    } else if (old.exists() || old.isSymLink()) {
        if (const int code = files::entry_deletion_error(path)) return io_message("Unable to delete existing ", code);
    }
    file = std::make_unique<files::SafeFile>(path);
    if (!file->open()) return io_message("Unable to create ", file->error_code());
    return {};
}

QString old_outputs_problem(const QString& first_output, std::int64_t qty_per_file, std::int64_t sides)
{
    // The old files of the series, by their numbers: with one file, the
    // first output; with a series, the files of its folder that carry a
    // number of the series (read once, however long the series).
    QMap<std::int64_t, QString> old;
    if (qty_per_file <= 0) {
        old.insert(1, first_output);
    } else {
        const std::int64_t files = std::max<std::int64_t>(1, sides / qty_per_file + (sides % qty_per_file > 0));
        const QFileInfo first(first_output);
        const QString stem = first.fileName().chopped(int(qstrlen("1.pdf")));
        const QDir folder = first.absoluteDir();
        for (const QString& name :
             folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (name.size() <= stem.size() + 4 || !name.startsWith(stem) || !name.endsWith(QLatin1String(".pdf")))
                continue;
            const QStringView number = QStringView(name).mid(stem.size(), name.size() - stem.size() - 4);
            bool ok = false;
            const std::int64_t n = number.toLongLong(&ok);
            if (ok && n >= 1 && n <= files && number == QString::number(n)) old.insert(n, folder.filePath(name));
        }
    }
    for (const QString& path : std::as_const(old)) {
        const QFileInfo file(path);
        if (!file.exists() && !file.isSymLink()) continue;
        if (file.isDir()) return QStringLiteral("Unable to create ") + file.fileName();
        if (files::entry_deletion_error(path) != 0) return QStringLiteral("Unable to write ") + file.fileName();
    }
    return {};
}

QString place_of(const QString& path)
{
    const QFileInfo info(path);
    QString folder = files::canonical_path(info.absolutePath());
    if (folder.isEmpty()) folder = QDir::cleanPath(info.absolutePath());
    return folder + QLatin1Char('/') + info.fileName();
}

void RunFiles::set_outputs(const QString& first_output, std::int64_t qty_per_file, const QString& error_path)
{
    inputs_.clear();
    first_output_ = place_of(first_output);
    qty_per_file_ = qty_per_file;
    error_place_ = place_of(error_path);
}

namespace {

// The number between `stem` and ".pdf" that makes `text` a numbered file
// of a split (INT64_MAX for one past any file a run can write); 0: none.
std::int64_t number_after(QStringView text, QStringView stem)
{
    if (text.size() <= stem.size() + 4 || !text.startsWith(stem) || !text.endsWith(QLatin1String(".pdf"))) return 0;
    const QStringView number = text.mid(stem.size(), text.size() - stem.size() - 4);
    if (number.startsWith(u'0') || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return 0;
    // A number past any file a run can write stands for them all.
    bool ok = false;
    const std::int64_t n = number.toLongLong(&ok);
    return ok ? n : INT64_MAX;
}

// The last component of a place.
QStringView name_of_place(const QString& place) { return QStringView(place).mid(place.lastIndexOf(u'/') + 1); }

}  // namespace

std::int64_t RunFiles::split_number(const QString& place) const
{
    if (qty_per_file_ <= 0) return 0;
    // The numbered files of a split: the first one's name with any number.
    const QString& first = first_output_;
    const qsizetype stem = first.size() - static_cast<qsizetype>(qstrlen("1.pdf"));
    return number_after(place, QStringView(first).left(stem));
}

bool RunFiles::may_be_output(const QString& file) const
{
    // A place is its folder's and the file's own name: an output's place
    // has an output's name, whatever the folder resolves to.
    const QString name = QFileInfo(file).fileName();
    if (name == name_of_place(error_place_)) return true;
    const QStringView first = name_of_place(first_output_);
    if (qty_per_file_ <= 0) return name == first;
    const qsizetype stem = first.size() - static_cast<qsizetype>(qstrlen("1.pdf"));
    return stem < 0 || number_after(name, first.left(stem)) > 0;
}

bool RunFiles::is_output(const QString& file) const { return may_be_output(file) && output_at(place_of(file)); }

bool RunFiles::output_at(const QString& place) const
{
    if (place == error_place_) return true;
    if (qty_per_file_ <= 0) return place == first_output_;
    return split_number(place) > 0;
}

bool RunFiles::written_before(const QString& file, const QString& current) const
{
    // Without a split nothing is resolved; the current file only for a
    // numbered one.
    if (qty_per_file_ <= 0 || !may_be_output(file)) return false;
    const std::int64_t n = split_number(place_of(file));
    return n > 0 && n < split_number(place_of(current));
}

QString RunFiles::input_problem(const QString& file) const
{
    return may_be_output(file) ? problem_at(file, place_of(file)) : QString();
}

QString RunFiles::problem_at(const QString& file, const QString& place) const
{
    if (!output_at(place)) return {};
    const QString name = QFileInfo(file).fileName();
    if (place == error_place_)
        return QStringLiteral("The error file error.txt would replace the input file ") + name + QLatin1Char('.');
    return QStringLiteral("The output ") + name + QStringLiteral(" would replace an input file.");
}

QString RunFiles::add_input(const QString& file)
{
    // The file's place is resolved once, for the check and the entry both.
    QString place = place_of(file);
    if (QString problem = problem_at(file, place); !problem.isEmpty()) return problem;
    inputs_.insert(std::move(place));
    return {};
}

QString RunFiles::add_job_inputs(const RunSettings& s, const QString& data_marker)
{
    QString problem = add_input(s.template_pdf);
    if (problem.isEmpty() && !s.data_file.isEmpty()) problem = add_input(s.data_file);
    const QDir folder(QFileInfo(s.template_pdf).absolutePath());
    for (const QStringList& row : s.m_var) {
        if (!problem.isEmpty()) break;
        QString type = row.value(0);
        if (type.left(2).compare(QLatin1String("H_"), Qt::CaseInsensitive) == 0) type = type.mid(2);
        const QString text = row.value(7);
        QString name;
        if (equals(type, u"PDF Function"))
            name = text.section(QLatin1Char('('), 0, 0);
        else if ((equals(type, u"PDF") || equals(type, u"Image")) && !text.contains(QLatin1String("@@")) &&
                 (data_marker.isEmpty() || !text.contains(data_marker)))
            name = equals(type, u"PDF") ? text.section(QLatin1Char('('), 0, 0) : text;
        if (vd::render::marks_detail::plain_file_name(name)) problem = add_input(folder.filePath(name));
    }
    return problem;
}

QString RunFiles::check_output(const QString& file) const
{
    if (!inputs_.contains(place_of(file))) return {};
    return QStringLiteral("The output ") + QFileInfo(file).fileName() + QStringLiteral(" would replace an input file.");
}

QString template_page_error(std::int64_t card, std::int64_t page, std::int64_t page_count,
                            const QString& template_pdf)
{
    const QString name = QFileInfo(template_pdf).fileName();
    if (page >= 1 && page <= page_count) return vd::render::unreadable_page_line(card, name, page);
    return QStringLiteral("Card ") + QString::number(card) + QStringLiteral(" : Page : ") + QString::number(page) +
           QStringLiteral(" of PDF ") + name + QStringLiteral(" not found");
}

std::int64_t import_template_page(pdf::PdfEngine& pdf, std::int64_t page, std::int64_t page_count,
                                  const QString& template_pdf, std::int64_t card,
                                  const std::function<void(const QString&)>& report)
{
    const std::int64_t handle = pdf.ImportPage(page);
    if (handle < 0) report(template_page_error(card, page, page_count, template_pdf));
    return handle;
}

void set_run_flags(pdf::PdfEngine& pdf)
{
    pdf.SetImportFlags(0x8FFFFFFEu);
    pdf.SetImportFlags2(4);
    pdf.SetUseGlobalImpFiles(true);
    pdf.SetSaveNewImageFormat(true);
    pdf.SetGStateFlags(8, true);
    pdf.SetGStateFlags(1024, false);
    pdf.SetUseTransparency(false);
}

void fill_run_context(vd::RunContext& rc, const RunSettings& s)
{
    rc.filedata = s.filedata;
    rc.head = s.head;
    rc.data_file = s.data_file;
    rc.konstant = s.konstant;
    rc.v_start = s.v_start;
    rc.v_end = s.v_end;
    rc.template_file = s.template_pdf;
    rc.m_digits = s.m_digits;
    rc.m_skip = s.m_skip;
    rc.m_prefix_text = s.m_prefix_text;
    rc.m_suffix_text = s.m_suffix_text;
    rc.m_of_pages = s.m_of_pages;
    rc.m_pg_qty = s.m_pg_qty;
    rc.m_start = s.m_start;
    rc.m_cols = s.m_cols;
    rc.m_rows = s.m_rows;
}

QString card_number_text(const RunSettings& s, int digits, std::int64_t n)
{
    QString text = QString::number(n < 0 ? -n : n);
    if (text.size() < digits) text = text.rightJustified(digits, QLatin1Char('0'));
    if (n < 0) text.prepend(QLatin1Char('-'));
    return s.m_prefix_text + text + s.m_suffix_text;
}

QString card_stack_text(const RunSettings& s, int digits, const std::vector<std::int64_t>& data_sequence,
                        std::int64_t card)
{
    const std::int64_t start = whole(val(s.m_num_start));
    if (s.m_cut_stack) {
        if (card < 1 || card > static_cast<std::int64_t>(data_sequence.size())) return QString();
        return card_number_text(s, digits, start + data_sequence[static_cast<size_t>(card - 1)]);
    }
    std::int64_t step = 0, n = 0;
    if (__builtin_mul_overflow(card - 1, whole(val(s.m_skip)), &step) || __builtin_add_overflow(start, step, &n))
        return QString();
    return card_number_text(s, digits, n);
}

CardNumbers number_cards(RunSettings& s, int digits, const std::function<void()>& check, bool with_texts)
{
    CardNumbers out;
    const std::int64_t start = whole(val(s.m_num_start));
    if (s.m_cut_stack) {
        out.cards_per_page = whole(val(s.m_rows) * val(s.m_cols));
        const std::int64_t sides = ceil_whole(val(s.m_pg_qty) / double(out.cards_per_page));
        s.m_pg_qty = QString::number(sides * out.cards_per_page);
        if (val(s.m_pg_set) == 0) s.m_pg_set = QString::number(sides);
        const std::int64_t S = std::max<std::int64_t>(1, whole(val(s.m_pg_set)));
        const std::int64_t P = out.cards_per_page;
        const std::int64_t sets = ceil_whole(double(sides) / double(S));
        std::int64_t R = sides % S;
        if (R == 0) R = S;
        const std::int64_t wanted = sides * P;
        if (with_texts) out.auto_number.reserve(static_cast<qsizetype>(std::min<std::int64_t>(wanted, 50000000)));
        out.data_sequence.reserve(static_cast<size_t>(std::min<std::int64_t>(wanted, 50000000)));
        for (std::int64_t set = 1; set <= sets; ++set) {
            for (std::int64_t j = 0; j < S; ++j) {
                if (static_cast<std::int64_t>(out.data_sequence.size()) >= wanted) break;
                std::int64_t n = start + (set - 1) * S * P + j;
                for (std::int64_t k = 1; k <= P; ++k) {
                    if (with_texts) out.auto_number.append(card_number_text(s, digits, n));
                    out.data_sequence.push_back(n - start);
                    n += set == sets ? R : S;
                }
            }
            if (check) check();
        }
    } else if (with_texts) {
        const std::int64_t sides = whole(val(s.m_pg_qty));
        std::int64_t n = start;
        const std::int64_t skip = whole(val(s.m_skip));
        out.auto_number.reserve(static_cast<qsizetype>(std::clamp<std::int64_t>(sides, 0, 50000000)));
        for (std::int64_t i = 1; i <= sides; ++i) {
            out.auto_number.append(card_number_text(s, digits, n));
            n += skip;
            if ((i & 0xFFFF) == 0 && check) check();
        }
    }
    return out;
}

}  // namespace vd::run
