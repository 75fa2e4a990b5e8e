#include "platform/pdf/image_loader.h"

#include <QFile>
#include <QFileInfo>

#include "platform/pdf/image_formats.h"

namespace pdf {

namespace {

enum class Format { None, Jpeg, Png, Tiff };

Format sniff(const QByteArray& head) {
    const auto* b = reinterpret_cast<const unsigned char*>(head.constData());
    const qsizetype n = head.size();
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
    if (n >= 8 && head.startsWith("\x89PNG\r\n\x1a\n")) return Format::Png;
    // Classic TIFF (42) and BigTIFF (43), either byte order.
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
        return Format::Tiff;
    return Format::None;
}

}  // namespace

std::optional<LoadedImage> load_image(const QString& file, int index, QString* error) {
    using image_detail::set_error;
    QFile f(file);
    if (file.isEmpty() || !QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        set_error(error, QStringLiteral("cannot open the picture file %1").arg(file));
        return std::nullopt;
    }
    const Format format = sniff(f.read(8));
    f.close();
    if (index < 1) {
        set_error(error, QStringLiteral("picture index %1 is not valid").arg(index));
        return std::nullopt;
    }
    switch (format) {
    case Format::Jpeg:
    case Format::Png:
        if (index != 1) {
            set_error(error, QStringLiteral("picture index %1 is past the end (1 picture)").arg(index));
            return std::nullopt;
        }
        return format == Format::Jpeg ? image_detail::load_jpeg(file, error)
                                      : image_detail::load_png(file, error);
    case Format::Tiff:
        return image_detail::load_tiff(file, index, error);
    case Format::None:
        break;
    }
    set_error(error, QStringLiteral("%1 is not a JPEG, PNG or TIFF picture").arg(file));
    return std::nullopt;
}

}  // namespace pdf
