/*
 * Checks what can be learned about a picture without reading it in full, and whether an image is
 * grey. The JPEG and TIFF cases write small files into a temporary folder, ask for component or
 * sample counts, and expect -1 where no header can be read. The grey cases build images pixel by
 * pixel, or write one-page PDFs with qpdf and render them, and then compare colour channels
 * exactly or within a tolerance.
 */
#include "platform/image/picture_header.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

class PictureHeader : public ::testing::Test {
protected:
    // Each test gets its own folder, removed with the fixture, so file names may repeat between
    // tests.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// All four quadrants hold the value 100, so the pictures differ only in their number of
// components.
fixtures::Raster flat(int components) {
    return fixtures::quadrants(8, 8, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(size_t(components), 100)));
}

TEST_F(PictureHeader, JpegComponentCountFromTheFrameHeader) {
    struct Case {
        const char* name;
        int components;
        fixtures::JpegOptions options;
    };
    fixtures::JpegOptions progressive, arith;
    progressive.progressive = true;
    arith.arithmetic = true;
    const Case cases[] = {{"grey", 1, {}}, {"rgb", 3, {}}, {"cmyk", 4, {}}, {"progressive", 3, progressive},
                          {"arithmetic cmyk", 4, arith}};
    for (const Case& c : cases) {
        const QString file = path(QString::fromUtf8(c.name) + ".jpg");
        ASSERT_TRUE(fixtures::write_jpeg(file, flat(c.components), c.options));
        EXPECT_EQ(image::JPEGColorComponentCount(file), c.components) << c.name;
        // Damage after the frame header does not matter.
        QByteArray bytes = testsupport::read_file(file);
        // The start-of-frame marker depends on the coding process: C2 for progressive, C9 for
        // arithmetic, C0 for baseline. Searching for the wrong one would give -1 and stop at the
        // assertion below.
        const qsizetype sof = bytes.indexOf(QByteArray(c.options.progressive ? "\xFF\xC2" : c.options.arithmetic ? "\xFF\xC9" : "\xFF\xC0"));
        ASSERT_GT(sof, 0) << c.name;
        // From the marker on, a frame header holds two marker bytes, two of length, one of
        // precision, two of height, two of width and then the component count at offset 9. Twelve
        // bytes therefore keep the count, while the three kept further down end in the middle of
        // the length.
        testsupport::write_file(file, bytes.left(sof + 12));
        EXPECT_EQ(image::JPEGColorComponentCount(file), c.components) << c.name << " cut after the frame header";
        testsupport::write_file(file, bytes.left(sof + 3));
        EXPECT_EQ(image::JPEGColorComponentCount(file), -1) << c.name << " cut inside the frame header";
    }
}

TEST_F(PictureHeader, JpegHeaderOfOtherProcessesAndBadFiles) {
    // A lossless 16-bit frame with two components, behind a long APP1
    // segment: only the header matters, and no decoder is needed.
    QByteArray lossless("\xFF\xD8", 2);
    // The length 0x1002 counts its own two bytes and the 0x1000 bytes of filler, so a reader that
    // skips by length lands exactly on the next marker.
    lossless += QByteArray("\xFF\xE1\x10\x02", 4) + QByteArray(0x1000, 'x');
    // Length 14 is 2 for itself, 6 for precision, height, width and count, and 3 for each of two
    // components. The explicit size 16 is needed because the bytes contain zeros.
    lossless += QByteArray("\xFF\xC3\x00\x0E\x10\x00\x20\x00\x20\x02\x01\x11\x00\x02\x11\x00", 16);
    testsupport::write_file(path("lossless.jpg"), lossless);
    EXPECT_EQ(image::JPEGColorComponentCount(path("lossless.jpg")), 2);

    // A well-formed table segment followed directly by the end marker, so the walk over segments
    // finds no frame header.
    testsupport::write_file(path("tables_only.jpg"), QByteArray("\xFF\xD8\xFF\xDB\x00\x04\x00\x00\xFF\xD9", 10));
    testsupport::write_file(path("text.jpg"), "not a jpeg at all");
    testsupport::write_file(path("empty.jpg"), {});
    // A segment length of 1 is impossible, since the length field counts its own two bytes.
    testsupport::write_file(path("bad_length.jpg"), QByteArray("\xFF\xD8\xFF\xE0\x00\x01", 6));
    for (const char* name : {"tables_only.jpg", "text.jpg", "empty.jpg", "bad_length.jpg", "missing.jpg"})
        EXPECT_EQ(image::JPEGColorComponentCount(path(name)), -1) << name;
    // A folder instead of a file gives -1 too.
    EXPECT_EQ(image::JPEGColorComponentCount(dir.path()), -1);
}

