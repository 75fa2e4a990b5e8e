#pragma once

// Reading and writing the photo resizer's picture files.
//
// JPEG, PNG and TIFF files are read by the picture readers the Image field
// reads them with (platform/image/picture_reader.h): the same pixels, the
// same transparency, the same resolution. Any other format Qt can read is
// read by Qt.
//
// Reading is strict: a file is taken only when it decodes whole. A JPEG file
// that ends before its picture does (a copy broken off, a card pulled out
// while writing) is refused rather than shown with a grey band, and so is a
// file whose header claims more pixels than the limit, before anything is
// allocated for it. Camera orientation tags are not applied: a picture is
// shown as its pixels are stored.
//
// Pictures come back as QImage::Format_RGB32 with the file's resolution (72
// dots per inch for a file that stores none); transparent parts are laid on
// white, as they print. 16-bit samples are rounded to 8 bits; CMYK is made
// RGB by its inks alone (no colour profile).

#include <QImage>
#include <QString>

namespace photos {

// The most pixels a picture or an output may have (250 megapixels).
inline constexpr qint64 max_pixels = 250'000'000;

struct ReadResult {
    QImage picture;  // null when the file was refused
    QString error;   // why, in the operator's words (names the file); empty on success
};

// Reads a JPEG, PNG or TIFF file (decided by its content, not its name).
ReadResult read_picture(const QString& path, qint64 pixel_limit = max_pixels);

// The picture's horizontal resolution in dots per inch, as a whole number.
int horizontal_dpi(const QImage& picture);

enum class Format { Jpeg, Png };

// Writes the picture as JPEG at quality 100 or as PNG with the encoder's
// defaults. The picture's own resolution goes into the file: for JPEG the
// encoder's JFIF segment, right after the start-of-image marker, with density
// unit 1 (dots per inch). The file is written through files::SafeFile
// (beside its final name, synced, then renamed over it), so a failed write
// leaves any earlier file of that name whole. On failure returns false with
// the reason in *error.
bool write_picture(const QImage& picture, const QString& path, Format format, QString* error);

}  // namespace photos
