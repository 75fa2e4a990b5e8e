#pragma once

// Internal to the picture readers: each format's reader, in its own file.
// header_only hands the sink the picture's shape and stops there, without
// checking the declared size against the bounds.

#include "platform/image/picture_reader.h"

namespace image {

Reading read_png_file(const QString& file, PictureSink& sink, bool header_only);
Reading read_tiff_file(const QString& file, int index, PictureSink& sink, bool header_only);
Reading read_jpeg_data(const uchar* data, size_t size, const QString& file, PictureSink& sink, bool header_only,
                       long working_memory);

}  // namespace image
