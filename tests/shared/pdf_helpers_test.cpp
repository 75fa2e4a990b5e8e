#include "shared/pdf_helpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/pdf/pdf_engine.h"
#include "shared/module1.h"
#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

constexpr double kDpi = 288;  // 4 pixels per point

// One page drawn with the engine, then rendered with Poppler.
class Sheet {
public:
    Sheet(const QString& file, double w, double h) : file_(file), w_(w), h_(h) {
        ok_ = pdf.CreateNewPDF(file) && pdf.Append() >= 0 && pdf.SetPageWidth(w) && pdf.SetPageHeight(h);
    }
    bool ok() const { return ok_; }
    QImage finish() {
        pdf.CloseFile();
        EXPECT_TRUE(testsupport::qpdf_check(file_));
        image_ = testsupport::render_page(file_, 1, kDpi);
        return image_;
    }
    // The rendered colour at page point (x, y), y up.
    QRgb at(double x, double y) const {
        return image_.pixel(int(std::floor(x * kDpi / 72)), int(std::floor((h_ - y) * kDpi / 72)));
    }
    // The darkest pixel within r points of (x, y).
    int darkest(double x, double y, double r) const {
        int best = 255;
        const int cx = int(x * kDpi / 72), cy = int((h_ - y) * kDpi / 72), d = int(std::ceil(r * kDpi / 72));
        for (int j = cy - d; j <= cy + d; ++j)
            for (int i = cx - d; i <= cx + d; ++i)
                if (image_.valid(i, j)) best = std::min(best, qGray(image_.pixel(i, j)));
        return best;
    }
    pdf::PdfEngine pdf;

private:
    QString file_;
    double w_, h_;
    bool ok_ = false;
    QImage image_;
};

#define REQUIRE_ENGINE(sheet) \
    if (!(sheet).ok()) GTEST_SKIP() << "the PDF engine cannot write a page yet"

bool near(QRgb a, QRgb b, int tol) {
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

std::string rgb_text(QRgb c) {
    return "(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)) + ")";
}

const QRgb kWhite = qRgb(255, 255, 255);

// The strip's tints as Poppler paints them, from a page built with qpdf.
std::vector<QRgb> reference_tints(const QString& dir) {
    const double t[12][4] = {{1, 0, 0, 0},  {0, 1, 0, 0},    {.65, .57, .5, 0}, {0, 0, 0, .7},
                             {0, 0, 1, 0},  {0, 0, 0, 1},    {.5, 0, 0, 0},     {0, .5, 0, 0},
                             {.27, .20, .18, 0}, {0, 0, 0, .3}, {0, 0, .5, 0},  {0, 0, 0, .5}};
    std::string content;
    for (int i = 0; i < 12; ++i) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%g %g %g %g k %d 0 10 10 re f\n", t[i][0], t[i][1], t[i][2], t[i][3], i * 10);
        content += buf;
    }
    QPDF q;
    q.emptyPDF();
    auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 120 10] /Resources << >> >>");
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
    const QString file = dir + "/tints.pdf";
    QPDFWriter(q, QFile::encodeName(file).constData()).write();
    const QImage img = testsupport::render_page(file, 1, 72);
    std::vector<QRgb> out;
    for (int i = 0; i < 12; ++i) out.push_back(img.pixel(i * 10 + 5, 5));
    return out;
}

// ------------------------------------------------------------ colour strip

constexpr double kPatch = 11.34, kLeftStart = -25.51, kRightStart = 14.17;

struct StripCase {
    const char* name;
    double page_w, page_h;
    double x, y, angle, margin;
    int patches_per_side;
};

