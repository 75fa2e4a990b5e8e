#include "variable_data/render/image_field.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <QThread>
#include <array>
#include <cmath>
#include <tiffio.h>

#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/pdf_helpers.h"
#include "shared/units.h"
#include "variable_data/editor/colour_spec.h"
#include "variable_data/render/marks_common.h"
#include "variable_data/render/shape_common.h"

namespace vd::render {

using namespace marks_detail;

namespace {

bool is_tiff(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) ||
           head == QByteArray("II+\0", 4) || head == QByteArray("MM\0+", 4);
}

void quiet_tiff_handler(const char*, const char*, va_list) {}

std::optional<PictureInfo> read_tiff(const QString& file) {
    // libtiff reports through handlers of its own; keep them off the console.
    TIFFSetWarningHandler(quiet_tiff_handler);
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "r");
    if (!t) return std::nullopt;
    uint32_t w = 0, h = 0;
    PictureInfo info;
    const bool ok = TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    float xr = 0, yr = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    const double per_inch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr) && xr > 0 && unit != RESUNIT_NONE) info.x_dpi = xr * per_inch;
    if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr) && yr > 0 && unit != RESUNIT_NONE) info.y_dpi = yr * per_inch;
    TIFFClose(t);
    if (!ok || w == 0 || h == 0 || w > 1u << 20 || h > 1u << 20) return std::nullopt;
    info.width = int(w);
    info.height = int(h);
    return info;
}

// The modal message of a refused picture, on the user-interface thread; the
// calling thread waits until it is dismissed.
void show_failure(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        dialogs::seam().message(text);
        return;
    }
    QMetaObject::invokeMethod(app, [text] { dialogs::seam().message(text); },
                              Qt::BlockingQueuedConnection);
}

}  // namespace

std::optional<PictureInfo> read_picture_info(const QString& file, bool with_resolution) {
    if (is_tiff(file)) return read_tiff(file);
    QImageReader reader(file);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    PictureInfo info;
    if (size.isValid() && !with_resolution) {
        info.width = size.width();
        info.height = size.height();
        return size.width() > 0 && size.height() > 0 ? std::optional(info) : std::nullopt;
    }
    const QImage img = reader.read();
    if (img.isNull() || img.width() <= 0 || img.height() <= 0) return std::nullopt;
    info.width = img.width();
    info.height = img.height();
    if (img.dotsPerMeterX() > 0) info.x_dpi = img.dotsPerMeterX() * 0.0254;
    if (img.dotsPerMeterY() > 0) info.y_dpi = img.dotsPerMeterY() * 0.0254;
    return info;
}

void write_var_image(RenderContext& ctx) {
    if (!ctx.pdf) return;
    pdf::PdfEngine& p = *ctx.pdf;

    // ---- File name ----------------------------------------------------
    QString name = ctx.language.get_text(ctx.cell(7), record(ctx));
    if (field(name, u'.', 1).isEmpty()) return;  // e.g. an empty data field before ".jpg"
    if (name.contains(QLatin1String("@@"))) name = ctx.language.call_function(name);
    const QString file = file_beside_template(ctx, name);
    if (file.isEmpty()) {
        ctx.report(QStringLiteral("Image ") + name + QStringLiteral(" not found"));
        return;
    }

    // ---- Size ---------------------------------------------------------
    const QString w_cell = ctx.cell(5), h_cell = ctx.cell(6);
    const bool natural = w_cell.isEmpty() && h_cell.isEmpty();
    const auto info = read_picture_info(file, natural);
    if (!info) {
        ctx.report(QStringLiteral("Image ") + name + QStringLiteral(" cannot be read"));
        return;
    }
    const double pxw = info->width, pxh = info->height;
    double W = 0, H = 0;
    if (natural) {
        W = Module1::round_decimal(pxw / info->x_dpi * 72.0, 2);
        H = Module1::round_decimal(pxh / info->y_dpi * 72.0, 2);
    } else {
        W = spts(ctx, num(w_cell));
        H = spts(ctx, num(h_cell));
    }
    if (W == 0) W = H / pxh * pxw;
    if (H == 0) H = W / pxw * pxh;
    if (same(ctx.cell(8), u"Y") && W > 0 && H > 0) {
        const double t = W / pxw * pxh;
        if (H >= t) H = t;
        else W = H / pxh * pxw;
    }

    // ---- Placement point and frame ------------------------------------
    const QString x_cell = ctx.cell(1);
    const double X = position(ctx, field(x_cell, u'+', 1), ctx.pw, FromFar::Dash);
    const double Y = position(ctx, ctx.cell(2), ctx.ph, FromFar::Dash);
    p.SaveGraphicState();
    p.TranslateCoords(X, Y);
    p.RotateCoords(num(ctx.cell(4)), 0, 0);
    const QString align = ctx.cell(3);
    const QStringView first = QStringView(align).left(1), last = QStringView(align).right(1);
    double X0 = 0, Y0 = 0;
    if (same(first, u"C")) X0 = -W / 2;
    else if (same(first, u"R")) X0 = -W;
    if (same(last, u"C")) Y0 = -H / 2;
    else if (same(last, u"T")) Y0 = -H;
    p.SetSaveNewImageFormat(false);
    p.SetJPEGQuality(100);

    const QString suffix = after_first(x_cell, u'+');
    std::int64_t count = 1;
    double dx = 0, dy = 0;
    if (!suffix.isEmpty()) {
        count = copy_count(ctx, num(field(suffix, u',', 1)));
        dx = upts(ctx, num(field(suffix, u',', 2)));
        dy = upts(ctx, num(field(suffix, u',', 3)));
    }

    const auto spec = ctx.colour_spec(ctx.cell(10), false);
    const QString stroke = spec->item(2);
    const QString radius_cell = ctx.cell(9);
    enum class Clip { None, Circle, Oval, Round } clip = Clip::None;
    double radius = 0;
    if (same(radius_cell, u"C")) clip = Clip::Circle;
    else if (same(radius_cell, u"O")) clip = Clip::Oval;
    else if (num(radius_cell) > 0) {
        clip = Clip::Round;
        radius = spts(ctx, num(radius_cell));
    }
    const std::int64_t colour_space = Module1::GetColorSpace(file);
    bool spot_reported = false;

    for (std::int64_t k = 1; k <= count; ++k) {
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
        pdf::PdfExtGState gs;
        gs.FillAlpha = spec->fill_alpha;
        gs.StrokeAlpha = spec->stroke_alpha;
        p.SetExtGState(p.CreateExtGState(gs));
        if (p.InsertImageEx(X0, Y0, W, H, file, 1) < 0) {
            show_failure(QStringLiteral("Failed to import image : ") + QFileInfo(file).fileName());
            p.RestoreGraphicState();
            p.RestoreGraphicState();
            return;
        }
        p.SetColorSpace(1);
        if (!is_none(stroke)) {
            bool coloured = true;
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
                    if (!spot_reported)
                        ctx.report(QStringLiteral("Spot colour ") + spot + QStringLiteral(" not found"));
                    spot_reported = true;
                }
            } else {
                p.SetStrokeColor(vd::editor::parse_colour_value(stroke));
            }
            if (coloured) {
                p.SetLineWidth(num(spec->item(3)));
                shape(4);
            }
        }
        p.RestoreGraphicState();
        X0 += dx;
        Y0 += dy;
        ctx.yield();
    }
    p.RestoreGraphicState();
}

}  // namespace vd::render
