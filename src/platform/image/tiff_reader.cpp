// TIFF pictures through libtiff. Grey, RGB, palette and CMYK keep their
// colour space (and 16 bits where they have them); an alpha sample becomes
// the alpha row; every other kind is read as RGBA. Page `index` is 1-based.

#include "platform/image/picture_reader_parts.h"

#include <QFile>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace image {

namespace {

// Largest strip, tile or band of rows held in memory at once.
constexpr size_t kMaxBuffer = size_t(1) << 30;

// Owns the open file and, once open_rgba() has succeeded, the RGBA reader set up on it. The reader
// is ended before the file is closed because it works through that same handle. The error handler
// writes into message by pointer, so the job has to stay at one address while the file is open.
struct TiffJob {
    TIFF* tif = nullptr;
    char message[512] = {};
    TIFFRGBAImage rgba{};
    bool rgba_open = false;
    ~TiffJob() {
        if (rgba_open) TIFFRGBAImageEnd(&rgba);
        if (tif) TIFFClose(tif);
    }
};

// Keeps the first message only, since later ones are often consequences of it; text beyond 511
// bytes is cut off. Returning 1 tells libtiff that the error is dealt with, so its global handler
// is not called as well.
int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* job = static_cast<TiffJob*>(user);
    if (job->message[0] == 0) std::vsnprintf(job->message, sizeof job->message, fmt, ap);
    return 1;
}

// Warnings are dropped; returning 1 keeps them from the global handler, too.
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

enum class Kind { Gray, Rgb, Palette, Cmyk, Other };

// What describe() finds out about a page. The defaults of bits, spp and planar are those TIFF
// gives to absent tags. As long as kind is Other, the picture goes through the RGBA reader and the
// colour and alpha fields do not steer the reading.
struct Layout {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    uint16_t extras = 0;
    int colour = 1;          // colour samples per pixel
    bool alpha = false;      // the first extra sample is alpha
    bool associated = false; // ... premultiplied into the colour
    bool min_is_white = false;
    Kind kind = Kind::Other;
};

constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Turns one row of interleaved samples, as libtiff returns them, into the
// colour row (big-endian for 16 bits) and the alpha row (at the samples'
// depth) and hands them on.
class RowSink {
public:
    // The colour row is rounded up to whole bytes: 10 grey pixels of 1 bit take (10 + 7) / 8 = 2
    // bytes. Alpha comes only with 8 or 16 bits here, so its size needs no rounding. The layout is
    // held by reference and has to outlive the sink.
    RowSink(const Layout& L, PictureSink& sink) : L_(L), sink_(sink) {
        const size_t w = L.width;
        colour_row_.resize((w * size_t(L.colour) * L.bits + 7) / 8);
        if (L.alpha) alpha_row_.resize(w * (L.bits / 8));
    }

