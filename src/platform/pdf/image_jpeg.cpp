// JPEG pictures: 8-bit Huffman-coded files go into the PDF unchanged
// (DCTDecode); arithmetic-coded ones are decoded by the picture reader and
// stored with Flate.

#include <QFile>

#include <cstring>

#include "platform/pdf/image_formats.h"

namespace pdf::image_detail {

namespace {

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

// Stops at the shape of a JPEG whose coded data the PDF can hold as it is;
// gives the rows of any other to its Flate streams.
class JpegSink : public FlateSink {
public:
    using FlateSink::FlateSink;
    bool begin(const image::PictureShape& shape) override {
        FlateSink::begin(shape);
        passthrough = shape.baseline_jpeg;
        return !passthrough;
    }
    bool passthrough = false;
};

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
    JpegSink sink(out);
    const image::Reading reading = image::read_jpeg(reinterpret_cast<const uchar*>(bytes.constData()),
                                                    size_t(bytes.size()), file, sink);
    if (!sink.passthrough) return flate_picture(reading, sink, out, file, error);
    if (!stream_complete(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()))) {
        set_error(error, QStringLiteral("damaged JPEG %1: the file is truncated").arg(file));
        return std::nullopt;
    }
    out.filter = "DCTDecode";
    out.data = std::move(bytes);
    return out;
}

}  // namespace pdf::image_detail
