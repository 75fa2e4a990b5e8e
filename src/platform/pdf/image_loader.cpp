/*
 * Loads a picture file into a LoadedImage, either as untouched JPEG data or as Flate streams. For
 * the Flate path the reader drives a FlateSink: begin records the shape, row compresses one row at
 * a time, and flate_picture checks the outcome before finish stores the streams. The sink writes
 * to its caller's LoadedImage through a reference, so that object must outlive the sink.
 */
#include "platform/pdf/image_loader.h"

#include "platform/pdf/image_formats.h"

namespace pdf {

namespace image_detail {

bool FlateSink::begin(const image::PictureShape& shape) {
    out_.width = shape.width;
    out_.height = shape.height;
    out_.bits = shape.bits;
    switch (shape.colours) {
    case image::Colours::Gray: out_.color_space = "DeviceGray"; break;
    case image::Colours::Rgb: out_.color_space = "DeviceRGB"; break;
    case image::Colours::Cmyk: out_.color_space = "DeviceCMYK"; break;
    case image::Colours::Indexed:
        out_.color_space = "Indexed";
        out_.indexed_base = "DeviceRGB";
        // The palette holds three bytes per entry and hival is the highest index, so 768 bytes
        // give 255.
        out_.indexed_hival = int(shape.palette.size() / 3) - 1;
        out_.palette = shape.palette;
        break;
    }
    out_.invert_cmyk = shape.inverted_cmyk;
    out_.has_smask = shape.alpha_bits > 0;
    colour_bytes_ = shape.colour_bytes();
    alpha_bits_ = shape.alpha_bits;
    if (alpha_bits_ == 16) mask_.resize(size_t(shape.width));
    return true;
}

bool FlateSink::row(const uchar* colour, const uchar* alpha) {
    if (!colour_.append(colour, colour_bytes_)) return false;
    if (!alpha) return true;
    if (alpha_bits_ == 8) return alpha_.append(alpha, size_t(out_.width));
    // Keeps the first byte of each two-byte sample, so the bytes 80 FF become 80.
    for (size_t x = 0; x < mask_.size(); ++x) mask_[x] = alpha[2 * x];
    return alpha_.append(mask_.data(), mask_.size());
}

bool FlateSink::finish(const QString& file, QString* error) {
    out_.filter = "FlateDecode";
    out_.data = colour_.finish();
    if (out_.has_smask) {
        // Holds for 16-bit alpha too, since row has already reduced it to 8 bits.
        out_.smask_bits = 8;
        out_.smask_data = alpha_.finish();
    }
    // Even a stream of no input has a zlib header and trailer, so an empty result means failure.
    if (out_.data.isEmpty() || (out_.has_smask && out_.smask_data.isEmpty())) {
        set_error(error, QStringLiteral("%1: compression failed").arg(file));
        return false;
    }
    return true;
}

std::optional<LoadedImage> flate_picture(const image::Reading& reading, FlateSink& sink, LoadedImage& out,
                                         const QString& file, QString* error) {
    // Tested before ok so that a stop by the sink gets its own message instead of reading.error.
    if (reading.stopped) {
        // The sink stops a reading only when compression fails.
        set_error(error, QStringLiteral("%1: compression failed").arg(file));
        return std::nullopt;
    }
    if (!reading.ok) {
        set_error(error, reading.error);
        return std::nullopt;
    }
    if (!sink.finish(file, error)) return std::nullopt;
    // out is a reference, so without the move the compressed picture would be copied; the caller's
    // object is left moved-from.
    return std::move(out);
}

}  // namespace image_detail

std::optional<LoadedImage> load_image(const QString& file, int index, QString* error) {
    // A JPEG may go into the PDF as it is; the reader refuses any index but 1.
    if (index == 1 && image::picture_format_of(file) == image::PictureFormat::Jpeg)
        return image_detail::load_jpeg(file, error);
    LoadedImage out;
    image_detail::FlateSink sink(out);
    const image::Reading reading = image::read_picture(file, index, sink);
    return image_detail::flate_picture(reading, sink, out, file, error);
}

}  // namespace pdf
