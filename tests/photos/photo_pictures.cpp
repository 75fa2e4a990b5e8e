/*
 * Builds pictures whose colours are known at known places, saves them, and reads back what was
 * written. The CMYK and PNG header builders put together samples or bytes themselves, for files
 * that save() does not produce. The checking functions report failure through an empty result, so
 * a test sees a mismatch and not an error.
 */
#include "photos/photo_pictures.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/picture_files.h"
#include <zlib.h>

namespace phototest {

// The right and lower quarters take the remainder, so odd sides are covered too: 1001 columns
// split into 500 and 501. QImage starts with undefined pixels, and a gap would show them.
QImage quarters(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    const int hw = width / 2, hh = height / 2;
    p.fillRect(0, 0, hw, hh, top_left);
    p.fillRect(hw, 0, width - hw, hh, top_right);
    p.fillRect(0, hh, hw, height - hh, bottom_left);
    p.fillRect(hw, hh, width - hw, height - hh, bottom_right);
    return img;
}

bool save(const QImage& picture, const QString& path, const char* format, int dpi) {
    QImage img = picture;
    // QImage counts per metre: 300 / 0.0254 rounds to 11811.
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    // The format is given explicitly, so it wins over the path's suffix.
    QImageWriter w(path, format);
    if (QByteArray(format) == "jpeg") w.setQuality(95);
    return w.write(img);
}

bool save_cmyk_jpeg(const QString& path, int width, int height, int c, int m, int y, int k) {
    // Full ink is stored as 0 and no ink as 255; 50 percent gives 255 - 127 = 128.
    const auto inverted = [](int percent) { return uint8_t(255 - percent * 255 / 100); };
    fixtures::Raster r{width, height, 4, {}};
    r.samples.reserve(size_t(width) * size_t(height) * 4);
    for (int i = 0; i < width * height; ++i)
        for (int percent : {c, m, y, k}) r.samples.push_back(inverted(percent));
    return fixtures::write_jpeg(path, r);
}

QByteArray png_header_claiming(quint32 width, quint32 height) {
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // The type is kept with the data because the checksum covers both; the length of 13 written
    // below counts the data alone.
    QByteArray ihdr("IHDR", 4);
    for (quint32 v : {width, height}) {
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    }
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));  // 8-bit RGBA
    out.append(char(0)).append(char(0)).append(char(0)).append(char(13));
    out.append(ihdr);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()));
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    // An IDAT chunk of a few bytes and the end chunk: a reader stops at the
    // header of IDAT to learn the size.
    const auto chunk = [&out](const char* type, const QByteArray& data) {
        const quint32 n = quint32(data.size());
        out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        QByteArray body = QByteArray(type, 4) + data;
        out.append(body);
        const uLong c = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
        out.append(char(c >> 24)).append(char(c >> 16)).append(char(c >> 8)).append(char(c));
    };
    chunk("IDAT", QByteArray("\x78\x9c\x01\x02\x03", 5));
    chunk("IEND", QByteArray());
    return out;
}

int distance(QRgb a, QRgb b) {
    // Alpha is left out: (250, 4, 0) against (255, 0, 0) gives 5.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QString jfif_density(const QString& file) {
    QProcess p;
    // The repeated -s leaves bare values, one to a line, which simplified() joins with single
    // spaces.
    p.start(QStringLiteral("exiftool"), {QStringLiteral("-s"), QStringLiteral("-s"), QStringLiteral("-s"),
                                         QStringLiteral("-JFIF:ResolutionUnit"), QStringLiteral("-JFIF:XResolution"),
                                         QStringLiteral("-JFIF:YResolution"), file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

QByteArray bytes(const QString& file) {
    QFile f(file);
    // An empty file gives the same result as an unreadable one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace phototest