    // Changes the caller's row in place when it swaps bytes, so the buffer has to be a scratch one
    // that is not read again. False means that the picture sink wants no more rows, not that the
    // data is bad.
    bool put(unsigned char* row) {
        const size_t w = L_.width;
        const size_t bytes = L_.bits / 8;
        // libtiff returns 16-bit samples in the host's order. Swapping all samples first, alpha
        // included, lets the code below read the high byte first on either kind of host.
        if (L_.bits == 16 && kLittleEndianHost) {
            const size_t n = w * L_.spp;
            for (size_t i = 0; i < n; ++i) std::swap(row[2 * i], row[2 * i + 1]);
        }
        // Without extra samples the row is already in its final form, packed 1, 2 and 4 bit pixels
        // included. The loop in the other branch addresses whole bytes and could not split those.
        if (!L_.alpha && L_.spp == L_.colour) {
            std::memcpy(colour_row_.data(), row, colour_row_.size());
        } else {
            // bits is 8 or 16 here.
            const size_t cb = size_t(L_.colour) * bytes;
            const size_t pb = size_t(L_.spp) * bytes;
            for (size_t x = 0; x < w; ++x) {
                unsigned char* px = row + x * pb;
                unsigned char* c = colour_row_.data() + x * cb;
                std::memcpy(c, px, cb);
                // Extra samples that are not alpha are left behind here: only the first cb bytes
                // of each pixel are copied.
                if (!L_.alpha) continue;
                std::memcpy(alpha_row_.data() + x * bytes, px + cb, bytes);
                if (bytes == 1) {
                    const unsigned a = px[cb];
                    // Divides the alpha back out, rounding to nearest: colour 64 under alpha 128
                    // gives (64 * 255 + 64) / 128 = 128. Alpha 0 would divide by zero and 255
                    // would change nothing, so both are passed over. A colour larger than its
                    // alpha, such as 200 under 100, would give 510 and is held at 255.
                    if (L_.associated && a != 0 && a != 255)
                        for (size_t k = 0; k < cb; ++k) c[k] = static_cast<unsigned char>(std::min(255u, (c[k] * 255u + a / 2) / a));
                } else {
                    const unsigned a = (unsigned(px[cb]) << 8) | px[cb + 1];
                    // The same at 16 bits: 0x2000 under alpha 0x8000 becomes 0x4000, written back
                    // high byte first.
                    if (L_.associated && a != 0 && a != 65535)
                        for (size_t k = 0; k < size_t(L_.colour); ++k) {
                            const unsigned v = (unsigned(c[2 * k]) << 8) | c[2 * k + 1];
                            const unsigned u = std::min<unsigned>(65535u, unsigned((uint64_t(v) * 65535u + a / 2) / a));
                            c[2 * k] = static_cast<unsigned char>(u >> 8);
                            c[2 * k + 1] = static_cast<unsigned char>(u & 0xFF);
                        }
                }
            }
        }
        // Complementing bytes inverts samples of any depth, because 65535 - v is the complement of
        // both bytes of v, and packed pixels invert bit by bit. The alpha row stays as it is.
        if (L_.min_is_white)
            for (auto& b : colour_row_) b = static_cast<unsigned char>(~b);
        stopped_ = !sink_.row(colour_row_.data(), L_.alpha ? alpha_row_.data() : nullptr);
        return !stopped_;
    }
    // The sink ended the reading.
    bool stopped() const { return stopped_; }

private:
    const Layout& L_;
    PictureSink& sink_;
    std::vector<unsigned char> colour_row_, alpha_row_;
    bool stopped_ = false;
};

