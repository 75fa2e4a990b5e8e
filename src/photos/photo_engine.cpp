/*
 * Works out which part of a picture a framing shows and makes pictures from it, with touch-up,
 * colour tables, turning and output naming beside it. crop_rect gives a Crop in picture pixels;
 * card_to_pixel uses it to map a point on the card back to the picture, and place_crop and
 * stretched_crop use it to fill an area of a given size. output_size sets the pixel size that
 * output_picture then fills. The functions keep no state between calls, and many signal refusal by
 * a null image or an empty optional.
 */
#include "photos/photo_engine.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>
#include <vector>

#include "services/file_types.h"
#include "shared/units.h"

namespace photos {

namespace {

// x cut toward zero; not-finite values and values beyond 64 bits give 0.
qint64 whole(double x) {
    // The bound lies just under 2^63, where the cast would be undefined. Unlike a clamp, too large
    // a value becomes 0, which callers then meet as an empty size.
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) return 0;
    return static_cast<qint64>(x);
}

}  // namespace

// ---- Crop rectangle ---------------------------------------------------------------

std::optional<Crop> crop_rect(const Framing& f) {
    const double W = double(f.picture_width);
    const double H = double(f.picture_height);
    const double CW = f.card_width;
    const double CH = f.card_height;
    // The zoom is a percentage on top of the full fit: 0 gives D = 1, and 100 gives D = 2, which
    // halves both sides of the crop. At -100 or below D is not positive and the framing is
    // refused.
    const double D = 1.0 + f.zoom / 100.0;
    if (W <= 0 || H <= 0 || CW <= 0 || CH <= 0 || !(D > 0)) return std::nullopt;

    // Auto compares shapes: an output relatively taller than the picture keeps the full height and
    // loses width. A 3000 x 2000 picture with ow 4 and oh 5 has 1.25 >= 0.67, so it goes by
    // height; on a 200 x 250 card at zoom 0 the crop is 1600 x 2000.
    const bool by_height =
        f.fit == Fit::Height || (f.fit == Fit::Auto && double(f.oh) / double(f.ow) >= H / W);
    Crop c;
    if (by_height) {
        c.height = whole(H / D);
        c.width = whole(H / CH * CW / D);
    } else {
        c.width = whole(W / D);
        c.height = whole(W / CW * CH / D);
    }

    const qint64 w = f.picture_width;
    const qint64 h = f.picture_height;
    // verc picks the horizontal anchor: 1 the left edge, 3 the right edge, anything else the
    // centre. hor is subtracted, so a positive value moves the crop left and the picture appears
    // to move right. With the 1600 wide crop above, centred and hor 0, left is (3000 - 1600) / 2 =
    // 700.
    switch (f.verc) {
    case 1: c.left = -qint64(f.hor); break;
    case 3: c.left = w - c.width - f.hor; break;
    default: c.left = whole((W - double(c.width)) / 2.0 - f.hor); break;
    }
    // The right edge is corrected first and the left edge last, so a crop wider than the picture
    // starts at 0 and overhangs on the right.
    if (c.left + c.width > w) c.left = w - c.width;
    if (c.left < 0) c.left = 0;

    // horc does the same for the vertical place, but ver is added: a positive value moves the crop
    // down.
    switch (f.horc) {
    case 1: c.top = f.ver; break;
    case 3: c.top = h - c.height + f.ver; break;
    default: c.top = whole(f.ver + (H - double(c.height)) / 2.0); break;
    }
    // Here the bottom edge has the last word. A crop of height 1200 on a picture of height 1000
    // ends with top -200, so its overhang lies above the picture; place_crop accepts such a
    // negative top.
    if (c.top < 0) c.top = 0;
    if (c.top + c.height > h) c.top = h - c.height;
    return c;
}

