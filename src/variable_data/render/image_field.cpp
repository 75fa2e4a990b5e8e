/*
 * Reads a picture's pixel size and resolution, and draws the picture with its clip, opacity and
 * outline once per copy. write_var_image settles the file name first, then the size, then the
 * origin, because each step needs the result of the one before. Every exit ahead of enter_anchor
 * leaves the graphics state untouched; after it, each exit has to undo the copy's own saved state
 * and the outer one. The clip shape, colours and colour space are worked out once, while the
 * origin moves on from copy to copy.
 */
#include "variable_data/render/image_field.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <array>
#include <cmath>

#include "platform/image/picture_reader.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/colour_spec.h"
#include "shared/pdf_helpers.h"
#include "shared/units.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/shape_common.h"

namespace vd::render {

using namespace marks_detail;

std::optional<PictureInfo> read_picture_info(const QString& file, bool with_resolution) {
    const image::PictureFormat format = image::picture_format_of(file);
    if (format != image::PictureFormat::None) {
        // The size and resolution from the header, read as the picture's
        // reader reads them; the picture itself is decoded when it is placed.
        image::PictureShape shape;
        if (!image::read_shape(file, &shape).ok || shape.width <= 0 || shape.height <= 0) return std::nullopt;
        // A TIFF wider or taller than this is refused here, before it is placed.
        if (format == image::PictureFormat::Tiff && (shape.width > image::max_side || shape.height > image::max_side))
            return std::nullopt;
        // Both resolutions start at 72 and stay there when the header gives none, so the caller
        // can divide by them without a check.
        PictureInfo info;
        info.width = shape.width;
        info.height = shape.height;
        if (with_resolution && shape.x_dpi > 0) info.x_dpi = shape.x_dpi;
        if (with_resolution && shape.y_dpi > 0) info.y_dpi = shape.y_dpi;
        return info;
    }
    QImageReader reader(file);
    // Any stored orientation is ignored, so width and height are those of the pixels as stored.
    reader.setAutoTransform(false);
    PictureInfo info;
    // The size alone is enough when no resolution is wanted, which avoids decoding the picture. A
    // QSize of 0 by 0 still counts as valid, hence the separate test for positive sides.
    if (const QSize size = reader.size(); size.isValid() && !with_resolution) {
        info.width = size.width();
        info.height = size.height();
        return size.width() > 0 && size.height() > 0 ? std::optional(info) : std::nullopt;
    }
    const QImage img = reader.read();
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return std::nullopt;
    info.width = img.width();
    info.height = img.height();
    // Dots per metre times 0.0254 gives dots per inch: 11811 becomes about 300.
    if (img.dotsPerMeterX() > 0) info.x_dpi = img.dotsPerMeterX() * 0.0254;
    if (img.dotsPerMeterY() > 0) info.y_dpi = img.dotsPerMeterY() * 0.0254;
    return info;
}

void write_var_image(RenderContext& ctx) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;

    // ---- File name ----------------------------------------------------
    QString name = ctx.language.get_text(ctx.cell(7), ctx.record());
    // Tested before the function call and the file search, so that a row without a picture ends
    // without an error line.
    if (silent_file_name(name)) return;  // e.g. an empty data field before ".jpg"
    if (name.contains(QLatin1String("@@"))) name = ctx.language.call_function(name);
    const QString file = file_beside_template(ctx, name);
    if (file.isEmpty()) {
        ctx.report(QStringLiteral("Image ") + name + QStringLiteral(" not found"));
        return;
    }

    // ---- Size ---------------------------------------------------------
    const QString w_cell = ctx.cell(5), h_cell = ctx.cell(6);
    // True only when both cells are empty. With just one filled in, both sides still come from the
    // cells and go through fit_size with the pixel size. The flag also decides whether the
    // resolution is read at all.
    const bool natural = w_cell.isEmpty() && h_cell.isEmpty();
    const auto info = read_picture_info(file, natural);
    if (!info) {
        ctx.report(QStringLiteral("Image ") + name + QStringLiteral(" cannot be read"));
        return;
    }
    const double pxw = info->width, pxh = info->height;
    double W = 0, H = 0;
    if (natural) {
        // Pixels over dots per inch gives inches, times 72 gives points: 600 pixels at 300 dpi
        // make 144 points.
        W = Module1::round_decimal(pxw / info->x_dpi * 72.0, 2);
        H = Module1::round_decimal(pxh / info->y_dpi * 72.0, 2);
    } else {
        W = spts(ctx, num(w_cell));
        H = spts(ctx, num(h_cell));
        // The natural size is the picture's own: no "Zod." fit.
        fit_size(ctx, W, H, pxw, pxh);
    }

    // ---- Placement point and frame ------------------------------------
    enter_anchor(ctx);
    double X0 = 0, Y0 = 0;
    // Needs the final W and H, so it has to follow the sizing above.
    frame_origin(ctx, W, H, X0, Y0);
    p.SetSaveNewImageFormat(false);
    p.SetJPEGQuality(100);