// Reads the strips from top to bottom and hands each row to the sink. On false, an empty why means
// that the sink stopped; damage and excessive size fill it in.
bool read_stripped(TiffJob& job, const Layout& L, RowSink& sink, QString& why) {
    TIFF* tif = job.tif;
    // For interleaved data this is the whole row; for separate planes it is the row of one plane.
    const tmsize_t rowbytes = TIFFScanlineSize(tif);
    uint32_t rps = L.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rps);
    // An absent tag defaults to a huge number meaning one strip for the whole picture. Bringing it
    // down to the height also keeps the rounding sum for per_plane from overflowing.
    if (rps == 0 || rps > L.height) rps = L.height;
    const bool separate = L.planar == PLANARCONFIG_SEPARATE && L.spp > 1;
    // Rounded up, so that a short last strip counts: 100 rows in strips of 32 make (100 + 31) / 32
    // = 4 strips. Separate planes need that many for each sample.
    const uint32_t per_plane = (L.height + rps - 1) / rps;
    if (rowbytes <= 0 || TIFFNumberOfStrips(tif) < per_plane * (separate ? L.spp : 1u)) {
        why = QStringLiteral("damaged TIFF: the strips are missing");
        return false;
    }
    const tmsize_t strip_size = TIFFStripSize(tif);
    // This is 0 for depths below 8 bits, but it is used for separate planes only, and describe()
    // lets several samples per pixel through only at 8 or 16 bits.
    const size_t bytes = L.bits / 8;
    const size_t contig_row = size_t(L.width) * L.spp * bytes;
    // Comparing with kMaxBuffer / rps bounds the band of contig_row * rps bytes without forming a
    // product that could overflow.
    if (size_t(rowbytes) > kMaxBuffer || (separate && contig_row > kMaxBuffer / rps)) {
        why = QStringLiteral("TIFF rows of %1 pixels are too large").arg(L.width);
        return false;
    }
    if (strip_size <= 0 || size_t(strip_size) > kMaxBuffer) {
        // Separate planes have no row-wise way out: a row can be put together only when the strips
        // of all its planes have been read.
        if (separate) {
            why = QStringLiteral("TIFF strips of %1 x %2 pixels are too large").arg(L.width).arg(rps);
            return false;
        }
        // Strips too large to hold whole are read a row at a time.
        std::vector<unsigned char> line(static_cast<size_t>(rowbytes));
        // Rows are asked for in ascending order because compressed data is decoded forwards; going
        // back would mean decoding the strip again from its start.
        for (uint32_t y = 0; y < L.height; ++y) {
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
                why = QStringLiteral("damaged TIFF: a strip cannot be read");
                return false;
            }
            if (!sink.put(line.data())) return false;
        }
        return true;
    }
    std::vector<unsigned char> strip(static_cast<size_t>(strip_size));
    std::vector<unsigned char> band;
    if (separate) band.resize(contig_row * rps);

    for (uint32_t s = 0; s < per_plane; ++s) {
        // The last strip may hold fewer rows: with 100 rows in strips of 32, strip 3 has 100 - 96
        // = 4.
        const uint32_t rows = std::min(rps, L.height - s * rps);
        if (!separate) {
            const tmsize_t got = TIFFReadEncodedStrip(tif, s, strip.data(), strip_size);
            // Covers both the -1 of a failed read and a strip that decodes to less than its rows
            // need, which would otherwise pass on bytes left from the strip before.
            if (got < tmsize_t(rows) * rowbytes) {
                why = QStringLiteral("damaged TIFF: a strip cannot be read");
                return false;
            }
            for (uint32_t r = 0; r < rows; ++r)
                if (!sink.put(strip.data() + size_t(r) * size_t(rowbytes))) return false;
            continue;
        }
        const size_t plane_row = size_t(L.width) * bytes;
        for (uint16_t p = 0; p < L.spp; ++p) {
            // All strips of one plane come before those of the next. With 4 strips per plane,
            // strip 1 of plane 2 is number 1 + 2 * 4 = 9.
            const tmsize_t got = TIFFReadEncodedStrip(tif, s + uint32_t(p) * per_plane, strip.data(), strip_size);
            if (got < tmsize_t(rows * plane_row)) {
                why = QStringLiteral("damaged TIFF: a strip cannot be read");
                return false;
            }
            for (uint32_t r = 0; r < rows; ++r) {
                const unsigned char* src = strip.data() + size_t(r) * plane_row;
                // Sample p of each pixel goes p samples into the pixel, so after the last plane
                // the band looks like interleaved data and put() needs no second form.
                unsigned char* dst = band.data() + size_t(r) * contig_row + size_t(p) * bytes;
                for (uint32_t x = 0; x < L.width; ++x)
                    std::memcpy(dst + size_t(x) * L.spp * bytes, src + size_t(x) * bytes, bytes);
            }
        }
        for (uint32_t r = 0; r < rows; ++r)
            if (!sink.put(band.data() + size_t(r) * contig_row)) return false;
    }
    return true;
}

// Gathers one row of tiles into a band of full picture rows, since the sink takes whole rows from
// top to bottom. It reads interleaved tiles only; describe() sends tiled separate planes to the
// RGBA reader.
bool read_tiled(TiffJob& job, const Layout& L, RowSink& sink, QString& why) {
    TIFF* tif = job.tif;
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    const tmsize_t tile_size = TIFFTileSize(tif);
    const tmsize_t tile_row = TIFFTileRowSize(tif);
    const size_t rowbytes = (size_t(L.width) * L.spp * L.bits + 7) / 8;
    // A tile row has to end on a byte boundary, or the next tile would start in the middle of a
    // byte and could not be placed by memcpy.
    if (tw == 0 || th == 0 || tile_size <= 0 || tile_row <= 0 || (size_t(tw) * L.spp * L.bits) % 8 != 0) {
        why = QStringLiteral("damaged TIFF: bad tile layout");
        return false;
    }
    if (size_t(tile_size) > kMaxBuffer || rowbytes > kMaxBuffer / th) {
        why = QStringLiteral("TIFF tiles of %1 x %2 pixels are too large").arg(tw).arg(th);
        return false;
    }
    std::vector<unsigned char> tile(static_cast<size_t>(tile_size));
    std::vector<unsigned char> band(rowbytes * th);
    for (uint32_t ty = 0; ty < L.height; ty += th) {
        const uint32_t rows = std::min(th, L.height - ty);
        for (uint32_t tx = 0; tx < L.width; tx += tw) {
            const tmsize_t got = TIFFReadEncodedTile(tif, TIFFComputeTile(tif, tx, ty, 0, 0), tile.data(), tile_size);
            // Tiles at the right and bottom edges are stored at full size with padding, so a
            // complete read is expected there as well.
            if (got < tile_size) {
                why = QStringLiteral("damaged TIFF: a tile cannot be read");
                return false;
            }
            const size_t offset = size_t(tx) * L.spp * L.bits / 8;
            // Cuts off the padding at the right edge. For 100 RGB pixels of 8 bits and tiles 64
            // wide, the second tile starts at byte 192 and gives min(192, 300 - 192) = 108 bytes.
            const size_t n = std::min(size_t(tile_row), rowbytes - offset);
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(band.data() + size_t(r) * rowbytes + offset, tile.data() + size_t(r) * size_t(tile_row), n);
        }
        for (uint32_t r = 0; r < rows; ++r)
            if (!sink.put(band.data() + size_t(r) * rowbytes)) return false;
    }
    return true;
}