QSize card_size(qint64 ow, qint64 oh) {
    // Zero sides make the divisions infinite or NaN, which become a side of 0; crop_rect refuses a
    // card with such a side.
    const auto side = [](double v) { return std::isfinite(v) && v > 0 ? int(std::min(v, 250.0)) : 0; };
    const double q = double(ow) / double(oh);
    // 0.8 is 200 / 250, the shape of the largest card. A 15 x 10 output is limited by width and
    // gives 200 x 133; a 10 x 15 output is limited by height and gives 166 x 250.
    if (q > 0.8) return QSize(200, side(200.0 / double(ow) * double(oh)));
    return QSize(side(250.0 / double(oh) * double(ow)), 250);
}

Pixel card_to_pixel(int x, int y, int card_width, int card_height, const Crop& crop) {
    if (card_width <= 0 || card_height <= 0) return {crop.left, crop.top};
    // With a card 200 wide and a crop of left 700 and width 1600, x = 50 gives 50 / 200 * 1600 +
    // 700 = 1100. The result can lie outside the picture when the crop overhangs it; paint_disc
    // clips that.
    return {whole(double(x) / card_width * double(crop.width) + double(crop.left)),
            whole(double(y) / card_height * double(crop.height) + double(crop.top))};
}

Placement place_crop(const Crop& crop, QSize picture, QSize area) {
    Placement p;
    if (crop.width <= 0 || crop.height <= 0 || area.isEmpty()) return p;
    // The source is the overlap of crop and picture, and the target is the same part scaled into
    // the area. A crop of left 0 and width 1200 on a picture 1000 wide, shown 600 wide, takes
    // columns 0 to 999 into target columns 0 to 499; the remaining 100 are left uncovered.
    const qint64 x0 = std::max<qint64>(crop.left, 0);
    const qint64 y0 = std::max<qint64>(crop.top, 0);
    const qint64 x1 = std::min<qint64>(crop.left + crop.width, picture.width());
    const qint64 y1 = std::min<qint64>(crop.top + crop.height, picture.height());
    if (x1 <= x0 || y1 <= y0) return p;
    const double sx = double(area.width()) / double(crop.width);
    const double sy = double(area.height()) / double(crop.height);
    // The edges are rounded, not the widths, so both ends of the target lie on the same grid as
    // the area and a crop wholly inside the picture fills it without a gap.
    const int tx0 = int(std::lround(double(x0 - crop.left) * sx));
    const int tx1 = int(std::lround(double(x1 - crop.left) * sx));
    const int ty0 = int(std::lround(double(y0 - crop.top) * sy));
    const int ty1 = int(std::lround(double(y1 - crop.top) * sy));
    p.source = QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    p.target = QRect(tx0, ty0, tx1 - tx0, ty1 - ty0);
    return p;
}

