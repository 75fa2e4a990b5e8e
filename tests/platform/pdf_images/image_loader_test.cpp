/*
 * Checks pdf::load_image against pictures the tests write themselves as JPEG, PNG and TIFF. The
 * table-driven tests share one path: write the file, load it, compare the reported space, depth,
 * filter and stream sizes, then draw the result through fixtures::render_loaded and compare the
 * centre of each quadrant. Expected CMYK colours are not constants but come from a vector fill
 * rendered by Poppler too. The remaining tests cover page numbers, broken and randomly damaged
 * files, and a misleading file name. Each test works in its own temporary folder.
 */
#include "platform/pdf/image_loader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "fixtures.h"
#include "support/test_support.h"

using fixtures::png_quadrants;
using fixtures::Raster;
using fixtures::tiff_quadrants;

namespace {

using Colour = std::vector<uint8_t>;

// The RGB colour Poppler paints for a vector fill in DeviceCMYK; pictures in
// CMYK must render the same.
QRgb poppler_cmyk(const QString& dir, double c, double m, double y, double k) {
    // Fills a 10 x 10 page with the ink values, each from 0 to 1, and reads a pixel well inside
    // it. Taking the reference from the same renderer keeps the tests independent of how Poppler
    // converts CMYK to RGB. Each call overwrites cmyk_ref.pdf, which is harmless because the
    // colour is read before the function returns.
    QPDF q;
    q.emptyPDF();
    const std::string content = std::to_string(c) + " " + std::to_string(m) + " " + std::to_string(y) + " " +
                                std::to_string(k) + " k 0 0 10 10 re f\n";
    auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 10 10] /Resources << >> >>");
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
    const QString file = dir + "/cmyk_ref.pdf";
    QPDFWriter(q, QFile::encodeName(file).constData()).write();
    return testsupport::render_page(file, 1).pixel(5, 5);
}

// Checks the centre of each quadrant of a rendered picture against the
// expected colours, within tol per channel.
void expect_quadrants(const QImage& page, const std::vector<QRgb>& want, int tol, const std::string& what) {
    // An ASSERT in a helper leaves only the helper, so the calling test goes on with its next
    // case. It is needed because a failed render gives a null image, which has no pixels to read.
    ASSERT_FALSE(page.isNull()) << what;
    const int w = page.width(), h = page.height();
    // Top left, top right, bottom left, bottom right, the order in which want must list its four
    // colours. A 64 x 64 page is sampled at (16, 16), (48, 16), (16, 48) and (48, 48), far from
    // the borders where scaling or JPEG coding may mix neighbours.
    const QPoint centre[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i) {
        const QRgb got = page.pixel(centre[i]);
        const QRgb exp = want[size_t(i)];
        EXPECT_NEAR(qRed(got), qRed(exp), tol) << what << " quadrant " << i;
        EXPECT_NEAR(qGreen(got), qGreen(exp), tol) << what << " quadrant " << i;
        EXPECT_NEAR(qBlue(got), qBlue(exp), tol) << what << " quadrant " << i;
    }
}

// googletest builds a new fixture object for each test, so dir starts empty every time and names
// such as p0.png can be used again. The folder is deleted with the object.
class PdfImages : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QRgb cmyk(double c, double m, double y, double k) { return poppler_cmyk(dir.path(), c, m, y, k); }
};

// The same four colours twice: as samples to write into a file, and as the pixels expected on the
// page.
const std::vector<Colour> kRgb = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
const std::vector<QRgb> kRgbSeen = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// ---------------------------------------------------------------- JPEG

struct JpegCase {
    const char* name;
    std::vector<Colour> colours;
    fixtures::JpegOptions options;
    const char* space;
    // The expected invert_cmyk flag, which render_loaded answers with an inverting /Decode array.
    bool invert;
    // True when the file itself must become the stream, false when the loader has to decode it and
    // store the samples with Flate.
    bool passthrough;
};

