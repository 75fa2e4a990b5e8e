// The photo resizer reads a picture as the Image field reads it: for every
// shape of PNG and TIFF, the pixels read_picture gives are the samples the
// Image field's reader (pdf::load_image) puts into the PDF, laid on white,
// and they show the colours the file was written with.

#include "photos/picture_file.h"

#include "platform/pdf/image_loader.h"
#include "support/picture_files.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Reads sample number i of one packed row, counting samples and not pixels. Sixteen-bit samples
// have the high byte first; smaller ones fill each byte from its high bits. A sample must not
// cross a byte border, so bits has to be 1, 2, 4, 8 or 16.
unsigned sample(const uchar* row, size_t i, int bits) {
    if (bits == 16) return (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
    if (bits == 8) return row[i];
    const size_t bit = i * size_t(bits);
    // With 2 bits a sample and i = 5, bit is 10: byte 1, shifted right by 8 - 2 - 2 = 4, masked
    // with 3.
    return (unsigned(row[bit >> 3]) >> (8 - bits - int(bit & 7))) & ((1u << bits) - 1);
}

// The picture the Image field places, laid on white: its samples and soft
// mask as pdf::load_image gives them, 8 bits a channel (CMYK made RGB as
// the resizer makes a CMYK JPEG RGB). Null when the file does not load.
QImage image_field_on_white(const QString& file, std::string* why) {
    QString error;
    const auto img = pdf::load_image(file, 1, &error);
    *why = error.toStdString();
    // Only Flate data can be unpacked below. Any other filter also gives a null image, and then
    // why may hold no text.
    if (!img || img->filter != "FlateDecode") return {};
    const QByteArray data = testsupport::inflated(img->data);
    const QByteArray mask = img->has_smask ? testsupport::inflated(img->smask_data) : QByteArray();
    // Grey and Indexed both count as one sample a pixel.
    const int comps = img->color_space == "DeviceCMYK" ? 4 : img->color_space == "DeviceRGB" ? 3 : 1;
    // Each row starts on a whole byte, hence the + 7 before the division. A 48-pixel row takes 6
    // bytes at 1 bit and 288 as 16-bit RGB.
    const size_t stride = (size_t(img->width) * size_t(comps) * size_t(img->bits) + 7) / 8;
    const unsigned top = (1u << img->bits) - 1;
    // Scales 0..top to 0..255, rounded to nearest. At 16 bits, 64 * 257 = 16448 comes back as 64,
    // and the largest product still fits in 32 bits.
    const auto eight = [&](unsigned v) { return int((v * 255 + top / 2) / top); };
    QImage out(img->width, img->height, QImage::Format_RGB32);
    for (int y = 0; y < img->height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(data.constData()) + stride * size_t(y);
        for (int x = 0; x < img->width; ++x) {
            const size_t i = size_t(x);
            int c[4] = {};
            for (int k = 0; k < comps; ++k) c[k] = eight(sample(row, i * size_t(comps) + size_t(k), img->bits));
            int r = c[0], g = c[0], b = c[0];
            if (img->color_space == "Indexed") {
                // The raw sample is the palette index, so it must not go through eight(). Entries
                // are three bytes each: index 2 starts at byte 6.
                const qsizetype at = qsizetype(sample(row, i, img->bits)) * 3;
                r = uchar(img->palette[at]);
                g = uchar(img->palette[at + 1]);
                b = uchar(img->palette[at + 2]);
            } else if (comps == 3) {
                g = c[1];
                b = c[2];
            } else if (comps == 4) {
                // Black scales what each ink leaves: full cyan without black gives (0, 255, 255),
                // and full black gives 0 in each channel whatever the inks.
                r = (255 - c[0]) * (255 - c[3]) / 255;
                g = (255 - c[1]) * (255 - c[3]) / 255;
                b = (255 - c[2]) * (255 - c[3]) / 255;
            }
            if (img->has_smask) {
                // The mask is read as one byte a pixel with no row padding, whatever the bit depth
                // of the samples. The uchar cast keeps alphas above 127 from turning negative
                // where char is signed.
                const int a = uchar(mask[qsizetype(y) * img->width + x]);
                // Rounded blend with white. At alpha 128 a channel of 0 becomes (0 + 255 * 127 +
                // 127) / 255 = 127 and one of 255 stays 255, which is where the 127s in the
                // expected colours come from.
                const auto over = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
                r = over(r);
                g = over(g);
                b = over(b);
            }
            out.setPixel(x, y, qRgb(r, g, b));
        }
    }
    return out;
}

// The largest difference of one channel of one pixel.
int largest_difference(const QImage& a, const QImage& b) {
    // The loops follow the size of a, so b must be at least as large. Alpha is not compared.
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d = std::max({d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return d;
}

using Samples = std::vector<std::vector<unsigned>>;
// Each quadrant is 24 x 16, so its borders fall on the 8 x 8 blocks of JPEG. Both sides are below
// 64, the tile size used for the tiles larger than the picture.
constexpr int W = 48, H = 32;
// Multiplying by 257 puts the same value in both bytes of a 16-bit sample, so 64 * 257 reduces to
// exactly 64 at 8 bits.
constexpr unsigned F16 = 65535, HALF16 = 128 * 257, GREY16 = 64 * 257;

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255),
           black = qRgb(0, 0, 0), grey = qRgb(64, 64, 64), half_blue = qRgb(127, 127, 255);

struct Shape {
    const char* name;
    std::function<bool(const QString&)> write;
    // In the order top left, top right, bottom left, bottom right, which check() relies on.
    std::vector<QRgb> seen;  // the centres of the four quadrants, laid on white
    int tolerance = 1;       // for those colours (JPEG compression loses a little)
};

// The description is captured by value because the file is written later, when check() calls the
// function and the argument is long gone.
std::function<bool(const QString&)> png(fixtures::PngImage p) {
    return [p](const QString& file) { return fixtures::write_png(file, p); };
}

std::function<bool(const QString&)> tiff(fixtures::TiffPage p) {
    return [p](const QString& file) { return fixtures::write_tiff(file, {p}); };
}

// Changes its own copy, so one base description can serve several shapes.
fixtures::TiffPage with(fixtures::TiffPage p, const std::function<void(fixtures::TiffPage&)>& change) {
    change(p);
    return p;
}

fixtures::PngImage with(fixtures::PngImage p, const std::function<void(fixtures::PngImage&)>& change) {
    change(p);
    return p;
}

std::vector<Shape> shapes() {
    using fixtures::png_quadrants;
    using fixtures::tiff_quadrants;
    // One inner list a quadrant, in the same order as Shape::seen.
    const Samples rgb16 = {{F16, 0, 0}, {0, F16, 0}, {0, 0, F16}, {GREY16, GREY16, GREY16}};
    // Premultiplied: transparent top right, blue at half alpha bottom left.
    const Samples rgba16 = {{F16, 0, 0, F16}, {0, 0, 0, 0}, {0, 0, HALF16, HALF16}, {GREY16, GREY16, GREY16, F16}};
    const Samples cmyk = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}};
    const std::vector<QRgb> cmyk_seen = {qRgb(0, 255, 255), qRgb(255, 0, 255), qRgb(255, 255, 0), black};
    const auto keyed = png_quadrants(W, H, PNG_COLOR_TYPE_RGB, 16, rgb16);
    // The key is exactly the green of the top right quadrant, so that quadrant alone is expected
    // white.
    const auto set_key = [](fixtures::PngImage& p) { p.trns_rgb = {0, int(F16), 0}; };
    // Alpha cases follow the blend above: magenta at alpha 128 becomes (255, 127, 255). A fourth
    // sample marked unspecified must be ignored; taken as alpha, its zeros would turn quadrants
    // white.
    return {
        // The shapes the resizer read wrong or refused.
        {"16-bit RGB PNG with a colour key", png(with(keyed, set_key)), {red, white, blue, grey}},
        {"16-bit RGB PNG with a colour key, interlaced",
         png(with(keyed, [&](fixtures::PngImage& p) {
             // Needed again here, since the entry before set the key only on its own copy of
             // keyed.
             set_key(p);
             p.interlaced = true;
         })), {red, white, blue, grey}},
        {"16-bit RGB TIFF in planes, strips, LZW",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_RGB, 16, rgb16),
                   [](auto& p) { p.separate = true; p.compression = COMPRESSION_LZW; })),
         {red, green, blue, grey}},
        {"16-bit RGBA TIFF in planes, strips, associated alpha",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_RGB, 16, rgba16),
                   [](auto& p) { p.separate = true; p.extra = EXTRASAMPLE_ASSOCALPHA; p.compression = COMPRESSION_LZW; })),
         {red, white, half_blue, grey}},
        {"16-bit RGB TIFF in planes, tiles larger than the picture",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_RGB, 16, rgb16),
                   [](auto& p) { p.separate = true; p.tiled = true; p.tile = 64; })),
         {red, green, blue, grey}},
        {"16-bit RGB TIFF, tiles larger than the picture, Deflate",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_RGB, 16, rgb16),
                   [](auto& p) { p.tiled = true; p.tile = 64; p.compression = COMPRESSION_ADOBE_DEFLATE; })),
         {red, green, blue, grey}},
        {"grey TIFF with associated alpha in planes, PackBits",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_MINISBLACK, 8, {{0, 255}, {0, 0}, {0, 128}, {64, 255}}),
                   [](auto& p) { p.separate = true; p.extra = EXTRASAMPLE_ASSOCALPHA; p.compression = COMPRESSION_PACKBITS; })),
         {black, white, qRgb(127, 127, 127), grey}},
        {"grey TIFF with unassociated alpha",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_MINISBLACK, 8, {{0, 255}, {0, 0}, {0, 128}, {64, 255}}),
                   [](auto& p) { p.extra = EXTRASAMPLE_UNASSALPHA; })),
         {black, white, qRgb(127, 127, 127), grey}},
        {"16-bit CMYK TIFF",
         tiff(tiff_quadrants(W, H, PHOTOMETRIC_SEPARATED, 16,
                             {{F16, 0, 0, 0}, {0, F16, 0, 0}, {0, 0, F16, 0}, {0, 0, 0, F16}})),
         cmyk_seen},
        {"CMYK TIFF with alpha",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_SEPARATED, 8,
                                  {{255, 0, 0, 0, 255}, {0, 255, 0, 0, 0}, {0, 255, 0, 0, 128}, {0, 0, 0, 255, 255}}),
                   [](auto& p) { p.extra = EXTRASAMPLE_UNASSALPHA; })),
         {qRgb(0, 255, 255), white, qRgb(255, 127, 255), black}},
        {"RGB TIFF whose fourth sample is no alpha",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_RGB, 8, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 9}, {64, 64, 64, 0}}),
                   [](auto& p) { p.extra = EXTRASAMPLE_UNSPECIFIED; })),
         {red, green, blue, grey}},
        // Shapes it read right, which it reads as it did.
        {"CMYK TIFF, JPEG compression",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_SEPARATED, 8, cmyk), [](auto& p) { p.compression = COMPRESSION_JPEG; })),
         cmyk_seen, 12},
        {"16-bit RGB TIFF in strips", tiff(tiff_quadrants(W, H, PHOTOMETRIC_RGB, 16, rgb16)), {red, green, blue, grey}},
        {"RGBA TIFF, tiled, associated alpha",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_RGB, 8, {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 128, 128}, {64, 64, 64, 255}}),
                   [](auto& p) { p.extra = EXTRASAMPLE_ASSOCALPHA; p.tiled = true; })),
         {red, white, half_blue, grey}},
        {"min-is-white 1-bit TIFF, turned upside down by its orientation tag (kept as stored)",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_MINISWHITE, 1, {{1}, {0}, {0}, {1}}),
                   [](auto& p) { p.orientation = ORIENTATION_BOTRIGHT; })),
         {black, white, white, black}},
        {"palette TIFF, 4-bit",
         tiff(with(tiff_quadrants(W, H, PHOTOMETRIC_PALETTE, 4, {{0}, {1}, {2}, {15}}),
                   [](auto& p) {
                       // A TIFF colour map holds all reds, then all greens, then all blues, 16 of
                       // each at 4 bits. Entry 1 therefore has its green at 16 + 1.
                       p.colormap.assign(16 * 3, 0);
                       p.colormap[0] = p.colormap[16 + 1] = p.colormap[32 + 2] = 65535;
                       p.colormap[15] = p.colormap[16 + 15] = p.colormap[32 + 15] = 64 * 257;
                   })),
         {red, green, blue, grey}},
        {"RGBA PNG, interlaced",
         png(with(png_quadrants(W, H, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {64, 64, 64, 255}}),
                  [](auto& p) { p.interlaced = true; })),
         {red, white, half_blue, grey}},
        {"16-bit grey PNG with alpha",
         png(png_quadrants(W, H, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {{0, F16}, {0, 0}, {0, HALF16}, {GREY16, F16}})),
         {black, white, qRgb(127, 127, 127), grey}},
        {"palette PNG with tRNS, 2-bit",
         png(with(png_quadrants(W, H, PNG_COLOR_TYPE_PALETTE, 2, {{0}, {1}, {2}, {3}}),
                  [](auto& p) {
                      // PNG palettes are interleaved instead: entry 1 is bytes 3 to 5.
                      p.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 64, 64, 64};
                      // Entries past the end of tRNS are opaque, so only entry 1 is transparent.
                      p.trns = {255, 0};
                  })),
         {red, white, blue, grey}},
        {"1-bit grey PNG", png(png_quadrants(W, H, PNG_COLOR_TYPE_GRAY, 1, {{0}, {1}, {1}, {0}})), {black, white, white, black}},
        {"grey PNG with a colour key",
         png(with(png_quadrants(W, H, PNG_COLOR_TYPE_GRAY, 8, {{0}, {50}, {64}, {64}}), [](auto& p) { p.trns_gray = 50; })),
         {black, white, grey, grey}},
    };
}