TEST(CmykStrip, PatchesTintsAndTargetWhereTheyBelong) {
    QTemporaryDir dir;
    const auto tints = reference_tints(dir.path());
    const StripCase cases[] = {
        // L - margin = 140: eleven whole patches a side.
        {"across a sheet", 300, 100, 150, 50, 0, 10, 11},
        // L - margin = 40: two a side (a third would reach 48.19).
        {"forty points", 100, 100, 50, 50, 0, 10, 2},
        // L - margin = 36.85 exactly: the second patch of each side ends
        // (or starts) there and still draws.
        {"edge equal", 100, 100, 50, 50, 0, 13.15, 2},
        // Below 25.51: the target alone.
        {"target only", 100, 100, 50, 50, 0, 25, 0},
        // More than twelve a side: the tints start over.
        {"long sheet", 800, 60, 400, 30, 0, 0, 0},
        // Any other angle turns nothing.
        {"angle 45 draws as 0", 300, 100, 150, 50, 45, 10, 11},
    };
    int n = 0;
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet s(dir.filePath(QStringLiteral("strip%1.pdf").arg(n++)), c.page_w, c.page_h);
        REQUIRE_ENGINE(s);
        Module1::cmyk_strip(s.pdf, c.x, c.y, c.angle, c.margin);
        s.finish();
        const double limit = c.x - c.margin;
        int left_count = 0, right_count = 0;
        for (int i = 0; i < 40; ++i) {
            const double l = kLeftStart - i * kPatch, r = kRightStart + i * kPatch;
            const bool left_drawn = std::fabs(l) <= limit + 1e-9;
            const bool right_drawn = r + kPatch <= limit + 1e-9;
            if (std::fabs(l) + kPatch / 2 < c.x) {
                const QRgb got = s.at(c.x + l + kPatch / 2, c.y);
                const QRgb want = left_drawn ? tints[size_t(i % 12)] : kWhite;
                EXPECT_TRUE(near(got, want, 3)) << "left patch " << i << " " << rgb_text(got) << " want " << rgb_text(want);
                left_count += left_drawn;
            }
            if (r + kPatch / 2 < c.page_w - c.x) {
                const QRgb got = s.at(c.x + r + kPatch / 2, c.y);
                const QRgb want = right_drawn ? tints[size_t(i % 12)] : kWhite;
                EXPECT_TRUE(near(got, want, 3)) << "right patch " << i << " " << rgb_text(got) << " want " << rgb_text(want);
                right_count += right_drawn;
            }
        }
        if (c.patches_per_side > 0) {
            EXPECT_EQ(left_count, c.patches_per_side);
            EXPECT_EQ(right_count, c.patches_per_side);
        }
        // Patch bottoms and tops: -5.67 and +5.67 around the target's line.
        EXPECT_EQ(s.at(c.x + kLeftStart + kPatch / 2, c.y + 6.2), kWhite);
        EXPECT_EQ(s.at(c.x + kLeftStart + kPatch / 2, c.y - 6.2), kWhite);
        // Target: the cross arms and the circle are dark, the inside of the
        // circle between the arms is not filled.
        EXPECT_LT(s.darkest(c.x + 5, c.y, 0.3), 128);
        EXPECT_LT(s.darkest(c.x, c.y - 5, 0.3), 128);
        EXPECT_LT(s.darkest(c.x + 4.25 * std::cos(0.8), c.y + 4.25 * std::sin(0.8), 0.3), 128);
        EXPECT_EQ(s.at(c.x + 2, c.y + 2), kWhite);
        EXPECT_EQ(s.at(c.x + 6.5, c.y + 6.5), kWhite);  // outside the circle, beside the cross
    }
}

TEST(CmykStrip, TurnedNinetyAndOneEighty) {
    QTemporaryDir dir;
    const auto tints = reference_tints(dir.path());
    {
        // 90: the strip runs up the page, its half-length is y.
        Sheet s(dir.filePath("r90.pdf"), 100, 300);
        REQUIRE_ENGINE(s);
        Module1::cmyk_strip(s.pdf, 50, 150, 90, 10);  // L - margin = 140
        s.finish();
        // (u, v) -> (50 - v, 150 + u): the left side lies below the target.
        EXPECT_TRUE(near(s.at(50, 150 + kLeftStart + kPatch / 2), tints[0], 3));
        EXPECT_TRUE(near(s.at(50, 150 + kLeftStart - kPatch / 2), tints[1], 3));
        EXPECT_TRUE(near(s.at(50, 150 + kRightStart + kPatch / 2), tints[0], 3));
        EXPECT_TRUE(near(s.at(50, 150 + kRightStart + 10 * kPatch + kPatch / 2), tints[10], 3));
        EXPECT_EQ(s.at(50, 150 + kRightStart + 11 * kPatch + kPatch / 2), kWhite);
        EXPECT_EQ(s.at(50 + kRightStart + kPatch / 2, 150), kWhite);  // nothing along x
    }
    {
        // 180: turned half round, and the half-length is y (40 - 10 = 30:
        // one patch a side).
        Sheet s(dir.filePath("r180.pdf"), 300, 100);
        REQUIRE_ENGINE(s);
        Module1::cmyk_strip(s.pdf, 150, 40, 180, 10);
        s.finish();
        EXPECT_TRUE(near(s.at(150 - (kLeftStart + kPatch / 2), 40), tints[0], 3));  // left side on the right
        EXPECT_TRUE(near(s.at(150 - (kRightStart + kPatch / 2), 40), tints[0], 3));
        EXPECT_EQ(s.at(150 - (kLeftStart - kPatch / 2), 40), kWhite);
        EXPECT_EQ(s.at(150 - (kRightStart + kPatch * 1.5), 40), kWhite);
    }
}

