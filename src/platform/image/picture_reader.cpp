#include "platform/image/picture_reader.h"

#include "platform/image/picture_reader_parts.h"

#include <QFile>
#include <QFileInfo>

namespace image {

int PictureShape::channels() const {
    switch (colours) {
    case Colours::Rgb: return 3;
    case Colours::Cmyk: return 4;
    case Colours::Gray:
    case Colours::Indexed: break;
    }
    return 1;
}

size_t PictureShape::colour_bytes() const { return (size_t(width) * size_t(channels()) * size_t(bits) + 7) / 8; }

size_t PictureShape::alpha_bytes() const { return size_t(width) * size_t(alpha_bits / 8); }

PictureFormat picture_format(QByteArrayView head) {
    const auto* b = reinterpret_cast<const unsigned char*>(head.data());
    const qsizetype n = head.size();
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureFormat::Jpeg;
    if (n >= 8 && head.first(8) == QByteArrayView("\x89PNG\r\n\x1a\n", 8)) return PictureFormat::Png;
    // Classic TIFF (42) and BigTIFF (43), either byte order.
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
        return PictureFormat::Tiff;
    return PictureFormat::None;
}

PictureFormat picture_format_of(const QString& file) {
    QFile f(file);
    if (file.isEmpty() || !QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) return PictureFormat::None;
    return picture_format(f.read(8));
}

namespace {

// The size from which a JPEG file is mapped rather than read whole.
constexpr qint64 kMapFrom = qint64(4) << 20;

Reading unreadable(const QString& file) {
    Reading r;
    r.error = QStringLiteral("cannot open the picture file %1").arg(file);
    return r;
}

Reading read_any(const QString& file, int index, PictureSink& sink, bool header_only, long jpeg_memory) {
    QFile f(file);
    if (file.isEmpty() || !QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) return unreadable(file);
    const PictureFormat format = picture_format(f.read(8));
    Reading r;
    if (index < 1) {
        r.error = QStringLiteral("picture index %1 is not valid").arg(index);
        return r;
    }
    if ((format == PictureFormat::Jpeg || format == PictureFormat::Png) && index != 1) {
        r.error = QStringLiteral("picture index %1 is past the end (1 picture)").arg(index);
        return r;
    }
    switch (format) {
    case PictureFormat::Jpeg: {
        // libjpeg reads from memory: a small file read whole, a large one
        // mapped (or read whole where it cannot be). Unmapping a file makes
        // every processor that runs a thread of this process flush its
        // address translations and waits for them all: a run with a work
        // pool that unmapped each card's picture would pay that a card.
        const qint64 size = f.size();
        QByteArray bytes;
        const uchar* data = size > kMapFrom ? f.map(0, size) : nullptr;
        size_t length = size_t(size);
        if (!data) {
            if (!f.seek(0)) return unreadable(file);
            bytes = f.readAll();
            data = reinterpret_cast<const uchar*>(bytes.constData());
            length = size_t(bytes.size());
        }
        return read_jpeg_data(data, length, file, sink, header_only, jpeg_memory);
    }
    case PictureFormat::Png:
        f.close();
        return read_png_file(file, sink, header_only);
    case PictureFormat::Tiff:
        f.close();
        return read_tiff_file(file, index, sink, header_only);
    case PictureFormat::None:
        break;
    }
    r.error = QStringLiteral("%1 is not a JPEG, PNG or TIFF picture").arg(file);
    return r;
}

// Keeps the shape it is given and reads no row.
class ShapeOnly : public PictureSink {
public:
    explicit ShapeOnly(PictureShape* shape) : shape_(shape) {}
    bool begin(const PictureShape& shape) override {
        if (shape_) *shape_ = shape;
        return false;
    }
    bool row(const uchar*, const uchar*) override { return false; }

private:
    PictureShape* shape_;
};

}  // namespace

Reading read_picture(const QString& file, int index, PictureSink& sink, long jpeg_memory) {
    return read_any(file, index, sink, false, jpeg_memory);
}

Reading read_shape(const QString& file, PictureShape* shape) {
    ShapeOnly sink(shape);
    Reading r = read_any(file, 1, sink, true, jpeg_working_memory);
    r.ok = r.stopped;
    r.stopped = false;
    return r;
}

}  // namespace image
