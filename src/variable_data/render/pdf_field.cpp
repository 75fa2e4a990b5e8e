#include "variable_data/render/pdf_field.h"

#include <cmath>

#include "platform/pdf/pdf_engine.h"
#include "shared/pdf_helpers.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/shape_common.h"

namespace vd::render {

using namespace marks_detail;

namespace {

std::int64_t reference_page(const QString& ref) {
    const qsizetype open = ref.indexOf(QLatin1Char('('));
    if (open < 0) return 1;
    const qsizetype close = ref.indexOf(QLatin1Char(')'), open + 1);
    const QString inner = close < 0 ? ref.mid(open + 1) : ref.mid(open + 1, close - open - 1);
    const double n = std::trunc(num(inner));
    if (n == 0 || !std::isfinite(n)) return 1;
    return n < -1e15 ? -1 : std::int64_t(n);
}

QString not_found(const RenderContext& ctx, const QString& name) {
    return QStringLiteral("Card ") + QString::number(ctx.run.cv) + QStringLiteral(" : PDF ") + name +
           QStringLiteral(" not found");
}

// Steps shared by both fields: anchor, frame, offsets and the row of copies.
// False when a copy could not be placed.
bool place_copies(RenderContext& ctx, std::int64_t tmpl, double W, double H) {
    pdf::PdfEngine& p = *ctx.pdf;
    enter_anchor(ctx);
    double ox = 0, oy = 0;
    frame_origin(ctx, W, H, ox, oy);
    const CopyRow row = copy_row(ctx, ctx.cell(1));
    bool placed = true;
    for (std::int64_t k = 1; k <= row.count; ++k) {
        placed = p.PlaceTemplateEx(tmpl, ox, oy, W, H) && placed;
        ox += row.dx;
        oy += row.dy;
        ctx.yield();
    }
    p.RestoreGraphicState();
    return placed;
}

}  // namespace

PdfReference pdf_reference(const QString& ref) { return PdfReference{field(ref, u'(', 1), reference_page(ref)}; }

QString unreadable_page_line(std::int64_t card, const QString& name, std::int64_t page) {
    return QStringLiteral("Card ") + QString::number(card) + QStringLiteral(" : Page : ") + QString::number(page) +
           QStringLiteral(" of PDF ") + name + QStringLiteral(" cannot be read");
}

qsizetype PdfFunctionPages::find(const QString& text) const {
    for (qsizetype i = 0; i < m_cpdfn.size(); ++i)
        if (m_cpdfn[i].compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void imported_page_size(pdf::PdfEngine& pdf, std::int64_t page, double& width, double& height) {
    const auto s = Module1::shown_page_size(pdf.GetInBBox(0, 2), pdf.GetInBBox(0, 4), pdf.GetInOrientation(page));
    width = s ? s->width : 0;
    height = s ? s->height : 0;
}

bool prepare_pdf_functions(RenderContext& ctx, PdfFunctionPages& pages, QString* problem) {
    pages.clear();
    for (const QStringList& row : ctx.m_var) {
        if (row.isEmpty()) continue;
        QString type = row[0];
        if (type.startsWith(QLatin1String("H_"), Qt::CaseInsensitive)) type = type.mid(2);
        if (!same(type, u"PDF Function")) continue;
        const QString text = row.size() > 7 ? row[7] : QString();
        if (pages.find(text) >= 0) continue;
        pages.m_cpdfn << text;
        pages.m_cpdf << field(text, u'(', 1);
        const double n = std::trunc(num(field(field(text, u'(', 2), u')', 1)));
        pages.m_cpdfp.push_back(n > 0 && n < 1e15 ? std::int64_t(n) : 1);
    }
    pdf::PdfEngine& p = *ctx.pdf;
    for (qsizetype i = 0; i < pages.m_cpdfn.size(); ++i) {
        const QString& name = pages.m_cpdf[i];
        const QString file = file_beside_template(ctx, name);
        pages.cpdf_file << file;
        const std::int64_t page = pages.m_cpdfp[size_t(i)];
        const std::int64_t handle = file.isEmpty() ? -1 : p.OpenImportFile(file, 0, QString());
        const std::int64_t tmpl = handle < 0 ? -1 : p.ImportPage(page);
        if (tmpl < 0) {
            if (problem) *problem = QStringLiteral("PDF ") + name + QStringLiteral(" not found");
            return false;
        }
        double w = 0, h = 0;
        imported_page_size(p, page, w, h);
        pages.cpdf_handle.push_back(handle);
        pages.cpdf_template.push_back(tmpl);
        pages.cpdf_width.push_back(w);
        pages.cpdf_height.push_back(h);
        pages.cpdf_rot.push_back(p.GetInOrientation(page));
    }
    return true;
}

void write_var_pdf(RenderContext& ctx) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;
    QString ref = ctx.language.get_text(ctx.cell(7), ctx.record());
    if (silent_file_name(field(ref, u'(', 1))) return;
    if (ref.contains(QLatin1String("@@"))) ref = ctx.language.call_function(ref);
    const auto [name, page] = pdf_reference(ref);
    const QString file = file_beside_template(ctx, name);
    if (file.isEmpty()) {
        error_line(ctx, not_found(ctx, name));
        return;
    }
    // The run's reading, where it has one: the file is read once for all
    // the cards, whichever engine draws them (opening it, unchanged on the
    // disk, gives that reading).
    if (ctx.shared_import)
        if (const pdf::SharedImportFile shared = ctx.shared_import(file); !shared.empty()) p.AdoptImportFile(shared);
    // The engine keeps one import per file and one template per page, so a
    // page named on every card is stored once in the output.
    const std::int64_t handle = p.OpenImportFile(file, 0, QString());
    const std::int64_t tmpl = handle < 0 ? -1 : p.ImportPage(page);
    double pw = 0, ph = 0;
    if (tmpl >= 0) imported_page_size(p, page, pw, ph);
    if (handle >= 0 && tmpl < 0 && page >= 1 && page <= p.GetInPageCount()) {
        // A page of the file that cannot be carried into the output.
        error_line(ctx, unreadable_page_line(ctx.run.cv, name, page));
        return;
    }
    if (tmpl < 0 || !(pw > 0) || !(ph > 0)) {
        // Not a PDF, or no such page: reported, not placed.
        error_line(ctx, not_found(ctx, name + QStringLiteral("(") + QString::number(page) +
                                           QStringLiteral(")")));
        return;
    }
    double W = upts(ctx, num(ctx.cell(5)));
    double H = upts(ctx, num(ctx.cell(6)));
    fit_size(ctx, W, H, pw, ph);
    if (!place_copies(ctx, tmpl, W, H)) error_line(ctx, unreadable_page_line(ctx.run.cv, name, page));
}

void write_var_fpdf(RenderContext& ctx, const PdfFunctionPages& pages) {
    if (!ctx.pdf) return;
    const QString typed = ctx.cell(7);
    const QString name = field(ctx.language.get_text(typed, ctx.record()), u'(', 1);
    if (file_beside_template(ctx, name).isEmpty()) {
        error_line(ctx, not_found(ctx, name));
        return;
    }
    const qsizetype i = pages.find(typed);
    if (i < 0 || size_t(i) >= pages.cpdf_template.size()) {
        // The run imported no page for this text.
        error_line(ctx, not_found(ctx, name));
        return;
    }
    const double pw = pages.cpdf_width[size_t(i)], ph = pages.cpdf_height[size_t(i)];
    double W = upts(ctx, num(ctx.cell(5)));
    double H = upts(ctx, num(ctx.cell(6)));
    if (pw > 0 && ph > 0) complete_size(W, H, pw, ph);
    // The run reported a page it could not import; one it imported but that
    // cannot be placed is reported here.
    const std::int64_t tmpl = pages.cpdf_template[size_t(i)];
    if (!place_copies(ctx, tmpl, W, H) && tmpl >= 0)
        error_line(ctx, unreadable_page_line(ctx.run.cv, pages.m_cpdf.value(i), pages.m_cpdfp[size_t(i)]));
}

}  // namespace vd::render