TEST(CmykStrip, LeavesStateAndColourSpaceAsBefore) {
    QTemporaryDir dir;
    for (int64_t space : {1, 2, 0, 4}) {
        SCOPED_TRACE(space);
        Sheet s(dir.filePath(QStringLiteral("state%1.pdf").arg(space)), 300, 100);
        REQUIRE_ENGINE(s);
        s.pdf.SetColorSpace(space);
        s.pdf.SetFillColor(0, 1, 0, 0);  // magenta
        s.pdf.SetLineWidth(3);
        Module1::cmyk_strip(s.pdf, 150, 50, 0, 10);
        EXPECT_EQ(s.pdf.GetColorSpace(), space);
        EXPECT_DOUBLE_EQ(s.pdf.GetLineWidth(), 3);
        // Drawn after the strip: still magenta, and at the page origin.
        s.pdf.Rectangle(0, 0, 10, 10, 3);
        s.finish();
        const QRgb magenta = reference_tints(dir.path())[1];
        EXPECT_TRUE(near(s.at(5, 5), magenta, 3)) << rgb_text(s.at(5, 5));
        EXPECT_EQ(s.at(5, 15), kWhite);
    }
}

TEST(CmykStrip, SharedObjectAndBadArguments) {
    QTemporaryDir dir;
    // No shared object: nothing happens.
    Module1::pdfo.reset();
    Module1::cmyk_strip(150, 50, 0, 10);
    Module1::page_rotate(90, 100, 200);

    Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    const QString file = dir.filePath("shared.pdf");
    if (!Module1::pdfo->CreateNewPDF(file) || Module1::pdfo->Append() < 0) {
        Module1::pdfo.reset();
        GTEST_SKIP() << "the PDF engine cannot write a page yet";
    }
    Module1::pdfo->SetPageWidth(300);
    Module1::pdfo->SetPageHeight(100);
    Module1::cmyk_strip(150, 50, 0, 10);
    // A huge or not-a-number half-length neither hangs nor breaks the file.
    Module1::cmyk_strip(1e12, 50, 0, 0);
    Module1::cmyk_strip(std::nan(""), 50, 0, 0);
    Module1::cmyk_strip(150, 50, 0, std::nan(""));
    Module1::pdfo->CloseFile();
    Module1::pdfo.reset();
    EXPECT_TRUE(testsupport::qpdf_check(file));
    const QImage img = testsupport::render_page(file, 1, 72);
    ASSERT_FALSE(img.isNull());
    EXPECT_NE(img.pixel(int(150 + kRightStart + 5), 50), kWhite);
}

// ------------------------------------------------------------ page rotation

struct RotateCase {
    int64_t angle;
    double page_w, page_h;  // the media box
    double w, h;            // as the caller passes them: the page as shown
    // Where the marker drawn at (0, 0)-(20, 10) of the turned system lands,
    // and a point of the page it leaves white.
    double mx, my, wx, wy;
};

