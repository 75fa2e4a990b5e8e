#include "photos/picture_file.h"

#include "platform/files/safe_file.h"
#include "platform/image/jpeg_decoder.h"
#include "shared/helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <QPainter>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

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

// ---- JPEG through libjpeg -------------------------------------------------------
//
// Qt's reader shows a JPEG file that ends early with its missing part grey
// and calls it read; this reader refuses it instead.

// Everything that must outlive a longjmp lives here, outside the frame that
// calls setjmp.
struct JpegJob : image::JpegDecoder {
    QImage picture;
    std::unique_ptr<JSAMPLE[]> row;
};

// CMYK as JPEG files store it: Adobe's files hold the inks inverted.
inline QRgb cmyk_to_rgb(const JSAMPLE* p, bool inverted) {
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return qRgb(c * k / 255, m * k / 255, y * k / 255);
}

bool decode_jpeg(JpegJob& job, const uchar* data, size_t size, qint64 limit, bool* too_big) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.jump)) return false;
    job.create();
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!within(cinfo.image_width, cinfo.image_height, limit)) {
        *too_big = true;
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const J_COLOR_SPACE rgb32 = JCS_EXT_BGRX;  // QImage::Format_RGB32 in memory: B, G, R, 0xFF
#else
    const J_COLOR_SPACE rgb32 = JCS_EXT_XRGB;
#endif
    cinfo.out_color_space = cmyk ? JCS_CMYK : rgb32;
    jpeg_start_decompress(&cinfo);
    job.picture = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (job.picture.isNull()) return false;
    if (cmyk) job.row.reset(new JSAMPLE[size_t(cinfo.output_width) * 4]);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW target = cmyk ? job.row.get() : reinterpret_cast<JSAMPROW>(job.picture.scanLine(y));
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) return false;
        if (job.err.broken_off()) return false;
        if (cmyk) {
            auto* out = reinterpret_cast<QRgb*>(job.picture.scanLine(y));
            const JSAMPLE* in = job.row.get();
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x, in += 4) out[x] = cmyk_to_rgb(in, cinfo.saw_Adobe_marker);
        }
    }
    jpeg_finish_decompress(&cinfo);
    if (job.err.broken_off()) return false;
    // The JFIF density, read as Qt reads it: units 1 dots per inch, 2 dots
    // per centimetre; without a unit the picture has no resolution of its own.
    const bool density = cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0;
    if (density && cinfo.density_unit == 1) {
        set_dpi(job.picture, cinfo.X_density, cinfo.Y_density);
    } else if (density && cinfo.density_unit == 2) {
        job.picture.setDotsPerMeterX(cinfo.X_density * 100);
        job.picture.setDotsPerMeterY(cinfo.Y_density * 100);
    } else {
        set_dpi(job.picture, unknown_dpi, unknown_dpi);
    }
    return true;
}

// ---- PNG, TIFF and the rest through Qt ----------------------------------------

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

// True when a PNG file stores its resolution: a pHYs chunk in metres before
// the picture data. Files that are no PNG are taken to store theirs.
bool png_has_resolution(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8)) return true;
    while (true) {
        const QByteArray head = file.read(8);
        if (head.size() < 8) return false;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        if (type == "pHYs") {
            const QByteArray data = file.read(9);
            return data.size() == 9 && data[8] == 1;
        }
        if (type == "IDAT" || type == "IEND" || !file.seek(file.pos() + qint64(length) + 4)) return false;
    }
}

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
    const qint64 size = file.size();
    if (size >= 3) {
        const QByteArray head = file.peek(3);
        if (uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF) {
            QByteArray bytes;
            const uchar* data = file.map(0, size);
            size_t length = size_t(size);
            if (!data) {
                bytes = file.readAll();
                data = reinterpret_cast<const uchar*>(bytes.constData());
                length = size_t(bytes.size());
            }
            auto job = std::make_unique<JpegJob>();
            bool too_big = false;
            const bool ok = decode_jpeg(*job, data, length, pixel_limit, &too_big);
            if (too_big) return {QImage(), too_large(path, job->cinfo.image_width, job->cinfo.image_height)};
            if (!ok) return {QImage(), unreadable(path)};
            return {std::move(job->picture), QString()};
        }
    }
    file.close();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QSize header = reader.size();
    const QByteArray format = reader.format();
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
    if (format == "png" && !png_has_resolution(path)) set_dpi(picture, unknown_dpi, unknown_dpi);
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