    // A count below 1 draws nothing, since the loop runs from 1 to count; the outer state is still
    // restored at the end.
    const CopyRow row = copy_row(ctx, ctx.cell(1));

    const auto spec = ctx.colour_spec(ctx.cell(10), false);
    const QString stroke = spec->item(2);
    const QString radius_cell = ctx.cell(9);
    enum class Clip { None, Circle, Oval, Round } clip = Clip::None;
    double radius = 0;
    // The letters are tried before the number. An empty cell, 0 or a negative radius leaves the
    // picture unclipped.
    if (same(radius_cell, u"C")) clip = Clip::Circle;
    else if (same(radius_cell, u"O")) clip = Clip::Oval;
    else if (num(radius_cell) > 0) {
        clip = Clip::Round;
        radius = spts(ctx, num(radius_cell));
    }
    // Depends on the file alone, so it is looked up once; it is set again for each copy because
    // the outline switches to another colour space.
    const std::int64_t colour_space = Module1::GetColorSpace(file);

    for (std::int64_t k = 1; k <= row.count; ++k) {
        p.SaveGraphicState();
        p.SetColorSpace(colour_space);
        // The clip shape; the outline traces the same shape.
        double cx = 0, cy = 0, d = 0;
        if (clip == Clip::Circle) {
            if (H > W) {
                d = W;
                cx = X0 + W / 2;
                cy = Y0 + H / 2;
            } else {
                d = H;
                cx = X0 + H / 2;
                cy = Y0 + H / 2;
            }
        }
        // Captures by reference and so uses the current copy's X0 and Y0. The Clip::None case is
        // reached only for the outline, because an unclipped picture skips the clipping call.
        auto shape = [&](int mode) {
            switch (clip) {
            case Clip::Circle: p.DrawChord(cx, cy, d, d, 0, 360, mode); break;
            case Clip::Oval: p.DrawChord(X0 + W / 2, Y0 + H / 2, W, H, 0, 360, mode); break;
            case Clip::Round: p.RoundRect(X0, Y0, W, H, radius, mode); break;
            case Clip::None: p.Rectangle(X0, Y0, W, H, mode); break;
            }
        };
        if (clip != Clip::None) {
            shape(10);
            p.ClipPath(1, 10);
        }
        // Set inside the copy's saved state, so the opacity covers both picture and outline and
        // ends with the restore.
        pdf::PdfExtGState gs;
        gs.FillAlpha = spec->fill_alpha;
        gs.StrokeAlpha = spec->stroke_alpha;
        p.SetExtGState(p.CreateExtGState(gs));
        if (p.InsertImageEx(X0, Y0, W, H, file, 1) < 0) {
            ctx.tell(QStringLiteral("Failed to import image : ") + QFileInfo(file).fileName());
            // Two restores: one for this copy's save, one for the outer state that is otherwise
            // restored after the loop. Copies already drawn stay on the page.
            p.RestoreGraphicState();
            p.RestoreGraphicState();
            return;
        }
        // Has to come after the picture and before the outline's colour is set, as the picture's
        // colour space would otherwise still be in force.
        p.SetColorSpace(1);
        if (!is_none(stroke)) {
            bool coloured = true;
            // The prefix is matched in any case and cut off, so "s-Gold" looks up "Gold".
            if (stroke.left(2).compare(QLatin1String("S-"), Qt::CaseInsensitive) == 0) {
                const QString spot = stroke.mid(2);
                if (ctx.spots.contains(spot)) {
                    p.SetExtColorSpace(ctx.spots.find(spot));
                    const std::array<std::uint8_t, 4> tint{255, 0, 0, 0};
                    p.SetStrokeColorEx(tint.data(), 1);
                } else {
                    // No such spot colour: no outline rather than one in a
                    // colour nobody chose.
                    coloured = false;
                    // The key is in lower case, so the same missing name in other spellings, or
                    // met again on the next copy, shares one key.
                    ctx.report_once(QStringLiteral("spot:") + spot.toLower(),
                                    QStringLiteral("Spot colour ") + spot + QStringLiteral(" not found"));
                }
            } else {
                p.SetStrokeColor(vd::editor::parse_colour_value(stroke));
            }
            if (coloured) {
                // Taken as a plain number, without the unit conversion the corner radius gets.
                p.SetLineWidth(num(spec->item(3)));
                shape(4);
            }
        }
        p.RestoreGraphicState();
        // Moves the origin only after the copy's state is restored, so the steps add up in the
        // outer coordinates: copy k sits k - 1 steps from the first.
        X0 += row.dx;
        Y0 += row.dy;
        ctx.yield();
    }
    p.RestoreGraphicState();
}

}  // namespace vd::render
