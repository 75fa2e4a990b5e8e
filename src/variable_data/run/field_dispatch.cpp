/*
 * Turns the type text of a field row into a drawing call. The constructor fills a hash table with
 * closures that take no arguments, and draw looks one up and runs it, so the row to draw must
 * already stand in the run context's cr. header_pass moves cr over the field table itself and
 * sends the header rows through draw. The clip count is the caller's own variable, shared by
 * reference: the clip entries change it and header_pass closes what is left open.
 */
#include "variable_data/run/field_dispatch.h"

#include "platform/pdf/pdf_engine.h"
#include "variable_data/render/barcode_field.h"
#include "variable_data/render/clip_field.h"
#include "variable_data/render/effects_renderers.h"
#include "variable_data/render/image_field.h"
#include "variable_data/render/marks.h"
#include "variable_data/render/pdf_field.h"
#include "variable_data/render/line_renderer.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/shape_renderer.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/render/transform_renderers.h"
#include "variable_data/run/run_settings.h"
#include "variable_data/run/run_text.h"

namespace vd::run {

namespace {

// Field types of the field table whose renderer is not part of this build.
const QStringList& missing()
{
    static const QStringList types;
    return types;
}

}  // namespace

QStringList FieldDispatch::unavailable_types() { return missing(); }

FieldDispatch::FieldDispatch(const DispatchParts& parts)
    : ctx_(parts.ctx), run_context_(parts.ctx.run), clip_depth_(parts.clip_depth)
{
    // The closures capture these references and outlive the constructor, so the objects behind
    // them must live as long as the dispatch. The PDF object is dereferenced here, so ctx.pdf has
    // to be set before a dispatch is built.
    vd::render::RenderContext& ctx = parts.ctx;
    vd::render::TextRenderer& text = parts.text;
    pdf::PdfEngine& pdf = *ctx.pdf;
    const RunSettings& settings = parts.settings;
    const vd::render::PdfFunctionPages& placed = parts.placed;
    // Held by value in its closure: a later change to the settings does not reach the "Text Para"
    // rows.
    const vd::render::ParaSettings para{settings.m_ignore_linebreak, settings.m_missing_glyph};
    auto add = [this](const char* type, std::function<void()> action) {
        table_.insert(QString::fromLatin1(type).toLower(), std::move(action));
    };
    add("Variable", [&text] { text.write_var_variable(); });
    for (const char* t : {"Text", "Text Kern", "Text Fit"}) add(t, [&text] { text.write_var_text(); });
    add("Text Circle", [&text] { text.write_var_ctext(); });
    add("Text Vertical", [&ctx] { vd::render::write_var_vtext(ctx); });
    add("Text Split", [&ctx] { vd::render::write_var_sptext(ctx); });
    add("Text Swing", [&ctx] { vd::render::write_var_stext(ctx); });
    add("Text Random", [&ctx] { vd::render::write_var_rtext(ctx); });
    add("Text Para", [&ctx, para] { vd::render::write_var_ptext(ctx, para); });
    add("Text Transform", [&ctx] { vd::render::write_var_text_transform(ctx); });
    add("Text Fill", [&ctx] { vd::render::write_var_textfill(ctx); });
    add("Text Repeat", [&ctx] { vd::render::write_var_textrepeat(ctx); });
    add("Text Clip", [&ctx] { vd::render::write_var_textclip(ctx); });
    add("Start Clip", [this, &pdf] {
        pdf.SaveGraphicState();
        ++clip_depth_;
    });
    add("Set Clip", [&pdf] { pdf.ClipPath(0, 10); });
    // An "End Clip" without its "Start Clip" would restore the card's own
    // state: it is passed over.
    add("End Clip", [this, &pdf] {
        if (clip_depth_ <= 0) return;
        pdf.RestoreGraphicState();
        --clip_depth_;
    });
    add("Line", [&ctx] { vd::render::write_var_line(ctx); });
    add("Tick", [&ctx] { vd::render::write_var_tick(ctx); });
    add("Rectangle", [&ctx] { vd::render::write_var_rect(ctx); });
    add("Circle", [&ctx] { vd::render::write_var_circle(ctx); });
    add("Clip", [&ctx] { vd::render::write_var_clip(ctx); });
    add("Image", [&ctx] { vd::render::write_var_image(ctx); });
    add("PDF", [&ctx] { vd::render::write_var_pdf(ctx); });
    add("PDF Function", [&ctx, &placed] { vd::render::write_var_fpdf(ctx, placed); });
    const std::pair<const char*, std::int64_t> barcodes[] = {
        {"Code 128", 20}, {"EAN 13", 13}, {"UPC A", 34}, {"Code 39", 8},
        {"Code i25", 3},  {"QR Code", 58}, {"Data Matrix", 71}, {"PDF 417", 55}};
    // The symbology is copied into each closure, because the array it comes from is gone once the
    // constructor returns.
    for (const auto& [type, symbology] : barcodes)
        add(type, [&ctx, symbology = symbology] { vd::render::write_var_barcode(ctx, symbology); });
    const vd::render::VertexLayout vertex{settings.m_layout, settings.m_sheetx, settings.m_sheety,
                                          settings.m_printx, settings.m_printy};
    add("VERTEX", [&ctx, vertex] { vd::render::draw_vertex(ctx, vertex); });
    add("OPA", [&ctx] { vd::render::draw_opa(ctx); });
    add("L MARK", [&ctx] { vd::render::draw_lmark(ctx); });
    add("TOYO", [&ctx] { vd::render::draw_toyo(ctx); });
    // Inserting replaces an entry with the same key, so a type listed as missing reports its error
    // line even if a renderer was bound to it above.
    for (const QString& t : missing()) {
        table_.insert(t.toLower(), [this, t] {
            run_context_.report_error(QStringLiteral("The field type ") + t +
                                  QStringLiteral(" cannot be drawn by this version"));
        });
    }
}

void FieldDispatch::draw(const QString& type, bool header)
{
    Q_UNUSED(header);
    const auto it = table_.constFind(type.toLower());
    // An unknown type leaves before the record of missing glyphs is touched.
    if (it == table_.constEnd()) return;
    // What the row draws without a glyph is reported for the row.
    ctx_.forget_missing_glyphs();
    it.value()();
    ctx_.report_missing_glyphs();
}

void FieldDispatch::header_pass(double w, double h, const std::function<void()>& after_row)
{
    pdf::PdfEngine& pdf = *ctx_.pdf;
    pdf.SaveGraphicState();
    const double kept_w = ctx_.pw, kept_h = ctx_.ph;
    ctx_.pw = w;
    ctx_.ph = h;
    // Both changes come before the first row, so the header rows of a run's first sheet see sheet
    // number 1, counted up from 0.
    run_context_.vars.clear();
    ++run_context_.sheet_no;
    // Counting from zero keeps an "End Clip" among the header rows from restoring a state saved
    // before the pass.
    clip_depth_ = 0;
    const std::int64_t count = static_cast<std::int64_t>(ctx_.m_var.size());
    // The run's own row index is the loop counter, as the renderers take their row from it. It
    // ends equal to count, which is no row, so a caller that needs a row sets it again.
    for (run_context_.cr = 0; run_context_.cr < count; ++run_context_.cr) {
        const QString& type = ctx_.m_var[static_cast<size_t>(run_context_.cr)].value(0);
        if (!text::is_header(type)) continue;
        // "H_Text" is drawn as "Text": the table has no keys with the prefix.
        draw(type.mid(2), true);
        after_row();
    }
    // Saved states nest, so open clips go before the pass's own state. Two "Start Clip" rows and
    // one "End Clip" leave a depth of 1: one restore here, then the last one matches the save at
    // the top.
    while (clip_depth_ > 0) {
        pdf.RestoreGraphicState();
        --clip_depth_;
    }
    ctx_.pw = kept_w;
    ctx_.ph = kept_h;
    pdf.RestoreGraphicState();
}

}  // namespace vd::run