QImage stretched_crop(const QImage& picture, const Crop& crop, QSize size) {
    if (size.isEmpty()) return QImage();
    const Placement p = place_crop(crop, picture.size(), size);
    // The pointer arithmetic below needs four bytes a pixel. rgb also keeps the buffer alive that
    // the view borrows, so it has to outlive the view.
    const QImage rgb = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    QImage part;
    if (!p.empty()) {
        // A view of the source part, without copying its pixels.
        const uchar* first = rgb.constBits() + qsizetype(p.source.top()) * rgb.bytesPerLine() +
                             qsizetype(p.source.left()) * 4;
        const QImage view(first, p.source.width(), p.source.height(), rgb.bytesPerLine(), QImage::Format_RGB32);
        // copy() is needed at equal size: the view owns no pixels, and returning it would leave an
        // image pointing into a buffer that may be gone.
        part = view.size() == p.target.size() ? view.copy()
                                              : view.scaled(p.target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (p.target == QRect(QPoint(0, 0), size) && !part.isNull()) return part;
    }
    // Reached when the crop overhangs the picture or misses it entirely; what the picture does not
    // cover stays white.
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(Qt::white);
    if (!part.isNull()) {
        QPainter painter(&out);
        painter.drawImage(p.target.topLeft(), part);
    }
    return out;
}

// ---- Touch-up brush ------------------------------------------------------------------

qint64 paint_disc(QImage& picture, qint64 x, qint64 y, qint64 r, QRgb colour) {
    // Fills a disc around (x, y), which may itself lie outside the picture, and returns how many
    // pixels were set. That equals disc_size(r) only when no part of the disc is cut off.
    if (picture.isNull()) return 0;
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    if (r < 0) r = 0;
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    // Only the columns and rows inside the picture are walked, so a huge
    // radius costs no more than the picture's own size.
    const qint64 i0 = std::max(-r, -x), i1 = std::min(r, w - 1 - x);
    // i and j are offsets from the centre. In a picture 100 wide with x = 98 and r = 5, i runs
    // from -5 to 1, so the last column touched is 99. A disc wholly outside gives an empty range.
    const qint64 j0 = std::max(-r, -y), j1 = std::min(r, h - 1 - y);
    qint64 painted = 0;
    const QRgb opaque = colour | 0xFF000000u;
    for (qint64 i = i0; i <= i1; ++i) {
        const qint64 reach = whole(std::sqrt(double(r) * double(r) - double(i) * double(i)));
        const qint64 lo = std::max(j0, -reach), hi = std::min(j1, reach);
        for (qint64 j = lo; j <= hi; ++j) {
            // scanLine() detaches the image on the first write, so other QImage copies sharing its
            // pixels keep the old ones.
            reinterpret_cast<QRgb*>(picture.scanLine(int(y + j)))[x + i] = opaque;
            ++painted;
        }
    }
    return painted;
}

qint64 disc_size(qint64 r) {
    // A radius of 0 or less is one pixel, as in paint_disc. For r = 2 the columns hold 1, 3, 5, 3
    // and 1 pixels, 13 in all.
    if (r <= 0) return 1;
    qint64 n = 0;
    for (qint64 i = -r; i <= r; ++i) n += 2 * whole(std::sqrt(double(r) * double(r) - double(i) * double(i))) + 1;
    return n;
}

// ---- Colour tables ----------------------------------------------------------------------

Table offset_table(int offset) {
    Table t{};
    for (int i = 0; i < 256; ++i) t[i] = uchar(std::clamp(i + offset, 0, 255));
    return t;
}

Table contrast_table(int k) {
    Table t{};
    // The slope of a line through the mid-grey 128, which stays fixed. k = 0 gives slope 1 and
    // changes nothing; k = 128 gives about 2.97, taking 100 to 44 and 160 to 223; k = -255 makes
    // every entry 128. k has to stay below 259, where the divisor reaches zero.
    const double f = 259.0 * (k + 255.0) / (255.0 * (259.0 - k));
    for (int i = 0; i < 256; ++i) {
        qint64 v = whole(f * (i - 128) + 128);
        if (v > 255) v = 255;
        if (v < 0) v = 0;
        t[i] = uchar(v);
    }
    return t;
}

Table invert_table() {
    Table t{};
    for (int i = 0; i < 256; ++i) t[i] = uchar(255 - i);
    return t;
}

bool is_identity(const Table& t) {
    for (int i = 0; i < 256; ++i)
        if (t[i] != i) return false;
    return true;
}

bool apply_tables(const QImage& picture, QImage& into, const Table& red, const Table& green, const Table& blue) {
    if (picture.isNull()) return false;
    const QImage in = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    // The old buffer of `into` is written again only if no other image shares it and its size and
    // format fit, which saves an allocation on repeated calls.
    const bool reuse = !into.isNull() && into.isDetached() && into.size() == in.size() &&
                       into.format() == QImage::Format_RGB32 && into.cacheKey() != in.cacheKey();
    QImage out = reuse ? std::move(into) : QImage(in.size(), QImage::Format_RGB32);
    // `into` may be the same object as `picture`: `in` holds its own reference to the pixels, so
    // they survive this reset. On failure `into` is left null.
    into = QImage();
    if (out.isNull()) return false;
    out.setDotsPerMeterX(in.dotsPerMeterX());
    out.setDotsPerMeterY(in.dotsPerMeterY());
    const int w = in.width();
    const int h = in.height();
    // The lines are reached through base pointers taken here: scanLine()
    // of the picture being written must not run on the band threads.
    const uchar* const src_base = in.constBits();
    uchar* const dst_base = out.bits();
    const qsizetype src_line = in.bytesPerLine(), dst_line = out.bytesPerLine();
    const auto rows = [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(src_base + y * src_line);
            auto* dst = reinterpret_cast<QRgb*>(dst_base + y * dst_line);
            for (int x = 0; x < w; ++x) {
                const QRgb c = src[x];
                dst[x] = 0xFF000000u | (QRgb(red[(c >> 16) & 0xFF]) << 16) | (QRgb(green[(c >> 8) & 0xFF]) << 8) |
                         blue[c & 0xFF];
            }
        }
    };
    const qint64 pixels = qint64(w) * h;
    // Below a million pixels a single band runs on the calling thread. hardware_concurrency() may
    // return 0 when unknown, which the clamp turns into 1.
    const int bands = pixels < 1'000'000 ? 1 : int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, 8u));
    if (bands == 1) {
        rows(0, h);
    } else {
        std::vector<std::thread> workers;
        // Each band starts where the one before ends, so every row is written once and no lock is
        // needed: 10 rows in 4 bands split as 0-2, 2-5, 5-7 and 7-10, the end excluded.
        for (int b = 1; b < bands; ++b) workers.emplace_back(rows, h * b / bands, h * (b + 1) / bands);
        rows(0, h / bands);
        // The threads use `rows` and the local buffers by reference, so they must have ended
        // before `out` is moved away.
        for (std::thread& t : workers) t.join();
    }
    into = std::move(out);
    return true;
}