TEST_F(PdfImages, JpegKindsLoadAndRenderInTheirColours) {
    // CMYK fixtures: cyan, magenta, yellow, black. Adobe files store the
    // components inverted, as Photoshop writes them.
    const std::vector<Colour> cmyk_plain = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}};
    // Each value is 255 minus the one in cmyk_plain. Cyan is {0, 255, 255, 255} here, and once
    // /Decode inverts it, it paints like {255, 0, 0, 0}, so both sets can share cmyk_seen.
    const std::vector<Colour> cmyk_adobe = {{0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 0}};
    fixtures::JpegOptions plain, no_adobe, progressive, arith, arith_adobe;
    // The marker has to be switched off explicitly, since the "cmyk Adobe" case gets it from the
    // untouched options in plain.
    no_adobe.adobe_marker = false;
    progressive.progressive = true;
    arith.arithmetic = true;
    arith_adobe.arithmetic = true;
    const std::vector<JpegCase> cases = {
        {"grey", {{0}, {255}, {128}, {64}}, plain, "DeviceGray", false, true},
        {"rgb", kRgb, plain, "DeviceRGB", false, true},
        {"rgb progressive", kRgb, progressive, "DeviceRGB", false, true},
        {"cmyk without Adobe marker", cmyk_plain, no_adobe, "DeviceCMYK", false, true},
        {"cmyk Adobe", cmyk_adobe, plain, "DeviceCMYK", true, true},
        {"rgb arithmetic", kRgb, arith, "DeviceRGB", false, false},
        {"cmyk Adobe arithmetic", cmyk_adobe, arith_adobe, "DeviceCMYK", true, false},
    };
    const std::vector<QRgb> grey_seen = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(64, 64, 64)};
    const std::vector<QRgb> cmyk_seen = {cmyk(1, 0, 0, 0), cmyk(0, 1, 0, 0), cmyk(0, 0, 1, 0), cmyk(0, 0, 0, 1)};
    int n = 0;
    for (const JpegCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("p%1.jpg").arg(n++));
        ASSERT_TRUE(fixtures::write_jpeg(file, fixtures::quadrants(32, 16, c.colours), c.options));
        QString error;
        auto img = pdf::load_image(file, 1, &error);
        ASSERT_TRUE(img) << error.toStdString();
        // Unequal sides, so that a swap of width and height would show.
        EXPECT_EQ(img->width, 32);
        EXPECT_EQ(img->height, 16);
        EXPECT_EQ(img->bits, 8);
        EXPECT_EQ(img->color_space, QByteArray(c.space));
        EXPECT_EQ(img->invert_cmyk, c.invert);
        EXPECT_FALSE(img->has_smask);
        if (c.passthrough) {
            EXPECT_EQ(img->filter, QByteArray("DCTDecode"));
            EXPECT_EQ(img->data, testsupport::read_file(file));  // byte for byte
        } else {
            EXPECT_EQ(img->filter, QByteArray("FlateDecode"));
            // At 8 bits the rows need no padding: 32 x 16 pixels make 1536 bytes in RGB and 2048
            // in CMYK.
            EXPECT_EQ(testsupport::inflated(img->data).size(), 32 * 16 * qsizetype(c.colours[0].size()));
        }
        // The number of components picks the expected colours: 1 for grey, 3 for RGB, otherwise
        // CMYK.
        const auto& seen = c.colours[0].size() == 1 ? grey_seen : c.colours[0].size() == 3 ? kRgbSeen : cmyk_seen;
        // JPEG is lossy, hence a tolerance of 12 per channel where the PNG and TIFF cases allow 3.
        expect_quadrants(fixtures::render_loaded(*img, file + ".pdf"), seen, 12, c.name);
    }
}

// ---------------------------------------------------------------- PNG

struct PngCase {
    const char* name;
    fixtures::PngImage png;
    const char* space;
    // The depth in the file, which the colour stream must keep; for a palette it is the width of
    // an index.
    int bits;
    // Whether a soft mask must come out, be it from an alpha channel, a tRNS table or a colour
    // key.
    bool smask;
    // Colours on the page after blending over white paper, so a fully transparent quadrant is
    // white whatever colour it stores.
    std::vector<QRgb> seen;
    int colour_samples;  // per pixel in the decoded colour stream
};

