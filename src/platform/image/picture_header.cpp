/*
 * Finds colour component counts from file headers and tests a loaded image for greyness. The JPEG
 * count comes from walking marker segments by hand; the TIFF ones come from libtiff tags, through
 * a wrapper that closes the file on every return. Each call opens its file afresh and shares no
 * state with the others.
 */
#include "platform/image/picture_header.h"

#include <QFile>

#include <cstdarg>
#include <cstdlib>

#include <tiffio.h>

namespace image {

int JPEGColorComponentCount(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    auto byte = [&f]() -> int {
        char c;
        return f.getChar(&c) ? int(static_cast<unsigned char>(c)) : -1;
    };
    if (byte() != 0xFF || byte() != 0xD8) return -1;
    // Walk the marker segments up to the frame header.
    for (int guard = 0; guard < 100000; ++guard) {
        int b = byte();
        if (b != 0xFF) return -1;
        while (b == 0xFF) b = byte();  // fill bytes
        if (b < 0) return -1;
        const int marker = b;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return -1;  // image data or end before any frame
        // Separate declarators run left to right, so the high byte is read first.
        const int hi = byte(), lo = byte();
        if (hi < 0 || lo < 0) return -1;
        const int len = (hi << 8) | lo;
        if (len < 2) return -1;
        // C4, C8 and CC lie among the frame codes but start no frame: Huffman tables, a reserved
        // code and arithmetic conditioning.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // precision, height (2), width (2), component count
            if (len < 8) return -1;
            const QByteArray head = f.read(6);
            if (head.size() < 6) return -1;
            return static_cast<unsigned char>(head[5]);
        }
        // The length counts its own two bytes, already read: 00 10 is 16, so 14 are skipped. QFile
        // can seek past the end, hence the check against the size.
        if (!f.seek(f.pos() + len - 2) || f.pos() > f.size()) return -1;
    }
    return -1;
}

namespace {

// Returning 1 tells libtiff the message is handled, so its global handler stays silent too.
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct Tiff {
    TIFF* tif = nullptr;
    explicit Tiff(const QString& file) {
        TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(opts, quiet, nullptr);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, quiet, nullptr);
        tif = TIFFOpenExt(QFile::encodeName(file).constData(), "r", opts);
        TIFFOpenOptionsFree(opts);
    }
    ~Tiff() {
        if (tif) TIFFClose(tif);
    }
};

}  // namespace

int TiffSamplesPerPixel(const QString& file) {
    Tiff t(file);
    if (!t.tif) return -1;
    uint16_t spp = 1;
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    return spp;
}

int TiffColorComponentCount(const QString& file) {
    Tiff t(file);
    if (!t.tif) return -1;
    uint16_t spp = 1, photometric = 0, extras = 0;
    uint16_t* types = nullptr;
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    // A palette pixel stores one index sample, so the subtraction below would give 1.
    if (TIFFGetField(t.tif, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_PALETTE) return 3;
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_EXTRASAMPLES, &extras, &types);
    // Keeps the result from reaching zero when the tags disagree: 1 sample with 1 extra gives 1.
    return extras < spp ? spp - extras : spp;
}

bool isGray(const QImage& picture, int tolerance) {
    if (picture.isNull()) return false;
    QImage img = picture;
    // The scan reads each pixel as a QRgb, so other layouts are converted first.
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const int t = tolerance < 0 ? 0 : tolerance;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        if (t == 0) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = row[x];
                if (((p >> 16) & 0xFF) != ((p >> 8) & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)) return false;
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
                // All three pairs are needed: with tolerance 5, 100, 104, 108 passes both
                // neighbouring pairs but differs by 8 between red and blue.
                if (std::abs(r - g) > t || std::abs(g - b) > t || std::abs(r - b) > t) return false;
            }
        }
    }
    return true;
}

}  // namespace image
