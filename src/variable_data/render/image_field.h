#pragma once

// The "Image" field of a variable-data run: a picture file named by the
// row's text, found beside the run's first template, sized from its pixels
// and resolution or from the row, placed, aligned and turned, clipped to a
// circle, an oval or a rounded rectangle, painted with the row's opacity,
// outlined and repeated.

#include <QString>
#include <optional>

#include "variable_data/render/render_context.h"

namespace vd::render {

// Draws the "Image" row at run.cr. A missing picture becomes an error line;
// a picture the PDF object refuses tells the operator "Failed to import
// image : " and its name (RenderContext::tell) and ends the field.
void write_var_image(RenderContext& ctx);

// What the renderer reads of a picture file: its size in pixels and its
// resolution in pixels per inch (72 where the file records none).
struct PictureInfo {
    int width = 0, height = 0;
    double x_dpi = 72, y_dpi = 72;
};
// nullopt when the file is not a picture that can be read (JPEG, PNG, TIFF
// and the framework's other formats). JPEG, PNG and TIFF files are read from
// their header by the picture readers (platform/image/picture_reader.h).
// The resolution is read only when with_resolution is set (72 otherwise).
std::optional<PictureInfo> read_picture_info(const QString& file, bool with_resolution);

}  // namespace vd::render
