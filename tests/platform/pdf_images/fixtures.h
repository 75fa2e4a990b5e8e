#pragma once

// Picture files written by the tests themselves (libjpeg, libpng, libtiff),
// and a one-page PDF that draws a loaded picture, rendered with Poppler.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/pdf/image_loader.h"

namespace fixtures {

// Interleaved 8-bit samples, top row first.
struct Raster {
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> samples;
};

// A raster of four quadrants (top-left, top-right, bottom-left,
// bottom-right), each filled with its own components.
Raster quadrants(int w, int h, const std::vector<std::vector<uint8_t>>& colours);

struct JpegOptions {
    bool adobe_marker = true;  // libjpeg's default for CMYK
    bool arithmetic = false;
    bool progressive = false;
    int quality = 95;
};
bool write_jpeg(const QString& path, const Raster& r, const JpegOptions& o = {});

struct PngImage {
    int width = 0, height = 0;
    int color_type = 0;  // PNG_COLOR_TYPE_*
    int bits = 8;
    std::vector<uint8_t> rows;  // packed rows as PNG stores them (16-bit big-endian)
    std::vector<uint8_t> palette;  // RGB triples
    std::vector<uint8_t> trns;     // palette alphas
    int trns_gray = -1;            // grey colour key, -1 for none
    bool interlaced = false;
};
bool write_png(const QString& path, const PngImage& p);

struct TiffPage {
    int width = 0, height = 0;
    int spp = 1, bits = 8;
    int photometric = 1;  // PHOTOMETRIC_*
    int extra = -1;       // EXTRASAMPLE_* of one extra sample, or -1 for none
    bool separate = false;
    bool tiled = false;
    int compression = 1;  // COMPRESSION_*
    int sample_format = 1;
    bool jpeg_ycbcr = false;  // JPEG-compressed YCbCr, written from RGB samples
    std::vector<uint8_t> samples;  // interleaved rows (16-bit in host order)
    std::vector<uint16_t> colormap;  // r[], g[], b[] for palettes
};
bool write_tiff(const QString& path, const std::vector<TiffPage>& pages);

// Writes a PDF whose one page of (w*scale) x (h*scale) points shows the
// picture over the whole page, and renders it at 72 dpi. Null on failure;
// *pdf_path gets the file written.
QImage render_loaded(const pdf::LoadedImage& img, const QString& pdf_path, int scale = 4);

}  // namespace fixtures
