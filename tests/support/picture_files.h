#pragma once

// Picture files written by the tests themselves through libjpeg, libpng and
// libtiff, in the shapes print shops receive: every PNG colour type and
// depth (colour keys, palettes with alpha, interlacing, pHYs), TIFFs in
// strips, tiles and planes, compressed, with alpha, in CMYK, with or
// without a resolution.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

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
    bool ycck = false;         // CMYK coded as YCCK (Adobe marker, transform 2)
    int density_unit = -1;     // JFIF density: 0 none, 1 per inch, 2 per centimetre; -1 libjpeg's default
    int x_density = 1, y_density = 1;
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
    std::array<int, 3> trns_rgb{-1, -1, -1};  // RGB colour key, none while red is -1
    bool interlaced = false;
    // pHYs: pixels per unit (unit 1: the metre, 0: an aspect ratio only);
    // no chunk while phys_x is -1.
    int phys_x = -1, phys_y = -1, phys_unit = 1;
};
bool write_png(const QString& path, const PngImage& p);
// A PNG of four quadrants (top-left, top-right, bottom-left, bottom-right);
// each quadrant gives its samples (colour and any alpha) at the file's bit
// depth.
PngImage png_quadrants(int w, int h, int type, int bits, const std::vector<std::vector<unsigned>>& q);

struct TiffPage {
    int width = 0, height = 0;
    int spp = 1, bits = 8;
    int photometric = 1;  // PHOTOMETRIC_*
    int extra = -1;       // EXTRASAMPLE_* of one extra sample, or -1 for none
    bool separate = false;
    bool tiled = false;
    int tile = 16;        // tile width and length
    int compression = 1;  // COMPRESSION_*
    int predictor = 0;    // PREDICTOR_* for LZW and Deflate; 0 for none
    int sample_format = 1;
    bool jpeg_ycbcr = false;  // JPEG-compressed YCbCr, written from RGB samples
    std::vector<uint8_t> samples;  // interleaved rows (16-bit in host order)
    std::vector<uint16_t> colormap;  // r[], g[], b[] for palettes
    // Resolution tags: none while x_res is 0; res_unit RESUNIT_*.
    float x_res = 0, y_res = 0;
    int res_unit = 2;
    int orientation = 0;  // ORIENTATION_*, 0 for no tag
};
bool write_tiff(const QString& path, const std::vector<TiffPage>& pages);
// A TIFF page of four quadrants, as png_quadrants.
TiffPage tiff_quadrants(int w, int h, int photometric, int bits, const std::vector<std::vector<unsigned>>& q);

}  // namespace fixtures
