#pragma once

// Internal to the picture loader: the streaming Flate encoder, the sink
// that gives the picture readers' rows to it, and the JPEG loader. Not part
// of the engine's interface.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/image/picture_reader.h"
#include "platform/pdf/image_loader.h"

namespace pdf::image_detail {

// Deflates bytes as they come, so a large picture never needs its whole
// raw raster in memory; only the compressed result is kept.
class FlateWriter {
public:
    FlateWriter();
    ~FlateWriter();
    FlateWriter(const FlateWriter&) = delete;
    FlateWriter& operator=(const FlateWriter&) = delete;

    bool append(const void* data, size_t n);
    // Ends the stream; returns the encoded bytes (empty on a zlib failure).
    QByteArray finish();
    bool ok() const { return ok_; }

private:
    struct State;
    std::unique_ptr<State> s_;
    QByteArray out_;
    bool ok_ = true;
};

// A picture's rows (platform/image/picture_reader.h) into the Flate streams
// of an image XObject: its samples and, when it has transparency, its soft
// mask of 8-bit alpha (the high byte of a 16-bit one).
class FlateSink : public image::PictureSink {
public:
    explicit FlateSink(LoadedImage& out) : out_(out) {}
    bool begin(const image::PictureShape& shape) override;
    bool row(const uchar* colour, const uchar* alpha) override;
    // The streams into the picture; false with *error set (naming the file)
    // when compression failed.
    bool finish(const QString& file, QString* error);

private:
    LoadedImage& out_;
    FlateWriter colour_, alpha_;
    size_t colour_bytes_ = 0;
    int alpha_bits_ = 0;
    std::vector<unsigned char> mask_;  // one row of 8-bit alpha from 16-bit samples
};

// The picture of a reading that went to a FlateSink; nullopt with *error
// set when it did not.
std::optional<LoadedImage> flate_picture(const image::Reading& reading, FlateSink& sink, LoadedImage& out,
                                         const QString& file, QString* error);

// A JPEG file: its own bytes where a PDF can hold them as they are,
// decoded into Flate streams otherwise. Sets *error and returns nullopt on
// failure.
std::optional<LoadedImage> load_jpeg(const QString& file, QString* error);

inline void set_error(QString* error, const QString& text) {
    if (error) *error = text;
}

}  // namespace pdf::image_detail
