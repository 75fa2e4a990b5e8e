#pragma once

// Patterned test pictures for the photo resizer: written in the formats the
// tool reads, with known colours at known places, and the file checks the
// tests make on what it writes.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace phototest {

// A picture of four coloured quarters: top left red, top right green,
// bottom left blue, bottom right yellow.
QImage quarters(int width, int height);
inline const QColor top_left(255, 0, 0), top_right(0, 255, 0), bottom_left(0, 0, 255), bottom_right(255, 255, 0);

// Saves in the format ("jpeg", "png", "tiff") with the resolution in dots
// per inch; JPEG at quality 95. True on success.
bool save(const QImage& picture, const QString& path, const char* format, int dpi = 72);

// A CMYK JPEG of one colour as Photoshop writes them (inverted inks, Adobe
// marker), inks in percent.
bool save_cmyk_jpeg(const QString& path, int width, int height, int c, int m, int y, int k);

// A PNG whose header claims the given size (with a correct checksum) and
// whose data is a few bytes.
QByteArray png_header_claiming(quint32 width, quint32 height);

// The colour distance (largest channel difference).
int distance(QRgb a, QRgb b);
inline int distance(QRgb a, const QColor& b) { return distance(a, b.rgb()); }

// What exiftool reads of a JPEG's JFIF segment: "unit xres yres"
// (for example "inches 300 300"); empty when it cannot run.
QString jfif_density(const QString& file);

// A file's bytes; empty when it cannot be read.
QByteArray bytes(const QString& file);

}  // namespace phototest