TEST(PageRotate, DrawingLandsUpright) {
    QTemporaryDir dir;
    const RotateCase cases[] = {
        {90, 100, 200, 200, 100, 95, 10, 10, 5},    // (u, v) -> (100 - v, u): lower right
        {180, 200, 100, 200, 100, 190, 95, 10, 5},  // (200 - u, 100 - v): upper right
        {270, 100, 200, 200, 100, 5, 190, 10, 5},   // (v, 200 - u): upper left
        {0, 200, 100, 200, 100, 10, 5, 190, 95},    // unchanged
        {-90, 200, 100, 200, 100, 10, 5, 190, 95},
        {360, 200, 100, 200, 100, 10, 5, 190, 95},
        {450, 200, 100, 200, 100, 10, 5, 190, 95},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(c.angle);
        Sheet s(dir.filePath(QStringLiteral("rot%1.pdf").arg(c.angle)), c.page_w, c.page_h);
        REQUIRE_ENGINE(s);
        Module1::page_rotate(s.pdf, c.angle, c.w, c.h);
        s.pdf.SetFillColor(1, 0, 0, 0);
        s.pdf.Rectangle(0, 0, 20, 10, 3);
        // The whole shown page, outlined: every edge of the media box.
        s.pdf.SetStrokeColor(0, 0, 0, 1);
        s.pdf.SetLineWidth(2);
        s.pdf.Rectangle(0, 0, c.angle == 90 || c.angle == 180 || c.angle == 270 ? c.w : c.page_w,
                        c.angle == 90 || c.angle == 180 || c.angle == 270 ? c.h : c.page_h, 4);
        s.finish();
        const QRgb marker = s.at(c.mx, c.my);
        EXPECT_LT(qRed(marker), 100) << rgb_text(marker);
        EXPECT_GT(qBlue(marker), 150) << rgb_text(marker);
        EXPECT_EQ(s.at(c.wx, c.wy), kWhite);
        // The outline runs along all four edges of the media box.
        EXPECT_LT(s.darkest(c.page_w / 2, 0.3, 0.3), 128);
        EXPECT_LT(s.darkest(c.page_w / 2, c.page_h - 0.3, 0.3), 128);
        EXPECT_LT(s.darkest(0.3, c.page_h / 2, 0.3), 128);
        EXPECT_LT(s.darkest(c.page_w - 0.3, c.page_h / 2, 0.3), 128);
        EXPECT_EQ(s.at(c.page_w / 2, c.page_h / 2), kWhite);
    }
}

// ------------------------------------------------------------ blend function

TEST(BlendFunction, AddOperatorTerms) {
    struct Case {
        double factor;
        int64_t index;
        const char* text;
    };
    const Case cases[] = {
        {1, 3, "3 index "},    {0.5, 3, "3 index 0.5 mul "}, {0, 3, "0 "},          {0, 0, "0 "},
        {0.25, 0, "0 index 0.25 mul "}, {-0.5, 2, "2 index -0.5 mul "}, {2, 12, "12 index 2 mul "},
        {0.57, 1, "1 index 0.57 mul "}, {1.0 / 3, 1, "1 index 0.3333333 mul "},
    };
    for (const Case& c : cases) {
        QString func = "{";
        Module1::AddOperator(func, c.factor, c.index);
        EXPECT_EQ(func, QString("{") + c.text) << c.factor << " " << c.index;
    }
}

TEST(BlendFunction, FunctionText) {
    struct Case {
        QList<double> weights;
        const char* text;
    };
    const Case cases[] = {
        {{1, 0, 0.5, 0, 0, 0.25, 1, 0},
         "{1 index 0 add 0 2 index 0.25 mul add 3 index 0.5 mul 3 index add 0 0 add 6 4 roll pop pop}"},
        {{0, 0.5, 1, 0}, "{0 1 index 0.5 mul 2 index 0 5 4 roll pop}"},
        {{1, 1, 1, 1}, "{0 index 1 index 2 index 3 index 5 4 roll pop}"},
        {{0, 0, 0, 0}, "{0 0 0 0 5 4 roll pop}"},
        {{.65, .57, .5, 0}, "{0 index 0.65 mul 1 index 0.57 mul 2 index 0.5 mul 0 5 4 roll pop}"},
        // Three inputs: n - 1 adds per channel, n pops.
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},
         "{2 index 0 0 add add 0 3 index 0 add add 0 0 4 index add add 0 0 0 add add 7 4 roll pop pop pop}"},
        // An incomplete last group is ignored.
        {{0, 0.5, 1, 0, 0.3}, "{0 1 index 0.5 mul 2 index 0 5 4 roll pop}"},
    };
    for (const Case& c : cases) {
        QString func = "left over";
        Module1::CreateBlendFunction(func, c.weights);
        EXPECT_EQ(func, QString(c.text));
    }
}