TEST_F(PdfImages, PngKindsKeepTheirSpaceAndDepthAndAlphaBecomesAMask) {
    const QRgb white = qRgb(255, 255, 255);
    std::vector<PngCase> cases;
    // Blue with alpha 128 leaves 1 - 128/255 of the white paper showing, which gives 127 in red
    // and green: (127, 127, 255).
    cases.push_back({"rgba", png_quadrants(16, 16, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                           {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {0, 0, 0, 255}}),
                     "DeviceRGB", 8, true, {qRgb(255, 0, 0), white, qRgb(127, 127, 255), qRgb(0, 0, 0)}, 3});
    // An 8-bit value v is v x 257 in 16 bits, so 32896 stands for 128.
    cases.push_back({"rgb 16-bit", png_quadrants(16, 16, PNG_COLOR_TYPE_RGB, 16,
                                                 {{65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}, {32896, 32896, 32896}}),
                     "DeviceRGB", 16, false, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(128, 128, 128)}, 3});
    // The alpha is 16-bit here as well, but the mask is still expected at 8 bits. Black at alpha
    // 32896, about one half, shows as 127.
    cases.push_back({"grey+alpha 16-bit", png_quadrants(16, 16, PNG_COLOR_TYPE_GRAY_ALPHA, 16,
                                                        {{0, 65535}, {0, 0}, {65535, 65535}, {0, 32896}}),
                     "DeviceGray", 16, true, {qRgb(0, 0, 0), white, white, qRgb(127, 127, 127)}, 1});
    cases.push_back({"grey 1-bit", png_quadrants(16, 16, PNG_COLOR_TYPE_GRAY, 1, {{0}, {1}, {1}, {0}}), "DeviceGray", 1,
                     false, {qRgb(0, 0, 0), white, white, qRgb(0, 0, 0)}, 1});
    {
        auto p = png_quadrants(16, 16, PNG_COLOR_TYPE_PALETTE, 2, {{0}, {1}, {2}, {3}});
        p.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
        cases.push_back({"palette 2-bit", p, "Indexed", 2, false,
                         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)}, 1});
        // The case above already holds its own copy of p, so this change affects only the next
        // one.
        p.trns = {255, 0};  // index 1 transparent; later indexes opaque
        cases.push_back({"palette with tRNS", p, "Indexed", 2, true,
                         {qRgb(255, 0, 0), white, qRgb(0, 0, 255), qRgb(255, 255, 0)}, 1});
    }
    {
        auto p = png_quadrants(16, 16, PNG_COLOR_TYPE_GRAY, 8, {{0}, {50}, {50}, {200}});
        // Every pixel of exactly this grey becomes transparent. The two quadrants of 50 turn
        // white, while 0 and 200 stay as they are.
        p.trns_gray = 50;
        cases.push_back({"grey colour key", p, "DeviceGray", 8, true, {qRgb(0, 0, 0), white, white, qRgb(200, 200, 200)}, 1});
    }
    {
        auto p = png_quadrants(16, 16, PNG_COLOR_TYPE_RGB, 8, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
        // Interlacing changes only the order of the pixels in the file; the loaded stream must
        // have the size and look of a plain one.
        p.interlaced = true;
        cases.push_back({"rgb interlaced", p, "DeviceRGB", 8, false, kRgbSeen, 3});
    }
    int n = 0;
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("p%1.png").arg(n++));
        ASSERT_TRUE(fixtures::write_png(file, c.png));
        QString error;
        auto img = pdf::load_image(file, 1, &error);
        ASSERT_TRUE(img) << error.toStdString();
        EXPECT_EQ(img->color_space, QByteArray(c.space));
        EXPECT_EQ(img->bits, c.bits);
        EXPECT_EQ(img->filter, QByteArray("FlateDecode"));
        EXPECT_EQ(img->has_smask, c.smask);
        EXPECT_FALSE(img->invert_cmyk);
        // Rows are padded to whole bytes: 16 pixels take 96 bytes in 16-bit RGB, 4 as 2-bit
        // indexes and 2 as 1-bit grey.
        const qsizetype row = (16 * c.colour_samples * c.bits + 7) / 8;
        EXPECT_EQ(testsupport::inflated(img->data).size(), row * 16);
        // The mask has one byte per pixel whatever the depth of the colours, so 256 bytes for
        // these pictures.
        if (c.smask) {
            EXPECT_EQ(img->smask_bits, 8);
            EXPECT_EQ(testsupport::inflated(img->smask_data).size(), 16 * 16);
        }
        // Both palette cases have four entries, so the highest index is 3 and the table takes 4 x
        // 3 = 12 bytes. The base stays RGB even with tRNS, whose alpha goes to the mask.
        if (img->color_space == "Indexed") {
            EXPECT_EQ(img->indexed_base, QByteArray("DeviceRGB"));
            EXPECT_EQ(img->indexed_hival, 3);
            EXPECT_EQ(img->palette.size(), 12);
        }
        expect_quadrants(fixtures::render_loaded(*img, file + ".pdf"), c.seen, 3, c.name);
    }
}