// ---- Turning -----------------------------------------------------------------------------

QImage turned(const QImage& picture, double degrees) {
    if (picture.isNull() || !std::isfinite(degrees)) return QImage();
    const int W = picture.width();
    const int H = picture.height();
    // The result has swapped sides for any angle, even 0.
    QImage out(H, W, QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    const double quarters = degrees / 90.0;
    if (quarters == std::floor(quarters) && std::fabs(quarters) < 1e15) {
        // Brings any whole number of quarter turns to 0..3, negative ones included: -90 degrees is
        // -1 and becomes 3, 450 degrees is 5 and becomes 1.
        const int k = int(std::fmod(std::fmod(quarters, 4.0) + 4.0, 4.0));
        if (k == 1 || k == 3) {
            QImage q = picture.transformed(QTransform().rotate(90.0 * k));
            if (q.isNull()) return q;
            q = q.convertToFormat(QImage::Format_RGB32);
            q.setDotsPerMeterX(picture.dotsPerMeterX());
            q.setDotsPerMeterY(picture.dotsPerMeterY());
            return q;
        }
        // A half turn or none keeps the picture's shape, which no longer fits
        // the swapped sides: it is centred and what reaches past is cut off.
        const QImage q = k == 2 ? picture.transformed(QTransform().rotate(180.0)) : picture;
        out.fill(Qt::white);
        QPainter p(&out);
        // For a 3000 x 2000 picture the canvas is 2000 x 3000 and the offset (-500, 500): 500
        // columns are lost on each side, with white bands of 500 rows above and below.
        p.drawImage(QPoint(int(std::floor((H - W) / 2.0)), int(std::floor((W - H) / 2.0))), q);
        return out;
    }
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter applies these to the picture in reverse order: its centre moves to the origin,
    // it is turned, and it moves to the centre of the canvas. Nothing is scaled, so corners that
    // reach past are cut off.
    p.translate(H / 2.0, W / 2.0);
    p.rotate(degrees);
    p.translate(-W / 2.0, -H / 2.0);
    p.drawImage(QPointF(0, 0), picture);
    return out;
}

// ---- Output pictures ----------------------------------------------------------------------

std::optional<QSize> output_size(double width_mm, double height_mm, qint64 resolution) {
    const double w = width_mm / 25.4 * double(resolution);
    const double h = height_mm / 25.4 * double(resolution);
    // The comparisons are negated so that NaN is refused too. The product is tested loosely here,
    // to keep huge values from the integer steps.
    if (!(w >= 1.0) || !(h >= 1.0) || !(w * h <= double(max_pixels) * 2)) return std::nullopt;
    const qint64 wi = whole(w), hi = whole(h);
    // The exact limit, written as a division so that no product can overflow. 100 x 150 mm at 300
    // gives 1181 x 1771.
    if (wi < 1 || hi < 1 || wi > max_pixels / hi) return std::nullopt;
    return QSize(int(wi), int(hi));
}

QString output_size_refused(double width_mm, double height_mm, qint64 resolution) {
    // Cut in floating point rather than by whole(), so the message can show sizes too large for 64
    // bits instead of 0.
    const double w = std::trunc(width_mm / 25.4 * double(resolution));
    const double h = std::trunc(height_mm / 25.4 * double(resolution));
    const auto n = [](double v) { return std::isfinite(v) ? QString::number(v, 'f', 0) : QStringLiteral("?"); };
    return QStringLiteral("The output size of ") + n(w) + QStringLiteral(" x ") + n(h) +
           QStringLiteral(" pixels cannot be made: it must be at least 1 x 1 and at most 250 megapixels. "
                          "Please check the width, height and resolution.");
}

QImage output_picture(const QImage& picture, const Crop& crop, QSize size, qint64 resolution) {
    QImage out = stretched_crop(picture, crop, size);
    if (out.isNull()) return out;
    // Dots per inch become dots per metre, as QImage stores them: 300 / 0.0254 rounds to 11811.
    const double dpm = std::clamp(std::round(double(resolution) / 0.0254), 1.0, double(INT_MAX));
    out.setDotsPerMeterX(int(dpm));
    out.setDotsPerMeterY(int(dpm));
    return out;
}

Format output_format(int segment, const QString& photoname) {
    // Segment 1 forces JPEG and any value but 0 and 1 forces PNG. For 0 the text after the last
    // dot decides in any letter case: "A.JPG" and "a.tif" give JPEG, a name without a dot PNG.
    if (segment == 1) return Format::Jpeg;
    if (segment != 0) return Format::Png;
    const qsizetype dot = photoname.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : photoname.mid(dot + 1).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("tif")) return Format::Jpeg;
    return Format::Png;
}

