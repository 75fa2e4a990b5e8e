#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <cstdio>
#include <jpeglib.h>
#include <tiffio.h>

#include "marks_fixture.h"
#include "shared/dialogs.h"
#include "variable_data/render/image_field.h"

using namespace marks_test;
using vd::render::write_var_image;

namespace {

const QString kNoOutline = "None,None,.25,100,100,0";

class ImageField : public MarksFixture {
protected:
    // A picture of one colour in the template's folder.
    QString picture(const QString& name, int w, int h, QColor colour, double dpi_value = 72,
                    QImage::Format format = QImage::Format_RGB32) {
        QImage img(w, h, format);
        img.fill(colour);
        img.setDotsPerMeterX(qRound(dpi_value / 0.0254));
        img.setDotsPerMeterY(qRound(dpi_value / 0.0254));
        const QString path = QDir(job_dir()).filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // A CMYK JPEG written with libjpeg (Adobe inverted, as Photoshop writes),
    // or a black grey one; libjpeg's defaults record no resolution.
    QString cmyk_jpeg(const QString& name, int w, int h, bool grey = false) {
        const QString path = QDir(job_dir()).filePath(name);
        FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = w;
        c.image_height = h;
        c.input_components = grey ? 1 : 4;
        c.in_color_space = grey ? JCS_GRAYSCALE : JCS_CMYK;
        jpeg_set_defaults(&c);
        if (!grey) jpeg_set_colorspace(&c, JCS_CMYK);
        jpeg_start_compress(&c, TRUE);
        std::vector<unsigned char> line(size_t(w) * 4);
        for (int x = 0; x < w; ++x) {  // inverted cyan: C = 255 - 255, others none
            line[size_t(x) * 4 + 0] = 0;
            line[size_t(x) * 4 + 1] = 255;
            line[size_t(x) * 4 + 2] = 255;
            line[size_t(x) * 4 + 3] = 255;
        }
        if (grey) std::fill(line.begin(), line.end(), 0);
        while (c.next_scanline < c.image_height) {
            JSAMPROW r = line.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(f);
        return path;
    }
    QString tiff(const QString& name, int w, int h, float dpi_value) {
        const QString path = QDir(job_dir()).filePath(name);
        TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi_value);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi_value);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        std::vector<unsigned char> line(size_t(w) * 3, 0);
        for (int y = 0; y < h; ++y) TIFFWriteScanline(t, line.data(), y, 0);
        TIFFClose(t);
        return path;
    }
    void image_row(const QString& x, const QString& y, const QString& align, const QString& w,
                   const QString& h, const QString& text, const QString& zod = "Y",
                   const QString& radius = "0", const QString& colour = kNoOutline,
                   const QString& angle = "0") {
        row({"Image", x, y, align, angle, w, h, text, zod, radius, colour});
    }
};

// Both sizes empty: the picture's own size from its pixels and resolution.
TEST_F(ImageField, NaturalSizeFromPixelsAndResolution) {
    for (const QString& unit : {"pt", "mm", "in"}) {
        open_page(595.28, 841.89, unit);
        picture("p.jpg", 600, 800, Qt::black, 300);
        image_row(unit == "pt" ? "100" : unit == "mm" ? "35.28" : "1.3889", unit == "pt" ? "100" : unit == "mm" ? "35.28" : "1.3889",
                  "LB", "", "", "p.jpg", "N");
        write_var_image(ctx);
        EXPECT_TRUE(run.error_lines.isEmpty());
        finish();
        const Box b = dark_box();
        EXPECT_NEAR(b.left, 100, 1) << unit.toStdString();
        EXPECT_NEAR(b.bottom, 100, 1);
        EXPECT_NEAR(b.right - b.left, 144, 1);
        EXPECT_NEAR(b.top - b.bottom, 192, 1);
    }
}

// The resolution of a PNG (pHYs) and of a JPEG without one (72 ppi).
TEST_F(ImageField, NaturalSizeOfPngAndOfAPictureWithoutResolution) {
    picture("p.png", 300, 150, Qt::black, 150);
    image_row("100", "100", "LB", "", "", "p.png");
    write_var_image(ctx);
    finish();
    Box b = dark_box();
    EXPECT_NEAR(b.right - b.left, 144, 1);
    EXPECT_NEAR(b.top - b.bottom, 72, 1);

    open_page();
    cmyk_jpeg("n.jpg", 100, 50, true);
    image_row("100", "100", "LB", "", "", "n.jpg");
    write_var_image(ctx);
    finish();
    b = dark_box();
    EXPECT_NEAR(b.right - b.left, 100, 1.5);
    EXPECT_NEAR(b.top - b.bottom, 50, 1.5);
}

// The natural size of a picture whose two resolutions differ keeps both,
// whatever the "Zod." cell says: the fit applies only to a given size.
TEST_F(ImageField, NaturalSizeIgnoresTheFitWithUnequalResolutions) {
    for (const QString& zod : {"Y", "N"}) {
        open_page();
        QImage img(300, 300, QImage::Format_RGB32);
        img.fill(Qt::black);
        img.setDotsPerMeterX(qRound(150 / 0.0254));
        img.setDotsPerMeterY(qRound(75 / 0.0254));
        ASSERT_TRUE(img.save(QDir(job_dir()).filePath("u.png")));
        image_row("100", "100", "LB", "", "", "u.png", zod);
        write_var_image(ctx);
        EXPECT_TRUE(run.error_lines.isEmpty());
        finish();
        const Box b = dark_box();
        EXPECT_NEAR(b.right - b.left, 144, 1) << zod.toStdString();
        EXPECT_NEAR(b.top - b.bottom, 288, 1) << zod.toStdString();
    }
}

// Width and height, with and without the proportional fit, and one side
// from the other.
TEST_F(ImageField, SizeFitAndAspect) {
    struct Case {
        const char* w;
        const char* h;
        const char* zod;
        double ew, eh;
    } cases[] = {
        {"100", "120", "Y", 90, 120},
        {"100", "120", "y", 90, 120},
        {"100", "120", "N", 100, 120},
        {"100", "", "N", 100, 133.33},
        {"", "80", "Y", 60, 80},
    };
    for (const Case& c : cases) {
        open_page();
        picture("p.png", 600, 800, Qt::black);
        image_row("100", "100", "LB", c.w, c.h, "p.png", c.zod);
        write_var_image(ctx);
        finish();
        const Box b = dark_box();
        EXPECT_NEAR(b.right - b.left, c.ew, 1) << c.w << "x" << c.h << c.zod;
        EXPECT_NEAR(b.top - b.bottom, c.eh, 1) << c.w << "x" << c.h << c.zod;
    }
}

// Alignment letters and the far-edge positions.
TEST_F(ImageField, AlignmentAndEdges) {
    struct Case {
        const char* x;
        const char* y;
        const char* align;
        double left, bottom;
    } cases[] = {
        {"200", "300", "C", 175, 275},   // centred both ways
        {"200", "300", "T", 200, 250},   // top left corner on the point
        {"200", "300", "R", 150, 300},   // bottom right corner
        {"-0", "-0", "RT", 595.28 - 50, 841.89 - 50},
        {"", "", "LB", 595.28 / 2, 841.89 / 2},
    };
    for (const Case& c : cases) {
        open_page();
        picture("p.png", 100, 100, Qt::black);
        image_row(c.x, c.y, c.align, "50", "50", "p.png");
        write_var_image(ctx);
        finish();
        const Box b = dark_box();
        EXPECT_NEAR(b.left, c.left, 1) << c.align;
        EXPECT_NEAR(b.bottom, c.bottom, 1) << c.align;
    }
}

// JPEG pictures in RGB, grey and CMYK are stored as the file's own bytes.
TEST_F(ImageField, JpegIsEmbeddedAsItIs) {
    struct Case {
        const char* name;
        const char* space;
    } cases[] = {{"rgb.jpg", "/DeviceRGB"}, {"grey.jpg", "/DeviceGray"}, {"cmyk.jpg", "/DeviceCMYK"}};
    for (const Case& c : cases) {
        open_page();
        QString path;
        if (QString(c.name) == "cmyk.jpg") path = cmyk_jpeg(c.name, 64, 64);
        else if (QString(c.name) == "grey.jpg")
            path = picture(c.name, 64, 64, QColor(90, 90, 90), 72, QImage::Format_Grayscale8);
        else path = picture(c.name, 64, 64, QColor(0, 160, 230));
        image_row("100", "100", "LB", "64", "64", c.name);
        write_var_image(ctx);
        finish();
        const XObjects x = xobjects(out);
        ASSERT_EQ(x.images, 1) << c.name;
        EXPECT_EQ(x.image_filters[0], "/DCTDecode");
        EXPECT_EQ(x.image_spaces[0], c.space);
        const QByteArray bytes = testsupport::read_file(path);
        EXPECT_TRUE(x.image_raw[0] == bytes.toStdString()) << c.name;
        if (QString(c.name) == "cmyk.jpg") EXPECT_TRUE(cyan(132, 132));
    }
}

// A PNG's alpha keeps its transparency: what lies under shows through.
TEST_F(ImageField, PngAlphaStaysTransparent) {
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter(&img).fillRect(0, 0, 50, 100, Qt::black);
    ASSERT_TRUE(img.save(QDir(job_dir()).filePath("a.png")));
    cyan_page();
    image_row("100", "100", "LB", "100", "100", "a.png");
    write_var_image(ctx);
    finish();
    EXPECT_TRUE(dark(125, 150));
    EXPECT_TRUE(cyan(175, 150));
    EXPECT_TRUE(xobjects(out).smask);
}

// A TIFF is read for its size and resolution, and drawn.
TEST_F(ImageField, TiffIsRead) {
    tiff("t.tif", 300, 150, 150);
    image_row("100", "100", "LB", "", "", "t.tif");
    write_var_image(ctx);
    EXPECT_TRUE(run.error_lines.isEmpty()) << run.error_lines.join('\n').toStdString();
    finish();
    const Box b = dark_box();
    EXPECT_NEAR(b.right - b.left, 144, 1);
    EXPECT_NEAR(b.top - b.bottom, 72, 1);
}

namespace {
int g_tiff_reports = 0;
void count_tiff_report(const char*, const char*, va_list) { ++g_tiff_reports; }
}  // namespace

// A TIFF is read with handlers of its own: libtiff's, which every thread
// shares, are neither set nor called, and a damaged file is the card's
// error line alone.
TEST_F(ImageField, TiffsAreReadWithoutTheLibrarysSharedHandlers) {
    tiff("t.tif", 30, 15, 150);
    testsupport::write_file(QDir(job_dir()).filePath("broken.tif"), QByteArray("II*\0\xF0\xFF\x00\x00", 8));
    g_tiff_reports = 0;
    const TIFFErrorHandler error_before = TIFFSetErrorHandler(count_tiff_report);
    const TIFFErrorHandler warning_before = TIFFSetWarningHandler(count_tiff_report);
    image_row("100", "100", "LB", "", "", "broken.tif");
    write_var_image(ctx);
    image_row("100", "100", "LB", "", "", "t.tif");
    write_var_image(ctx);
    EXPECT_EQ(TIFFSetErrorHandler(error_before), &count_tiff_report);
    EXPECT_EQ(TIFFSetWarningHandler(warning_before), &count_tiff_report);
    EXPECT_EQ(g_tiff_reports, 0);
    EXPECT_EQ(run.error_lines, QStringList{"Card 1 Line 1 : Image broken.tif cannot be read"});
    finish();
}

// Clip shapes laid on the picture box.
TEST_F(ImageField, ClipShapes) {
    // "C" on a box wider than tall: a circle of the height touching the
    // box's left, top and bottom edges.
    picture("p.png", 200, 100, Qt::black);
    image_row("100", "100", "LB", "100", "50", "p.png", "N", "C");
    write_var_image(ctx);
    finish();
    EXPECT_TRUE(dark(125, 125));
    EXPECT_TRUE(dark(101.5, 125));
    EXPECT_TRUE(white(175, 125));
    EXPECT_TRUE(white(102, 102));

    open_page();
    picture("p.png", 100, 200, Qt::black);
    image_row("100", "100", "LB", "50", "100", "p.png", "N", "c");
    write_var_image(ctx);
    finish();
    EXPECT_TRUE(dark(125, 150));  // centred in the tall box
    EXPECT_TRUE(white(125, 102));
    EXPECT_TRUE(white(125, 198));

    open_page();
    picture("p.png", 200, 100, Qt::black);
    image_row("100", "100", "LB", "100", "50", "p.png", "N", "O");
    write_var_image(ctx);
    finish();
    EXPECT_TRUE(dark(101.5, 125));
    EXPECT_TRUE(dark(198.5, 125));
    EXPECT_TRUE(white(102, 102));

    open_page();
    picture("p.png", 200, 100, Qt::black);
    image_row("100", "100", "LB", "100", "50", "p.png", "N", "10");
    write_var_image(ctx);
    finish();
    EXPECT_TRUE(white(101, 101));
    EXPECT_TRUE(dark(115, 101));
    EXPECT_TRUE(dark(101, 125));

    for (const char* none : {"0", "-5", "abc", ""}) {
        open_page();
        picture("p.png", 200, 100, Qt::black);
        image_row("100", "100", "LB", "100", "50", "p.png", "N", none);
        write_var_image(ctx);
        finish();
        EXPECT_TRUE(dark(100.8, 100.8)) << none;
    }
}

// The outline traces the box or the clip shape; inside a clip only its
// inner half shows.
TEST_F(ImageField, OutlineAndOpacity) {
    picture("p.png", 100, 100, QColor(0, 255, 255));
    image_row("100", "100", "LB", "100", "100", "p.png", "N", "0", "None,0 0 0 1,4,100,100,0");
    write_var_image(ctx);
    finish();
    EXPECT_TRUE(dark(99, 150));   // the outline's outer half
    EXPECT_TRUE(dark(101, 150));
    EXPECT_TRUE(cyan(110, 150));

    open_page();
    picture("p.png", 100, 100, QColor(0, 255, 255));
    image_row("100", "100", "LB", "100", "100", "p.png", "N", "O", "None,0 0 0 1,4,100,100,0");
    write_var_image(ctx);
    finish();
    EXPECT_TRUE(white(99, 150));  // outside the clip
    EXPECT_TRUE(dark(101, 150));

    open_page();
    picture("p.png", 100, 100, Qt::black);
    image_row("100", "100", "LB", "100", "100", "p.png", "N", "0", "None,None,.25,50,100,0");
    write_var_image(ctx);
    finish();
    const int g = qGray(at(150, 150));
    EXPECT_GT(g, 100);
    EXPECT_LT(g, 160);
}

// Copies of a header field: steps along the rotated axes, without sign.
TEST_F(ImageField, CopiesStepWithoutSign) {
    for (const char* x : {"100+3,60,10", "100+3,-60,-10", "100+2.9,60,10"}) {
        open_page();
        picture("p.png", 50, 50, Qt::black);
        image_row(x, "100", "LB", "50", "50", "p.png");
        write_var_image(ctx);
        finish();
        const int copies = QString(x).contains("2.9") ? 2 : 3;
        for (int k = 0; k < 3; ++k) {
            const double left = 100 + 60 * k, bottom = 100 + 10 * k;
            if (k < copies) EXPECT_TRUE(dark(left + 25, bottom + 25)) << x << k;
            else EXPECT_TRUE(white(left + 25, bottom + 25)) << x << k;
        }
    }
    open_page();
    picture("p.png", 50, 50, Qt::black);
    image_row("100+0,60,0", "100", "LB", "50", "50", "p.png");
    write_var_image(ctx);
    EXPECT_TRUE(run.error_lines.isEmpty());
    finish();
    EXPECT_TRUE(blank());
}

// Names: an empty data field draws nothing silently; a missing file is an
// error line naming the row; a name that leaves the folder is missing.
TEST_F(ImageField, FileNamesAndMissingFiles) {
    run.head = QStringList{"pic"};
    run.data_file = "data.txt";
    run.filedata = QStringList{"P001"};  // records loaded
    picture("P001.jpg", 10, 10, Qt::black);
    QImage(10, 10, QImage::Format_RGB32).save(dir.filePath("secret.jpg"));

    rows({{"Image"}, {"Image"}, {"Image"}, {"Image", "100", "100", "LB", "0", "20", "20", "[pic].jpg"}}, 3);
    run.var_data = "";
    write_var_image(ctx);
    EXPECT_TRUE(run.error_lines.isEmpty());

    run.var_data = "P002";
    write_var_image(ctx);
    ASSERT_EQ(run.error_lines.size(), 1);
    EXPECT_EQ(run.error_lines[0], "Card 1 Line 4 : Image P002.jpg not found");

    run.error_lines.clear();
    run.var_data = "P001";
    write_var_image(ctx);
    EXPECT_TRUE(run.error_lines.isEmpty());

    // Only a bare extension is an empty name; any other name that begins
    // with "." is a missing file like every other.
    for (const QString& bad : {QString("../secret"), QString(".."), QString(".secret"), QString("x/../../secret"),
                               dir.filePath("secret"), QString("x\\..\\..\\secret")}) {
        run.error_lines.clear();
        run.var_data = bad;
        write_var_image(ctx);
        ASSERT_EQ(run.error_lines.size(), 1);
        EXPECT_EQ(run.error_lines[0], "Card 1 Line 4 : Image " + bad + ".jpg not found");
    }
    // A link in the folder that leads out of it is missing too; one that
    // stays inside is the file it names.
    ASSERT_TRUE(QFile::link(dir.filePath("secret.jpg"), QDir(job_dir()).filePath("out.jpg")));
    ASSERT_TRUE(QFile::link(QDir(job_dir()).filePath("P001.jpg"), QDir(job_dir()).filePath("in.jpg")));
    run.error_lines.clear();
    run.var_data = "out";
    write_var_image(ctx);
    EXPECT_EQ(run.error_lines, QStringList{"Card 1 Line 4 : Image out.jpg not found"});
    run.error_lines.clear();
    run.var_data = "in";
    write_var_image(ctx);
    EXPECT_TRUE(run.error_lines.isEmpty());
    // No extension is added to a name without one.
    run.error_lines.clear();
    ctx.m_var[3][7] = "P001";
    write_var_image(ctx);
    EXPECT_EQ(run.error_lines.value(0), "Card 1 Line 4 : Image P001 not found");
    finish();
    EXPECT_EQ(xobjects(out).images, 1);
}

// A file that is no picture is reported; a picture the PDF object refuses
// shows the message once, stops the copies and restores the state.
TEST_F(ImageField, UnreadableAndRefusedPictures) {
    testsupport::write_file(QDir(job_dir()).filePath("bad.jpg"), "not a picture at all");
    image_row("100", "100", "LB", "50", "50", "bad.jpg");
    write_var_image(ctx);
    ASSERT_EQ(run.error_lines.size(), 1);
    EXPECT_EQ(run.error_lines[0], "Card 1 Line 1 : Image bad.jpg cannot be read");

    run.error_lines.clear();
    QImage bmp(20, 20, QImage::Format_RGB32);
    bmp.fill(Qt::black);
    ASSERT_TRUE(bmp.save(QDir(job_dir()).filePath("pic.bmp"), "BMP"));
    dialogs::ScriptedDialogs seam;
    image_row("100+3,60,0", "100", "LB", "50", "50", "pic.bmp", "N", "0", kNoOutline, "30");
    write_var_image(ctx);
    EXPECT_EQ(seam.messages(), QStringList{"Failed to import image : pic.bmp"});
    EXPECT_TRUE(run.error_lines.isEmpty());
    // The next field is drawn in the page's own coordinates.
    pdf.SetFillColor(0, 0, 0, 1);
    pdf.Rectangle(10, 10, 20, 20, 3);
    finish();
    const Box b = dark_box();
    EXPECT_NEAR(b.left, 10, 1);
    EXPECT_NEAR(b.right, 30, 1);
    EXPECT_NEAR(b.top, 30, 1);
}

// The picture is stored once however many cards place it.
TEST_F(ImageField, OnePictureManyCards) {
    picture("p.jpg", 40, 40, Qt::black);
    image_row("100", "100", "LB", "20", "20", "p.jpg");
    for (int card = 0; card < 20; ++card) {
        if (card) pdf.Append();
        write_var_image(ctx);
    }
    finish();
    EXPECT_EQ(xobjects(out).images, 1);
}

}  // namespace

namespace {

// A spot outline in full tint of its colour space; an unknown spot name is
// reported and no outline drawn.
TEST_F(ImageField, SpotOutline) {
    const std::int64_t h = pdf.CreateSeparationCS("Gold", 1, -1, pdf::PdfEngine::CMYK(0, 0, 255, 0));
    ctx.spots.names = QStringList{"Gold"};
    ctx.spots.handles = {h};
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(QDir(job_dir()).filePath("w.png")));
    row({"Image", "100", "100", "LB", "0", "100", "100", "w.png", "N", "0", "None,S-Gold,6,100,100,0"});
    write_var_image(ctx);
    row({"Image", "300", "100", "LB", "0", "100", "100", "w.png", "N", "0", "None,S-Lead,6,100,100,0"});
    write_var_image(ctx);
    EXPECT_EQ(run.error_lines, QStringList{"Card 1 Line 1 : Spot colour Lead not found"});
    finish();
    const QRgb edge = at(101, 150);
    EXPECT_GT(qRed(edge), 200);
    EXPECT_LT(qBlue(edge), 80);
    EXPECT_TRUE(white(301, 150));
}

}  // namespace
