// JPEG pictures: 8-bit Huffman-coded files go into the PDF unchanged
// (DCTDecode); arithmetic-coded ones are decoded and stored with Flate.

#include <QFile>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <jerror.h>

#include "platform/image/jpeg_decoder.h"
#include "platform/pdf/image_formats.h"

namespace pdf::image_detail {

namespace {

// Everything that must outlive a longjmp lives here, outside the frame
// that calls setjmp.
struct JpegJob : image::JpegDecoder {
    std::vector<unsigned char> row;
    FlateWriter flate;
};

// True when the bytes hold a whole JPEG stream: every marker segment lies
// within the data and the entropy-coded data is followed by an EOI marker.
bool stream_complete(const unsigned char* p, size_t n) {
    size_t pos = 2;  // after SOI
    while (pos < n) {
        if (p[pos] != 0xFF) return false;
        while (pos < n && p[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= n) return false;
        const unsigned char m = p[pos++];
        if (m == 0xD9) return true;                              // EOI
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;     // no length
        if (pos + 2 > n) return false;
        const size_t len = (size_t(p[pos]) << 8) | p[pos + 1];
        if (len < 2 || pos + len > n) return false;
        pos += len;
        if (m != 0xDA) continue;  // not SOS: the next marker follows directly
        // Entropy-coded data runs to the first marker that is neither a
        // stuffed zero nor a restart marker.
        for (;;) {
            const void* ff = std::memchr(p + pos, 0xFF, n - pos);
            if (!ff) return false;
            pos = size_t(static_cast<const unsigned char*>(ff) - p);
            size_t q = pos + 1;
            while (q < n && p[q] == 0xFF) ++q;
            if (q >= n) return false;
            if (p[q] == 0x00 || (p[q] >= 0xD0 && p[q] <= 0xD7)) {
                pos = q + 1;
                continue;
            }
            pos = q - 1;  // at the 0xFF before the marker
            break;
        }
    }
    return false;
}

QByteArray space_for(int components) {
    switch (components) {
    case 1: return "DeviceGray";
    case 3: return "DeviceRGB";
    case 4: return "DeviceCMYK";
    default: return {};
    }
}

// Reads the header and, when the stream cannot go into the PDF as it is,
// decodes it into job.flate. Returns false with job.err.message set on a
// libjpeg failure.
bool run(JpegJob& job, const QByteArray& bytes, LoadedImage& out, bool& passthrough, QString& why) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.jump)) return false;
    job.create();
    // A decode needing more working memory than this (a header claiming a
    // huge progressive picture) fails instead of reserving it.
    cinfo.mem->max_memory_to_use = 1L << 30;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);

    out.width = int(cinfo.image_width);
    out.height = int(cinfo.image_height);
    out.bits = 8;
    const int comps = cinfo.num_components;
    out.color_space = space_for(comps);
    if (out.color_space.isEmpty()) {
        why = QStringLiteral("JPEG with %1 colour components is not supported").arg(comps);
        return true;
    }
    if (!size_ok(out.width, out.height)) {
        why = QStringLiteral("JPEG of %1 x %2 pixels is too large").arg(out.width).arg(out.height);
        return true;
    }
    // Adobe files store CMYK (and YCCK) inverted.
    out.invert_cmyk = comps == 4 && cinfo.saw_Adobe_marker;
    passthrough = !cinfo.arith_code && cinfo.data_precision == 8;
    if (passthrough) return true;

    switch (comps) {
    case 1: cinfo.out_color_space = JCS_GRAYSCALE; break;
    case 3: cinfo.out_color_space = JCS_RGB; break;
    default: cinfo.out_color_space = JCS_CMYK; break;
    }
    jpeg_start_decompress(&cinfo);
    job.row.resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {job.row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (!job.flate.append(job.row.data(), job.row.size())) {
            why = QStringLiteral("compression failed");
            return true;
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

std::optional<LoadedImage> load_jpeg(const QString& file, QString* error) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        set_error(error, QStringLiteral("cannot open the picture file %1").arg(file));
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    f.close();

    LoadedImage out;
    bool passthrough = false;
    QString why;
    auto job = std::make_unique<JpegJob>();
    if (!run(*job, bytes, out, passthrough, why)) {
        if (job->err.mgr.msg_code == JERR_NO_BACKING_STORE) {
            set_error(error, QStringLiteral("%1: JPEG of %2 x %3 pixels is too large to decode")
                                 .arg(file).arg(out.width).arg(out.height));
            return std::nullopt;
        }
        set_error(error, QStringLiteral("damaged JPEG %1: %2").arg(file, QString::fromLocal8Bit(job->err.message)));
        return std::nullopt;
    }
    if (!why.isEmpty()) {
        set_error(error, QStringLiteral("%1: %2").arg(file, why));
        return std::nullopt;
    }
    if (passthrough) {
        if (!stream_complete(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()))) {
            set_error(error, QStringLiteral("damaged JPEG %1: the file is truncated").arg(file));
            return std::nullopt;
        }
        out.filter = "DCTDecode";
        out.data = std::move(bytes);
        return out;
    }
    if (job->err.premature_end) {
        set_error(error, QStringLiteral("damaged JPEG %1: the file is truncated").arg(file));
        return std::nullopt;
    }
    out.filter = "FlateDecode";
    out.data = job->flate.finish();
    if (out.data.isEmpty()) {
        set_error(error, QStringLiteral("%1: compression failed").arg(file));
        return std::nullopt;
    }
    return out;
}

}  // namespace pdf::image_detail