// ---------------------------------------------------------------- TIFF

struct TiffCase {
    const char* name;
    // One page only; the loop writes it as a single-page file and loads it with index 1.
    fixtures::TiffPage page;
    const char* space;
    int bits;
    bool smask;
    // As for PNG, the colours after blending over white paper.
    std::vector<QRgb> seen;
};

TEST_F(PdfImages, TiffKindsKeepTheirSpaceAndOthersReadAsRgba) {
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const std::vector<std::vector<unsigned>> rgb8 = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<TiffCase> cases;
    cases.push_back({"cmyk 8-bit",
                     tiff_quadrants(16, 16, PHOTOMETRIC_SEPARATED, 8, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}}),
                     "DeviceCMYK", 8, false, {cmyk(1, 0, 0, 0), cmyk(0, 1, 0, 0), cmyk(0, 0, 1, 0), cmyk(0, 0, 0, 1)}});
    {
        auto p = tiff_quadrants(16, 16, PHOTOMETRIC_RGB, 8, {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {0, 0, 0, 255}});
        p.extra = EXTRASAMPLE_UNASSALPHA;
        cases.push_back({"rgba unassociated", p, "DeviceRGB", 8, true,
                         {qRgb(255, 0, 0), white, qRgb(127, 127, 255), black}});
        // The same look stored premultiplied.
        auto q = tiff_quadrants(16, 16, PHOTOMETRIC_RGB, 8, {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 128, 128}, {0, 0, 0, 255}});
        // Here blue is stored as 255 x 128/255 = 128. The loader has to divide the alpha out
        // again, because the mask applies it once more: left as 128, the blue channel would show
        // about 191 instead of 255.
        q.extra = EXTRASAMPLE_ASSOCALPHA;
        cases.push_back({"rgba associated", q, "DeviceRGB", 8, true,
                         {qRgb(255, 0, 0), white, qRgb(127, 127, 255), black}});
    }
    {
        auto p = tiff_quadrants(16, 16, PHOTOMETRIC_PALETTE, 4, {{0}, {1}, {2}, {15}});
        // A TIFF colour map holds all reds, then all greens, then all blues, as 16-bit values.
        // With 16 entries, the green of index 1 is at 16 + 1 and the blue of index 2 at 32 + 2.
        p.colormap.assign(16 * 3, 0);
        p.colormap[0] = 65535;             // 0 red
        p.colormap[16 + 1] = 65535;        // 1 green
        p.colormap[32 + 2] = 65535;        // 2 blue
        p.colormap[15] = p.colormap[16 + 15] = p.colormap[32 + 15] = 65535;  // 15 white
        cases.push_back({"palette 4-bit", p, "Indexed", 4, false, kRgbSeen});
    }
    // Sample 1 means black here, the reverse of DeviceGray. render_loaded writes no /Decode array
    // for grey, so the loader must have flipped the bits in the data itself.
    cases.push_back({"min-is-white 1-bit", tiff_quadrants(16, 16, PHOTOMETRIC_MINISWHITE, 1, {{1}, {0}, {0}, {1}}),
                     "DeviceGray", 1, false, {black, white, white, black}});
    // By the factor 257 again, 32896 is 128 and 16448 is 64.
    cases.push_back({"grey 16-bit", tiff_quadrants(16, 16, PHOTOMETRIC_MINISBLACK, 16, {{0}, {65535}, {32896}, {16448}}),
                     "DeviceGray", 16, false, {black, white, qRgb(128, 128, 128), qRgb(64, 64, 64)}});
    {
        auto p = tiff_quadrants(16, 16, PHOTOMETRIC_MINISBLACK, 8, {{0, 255}, {0, 0}, {255, 255}, {100, 255}});
        p.extra = EXTRASAMPLE_UNASSALPHA;
        cases.push_back({"grey+alpha", p, "DeviceGray", 8, true, {black, white, white, qRgb(100, 100, 100)}});
    }
    {
        auto p = tiff_quadrants(40, 24, PHOTOMETRIC_RGB, 8, rgb8);  // partial tiles at the edges
        p.tiled = true;
        p.compression = COMPRESSION_LZW;
        cases.push_back({"rgb tiled LZW", p, "DeviceRGB", 8, false, kRgbSeen});
    }
    {
        auto p = tiff_quadrants(16, 16, PHOTOMETRIC_RGB, 8, rgb8);
        // Each colour lies in a plane of its own, but a PDF image stream interleaves its samples,
        // so the loader has to weave the planes together.
        p.separate = true;
        cases.push_back({"rgb in planes", p, "DeviceRGB", 8, false, kRgbSeen});
    }
    {
        auto p = tiff_quadrants(40, 24, PHOTOMETRIC_RGB, 8, rgb8);
        p.separate = true;
        p.tiled = true;
        cases.push_back({"rgb tiled in planes (read as RGBA)", p, "DeviceRGB", 8, false, kRgbSeen});
    }
    {
        // The same samples and expected colours as in the unassociated case above: neither tiles
        // nor planes may change how the alpha is applied.
        auto p = tiff_quadrants(40, 24, PHOTOMETRIC_RGB, 8, {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128}, {0, 0, 0, 255}});
        p.extra = EXTRASAMPLE_UNASSALPHA;
        p.separate = true;
        p.tiled = true;
        cases.push_back({"rgba tiled in planes (read as RGBA)", p, "DeviceRGB", 8, true,
                         {qRgb(255, 0, 0), white, qRgb(127, 127, 255), black}});
    }
    {
        // Scanners' and Photoshop's JPEG-in-TIFF: read as RGBA.
        auto p = tiff_quadrants(32, 32, PHOTOMETRIC_RGB, 8, rgb8);
        p.jpeg_ycbcr = true;
        cases.push_back({"ycbcr jpeg (read as RGBA)", p, "DeviceRGB", 8, false, kRgbSeen});
    }
    {
        auto p = tiff_quadrants(16, 16, PHOTOMETRIC_RGB, 16, {{65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}, {65535, 65535, 65535}});
        p.compression = COMPRESSION_ADOBE_DEFLATE;
        cases.push_back({"rgb 16-bit deflate", p, "DeviceRGB", 16, false, kRgbSeen});
    }
    int n = 0;
    for (const TiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("p%1.tif").arg(n++));
        ASSERT_TRUE(fixtures::write_tiff(file, {c.page}));
        QString error;
        auto img = pdf::load_image(file, 1, &error);
        ASSERT_TRUE(img) << error.toStdString();
        EXPECT_EQ(img->width, c.page.width);
        EXPECT_EQ(img->height, c.page.height);
        EXPECT_EQ(img->color_space, QByteArray(c.space));
        EXPECT_EQ(img->bits, c.bits);
        EXPECT_EQ(img->filter, QByteArray("FlateDecode"));
        EXPECT_EQ(img->has_smask, c.smask);
        // Grey and Indexed both have one sample per pixel.
        const int comps = img->color_space == "DeviceCMYK" ? 4 : img->color_space == "DeviceRGB" ? 3 : 1;
        // Rows are padded to whole bytes: 16 pixels of 4-bit indexes take 8. For tiled files the
        // size counts only real pixels, so 40 x 24 in RGB must give 2880 bytes, with nothing left
        // of the padding in the edge tiles.
        const qsizetype row = (qsizetype(c.page.width) * comps * c.bits + 7) / 8;
        EXPECT_EQ(testsupport::inflated(img->data).size(), row * c.page.height);
        if (c.smask) EXPECT_EQ(testsupport::inflated(img->smask_data).size(), qsizetype(c.page.width) * c.page.height);
        expect_quadrants(fixtures::render_loaded(*img, file + ".pdf", 2), c.seen, 3, c.name);
    }
}

