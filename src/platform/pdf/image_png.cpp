// PNG pictures through libpng: grey, RGB and palette keep their colour
// space and bit depth (16-bit included); alpha, and a tRNS entry, become a
// soft mask.

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "platform/pdf/image_formats.h"

namespace pdf::image_detail {

namespace {

// Largest whole raster kept in memory (interlaced files only).
constexpr size_t kMaxRaster = size_t(1) << 30;

// Facts about the pixels that run() gathers once from the header, palette and tRNS, and
// split_row() then reads for each row. A palette picture has one colour channel, since its sample
// is an index. It gets its mask from palette_alpha, where a grey or RGB picture uses key and
// key_value; an empty palette_alpha means the palette carries no transparency.
struct Layout {
    int width = 0, height = 0, bits = 8, color_type = 0;
    int channels = 1;             // samples per pixel in the file
    int colour_channels = 1;      // samples that carry colour
    bool alpha_channel = false;   // a stored alpha sample
    bool key = false;             // tRNS colour key (grey or RGB)
    unsigned key_value[3] = {};
    std::vector<unsigned char> palette_alpha;  // tRNS of a palette
};

// Everything that must outlive a longjmp lives here, outside the frame
// that calls setjmp.
struct PngJob {
    QFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = {};
    std::vector<unsigned char> image;   // whole raster, interlaced files only
    std::vector<png_bytep> rows;        // row pointers into image
    std::vector<unsigned char> row;     // one raw row
    std::vector<unsigned char> colour;  // one row of colour samples
    std::vector<unsigned char> alpha;   // one row of mask samples
    // Colour and mask are compressed as two separate streams, fed in step one row at a time,
    // because the mask becomes an image of its own.
    FlateWriter colour_flate;
    FlateWriter alpha_flate;
    Layout layout;
    ~PngJob() {
        // libpng takes the address of the info pointer, or null when png_create_info_struct failed
        // and there is none to free. This destructor body runs before the members go, so the
        // structs are released while the file and buffers still exist.
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// libpng requires its error handler not to return. The text is copied into the job first, so
// load_png() can still report it after the jump has left the libpng call; text beyond 255
// characters is cut.
void on_error(png_structp png, png_const_charp msg) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", msg ? msg : "error");
    png_longjmp(png, 1);
}

// Warnings are dropped: they do not stop the decoding, and message stays reserved for the error
// that does.
void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep data, size_t n) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // A short read has to end here, since libpng expects the full n bytes and has no return value
    // to check. png_error() leaves through on_error() and the jump to run().
    if (job->file.read(reinterpret_cast<char*>(data), qint64(n)) != qint64(n))
        png_error(png, "the file is truncated");
}

// Sample i of a row of bit-packed samples (1, 2, 4, 8 or 16 bits).
inline unsigned sample_at(const unsigned char* row, size_t i, int bits) {
    switch (bits) {
    case 16: return (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
    case 8: return row[i];
    default: {
        // Samples are packed from the high bit down. With 2 bits, sample 5 starts at bit 10: byte
        // 1, offset 2, so the shift is 8 - 2 - 2 = 4 and the mask is 3.
        const size_t bit = i * size_t(bits);
        const unsigned byte = row[bit >> 3];
        const int shift = 8 - bits - int(bit & 7);
        return (byte >> shift) & ((1u << bits) - 1);
    }
    }
}


// Splits one raw row into colour samples and, when there is a mask, one
// 8-bit alpha value per pixel.
void split_row(const Layout& L, const unsigned char* raw, PngJob& job, bool mask) {
    const size_t w = size_t(L.width);
    const size_t bytes = L.bits / 8;  // 1 or 2 where alpha is stored
    if (L.alpha_channel) {
        unsigned char* c = job.colour.data();
        unsigned char* a = job.alpha.data();
        // Bytes of colour per pixel, then the full pixel with its alpha. For 16-bit RGBA that is
        // cb = 6 and pb = 8, so the alpha starts at px[6].
        const size_t cb = size_t(L.colour_channels) * bytes;
        const size_t pb = cb + bytes;
        for (size_t x = 0; x < w; ++x) {
            const unsigned char* px = raw + x * pb;
            std::memcpy(c + x * cb, px, cb);
            // PNG stores 16-bit samples high byte first, so this one byte is the alpha reduced to
            // 8 bits: 0x80FF becomes 0x80. The colour keeps its 16 bits.
            a[x] = px[cb];  // high byte of a 16-bit alpha
        }
        return;
    }
    // Without stored alpha the raw row already has the layout the PDF image needs, packed bits and
    // padding included, so it is copied whole.
    std::memcpy(job.colour.data(), raw, job.colour.size());
    if (!mask) return;
    unsigned char* a = job.alpha.data();
    if (!L.palette_alpha.empty()) {
        for (size_t x = 0; x < w; ++x) {
            const unsigned idx = sample_at(raw, x, L.bits);
            // An index past the table counts as opaque.
            a[x] = idx < L.palette_alpha.size() ? L.palette_alpha[idx] : 255;
        }
    } else if (L.key) {
        for (size_t x = 0; x < w; ++x) {
            bool same = true;
            for (int ch = 0; ch < L.colour_channels && same; ++ch)
                same = sample_at(raw, x * size_t(L.colour_channels) + size_t(ch), L.bits) == L.key_value[ch];
            // The key is all or nothing: a pixel is transparent only when each colour sample
            // equals the key at full bit depth, so a 16-bit near match stays opaque.
            a[x] = same ? 0 : 255;
        }
    }
}

// Decodes the picture into the job's two compressors and fills in the description in out. There
// are two ways to fail: false means libpng jumped out and job.message holds the reason, while true
// with why set means the picture was refused here. Only true with an empty why is success.
bool run(PngJob& job, LoadedImage& out, QString& why) {
    // Must come before the libpng calls below, which jump back here on error. A jump runs no
    // destructors for what it skips, which is why the buffers belong to the job and not to this
    // frame.
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_read_fn(job.png, &job, on_read);
    png_read_info(job.png, job.info);

    Layout& L = job.layout;
    png_uint_32 w = 0, h = 0;
    int interlace = 0;
    png_get_IHDR(job.png, job.info, &w, &h, &L.bits, &L.color_type, &interlace, nullptr, nullptr);
    L.width = int(w);
    L.height = int(h);
    // Checked before the row buffers are sized from these numbers.
    if (!size_ok(w, h)) {
        why = QStringLiteral("PNG of %1 x %2 pixels is too large").arg(w).arg(h);
        return true;
    }
    out.width = L.width;
    out.height = L.height;
    out.bits = L.bits;

    const bool trns = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
    switch (L.color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        out.color_space = "DeviceGray";
        L.colour_channels = 1;
        break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        out.color_space = "DeviceRGB";
        L.colour_channels = 3;
        break;
    case PNG_COLOR_TYPE_PALETTE: {
        png_colorp pal = nullptr;
        int n = 0;
        if (!png_get_PLTE(job.png, job.info, &pal, &n) || n < 1) {
            why = QStringLiteral("PNG palette is missing");
            return true;
        }
        out.color_space = "Indexed";
        out.indexed_base = "DeviceRGB";
        // The highest valid index, not the count: 256 entries give 255.
        out.indexed_hival = n - 1;
        out.palette.resize(qsizetype(n) * 3);
        for (int i = 0; i < n; ++i) {
            out.palette[3 * i] = char(pal[i].red);
            out.palette[3 * i + 1] = char(pal[i].green);
            out.palette[3 * i + 2] = char(pal[i].blue);
        }
        L.colour_channels = 1;
        break;
    }
    default:
        why = QStringLiteral("PNG colour type %1 is not supported").arg(L.color_type);
        return true;
    }
    L.alpha_channel = (L.color_type & PNG_COLOR_MASK_ALPHA) != 0;
    L.channels = L.colour_channels + (L.alpha_channel ? 1 : 0);
    if (trns && !L.alpha_channel) {
        png_bytep trans = nullptr;
        int n = 0;
        png_color_16p value = nullptr;
        png_get_tRNS(job.png, job.info, &trans, &n, &value);
        if (L.color_type == PNG_COLOR_TYPE_PALETTE) {
            if (trans && n > 0) {
                // tRNS may list fewer entries than the palette, and the rest are opaque by the PNG
                // standard, hence the fill with 255. With 4 colours and 2 alphas, entries 2 and 3
                // stay 255.
                L.palette_alpha.assign(size_t(out.indexed_hival) + 1, 255);
                for (int i = 0; i < n && i <= out.indexed_hival; ++i) L.palette_alpha[size_t(i)] = trans[i];
            }
        } else if (value) {
            L.key = true;
            if (L.colour_channels == 1) {
                L.key_value[0] = value->gray;
            } else {
                L.key_value[0] = value->red;
                L.key_value[1] = value->green;
                L.key_value[2] = value->blue;
            }
        }
    }
    const bool mask = L.alpha_channel || L.key || !L.palette_alpha.empty();

    // Has to precede png_read_update_info(), which settles the row size asked for next. It returns
    // 7 for an Adam7 file and 1 otherwise.
    const int passes = png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    const size_t rowbytes = png_get_rowbytes(job.png, job.info);
    // Rounded up to whole bytes, as PDF rows are: 10 grey pixels of 1 bit give (10 + 7) / 8 = 2
    // bytes. With an alpha channel this is less than rowbytes.
    const size_t colour_bytes = (size_t(L.width) * size_t(L.colour_channels) * size_t(L.bits) + 7) / 8;
    job.row.resize(rowbytes);
    job.colour.resize(colour_bytes);
    if (mask) job.alpha.resize(size_t(L.width));

    // Rows must arrive from the top down, since each is appended to the streams at once. False
    // means a compressor refused the data.
    auto emit_row = [&](const unsigned char* raw) {
        split_row(L, raw, job, mask);
        if (!job.colour_flate.append(job.colour.data(), job.colour.size())) return false;
        if (mask && !job.alpha_flate.append(job.alpha.data(), job.alpha.size())) return false;
        return true;
    };

    if (passes > 1) {
        // Adam7 needs the whole raster before any row is final; a header
        // that claims more than this is refused before anything is reserved.
        if (rowbytes > kMaxRaster / size_t(L.height)) {
            why = QStringLiteral("interlaced PNG of %1 x %2 pixels is too large").arg(w).arg(h);
            return true;
        }
        job.image.resize(rowbytes * size_t(L.height));
        job.rows.resize(size_t(L.height));
        for (int y = 0; y < L.height; ++y) job.rows[size_t(y)] = job.image.data() + rowbytes * size_t(y);
        // Runs all the passes over the same rows, so the raster is complete before the first row
        // is emitted.
        png_read_image(job.png, job.rows.data());
        for (int y = 0; y < L.height; ++y)
            if (!emit_row(job.image.data() + rowbytes * size_t(y))) {
                why = QStringLiteral("compression failed");
                return true;
            }
    } else {
        // Each row is final as read, so one raw row buffer is enough.
        for (int y = 0; y < L.height; ++y) {
            png_read_row(job.png, job.row.data(), nullptr);
            if (!emit_row(job.row.data())) {
                why = QStringLiteral("compression failed");
                return true;
            }
        }
    }
    // Reads the chunks after the pixels up to the end of the file's data, so a file cut off behind
    // its last row still fails through the jump.
    png_read_end(job.png, nullptr);
    out.has_smask = mask;
    return true;
}

}  // namespace

std::optional<LoadedImage> load_png(const QString& file, QString* error) {
    // On the heap and owned here, so the job outlives a jump inside run(), and each return below
    // frees the libpng structs and closes the file.
    auto job = std::make_unique<PngJob>();
    job->file.setFileName(file);
    if (!job->file.open(QIODevice::ReadOnly)) {
        set_error(error, QStringLiteral("cannot open the picture file %1").arg(file));
        return std::nullopt;
    }
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), on_error, on_warning);
    if (job->png) job->info = png_create_info_struct(job->png);
    if (!job->png || !job->info) {
        set_error(error, QStringLiteral("%1: out of memory").arg(file));
        return std::nullopt;
    }
    // Ancillary chunks with bad CRCs are skipped; the picture itself must be whole.
    png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_DEFAULT);

    LoadedImage out;
    QString why;
    if (!run(*job, out, why)) {
        set_error(error, QStringLiteral("damaged PNG %1: %2").arg(file, QString::fromUtf8(job->message)));
        return std::nullopt;
    }
    if (!why.isEmpty()) {
        set_error(error, QStringLiteral("%1: %2").arg(file, why));
        return std::nullopt;
    }
    out.filter = "FlateDecode";
    // The streams are finished only after run() has succeeded in full, so no partial picture is
    // returned.
    out.data = job->colour_flate.finish();
    if (out.has_smask) {
        out.smask_bits = 8;
        out.smask_data = job->alpha_flate.finish();
    }
    // Even a tiny picture compresses to some bytes, so an empty result is taken as a failure.
    if (out.data.isEmpty() || (out.has_smask && out.smask_data.isEmpty())) {
        set_error(error, QStringLiteral("%1: compression failed").arg(file));
        return std::nullopt;
    }
    return out;
}

}  // namespace pdf::image_detail