// A blend function the engine takes as the tint transform of a DeviceN
// space, painting the weights' CMYK at full tint.
TEST(BlendFunction, WorksAsTintTransform) {
    QTemporaryDir dir;
    Sheet s(dir.filePath("devn.pdf"), 40, 20);
    REQUIRE_ENGINE(s);
    QString func;
    Module1::CreateBlendFunction(func, {1, 0, 0, 0});  // the spot prints as cyan
    const int64_t cs = s.pdf.CreateDeviceNColorSpace({"Spot One"}, func, 1, -1);
    ASSERT_GE(cs, 0);
    ASSERT_EQ(s.pdf.SetExtColorSpace(cs), 0);
    const uint8_t full[4] = {255, 0, 0, 0};
    s.pdf.SetFillColorEx(full, 1);
    s.pdf.Rectangle(0, 0, 20, 20, 3);
    s.finish();
    EXPECT_TRUE(near(s.at(10, 10), reference_tints(dir.path())[0], 3)) << rgb_text(s.at(10, 10));
    EXPECT_EQ(s.at(30, 10), kWhite);
}

// ------------------------------------------------------------ picture colour space

bool write_jpeg(const QString& path, int components) {
    return fixtures::write_jpeg(path, {8, 8, components, std::vector<uint8_t>(size_t(8 * 8 * components), 90)});
}

bool write_tiff(const QString& path, int spp, int photometric, bool alpha) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4u);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    if (alpha) {
        uint16_t type = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &type);
    }
    std::vector<uint8_t> row(size_t(4 * spp), 60);
    bool ok = true;
    for (uint32_t y = 0; y < 4; ++y) ok = ok && TIFFWriteScanline(t, row.data(), y, 0) >= 0;
    TIFFClose(t);
    return ok;
}

TEST(PictureColourSpace, ByExtensionAndHeader) {
    QTemporaryDir dir;
    auto p = [&](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    ASSERT_TRUE(write_jpeg(p("grey.jpg"), 1));
    ASSERT_TRUE(write_jpeg(p("rgb.jpeg"), 3));
    ASSERT_TRUE(write_jpeg(p("cmyk.JPG"), 4));
    ASSERT_TRUE(write_jpeg(p("rgb.jpe"), 3));
    ASSERT_TRUE(write_jpeg(p("rgb.png"), 3));       // named wrongly: the extension decides
    ASSERT_TRUE(write_jpeg(p("rgb_jpeg.tif"), 3));  // not a TIFF
    ASSERT_TRUE(write_jpeg(p("noext"), 3));
    ASSERT_TRUE(write_tiff(p("grey.tif"), 1, PHOTOMETRIC_MINISBLACK, false));
    ASSERT_TRUE(write_tiff(p("rgb.TIFF"), 3, PHOTOMETRIC_RGB, false));
    ASSERT_TRUE(write_tiff(p("cmyk.tif"), 4, PHOTOMETRIC_SEPARATED, false));
    ASSERT_TRUE(write_tiff(p("rgba.tif"), 4, PHOTOMETRIC_RGB, true));
    ASSERT_TRUE(write_tiff(p("grey_alpha.tif"), 2, PHOTOMETRIC_MINISBLACK, true));
    ASSERT_TRUE(write_tiff(p("tiff.jpg"), 3, PHOTOMETRIC_RGB, false));  // not a JPEG
    // A lossless two-component JPEG header: any other count gives 4.
    testsupport::write_file(p("two.jpg"), QByteArray("\xFF\xD8\xFF\xC3\x00\x0E\x10\x00\x08\x00\x08\x02\x01\x11\x00\x02\x11\x00", 18));
    // Damage after the header does not matter.
    QByteArray cut = testsupport::read_file(p("cmyk.JPG"));
    testsupport::write_file(p("cut_cmyk.jpg"), cut.left(cut.indexOf("\xFF\xC0") + 20));
    testsupport::write_file(p("text.jpg"), "hello");

    struct Case {
        const char* name;
        int64_t space;
    };
    const Case cases[] = {
        {"grey.jpg", 2}, {"rgb.jpeg", 0}, {"cmyk.JPG", 1}, {"cut_cmyk.jpg", 1}, {"two.jpg", 4},
        {"rgb.jpe", 0},  {"rgb.png", 0},  {"noext", 0},    {"text.jpg", 0},     {"tiff.jpg", 0},
        {"missing.jpg", 0}, {"grey.tif", 2}, {"rgb.TIFF", 0}, {"cmyk.tif", 1},
        // An alpha sample is no colour: RGBA is RGB, grey with alpha grey.
        {"rgba.tif", 0}, {"grey_alpha.tif", 2},
        {"rgb_jpeg.tif", 0}, {"missing.tiff", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Module1::GetColorSpace(p(c.name)), c.space) << c.name;
}

}  // namespace