TEST_F(PictureHeader, TiffSamplesAndColourComponents) {
    struct Case {
        const char* name;
        int spp;
        int photometric;
        // Kind of the extra sample, or -1 in the cases without alpha.
        int extra;
        int samples;
        int colour;
    };
    // Alpha counts as a sample but not as a colour: rgba has 4 samples and 3 colours. A palette
    // picture stores one index per pixel, yet stands for 3 colour components.
    const Case cases[] = {
        {"grey", 1, PHOTOMETRIC_MINISBLACK, -1, 1, 1},
        {"grey+alpha", 2, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, 2, 1},
        {"rgb", 3, PHOTOMETRIC_RGB, -1, 3, 3},
        {"rgba", 4, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA, 4, 3},
        {"cmyk", 4, PHOTOMETRIC_SEPARATED, -1, 4, 4},
        {"cmyk+alpha", 5, PHOTOMETRIC_SEPARATED, EXTRASAMPLE_UNASSALPHA, 5, 4},
        {"palette", 1, PHOTOMETRIC_PALETTE, -1, 1, 3},
    };
    for (const Case& c : cases) {
        fixtures::TiffPage p;
        p.width = p.height = 4;
        p.spp = c.spp;
        p.photometric = c.photometric;
        p.extra = c.extra;
        p.samples.assign(size_t(16 * c.spp), 7);
        // A colour map for 8-bit indices has 256 entries each for red, green and blue.
        if (c.photometric == PHOTOMETRIC_PALETTE) p.colormap.assign(256 * 3, 0);
        const QString file = path(QString::fromUtf8(c.name) + ".tif");
        ASSERT_TRUE(fixtures::write_tiff(file, {p})) << c.name;
        EXPECT_EQ(image::TiffSamplesPerPixel(file), c.samples) << c.name;
        EXPECT_EQ(image::TiffColorComponentCount(file), c.colour) << c.name;
    }
    // Begins with the mark of a little-endian TIFF, so the first bytes alone must not be enough.
    testsupport::write_file(path("text.tif"), "II*\0 not really");
    for (const char* name : {"text.tif", "missing.tif"}) {
        EXPECT_EQ(image::TiffSamplesPerPixel(path(name)), -1) << name;
        EXPECT_EQ(image::TiffColorComponentCount(path(name)), -1) << name;
    }
}

TEST(GreyTest, ExactUnlessAToleranceIsGiven) {
    QImage grey(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) grey.setPixel(x, y, qRgb(x * 12, x * 12, x * 12));
    EXPECT_TRUE(image::isGray(grey));

    // The copy shares its pixels until setPixel detaches it, so grey itself stays unchanged.
    QImage off = grey;
    off.setPixel(19, 9, qRgb(100, 100, 101));  // the very last pixel
    EXPECT_FALSE(image::isGray(off));
    EXPECT_FALSE(image::isGray(off, 0));
    EXPECT_TRUE(image::isGray(off, 1));
    // Both changed pixels stay in the image, and the wider spread decides: 100 - 90 = 10 fails a
    // tolerance of 9 and passes one of 10.
    off.setPixel(0, 0, qRgb(90, 100, 100));
    EXPECT_FALSE(image::isGray(off, 9));
    EXPECT_TRUE(image::isGray(off, 10));

    // Other formats are judged by their colours; alpha does not count.
    QImage translucent(4, 4, QImage::Format_ARGB32);
    translucent.fill(qRgba(50, 50, 50, 10));
    EXPECT_TRUE(image::isGray(translucent));
    QImage g8(4, 4, QImage::Format_Grayscale8);
    g8.fill(77);
    EXPECT_TRUE(image::isGray(g8));
    QImage rgb888(4, 4, QImage::Format_RGB888);
    rgb888.fill(qRgb(0, 0, 255));
    EXPECT_FALSE(image::isGray(rgb888));

    // A null image is not grey, which the rendering cases below have to allow for.
    EXPECT_FALSE(image::isGray(QImage()));
}

// Rendered pages, as the black-and-white split judges them: antialiased
// neutral drawing stays grey, one thin cyan line does not.
TEST(GreyTest, RenderedPages) {
    QTemporaryDir dir;
    auto page_with = [&](const std::string& content, const QString& name) {
        QPDF q;
        q.emptyPDF();
        auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>");
        // The stream is created as an object of q, because a PDF stream has to be an indirect
        // object.
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
        QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
        const QString file = dir.filePath(name);
        QPDFWriter(q, QFile::encodeName(file).constData()).write();
        return testsupport::render_page(file, 1, 150);
    };
    // A black diamond with antialiased edges, a thin grey line at an angle.
    const QImage black = page_with("0 g 100 30 m 170 100 l 100 170 l 30 100 l f "
                                   ".5 .5 .5 RG 0.3 w 10 13 m 190 47 l S", "black.pdf");
    ASSERT_FALSE(black.isNull());
    EXPECT_TRUE(image::isGray(black));
    const QImage cyan = page_with("0 g 100 30 m 170 100 l 100 170 l 30 100 l f "
                                  "1 0 0 0 K 0.25 w 10 13 m 190 47 l S", "cyan.pdf");
    // A null image also counts as not grey, so without this check a failed rendering would pass
    // the next line.
    ASSERT_FALSE(cyan.isNull());
    EXPECT_FALSE(image::isGray(cyan));
}

}  // namespace
