// JPEG pictures through libjpeg: grey, RGB (YCbCr converted) and CMYK
// (YCCK converted), 8 bits a sample, with the JFIF density as the
// resolution. Coded data that stops before the picture is whole (a file
// broken off, a marker where data was due) refuses the file.

#include "platform/image/jpeg_decoder.h"
#include "platform/image/picture_reader_parts.h"

#include <csetjmp>
#include <memory>
#include <vector>

#include <jerror.h>

namespace image {

namespace {

// Everything that must outlive a longjmp lives here, outside the frame
// that calls setjmp.
struct JpegJob : JpegDecoder {
    std::vector<JSAMPLE> row;
    PictureShape shape;
    QString why;             // the file is refused for this
    bool too_large = false;
    bool broken_off = false;
    bool stopped = false;    // the sink ended the reading
};

Colours colours_of(int components) {
    return components == 1 ? Colours::Gray : components == 3 ? Colours::Rgb : Colours::Cmyk;
}

// False on a libjpeg error (job.err.message says which).
bool run(JpegJob& job, const uchar* data, size_t size, PictureSink& sink, bool header_only, long memory) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.jump)) return false;
    job.create();
    // A decode needing more working memory than this (a header claiming a
    // huge progressive picture) fails instead of reserving it.
    cinfo.mem->max_memory_to_use = memory;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);

    PictureShape& shape = job.shape;
    shape.width = int(cinfo.image_width);
    shape.height = int(cinfo.image_height);
    shape.bits = 8;
    const int comps = cinfo.num_components;
    if (comps != 1 && comps != 3 && comps != 4) {
        job.why = QStringLiteral("JPEG with %1 colour components is not supported").arg(comps);
        return true;
    }
    if (!header_only && !size_ok(shape.width, shape.height)) {
        job.why = QStringLiteral("JPEG of %1 x %2 pixels is too large").arg(shape.width).arg(shape.height);
        job.too_large = true;
        return true;
    }
    shape.colours = colours_of(comps);
    // Adobe files store CMYK (and YCCK) inverted.
    shape.inverted_cmyk = comps == 4 && cinfo.saw_Adobe_marker;
    shape.baseline_jpeg = !cinfo.arith_code && cinfo.data_precision == 8;
    // The JFIF density: units 1 dots per inch, 2 dots per centimetre;
    // without a unit the picture has no resolution of its own.
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0 &&
        (cinfo.density_unit == 1 || cinfo.density_unit == 2)) {
        const double per_inch = cinfo.density_unit == 2 ? 2.54 : 1.0;
        shape.x_dpi = cinfo.X_density * per_inch;
        shape.y_dpi = cinfo.Y_density * per_inch;
    }
    if (!sink.begin(shape) || header_only) {
        job.stopped = true;
        return true;
    }

    // Rows straight into the sink's 32-bit pixels where it takes them.
    const bool direct = comps != 4 && sink.rgb32_row(0) != nullptr;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const J_COLOR_SPACE rgb32 = JCS_EXT_BGRX;  // in memory: B, G, R, 0xFF
#else
    const J_COLOR_SPACE rgb32 = JCS_EXT_XRGB;
#endif
    cinfo.out_color_space = direct ? rgb32 : comps == 1 ? JCS_GRAYSCALE : comps == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    if (!direct) job.row.resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {direct ? sink.rgb32_row(int(cinfo.output_scanline)) : job.row.data()};
        if (!rows[0] || jpeg_read_scanlines(&cinfo, rows, 1) != 1 || job.err.broken_off()) {
            job.broken_off = true;
            return true;
        }
        if (!sink.row(rows[0], nullptr)) {
            job.stopped = true;
            return true;
        }
    }
    jpeg_finish_decompress(&cinfo);
    job.broken_off = job.err.broken_off();
    return true;
}

}  // namespace

Reading read_jpeg_data(const uchar* data, size_t size, const QString& file, PictureSink& sink, bool header_only,
                       long working_memory) {
    Reading r;
    auto job = std::make_unique<JpegJob>();
    const bool ran = run(*job, data, size, sink, header_only, working_memory);
    r.width = job->cinfo.image_width;
    r.height = job->cinfo.image_height;
    if (!ran) {
        if (job->err.mgr.msg_code == JERR_NO_BACKING_STORE) {
            r.error = QStringLiteral("%1: JPEG of %2 x %3 pixels is too large to decode").arg(file).arg(r.width).arg(r.height);
            r.too_large = true;
        } else {
            r.error = QStringLiteral("damaged JPEG %1: %2").arg(file, QString::fromLocal8Bit(job->err.message));
        }
        return r;
    }
    if (!job->why.isEmpty()) {
        r.error = QStringLiteral("%1: %2").arg(file, job->why);
        r.too_large = job->too_large;
        return r;
    }
    if (job->broken_off) {
        r.error = QStringLiteral("damaged JPEG %1: the file is truncated").arg(file);
        return r;
    }
    r.stopped = job->stopped;
    r.ok = !job->stopped;
    return r;
}

Reading read_jpeg(const uchar* data, size_t size, const QString& file, PictureSink& sink, long working_memory) {
    return read_jpeg_data(data, size, file, sink, false, working_memory);
}

}  // namespace image
