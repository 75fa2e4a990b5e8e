#pragma once

// Picture-header readers and the grey test of a rendered page.

#include <QImage>
#include <QString>

namespace image {

// The number of colour components in the frame header (SOFn) of a JPEG
// file, of any coding process (baseline, progressive, arithmetic, lossless,
// 12-bit). Only the header is read; damage after the frame header does not
// matter. -1 when the file is missing or no frame header can be read.
int JPEGColorComponentCount(const QString& file);

// SamplesPerPixel of the first picture of a TIFF file, read from its
// header. -1 when the file does not open as a TIFF.
int TiffSamplesPerPixel(const QString& file);

// The colour components of the first picture of a TIFF file: its samples
// without the extra (alpha) samples; a palette picture counts as 3 (its
// colours are RGB). So RGBA gives 3, grey with alpha 1, CMYK 4. -1 when the
// file does not open as a TIFF.
int TiffColorComponentCount(const QString& file);

// True when every pixel of the picture is neutral: R, G and B differ by at
// most `tolerance` (0: exactly equal). Alpha is not looked at. A null
// picture is not grey.
bool isGray(const QImage& picture, int tolerance = 0);

}  // namespace image
