/*
 * Works out where and how large a placed field is, and which file it may use, from the row's
 * cells. A renderer first finds its file, completes the size from the natural proportions, then
 * enters the anchor, asks for the frame's offset from it and steps through the row of copies.
 * Offsets and steps thus apply in the moved and turned coordinates, not in those of the page.
 */
#include "variable_data/render/marks_common.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "platform/files/resolved_file.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/units.h"
#include "variable_data/render/shape_common.h"

namespace vd::render::marks_detail {

double spts(RenderContext& ctx, double value) { return ctx.signed_points(value); }

double upts(RenderContext& ctx, double value) { return ctx.unsigned_points(value); }

QString after_first(const QString& text, QChar sep) {
    const qsizetype at = text.indexOf(sep);
    return at < 0 ? QString() : text.mid(at + 1);
}

double position(RenderContext& ctx, const QString& text, double extent, FromFar far) {
    if (text.isEmpty()) return extent / 2.0;
    double v = spts(ctx, Module1::read_number(text));
    // The dash is looked for in the text because a number cannot show it for zero: "-0" means the
    // far edge itself under Dash, but the near edge under Negative. With an extent of 200 points,
    // a length of -10 points lands at 190.
    const bool dash = text.startsWith(QLatin1Char('-'));
    bool from_far = false;
    switch (far) {
    case FromFar::Dash: from_far = dash; break;
    case FromFar::DashOrNegative: from_far = dash || v < 0; break;
    case FromFar::Negative: from_far = v < 0; break;
    }
    if (from_far) v += extent;
    return v;
}

std::int64_t copy_count(RenderContext& ctx, double n) {
    n = std::trunc(n);
    // Written as a negation so that a value that is not a number also gives 0.
    if (!(n >= 1)) return 0;
    if (n > double(kMaxCopies)) {
        ctx.report(QStringLiteral("Copy count limited to ") + QString::number(kMaxCopies));
        return kMaxCopies;
    }
    return std::int64_t(n);
}

CopyRow copy_row(RenderContext& ctx, const QString& position_text) {
    CopyRow row;
    const QString suffix = after_first(position_text, u'+');
    // A suffix replaces the default of one copy, so a count below 1 there places nothing. Steps
    // lose their sign, so copies advance only right and up along the field's own axes.
    if (!suffix.isEmpty()) {
        row.count = copy_count(ctx, num(field(suffix, u',', 1)));
        row.dx = upts(ctx, num(field(suffix, u',', 2)));
        row.dy = upts(ctx, num(field(suffix, u',', 3)));
    }
    return row;
}

void enter_anchor(RenderContext& ctx) {
    pdf::PdfEngine& p = *ctx.pdf;
    // The copy suffix is cut off before the position is read; a cell holding only a suffix counts
    // as empty and centres the field.
    const double X = position(ctx, field(ctx.cell(1), u'+', 1), ctx.pw, FromFar::Dash);
    const double Y = position(ctx, ctx.cell(2), ctx.ph, FromFar::Dash);
    p.SaveGraphicState();
    // Moving before turning makes the anchor point the pivot.
    p.TranslateCoords(X, Y);
    p.RotateCoords(num(ctx.cell(4)), 0, 0);
}

void frame_origin(RenderContext& ctx, double W, double H, double& ox, double& oy) {
    const QString align = ctx.cell(3);
    // A single letter is both first and last, so "C" centres both ways, while "R" alone means
    // right and bottom.
    const QStringView first = QStringView(align).left(1), last = QStringView(align).right(1);
    ox = 0;
    oy = 0;
    if (same(first, u"C")) ox = -W / 2;
    else if (same(first, u"R")) ox = -W;
    if (same(last, u"C")) oy = -H / 2;
    else if (same(last, u"T")) oy = -H;
}

void complete_size(double& W, double& H, double nw, double nh) {
    // Needs nw and nh above zero. With nw = 200, nh = 100 and H = 50, W becomes 100. If both sides
    // are zero, both stay zero.
    if (W == 0) W = H / nh * nw;
    if (H == 0) H = W / nw * nh;
}

void fit_size(RenderContext& ctx, double& W, double& H, double nw, double nh) {
    complete_size(W, H, nw, nh);
    if (same(ctx.cell(8), u"Y") && W > 0 && H > 0) {
        // Only shrinks a side. For proportions 200 by 100, a 100 by 100 box becomes 100 by 50, and
        // a 100 by 20 box becomes 40 by 20.
        const double prop = W / nw * nh;
        if (H >= prop) H = prop;
        else W = H / nh * nw;
    }
}

QString fill(RenderContext& ctx, const QString& text, const QString& rec) {
    QString out = ctx.language.get_text(text, rec);
    // Tested after filling, since the record's data can itself bring in a call.
    if (out.contains(QLatin1String("@@"))) out = ctx.language.call_function(out);
    return out;
}

bool plain_file_name(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    // A zero character would end the name early wherever it is handled as a C string.
    if (name.contains(QChar(0))) return false;
    return true;
}

QString file_beside_template(const RenderContext& ctx, const QString& name) {
    if (!plain_file_name(name) || ctx.run.template_file.isEmpty()) return {};
    const QDir folder = QFileInfo(ctx.run.template_file).absoluteDir();
    const QString path = folder.filePath(name);
    // Asked before the disk, so a file the run has written is accepted without the folder check
    // below.
    if (ctx.written_output && ctx.written_output(path)) {
        if (ctx.input_hook) ctx.input_hook(path);
        return path;
    }
    if (file_in_template_folder(ctx.run.template_file, name).isEmpty()) return {};
    if (ctx.input_hook) ctx.input_hook(path);
    return path;
}

QString file_in_template_folder(const QString& template_file, const QString& name) {
    if (!plain_file_name(name) || template_file.isEmpty()) return {};
    const QDir folder = QFileInfo(template_file).absoluteDir();
    const QString path = folder.filePath(name);
    // A link that leads out of the folder counts as no file there.
    if (!files::regular_file_in(folder.absolutePath(), name)) return {};
    return path;
}

bool silent_file_name(const QString& name) {
    if (name.isEmpty()) return true;
    if (!name.startsWith(QLatin1Char('.')) || name.size() < 2) return false;
    // Starts after the leading dot; a second dot or a separator makes it a name worth reporting.
    for (qsizetype i = 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\')) return false;
    }
    return true;
}

void error_line(RenderContext& ctx, const QString& line) { ctx.run.error_lines.append(line); }

}  // namespace vd::render::marks_detail
