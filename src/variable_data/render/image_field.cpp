#include "variable_data/render/image_field.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <array>
#include <cmath>
#include <cstring>
#include <tiffio.h>

#include "platform/pdf/pdf_engine.h"
#include "shared/colour_spec.h"
#include "shared/pdf_helpers.h"
#include "shared/units.h"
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

int quiet_tiff_handler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

std::optional<PictureInfo> read_tiff(const QString& file) {
    // libtiff reports through handlers of its own: this file's are quiet (a
    // file that cannot be read is the card's error line), and the library's
    // own, shared by every thread, are left alone.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet_tiff_handler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet_tiff_handler, nullptr);
    TIFF* t = TIFFOpenExt(QFile::encodeName(file).constData(), "r", options);
    TIFFOpenOptionsFree(options);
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

quint32 be16(const uchar* p) { return (quint32(p[0]) << 8) | p[1]; }
quint32 be32(const uchar* p) { return (be16(p) << 16) | be16(p + 2); }

// The resolution a JPEG records in its JFIF header, or a PNG in its pHYs
// chunk, read without decoding the picture. false when the file records
// none (the caller then takes 72 pixels per inch) or is neither.
bool header_resolution(const QString& file, double& x_dpi, double& y_dpi) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(64 * 1024);
    const auto* d = reinterpret_cast<const uchar*>(head.constData());
    const qsizetype n = head.size();
    if (n > 20 && d[0] == 0xFF && d[1] == 0xD8) {
        qsizetype i = 2;
        while (i + 4 <= n && d[i] == 0xFF) {
            const uchar marker = d[i + 1];
            const qsizetype len = be16(d + i + 2);
            if (marker == 0xDA || len < 2) break;  // start of scan: no more headers
            if (marker == 0xE0 && len >= 14 && i + 4 + 12 <= n &&
                std::memcmp(d + i + 4, "JFIF\0", 5) == 0) {
                const uchar unit = d[i + 11];
                const double xd = be16(d + i + 12), yd = be16(d + i + 14);
                if (unit == 0 || xd <= 0 || yd <= 0) return false;
                const double k = unit == 2 ? 2.54 : 1.0;
                x_dpi = xd * k;
                y_dpi = yd * k;
                return true;
            }
            i += 2 + len;
        }
        return false;
    }
    static const uchar kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n > 8 && std::memcmp(d, kPng, 8) == 0) {
        qsizetype i = 8;
        while (i + 8 <= n) {
            const quint32 len = be32(d + i);
            if (std::memcmp(d + i + 4, "IDAT", 4) == 0) break;
            if (std::memcmp(d + i + 4, "pHYs", 4) == 0 && len == 9 && i + 17 <= n) {
                const double xp = be32(d + i + 8), yp = be32(d + i + 12);
                if (d[i + 16] != 1 || xp <= 0 || yp <= 0) return false;  // no unit: aspect only
                x_dpi = xp * 0.0254;
                y_dpi = yp * 0.0254;
                return true;
            }
            if (len > quint32(n)) break;
            i += 12 + qsizetype(len);
        }
    }
    return false;
}

}  // namespace

std::optional<PictureInfo> read_picture_info(const QString& file, bool with_resolution) {
    if (is_tiff(file)) return read_tiff(file);
    QImageReader reader(file);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    PictureInfo info;
    const QByteArray format = reader.format();
    if (size.isValid() && (format == "jpeg" || format == "png" || !with_resolution)) {
        // The size from the header; JPEG and PNG give their resolution
        // there too, so the picture is never decoded here.
        info.width = size.width();
        info.height = size.height();
        if (with_resolution) header_resolution(file, info.x_dpi, info.y_dpi);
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
    QString name = ctx.language.get_text(ctx.cell(7), ctx.record());
    if (silent_file_name(name)) return;  // e.g. an empty data field before ".jpg"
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
        // The natural size is the picture's own: no "Zod." fit.
        fit_size(ctx, W, H, pxw, pxh);
    }

    // ---- Placement point and frame ------------------------------------
    enter_anchor(ctx);
    double X0 = 0, Y0 = 0;
    frame_origin(ctx, W, H, X0, Y0);
    p.SetSaveNewImageFormat(false);
    p.SetJPEGQuality(100);

    const CopyRow row = copy_row(ctx, ctx.cell(1));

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
            ctx.tell(QStringLiteral("Failed to import image : ") + QFileInfo(file).fileName());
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
                    ctx.report_once(QStringLiteral("spot:") + spot.toLower(),
                                    QStringLiteral("Spot colour ") + spot + QStringLiteral(" not found"));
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
        X0 += row.dx;
        Y0 += row.dy;
        ctx.yield();
    }
    p.RestoreGraphicState();
}

}  // namespace vd::render
