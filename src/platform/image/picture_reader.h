#pragma once

// The readers of the picture files the tools take: JPEG, PNG and TIFF, told
// apart by their content, decoded a row at a time into a sink. The PDF
// layer's pictures (the Image field) and the photo resizer read through
// them, so that a file gives both the same samples, the same transparency
// and the same resolution.
//
// Rows come as a PDF image holds them: the colour samples of the picture's
// colour space at its depth, top row first (as stored: no orientation tag
// is applied), each row padded to a whole byte, 16-bit samples big-endian;
// grey with 0 as black (a TIFF that stores 0 as white is turned round), a
// palette picture as its indexes, colour never premultiplied by alpha.
// Transparency (an alpha sample, a PNG's colour key or its palette's
// alphas) comes as a row of its own, one alpha sample a pixel, 0 fully
// transparent.
//
// Only a few rows are held at a time (a TIFF's strip or tile aside, and
// the whole raster of an interlaced PNG, which needs it); every size a file
// declares is checked before memory is reserved for it. Nothing is shared:
// any thread may read any file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace image {

enum class PictureFormat { None, Jpeg, Png, Tiff };

// The format that a file's first bytes (8 are enough) announce.
PictureFormat picture_format(QByteArrayView head);
// The format of a file by its content; None when it cannot be opened.
PictureFormat picture_format_of(const QString& file);

enum class Colours { Gray, Rgb, Cmyk, Indexed };

struct PictureShape {
    int width = 0, height = 0;
    int bits = 8;                    // per colour sample (an index): 1, 2, 4, 8 or 16
    Colours colours = Colours::Rgb;
    QByteArray palette;              // Indexed: red, green and blue of each entry, entry 0 first
    bool inverted_cmyk = false;      // CMYK stored inverted, as Adobe's JPEG files hold it
    int alpha_bits = 0;              // the alpha row's samples: 0 (no alpha row), 8 or 16
    // The resolution in dots per inch; 0 where the file stores none.
    double x_dpi = 0, y_dpi = 0;
    // A JPEG whose coded data is 8-bit and Huffman-coded: what every JPEG
    // decoder takes (a PDF can hold it as it is).
    bool baseline_jpeg = false;

    // Colour samples a pixel: 1 for grey and palette pictures, 3 or 4.
    int channels() const;
    // Bytes of a colour row and of an alpha row.
    size_t colour_bytes() const;
    size_t alpha_bytes() const;
};

// Where a reader puts a picture.
class PictureSink {
public:
    virtual ~PictureSink() = default;
    // The picture's shape, before its first row; false ends the reading.
    virtual bool begin(const PictureShape& shape) = 0;
    // The next row: its colour samples and, when the shape has them, its
    // alpha samples (nullptr otherwise). false ends the reading.
    virtual bool row(const uchar* colour, const uchar* alpha) = 0;
    // Where row y may be decoded straight into as 32-bit pixels laid out as
    // QImage::Format_RGB32 holds them (0xFFRRGGBB), or nullptr (the
    // default) for rows as described above. Only a JPEG's grey and RGB rows
    // are decoded so (libjpeg makes them RGB itself); row() is then handed
    // that place as the colour.
    virtual uchar* rgb32_row(int y) { return nullptr; }
};

// How a reading went.
struct Reading {
    bool ok = false;         // every row went to the sink
    bool stopped = false;    // the sink ended the reading
    bool too_large = false;  // the file declares more pixels than a reader takes
    // The size the file declares, once its header is read (0 before).
    int64_t width = 0, height = 0;
    QString error;           // why the file was not read, naming it; empty when ok or stopped
};

// The largest picture read, in pixels per side and in total; a file that
// declares more is refused before anything is reserved for it.
inline constexpr int64_t max_side = 1 << 20;
inline constexpr int64_t max_pixels = int64_t(1) << 31;
inline bool size_ok(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= max_side && h <= max_side && w * h <= max_pixels;
}

// The most working memory libjpeg is given for a JPEG file by default (a
// progressive file keeps all its coefficients).
inline constexpr long jpeg_working_memory = 1L << 30;

Reading read_png(const QString& file, PictureSink& sink);
// Picture `index` of a TIFF file, counted from 1.
Reading read_tiff(const QString& file, int index, PictureSink& sink);
// A JPEG file's bytes; `file` names it in the messages. Grey, RGB (from
// YCbCr or RGB) or CMYK (from CMYK or YCCK), 8 bits. A file whose coded
// data stops before the picture is whole is refused.
Reading read_jpeg(const uchar* data, size_t size, const QString& file, PictureSink& sink,
                  long working_memory = jpeg_working_memory);
// Any of the three, by content: picture `index` of a TIFF, 1 of the others.
Reading read_picture(const QString& file, int index, PictureSink& sink,
                     long jpeg_memory = jpeg_working_memory);

// The shape of a file's picture (of a TIFF, its first) from its header
// alone, no row decoded: ok once *shape holds it. A file that declares a
// size beyond the bounds above gives its shape all the same.
Reading read_shape(const QString& file, PictureShape* shape);

}  // namespace image