// Any other kind, through libtiff's RGBA reader. Opening it tells whether
// the picture has alpha.
bool open_rgba(TiffJob& job, QString& why) {
    char emsg[1024] = {};
    if (!TIFFRGBAImageOK(job.tif, emsg) || !TIFFRGBAImageBegin(&job.rgba, job.tif, 0, emsg)) {
        why = QStringLiteral("TIFF of this kind cannot be read: %1").arg(QString::fromUtf8(emsg));
        return false;
    }
    // Set only after the reader has begun, so that ~TiffJob() never ends one that was not set up.
    job.rgba_open = true;
    // The file's own orientation is ignored: rows come in stored order.
    job.rgba.req_orientation = job.rgba.orientation;
    return true;
}

// The rows of the RGBA reader, a band of rows at a time, as 8-bit RGB and
// alpha.
bool read_rgba(TiffJob& job, const Layout& L, PictureSink& sink, bool& stopped, QString& why) {
    // The same test decides alpha_bits in read_tiff_file(), so the rows carry alpha exactly when
    // begin() announced it.
    const bool has_alpha = job.rgba.alpha != 0;
    const size_t w = L.width;
    // About 4 million pixels, or 16 MB of raster, at a time: a width of 1000 gives 4194 rows. A
    // row wider than that would give 0 and is raised to 1.
    const uint32_t band = uint32_t(std::clamp<size_t>((size_t(1) << 22) / w, 1, L.height));
    std::vector<uint32_t> raster(w * band);
    std::vector<unsigned char> rgb(w * 3), a(w);
    for (uint32_t y = 0; y < L.height; y += band) {
        const uint32_t rows = std::min(band, L.height - y);
        // Moves the reader's window down the picture; each band is still written from the start of
        // raster.
        job.rgba.row_offset = int(y);
        job.rgba.col_offset = 0;
        if (!TIFFRGBAImageGet(&job.rgba, raster.data(), L.width, rows)) {
            why = QStringLiteral("damaged TIFF: %1").arg(QString::fromUtf8(job.message));
            return false;
        }
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t* px = raster.data() + size_t(r) * w;
            for (size_t x = 0; x < w; ++x) {
                const uint32_t p = px[x];
                unsigned R = TIFFGetR(p), G = TIFFGetG(p), B = TIFFGetB(p);
                const unsigned A = TIFFGetA(p);
                if (has_alpha && A != 0 && A != 255) {
                    // libtiff hands back premultiplied colour.
                    R = std::min(255u, (R * 255u + A / 2) / A);
                    G = std::min(255u, (G * 255u + A / 2) / A);
                    B = std::min(255u, (B * 255u + A / 2) / A);
                }
                rgb[3 * x] = static_cast<unsigned char>(R);
                rgb[3 * x + 1] = static_cast<unsigned char>(G);
                rgb[3 * x + 2] = static_cast<unsigned char>(B);
                a[x] = static_cast<unsigned char>(A);
            }
            // The flag tells the caller that this false is the sink's wish and not damage.
            if (!sink.row(rgb.data(), has_alpha ? a.data() : nullptr)) {
                stopped = true;
                return false;
            }
        }
    }
    return true;
}