QString output_name(const QString& photoname, Format format) {
    // Only the last extension is replaced: "trip.day1.jpg" becomes "trip.day1.png". A bare file
    // name is expected, since a dot in a folder part would count as well.
    const qsizetype dot = photoname.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? photoname : photoname.left(dot);
    return base + (format == Format::Jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

bool plain_file_name(const QString& name) {
    // Both kinds of slash are refused on every platform, so the name cannot lead into another
    // folder when joined to one.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// ---- Folders ---------------------------------------------------------------------------------

bool is_picture_file(const QString& name) {
    return app::FileTypes1::Jpeg().matches(name) || app::FileTypes1::Png().matches(name) ||
           app::FileTypes1::ImageXTiff().matches(name);
}

QStringList list_pictures(const QString& folder, const std::function<void()>& yield) {
    QStringList out;
    // Subfolders are not entered, hidden files are left out, and the paths come in the order the
    // file system gives them, unsorted.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        if (is_picture_file(it.fileName())) out << path;
        // Called for every file, not just for pictures, so a large folder without any still lets
        // other work run.
        if (yield) yield();
    }
    return out;
}

QString folder_text(const QString& folder) {
    // cleanPath drops a trailing slash, which would make fileName() empty. "/home/photos/June"
    // gives "June on photos", "/photos" gives "photos on /", and the root is returned as it is.
    const QString clean = QDir::cleanPath(folder);
    const QFileInfo info(clean);
    const QString name = info.fileName();
    if (name.isEmpty()) return clean;
    const QString parent = QDir::cleanPath(info.absolutePath());
    const QString parent_name = QFileInfo(parent).fileName();
    return name + QStringLiteral(" on ") + (parent_name.isEmpty() ? parent : parent_name);
}

}  // namespace photos