// The two pages differ in size, colour space and colour, so reading the wrong one cannot pass
// unnoticed. libtiff counts its directories from 0, so index 1 here means directory 0.
TEST_F(PdfImages, MultiPageTiffIsReadByOneBasedIndex) {
    const QString file = path("two.tif");
    auto red = tiff_quadrants(16, 16, PHOTOMETRIC_RGB, 8, {{255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {255, 0, 0}});
    auto cmyk_page = tiff_quadrants(8, 12, PHOTOMETRIC_SEPARATED, 8, {{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}});
    ASSERT_TRUE(fixtures::write_tiff(file, {red, cmyk_page}));

    auto first = pdf::load_image(file, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->color_space, QByteArray("DeviceRGB"));
    EXPECT_EQ(first->width, 16);
    expect_quadrants(fixtures::render_loaded(*first, path("first.pdf")), std::vector<QRgb>(4, qRgb(255, 0, 0)), 2, "page 1");

    auto second = pdf::load_image(file, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->color_space, QByteArray("DeviceCMYK"));
    EXPECT_EQ(second->width, 8);
    EXPECT_EQ(second->height, 12);
    expect_quadrants(fixtures::render_loaded(*second, path("second.pdf")), std::vector<QRgb>(4, cmyk(0, 0, 0, 1)), 2,
                     "page 2");

    // One past the last page, and two values below the first. Each must be refused with a reason,
    // not moved to the nearest page.
    for (int bad : {3, 0, -1}) {
        QString error;
        EXPECT_FALSE(pdf::load_image(file, bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

// ---------------------------------------------------------------- failures

TEST_F(PdfImages, BadFilesFailCleanlyWithAReason) {
    // Good files to cut short.
    const QString jpg = path("good.jpg"), arith = path("arith.jpg"), png = path("good.png"), tif = path("good.tif");
    fixtures::JpegOptions ao;
    ao.arithmetic = true;
    ASSERT_TRUE(fixtures::write_jpeg(jpg, fixtures::quadrants(64, 64, kRgb)));
    ASSERT_TRUE(fixtures::write_jpeg(arith, fixtures::quadrants(64, 64, kRgb), ao));
    ASSERT_TRUE(fixtures::write_png(png, png_quadrants(64, 64, PNG_COLOR_TYPE_RGB, 8,
                                                       {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}})));
    ASSERT_TRUE(fixtures::write_tiff(tif, {tiff_quadrants(64, 64, PHOTOMETRIC_RGB, 8,
                                                          {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}})}));
    // Writes the first part of a good file under a new name and returns its path; keep is the
    // fraction of bytes that stay. It uses EXPECT because an ASSERT cannot stand in a function
    // that returns a value.
    auto cut = [&](const QString& from, const QString& name, double keep) {
        QByteArray b = testsupport::read_file(from);
        b.truncate(qsizetype(b.size() * keep));
        EXPECT_TRUE(testsupport::write_file(path(name), b));
        return path(name);
    };
    // A float TIFF: a kind the RGBA reader refuses.
    fixtures::TiffPage flt;
    flt.width = flt.height = 4;
    flt.bits = 32;
    flt.sample_format = SAMPLEFORMAT_IEEEFP;
    flt.samples.assign(4 * 4 * 4, 0);
    ASSERT_TRUE(fixtures::write_tiff(path("float.tif"), {flt}));
    testsupport::write_file(path("empty.jpg"), {});
    testsupport::write_file(path("text.png"), "just some text, not a picture\n");
    testsupport::write_file(path("anim.gif"), "GIF89a\x01\x00\x01\x00\x00\x00\x00;");
    testsupport::write_file(path("header_only.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    // Byte order and magic number only, without the offset of a first directory. The length is
    // given because the last byte is a NUL, which would otherwise end the string early.
    testsupport::write_file(path("header_only.tif"), QByteArray("II*\0", 4));

    // Paths with no readable file come first, then files with the wrong or too little content,
    // then truncated ones. The cut() calls write their files while the list is built, so the good
    // files must exist by now. Cut RGB JPEGs must fail too, although whole ones pass through
    // without being decoded.
    const QStringList bad = {
        path("missing.jpg"),
        dir.path(),  // a folder
        "",
        path("empty.jpg"),
        path("text.png"),
        path("anim.gif"),
        path("header_only.png"),
        path("header_only.tif"),
        path("float.tif"),
        cut(jpg, "cut.jpg", 0.6),
        cut(jpg, "cut_header.jpg", 0.01),
        cut(arith, "cut_arith.jpg", 0.6),
        cut(png, "cut.png", 0.6),
        cut(tif, "cut.tif", 0.5),
    };
    for (const QString& f : bad) {
        QString error;
        EXPECT_FALSE(pdf::load_image(f, 1, &error)) << f.toStdString();
        EXPECT_FALSE(error.isEmpty()) << f.toStdString();
    }
    // The whole files load, and a JPEG or PNG has only picture 1.
    for (const QString& f : {jpg, arith, png, tif}) {
        EXPECT_TRUE(pdf::load_image(f, 1)) << f.toStdString();
        EXPECT_FALSE(pdf::load_image(f, 2)) << f.toStdString();
    }
}

// Damaged bytes anywhere in a file give a picture or a clean failure,
// never a crash or a hang.
TEST_F(PdfImages, CorruptedBytesNeverCrash) {
    fixtures::JpegOptions ao;
    ao.arithmetic = true;
    ASSERT_TRUE(fixtures::write_jpeg(path("s.jpg"), fixtures::quadrants(24, 24, kRgb)));
    ASSERT_TRUE(fixtures::write_jpeg(path("a.jpg"), fixtures::quadrants(24, 24, kRgb), ao));
    // Four bits allow indexes up to 15 while the palette has only 4 entries, so damaged pixel data
    // can point past its end. The single tRNS value makes entry 0 half transparent and leaves the
    // others opaque.
    auto png = png_quadrants(24, 24, PNG_COLOR_TYPE_PALETTE, 4, {{0}, {1}, {2}, {3}});
    png.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    png.trns = {128};
    ASSERT_TRUE(fixtures::write_png(path("s.png"), png));
    // Two of these colours exceed their alpha, which true premultiplied data never does. Dividing
    // the alpha out meets a zero in {0, 255, 0, 0}, and in {0, 0, 255, 9} it gives 255 x 255 / 9 =
    // 7225, far outside a byte.
    auto tif = tiff_quadrants(40, 24, PHOTOMETRIC_RGB, 8, {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 9}, {1, 2, 3, 4}});
    tif.extra = EXTRASAMPLE_ASSOCALPHA;
    tif.tiled = true;
    ASSERT_TRUE(fixtures::write_tiff(path("s.tif"), {tif}));
    // A fixed seed and unsigned arithmetic that wraps at 2^32 give the same damage on every run,
    // so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int loaded = 0, failed = 0;
    for (const char* name : {"s.jpg", "a.jpg", "s.png", "s.tif"}) {
        const QByteArray good = testsupport::read_file(path(name));
        // Also guards the remainder by the file size below, which would divide by zero for an
        // empty file.
        ASSERT_FALSE(good.isEmpty());
        for (int round = 0; round < 150; ++round) {
            QByteArray bad = good;
            // One to four writes per round. A write may hit the same place twice or put back the
            // value already there, so a round can leave the file intact, and loading it is then a
            // correct result.
            const int flips = 1 + int(next() % 4);
            for (int i = 0; i < flips; ++i) bad[qsizetype(next() % uint32_t(bad.size()))] = char(next() >> 16);
            // The name holds the round and the source file, as in bad_7_s.png, so the formats do
            // not overwrite each other's files.
            const QString file = path(QStringLiteral("bad_%1_%2").arg(round).arg(QString::fromLatin1(name)));
            ASSERT_TRUE(testsupport::write_file(file, bad));
            QString error;
            auto img = pdf::load_image(file, 1, &error);
            // Either outcome is accepted, but it has to be complete: a picture with a width and
            // data, or a failure with a reason.
            if (img) {
                ++loaded;
                EXPECT_GT(img->width, 0);
                EXPECT_FALSE(img->data.isEmpty());
            } else {
                ++failed;
                EXPECT_FALSE(error.isEmpty());
            }
        }
    }
    // With no failure in all 600 rounds, the damage would not be reaching the loader and the test
    // would prove nothing.
    EXPECT_GT(failed, 0);
}

TEST_F(PdfImages, FormatComesFromContentNotFromTheName) {
    const QString file = path("really_a_png.jpg");
    ASSERT_TRUE(fixtures::write_png(file, png_quadrants(4, 4, PNG_COLOR_TYPE_GRAY, 8, {{0}, {0}, {0}, {0}})));
    auto img = pdf::load_image(file, 1);
    ASSERT_TRUE(img);
    // A file taken for a JPEG by its name could not give this result: an 8-bit grey PNG comes out
    // as Flate data, a grey JPEG as DCTDecode.
    EXPECT_EQ(img->filter, QByteArray("FlateDecode"));
    EXPECT_EQ(img->color_space, QByteArray("DeviceGray"));
}

}  // namespace