// One shape: written, placed by the Image field's reader, read by the
// resizer's.
void check(const Shape& s, const QString& file) {
    // A failed ASSERT leaves only this function, so the caller goes on to the next shape.
    ASSERT_TRUE(s.write(file));
    std::string why;
    const QImage placed = image_field_on_white(file, &why);
    ASSERT_FALSE(placed.isNull()) << why;
    const photos::ReadResult r = photos::read_picture(file);
    ASSERT_FALSE(r.picture.isNull()) << r.error.toStdString();
    // A format without alpha: transparency must already be laid on white.
    EXPECT_EQ(r.picture.format(), QImage::Format_RGB32);
    // Has to hold before pixels are compared, as the centres below assume this size.
    ASSERT_EQ(r.picture.size(), QSize(W, H));
    // Both readers decode the same file, so JPEG loss is no reason for them to differ; the wider
    // tolerance applies only to the colours written.
    EXPECT_LE(largest_difference(r.picture, placed), 1);
    // These are (12, 8), (36, 8), (12, 24) and (36, 24), well away from the quadrant borders.
    const QPoint centres[4] = {{W / 4, H / 4}, {3 * W / 4, H / 4}, {W / 4, 3 * H / 4}, {3 * W / 4, 3 * H / 4}};
    for (int q = 0; q < 4; ++q) {
        const QRgb got = r.picture.pixel(centres[q]), want = s.seen[size_t(q)];
        EXPECT_NEAR(qRed(got), qRed(want), s.tolerance) << "quadrant " << q;
        EXPECT_NEAR(qGreen(got), qGreen(want), s.tolerance) << "quadrant " << q;
        EXPECT_NEAR(qBlue(got), qBlue(want), s.tolerance) << "quadrant " << q;
    }
}

}  // namespace

TEST(PictureFile, EveryShapeReadsAsTheImageFieldReadsIt) {
    QTemporaryDir dir;
    int n = 0;
    for (const Shape& s : shapes()) {
        // Puts the name of the shape into each failure reported inside check().
        SCOPED_TRACE(s.name);
        // The names carry no extension, so the format can't be told from the suffix; the number
        // keeps each shape in its own file.
        check(s, dir.filePath(QStringLiteral("shape%1").arg(n++)));
    }
}
