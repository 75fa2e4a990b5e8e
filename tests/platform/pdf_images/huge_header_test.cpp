// Tiny files whose headers claim a huge picture: the loader refuses them
// with a reason instead of reserving gigabytes before it finds the data
// missing.

#include "platform/pdf/image_loader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include "fixtures.h"
#include "support/test_support.h"

namespace {

// Most significant byte first, as PNG stores its numbers: 40000 (0x9C40) becomes 00 00 9C 40.
void put32(QByteArray& b, uint32_t v) {
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// The length counts the data alone, while the CRC covers the four type letters too. With either
// one wrong, a reader could reject the chunk for that and not for the size it claims.
void chunk(QByteArray& png, const char* type, const QByteArray& data) {
    put32(png, uint32_t(data.size()));
    QByteArray body = QByteArray(type, 4) + data;
    png += body;
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// A PNG of w x h pixels, 16-bit RGBA, with a few bytes of picture data.
QByteArray huge_png(uint32_t w, uint32_t h, bool interlaced) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    // Depth 16, colour type 6 (RGBA), compression and filter method 0, then 1 for Adam7
    // interlacing. At 8 bytes a pixel, 40000 x 40000 claims 12.8 GB.
    ihdr.append(char(16)).append(char(6)).append(char(0)).append(char(0)).append(char(interlaced ? 1 : 0));
    chunk(png, "IHDR", ihdr);
    const char raw[4] = {0, 0, 0, 0};
    QByteArray idat(64, '\0');
    // compress() takes the room available from n and leaves the length written in it, so the
    // resize drops the unused tail of the 64 bytes.
    uLongf n = uLongf(idat.size());
    compress(reinterpret_cast<Bytef*>(idat.data()), &n, reinterpret_cast<const Bytef*>(raw), sizeof raw);
    idat.resize(qsizetype(n));
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", {});
    return png;
}

// A TIFF of w x h pixels in one uncompressed strip that holds 100 bytes.
bool huge_tiff(const QString& file, uint32_t w, uint32_t h, bool tiled) {
    TIFF* t = TIFFOpen(QFile::encodeName(file).constData(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_SEPARATED));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
    std::vector<unsigned char> bytes(100, 7);
    bool ok;
    if (tiled) {
        // One tile spans the whole picture. At 32768 x 32768 x 4 bytes it claims exactly 2^32
        // bytes, one more than an unsigned 32-bit size can hold.
        TIFFSetField(t, TIFFTAG_TILEWIDTH, w);
        TIFFSetField(t, TIFFTAG_TILELENGTH, h);
        ok = TIFFWriteRawTile(t, 0, bytes.data(), tmsize_t(bytes.size())) > 0;
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
        // The raw write stores the 100 bytes as given, although a 40000 x 40000 strip of four
        // 8-bit samples should hold 6.4 GB.
        ok = TIFFWriteRawStrip(t, 0, bytes.data(), tmsize_t(bytes.size())) > 0;
    }
    TIFFClose(t);
    return ok;
}

TEST(HugeHeaders, RefusedWithAReasonWithoutReservingThePicture) {
    QTemporaryDir dir;
    const QString interlaced = dir.filePath("interlaced.png");
    const QString plain = dir.filePath("plain.png");
    const QString strip = dir.filePath("strip.tif");
    const QString tile = dir.filePath("tile.tif");
    ASSERT_TRUE(testsupport::write_file(interlaced, huge_png(40000, 40000, true)));
    ASSERT_TRUE(testsupport::write_file(plain, huge_png(40000, 40000, false)));
    ASSERT_TRUE(huge_tiff(strip, 40000, 40000, false));
    ASSERT_TRUE(huge_tiff(tile, 32768, 32768, true));
    // An arithmetic-coded progressive JPEG (decoded, not passed through)
    // whose frame header is changed to claim 46000 x 46000 pixels.
    const QString jpeg = dir.filePath("progressive.jpg");
    fixtures::JpegOptions o;
    o.arithmetic = true;
    o.progressive = true;
    ASSERT_TRUE(fixtures::write_jpeg(jpeg, fixtures::quadrants(16, 16, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}), o));
    QByteArray bytes = testsupport::read_file(jpeg);
    // FF CA opens the frame header of a progressive, arithmetic-coded JPEG. indexOf gives -1 for
    // any other kind, and the assertion then stops the test before the wrong bytes are patched.
    const qsizetype sof = bytes.indexOf("\xFF\xCA");
    ASSERT_GT(sof, 0);
    // Two length bytes and a precision byte follow the marker, so the height is at offsets 5 and 6
    // and the width at 7 and 8. 0xB3B0 is 46000, still below libjpeg's own limit of 65500 a side.
    bytes[sof + 5] = char(0xB3);
    bytes[sof + 6] = char(0xB0);
    bytes[sof + 7] = char(0xB3);
    bytes[sof + 8] = char(0xB0);
    ASSERT_TRUE(testsupport::write_file(jpeg, bytes));
    for (const QString& file : {interlaced, plain, strip, tile, jpeg}) {
        QString error;
        EXPECT_FALSE(pdf::load_image(file, 1, &error)) << file.toStdString();
        EXPECT_FALSE(error.isEmpty()) << file.toStdString();
        // Only the JPEG's wording is pinned; for the other files any reason will do.
        if (file == jpeg) EXPECT_TRUE(error.endsWith("too large to decode")) << error.toStdString();
    }
}

}  // namespace
