#include "photos/picture_file.h"

#include "platform/files/safe_file.h"
#include "platform/image/picture_reader.h"
#include "shared/helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRgba64>

namespace photos {

namespace {

QString unreadable(const QString& path) {
    return QStringLiteral("Unable to read the picture ") + QFileInfo(path).fileName() + QLatin1Char('.');
}

QString too_large(const QString& path, qint64 w, qint64 h) {
    return QStringLiteral("The picture ") + QFileInfo(path).fileName() + QStringLiteral(" is too large: ") +
           QString::number(w) + QStringLiteral(" x ") + QString::number(h) +
           QStringLiteral(" pixels (at most 250 megapixels).");
}

bool within(qint64 w, qint64 h, qint64 limit) { return w > 0 && h > 0 && w <= limit / h; }

// A file that stores no resolution of its own is read at 72 dots per inch,
// the resolution a picture starts with, whatever the screen's.
constexpr double unknown_dpi = 72;

void set_dpi(QImage& picture, double x_dpi, double y_dpi) {
    picture.setDotsPerMeterX(qRound(x_dpi / 0.0254));
    picture.setDotsPerMeterY(qRound(y_dpi / 0.0254));
}

// ---- JPEG, PNG and TIFF through the picture readers ---------------------------
//
// The readers the Image field reads through: the same samples, the same
// transparency and the same resolution. Qt's reader would show a JPEG file
// that ends early with its missing part grey and call it read; these refuse
// it.

// CMYK as a picture's samples hold it; Adobe's JPEG files hold the inks
// inverted.
inline QRgb cmyk_to_rgb(unsigned c, unsigned m, unsigned y, unsigned k, bool inverted) {
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return qRgb(int(c * k / 255), int(m * k / 255), int(y * k / 255));
}

// A 16-bit sample as 8 bits, rounded as Qt rounds it.
inline unsigned eight(unsigned v) { return (v + 128 - ((v + 128) >> 8)) >> 8; }

// Sample i of a row of bit-packed samples (1, 2, 4, 8 or 16 bits).
inline unsigned sample_at(const uchar* row, size_t i, int bits) {
    switch (bits) {
    case 16: return (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
    case 8: return row[i];
    default: {
        const size_t bit = i * size_t(bits);
        return (unsigned(row[bit >> 3]) >> (8 - bits - int(bit & 7))) & ((1u << bits) - 1);
    }
    }
}

// The rows of a picture laid on white in a QImage::Format_RGB32 picture.
// Transparent rows are laid there a row at a time by QPainter, from a row
// of the depth the file has (8 or 16 bits a sample), as Qt lays a picture
// it read itself.
class OnWhite : public image::PictureSink {
public:
    explicit OnWhite(qint64 limit) : limit_(limit) {}

    bool begin(const image::PictureShape& shape) override {
        if (!within(shape.width, shape.height, limit_)) {
            too_large_ = true;
            return false;
        }
        shape_ = shape;
        picture_ = QImage(shape.width, shape.height, QImage::Format_RGB32);
        if (picture_.isNull()) return false;
        set_dpi(picture_, shape.x_dpi > 0 ? shape.x_dpi : unknown_dpi, shape.y_dpi > 0 ? shape.y_dpi : unknown_dpi);
        // Colour samples wider than 8 bits stay wide until they are laid on
        // white (CMYK is made RGB first).
        wide_ = shape.bits == 16 && shape.colours != image::Colours::Cmyk;
        if (shape.alpha_bits > 0) {
            source_ = QImage(shape.width, 1, wide_ ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
            if (source_.isNull()) return false;
        }
        return true;
    }

    uchar* rgb32_row(int y) override {
        return shape_.alpha_bits == 0 && y >= 0 && y < picture_.height() ? picture_.scanLine(y) : nullptr;
    }

    bool row(const uchar* colour, const uchar* alpha) override {
        if (y_ >= picture_.height()) return false;
        uchar* line = picture_.scanLine(y_++);
        if (colour == line) return true;  // decoded in place
        if (!alpha) {
            auto* out = reinterpret_cast<QRgb*>(line);
            const int w = shape_.width;
            // A photograph's rows, straight.
            if (shape_.bits == 8 && shape_.colours == image::Colours::Rgb) {
                for (int x = 0; x < w; ++x, colour += 3) out[x] = qRgb(colour[0], colour[1], colour[2]);
            } else if (shape_.bits == 8 && shape_.colours == image::Colours::Gray) {
                for (int x = 0; x < w; ++x) out[x] = qRgb(colour[x], colour[x], colour[x]);
            } else {
                for (int x = 0; x < w; ++x) out[x] = colour_at(colour, size_t(x));
            }
            return true;
        }
        if (wide_) {
            auto* src = reinterpret_cast<QRgba64*>(source_.scanLine(0));
            for (int x = 0; x < shape_.width; ++x) {
                const size_t i = size_t(x);
                const unsigned a = shape_.alpha_bits == 16 ? sample_at(alpha, i, 16) : alpha[i] * 257u;
                if (shape_.colours == image::Colours::Rgb)
                    src[x] = QRgba64::fromRgba64(quint16(sample_at(colour, 3 * i, 16)), quint16(sample_at(colour, 3 * i + 1, 16)),
                                                 quint16(sample_at(colour, 3 * i + 2, 16)), quint16(a));
                else
                    src[x] = QRgba64::fromRgba64(quint16(sample_at(colour, i, 16)), quint16(sample_at(colour, i, 16)),
                                                 quint16(sample_at(colour, i, 16)), quint16(a));
            }
        } else {
            auto* src = reinterpret_cast<QRgb*>(source_.scanLine(0));
            for (int x = 0; x < shape_.width; ++x) {
                const size_t i = size_t(x);
                const unsigned a = shape_.alpha_bits == 16 ? eight(sample_at(alpha, i, 16)) : alpha[i];
                const QRgb c = colour_at(colour, i);
                src[x] = qRgba(qRed(c), qGreen(c), qBlue(c), int(a));
            }
        }
        QImage target(line, shape_.width, 1, picture_.bytesPerLine(), QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter p(&target);
        p.drawImage(0, 0, source_);
        return true;
    }

    QImage take() { return y_ == picture_.height() ? std::move(picture_) : QImage(); }
    bool too_large() const { return too_large_; }

private:
    // The colour of pixel i of a row, opaque, 8 bits a channel.
    QRgb colour_at(const uchar* row, size_t i) const {
        const int bits = shape_.bits;
        const auto to8 = [bits](unsigned v) { return bits == 16 ? eight(v) : bits == 8 ? v : v * 255 / ((1u << bits) - 1); };
        switch (shape_.colours) {
        case image::Colours::Gray: {
            const int g = int(to8(sample_at(row, i, bits)));
            return qRgb(g, g, g);
        }
        case image::Colours::Rgb:
            return qRgb(int(to8(sample_at(row, 3 * i, bits))), int(to8(sample_at(row, 3 * i + 1, bits))),
                        int(to8(sample_at(row, 3 * i + 2, bits))));
        case image::Colours::Cmyk:
            return cmyk_to_rgb(to8(sample_at(row, 4 * i, bits)), to8(sample_at(row, 4 * i + 1, bits)),
                               to8(sample_at(row, 4 * i + 2, bits)), to8(sample_at(row, 4 * i + 3, bits)),
                               shape_.inverted_cmyk);
        case image::Colours::Indexed: {
            const qsizetype entry = qsizetype(sample_at(row, i, bits)) * 3;
            // An index past the palette's end shows black.
            if (entry + 2 >= shape_.palette.size()) return qRgb(0, 0, 0);
            const auto* p = reinterpret_cast<const uchar*>(shape_.palette.constData()) + entry;
            return qRgb(p[0], p[1], p[2]);
        }
        }
        return qRgb(0, 0, 0);
    }

    qint64 limit_;
    image::PictureShape shape_;
    QImage picture_;
    QImage source_;  // one row of a transparent picture, before it is laid on white
    bool wide_ = false;
    bool too_large_ = false;
    int y_ = 0;
};

// ---- Any other format through Qt -------------------------------------------------

// Qt refuses by default to allocate more than a few hundred megabytes for a
// picture; the limit here is the pixel count, checked before reading.
class AllocationLimit {
public:
    explicit AllocationLimit(int megabytes) : old_(QImageReader::allocationLimit()) {
        if (old_ != 0 && old_ < megabytes) QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(old_); }

private:
    int old_;
};

QImage on_white(const QImage& picture) {
    if (picture.format() == QImage::Format_RGB32) return picture;
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage out(picture.size(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(Qt::white);
    out.setDotsPerMeterX(picture.dotsPerMeterX());
    out.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

}  // namespace

ReadResult read_picture(const QString& path, qint64 pixel_limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QImage(), Module1::io_error(QStringLiteral("Unable to open "), path, int(file.error()))};
    const image::PictureFormat kind = image::picture_format(file.peek(8));
    file.close();
    if (kind != image::PictureFormat::None) {
        OnWhite sink(pixel_limit);
        // libjpeg's working memory: all the coefficients of a progressive
        // file as large as the limit allows, four components of them.
        const image::Reading r = image::read_picture(path, 1, sink, long(pixel_limit) * 8 + (64L << 20));
        if (sink.too_large() || r.too_large) return {QImage(), too_large(path, r.width, r.height)};
        QImage picture = r.ok ? sink.take() : QImage();
        if (picture.isNull()) return {QImage(), unreadable(path)};
        return {std::move(picture), QString()};
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QSize header = reader.size();
    if (header.isValid() && !within(header.width(), header.height(), pixel_limit))
        return {QImage(), too_large(path, header.width(), header.height())};
    QImage picture;
    {
        const AllocationLimit allow(int(pixel_limit * 4 / (1024 * 1024)) + 64);
        picture = reader.read();
    }
    if (picture.isNull()) return {QImage(), unreadable(path)};
    if (!within(picture.width(), picture.height(), pixel_limit))
        return {QImage(), too_large(path, picture.width(), picture.height())};
    picture = on_white(picture);
    if (picture.isNull()) return {QImage(), unreadable(path)};
    return {std::move(picture), QString()};
}

int horizontal_dpi(const QImage& picture) { return qRound(picture.dotsPerMeterX() * 0.0254); }

bool write_picture(const QImage& picture, const QString& path, Format format, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Unable to write ") + QFileInfo(path).fileName() + QLatin1Char('\r') + why;
        return false;
    };
    files::SafeFile file(path);
    if (!file.open()) return fail(file.error_string());
    QImageWriter writer(file.device(), format == Format::Jpeg ? "jpeg" : "png");
    if (format == Format::Jpeg) writer.setQuality(100);
    if (!writer.write(picture)) {
        const QString why = file.failed() ? file.error_string() : writer.errorString();
        file.cancel();
        return fail(why);
    }
    if (!file.commit()) return fail(file.error_string());
    return true;
}

}  // namespace photos