bool is_one_of(uint16_t v, std::initializer_list<uint16_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// Decides how the page is read. Kind stays Other unless the tags match a form that RowSink can
// pass on unchanged in colour space, so returning early is the way to choose the RGBA reader.
Layout describe(TIFF* tif) {
    Layout L;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &L.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &L.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &L.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &L.spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &L.planar);
    uint16_t format = SAMPLEFORMAT_UINT, inkset = INKSET_CMYK, compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    uint16_t* types = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &L.extras, &types);
    const bool has_photometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &L.photometric) != 0;
    // At least one sample has to be left for colour; a count of extras that leaves none is
    // disregarded. With 4 samples and 1 extra, colour is 3.
    if (L.extras >= L.spp) L.extras = 0;
    L.colour = L.spp - L.extras;
    if (L.extras > 0 && types) {
        L.alpha = types[0] == EXTRASAMPLE_ASSOCALPHA || types[0] == EXTRASAMPLE_UNASSALPHA;
        L.associated = types[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    // Signed and floating-point samples, old-style JPEG and pages that do not say what their
    // samples mean are left to the RGBA reader.
    if (!has_photometric || (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) ||
        compression == COMPRESSION_OJPEG)
        return L;
    if (L.planar == PLANARCONFIG_SEPARATE && L.spp > 1 && TIFFIsTiled(tif)) return L;
    const bool whole_bytes = L.bits == 8 || L.bits == 16;
    const bool single = L.spp == 1;
    // The number of colour samples has to fit the photometric exactly. RGB with 4 samples and no
    // declared extra has colour 4 and stays Other. Depths below 8 bits are taken only with a
    // single sample, which RowSink relies on.
    switch (L.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (L.colour == 1 && (whole_bytes || (single && is_one_of(L.bits, {1, 2, 4})))) L.kind = Kind::Gray;
        break;
    case PHOTOMETRIC_RGB:
        if (L.colour == 3 && whole_bytes) L.kind = Kind::Rgb;
        break;
    case PHOTOMETRIC_PALETTE:
        if (single && is_one_of(L.bits, {1, 2, 4, 8})) L.kind = Kind::Palette;
        break;
    case PHOTOMETRIC_SEPARATED:
        if (inkset == INKSET_CMYK && L.colour == 4 && whole_bytes) L.kind = Kind::Cmyk;
        break;
    default:
        break;
    }
    L.min_is_white = L.kind == Kind::Gray && L.photometric == PHOTOMETRIC_MINISWHITE;
    return L;
}

// Leaves the shape untouched when there is no colour map. Otherwise it writes 2^bits entries of
// three bytes, so 4 bits give 16 entries and 48 bytes.
bool read_palette(TIFF* tif, const Layout& L, PictureShape& shape) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) return false;
    const int n = 1 << L.bits;
    // Some writers store 8-bit values in the 16-bit colour map.
    bool eight = true;
    // A single value of 256 or more in any channel settles that the map really has 16 bits. Then
    // 0xFFFF becomes 255 by the shift, while in an 8-bit map 200 stays 200.
    for (int i = 0; i < n && eight; ++i) eight = r[i] < 256 && g[i] < 256 && b[i] < 256;
    auto v = [eight](uint16_t c) { return char(eight ? c : c >> 8); };
    shape.colours = Colours::Indexed;
    shape.palette.resize(qsizetype(n) * 3);
    for (int i = 0; i < n; ++i) {
        shape.palette[3 * i] = v(r[i]);
        shape.palette[3 * i + 1] = v(g[i]);
        shape.palette[3 * i + 2] = v(b[i]);
    }
    return true;
}

// The resolution tags in dots per inch (per inch unless the unit is the
// centimetre); 0 for a direction the file gives none, or gives without a
// unit (an aspect ratio only).
void read_resolution(TIFF* tif, PictureShape& shape) {
    float xr = 0, yr = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_NONE) return;
    // Dots per centimetre times 2.54 are dots per inch: 100 becomes 254.
    const double per_inch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr) && xr > 0) shape.x_dpi = xr * per_inch;
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr) && yr > 0) shape.y_dpi = yr * per_inch;
}

}  // namespace

