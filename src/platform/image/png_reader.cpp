// PNG pictures through libpng: grey, RGB and palette keep their colour
// space and bit depth (16-bit included); an alpha sample, a tRNS colour key
// and a palette's tRNS alphas become the alpha row.

#include "platform/image/picture_reader_parts.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

namespace image {

namespace {

// Largest whole raster kept in memory (interlaced files only).
constexpr size_t kMaxRaster = size_t(1) << 30;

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
    std::vector<unsigned char> alpha;   // one row of alpha samples
    Layout layout;
    PictureShape shape;
    ~PngJob() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

void on_error(png_structp png, png_const_charp msg) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", msg ? msg : "error");
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep data, size_t n) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->file.read(reinterpret_cast<char*>(data), qint64(n)) != qint64(n))
        png_error(png, "the file is truncated");
}

// Sample i of a row of bit-packed samples (1, 2, 4, 8 or 16 bits).
inline unsigned sample_at(const unsigned char* row, size_t i, int bits) {
    switch (bits) {
    case 16: return (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
    case 8: return row[i];
    default: {
        const size_t bit = i * size_t(bits);
        const unsigned byte = row[bit >> 3];
        const int shift = 8 - bits - int(bit & 7);
        return (byte >> shift) & ((1u << bits) - 1);
    }
    }
}


// Splits one raw row into colour samples and, when there is transparency,
// alpha samples: the stored ones at their depth, 8-bit ones from a colour
// key or a palette.
void split_row(const Layout& L, const unsigned char* raw, PngJob& job, bool mask) {
    const size_t w = size_t(L.width);
    const size_t bytes = L.bits / 8;  // 1 or 2 where alpha is stored
    if (L.alpha_channel) {
        unsigned char* c = job.colour.data();
        unsigned char* a = job.alpha.data();
        const size_t cb = size_t(L.colour_channels) * bytes;
        const size_t pb = cb + bytes;
        for (size_t x = 0; x < w; ++x) {
            const unsigned char* px = raw + x * pb;
            std::memcpy(c + x * cb, px, cb);
            std::memcpy(a + x * bytes, px + cb, bytes);
        }
        return;
    }
    std::memcpy(job.colour.data(), raw, job.colour.size());
    if (!mask) return;
    unsigned char* a = job.alpha.data();
    if (!L.palette_alpha.empty()) {
        for (size_t x = 0; x < w; ++x) {
            const unsigned idx = sample_at(raw, x, L.bits);
            a[x] = idx < L.palette_alpha.size() ? L.palette_alpha[idx] : 255;
        }
    } else if (L.key) {
        for (size_t x = 0; x < w; ++x) {
            bool same = true;
            for (int ch = 0; ch < L.colour_channels && same; ++ch)
                same = sample_at(raw, x * size_t(L.colour_channels) + size_t(ch), L.bits) == L.key_value[ch];
            a[x] = same ? 0 : 255;
        }
    }
}

// What run() ended with, besides a libpng error (which it returns false for).
struct Ended {
    QString why;           // the file is refused for this
    bool too_large = false;
    bool stopped = false;  // the sink ended the reading
};

bool run(PngJob& job, PictureSink& sink, bool header_only, Ended& end) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_read_fn(job.png, &job, on_read);
    png_read_info(job.png, job.info);

    Layout& L = job.layout;
    png_uint_32 w = 0, h = 0;
    int interlace = 0;
    png_get_IHDR(job.png, job.info, &w, &h, &L.bits, &L.color_type, &interlace, nullptr, nullptr);
    L.width = int(w);
    L.height = int(h);
    if (!header_only && !size_ok(w, h)) {
        end.why = QStringLiteral("PNG of %1 x %2 pixels is too large").arg(w).arg(h);
        end.too_large = true;
        return true;
    }
    PictureShape& shape = job.shape;
    shape.width = L.width;
    shape.height = L.height;
    shape.bits = L.bits;

    const bool trns = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
    switch (L.color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        shape.colours = Colours::Gray;
        L.colour_channels = 1;
        break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        shape.colours = Colours::Rgb;
        L.colour_channels = 3;
        break;
    case PNG_COLOR_TYPE_PALETTE: {
        png_colorp pal = nullptr;
        int n = 0;
        if (!png_get_PLTE(job.png, job.info, &pal, &n) || n < 1) {
            end.why = QStringLiteral("PNG palette is missing");
            return true;
        }
        shape.colours = Colours::Indexed;
        shape.palette.resize(qsizetype(n) * 3);
        for (int i = 0; i < n; ++i) {
            shape.palette[3 * i] = char(pal[i].red);
            shape.palette[3 * i + 1] = char(pal[i].green);
            shape.palette[3 * i + 2] = char(pal[i].blue);
        }
        L.colour_channels = 1;
        break;
    }
    default:
        end.why = QStringLiteral("PNG colour type %1 is not supported").arg(L.color_type);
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
                const int entries = int(shape.palette.size() / 3);
                L.palette_alpha.assign(size_t(entries), 255);
                for (int i = 0; i < n && i < entries; ++i) L.palette_alpha[size_t(i)] = trans[i];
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
    shape.alpha_bits = !mask ? 0 : L.alpha_channel ? L.bits : 8;
    // The resolution, where pHYs gives it in pixels per metre (without a
    // unit it gives the aspect ratio alone).
    png_uint_32 x_ppm = 0, y_ppm = 0;
    int unit = PNG_RESOLUTION_UNKNOWN;
    if (png_get_pHYs(job.png, job.info, &x_ppm, &y_ppm, &unit) && unit == PNG_RESOLUTION_METER && x_ppm > 0 &&
        y_ppm > 0) {
        shape.x_dpi = x_ppm * 0.0254;
        shape.y_dpi = y_ppm * 0.0254;
    }
    if (header_only) {
        sink.begin(shape);
        end.stopped = true;
        return true;
    }

    const int passes = png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    const size_t rowbytes = png_get_rowbytes(job.png, job.info);
    // Adam7 needs the whole raster before any row is final; a header that
    // claims more than this is refused before anything is reserved.
    if (passes > 1 && rowbytes > kMaxRaster / size_t(L.height)) {
        end.why = QStringLiteral("interlaced PNG of %1 x %2 pixels is too large").arg(w).arg(h);
        end.too_large = true;
        return true;
    }
    if (!sink.begin(shape)) {
        end.stopped = true;
        return true;
    }
    job.row.resize(rowbytes);
    job.colour.resize(shape.colour_bytes());
    job.alpha.resize(shape.alpha_bytes());

    auto emit_row = [&](const unsigned char* raw) {
        split_row(L, raw, job, mask);
        return sink.row(job.colour.data(), mask ? job.alpha.data() : nullptr);
    };

    if (passes > 1) {
        job.image.resize(rowbytes * size_t(L.height));
        job.rows.resize(size_t(L.height));
        for (int y = 0; y < L.height; ++y) job.rows[size_t(y)] = job.image.data() + rowbytes * size_t(y);
        png_read_image(job.png, job.rows.data());
        for (int y = 0; y < L.height; ++y)
            if (!emit_row(job.image.data() + rowbytes * size_t(y))) {
                end.stopped = true;
                return true;
            }
    } else {
        for (int y = 0; y < L.height; ++y) {
            png_read_row(job.png, job.row.data(), nullptr);
            if (!emit_row(job.row.data())) {
                end.stopped = true;
                return true;
            }
        }
    }
    png_read_end(job.png, nullptr);
    return true;
}

}  // namespace

Reading read_png_file(const QString& file, PictureSink& sink, bool header_only) {
    Reading r;
    auto job = std::make_unique<PngJob>();
    job->file.setFileName(file);
    if (!job->file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("cannot open the picture file %1").arg(file);
        return r;
    }
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), on_error, on_warning);
    if (job->png) job->info = png_create_info_struct(job->png);
    if (!job->png || !job->info) {
        r.error = QStringLiteral("%1: out of memory").arg(file);
        return r;
    }
    // Ancillary chunks with bad CRCs are skipped; the picture itself must be whole.
    png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_DEFAULT);

    Ended end;
    const bool ran = run(*job, sink, header_only, end);
    r.width = job->layout.width;
    r.height = job->layout.height;
    if (!ran) {
        r.error = QStringLiteral("damaged PNG %1: %2").arg(file, QString::fromUtf8(job->message));
        return r;
    }
    if (!end.why.isEmpty()) {
        r.error = QStringLiteral("%1: %2").arg(file, end.why);
        r.too_large = end.too_large;
        return r;
    }
    r.stopped = end.stopped;
    r.ok = !end.stopped;
    return r;
}

Reading read_png(const QString& file, PictureSink& sink) { return read_png_file(file, sink, false); }

}  // namespace image