// Everything the sink has to know is settled before begin(), and rows follow only if begin()
// agrees. The result ends as ok, stopped or with an error text. With header_only the size is
// reported even for a picture too large to place, and no pixel is read.
Reading read_tiff_file(const QString& file, int index, PictureSink& sink, bool header_only) {
    Reading result;
    auto job = std::make_unique<TiffJob>();
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    // The handlers belong to this one handle, so the message of another file being read at the
    // same time cannot end up in this job.
    TIFFOpenOptionsSetErrorHandlerExtR(opts, on_error, job.get());
    TIFFOpenOptionsSetWarningHandlerExtR(opts, on_warning, job.get());
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(1) << 30);
    job->tif = TIFFOpenExt(QFile::encodeName(file).constData(), "r", opts);
    // The options are needed only during the opening; the handle keeps its own copy of the
    // handlers.
    TIFFOpenOptionsFree(opts);
    if (!job->tif) {
        result.error = QStringLiteral("damaged TIFF %1: %2").arg(file, QString::fromUtf8(job->message));
        return result;
    }
    // Opening has already loaded the first page, so only later ones are looked up: index 3 is
    // libtiff's directory 2.
    if (index > 1 && !TIFFSetDirectory(job->tif, tdir_t(index - 1))) {
        result.error = QStringLiteral("%1: picture %2 is past the end (%3 pictures)")
                           .arg(file)
                           .arg(index)
                           .arg(TIFFNumberOfDirectories(job->tif));
        return result;
    }
    Layout L = describe(job->tif);
    result.width = L.width;
    result.height = L.height;
    if (!header_only && !size_ok(L.width, L.height)) {
        result.error = QStringLiteral("%1: TIFF of %2 x %3 pixels cannot be placed").arg(file).arg(L.width).arg(L.height);
        result.too_large = true;
        return result;
    }
    PictureShape shape;
    shape.width = int(L.width);
    shape.height = int(L.height);
    read_resolution(job->tif, shape);
    QString why;
    switch (L.kind) {
    case Kind::Gray: shape.colours = Colours::Gray; break;
    case Kind::Rgb: shape.colours = Colours::Rgb; break;
    case Kind::Cmyk: shape.colours = Colours::Cmyk; break;
    case Kind::Palette:
        // A missing colour map is an error only when pixels are wanted; the header alone can be
        // given without it.
        if (!read_palette(job->tif, L, shape) && !header_only) {
            result.error = QStringLiteral("damaged TIFF %1: the colour map is missing").arg(file);
            return result;
        }
        break;
    case Kind::Other:
        // Opened before begin() because only the opened reader tells whether there is alpha. With
        // header_only it is not opened, and alpha_bits is 0 for this kind.
        if (!header_only && !open_rgba(*job, why)) {
            result.error = QStringLiteral("%1: %2").arg(file, why);
            return result;
        }
        break;
    }
    if (L.kind == Kind::Other) {
        shape.colours = Colours::Rgb;
        shape.bits = 8;
        shape.alpha_bits = job->rgba_open && job->rgba.alpha != 0 ? 8 : 0;
    } else {
        shape.bits = L.bits;
        shape.alpha_bits = L.alpha ? L.bits : 0;
    }
    // begin() stands first in the test so that it is called for a header as well, which then also
    // ends as stopped.
    if (!sink.begin(shape) || header_only) {
        result.stopped = true;
        return result;
    }
    bool ok = false, stopped = false;
    if (L.kind == Kind::Other) {
        ok = read_rgba(*job, L, sink, stopped, why);
    } else {
        RowSink rows(L, sink);
        ok = TIFFIsTiled(job->tif) ? read_tiled(*job, L, rows, why) : read_stripped(*job, L, rows, why);
        stopped = rows.stopped();
    }
    // Looked at before ok, which is false in this case too: a reading that the sink ended is no
    // error.
    if (stopped) {
        result.stopped = true;
        return result;
    }
    if (!ok) {
        // Adds libtiff's own words unless why already has them, as it does after a failure in
        // read_rgba().
        if (job->message[0] && !why.contains(QString::fromUtf8(job->message)))
            why += QStringLiteral(" (%1)").arg(QString::fromUtf8(job->message));
        result.error = QStringLiteral("%1: %2").arg(file, why);
        return result;
    }
    result.ok = true;
    return result;
}

Reading read_tiff(const QString& file, int index, PictureSink& sink) {
    return read_tiff_file(file, index, sink, false);
}

}  // namespace image
