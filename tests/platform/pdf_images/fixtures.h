#pragma once

// The picture files the tests write (support/picture_files.h), and a
// one-page PDF that draws a loaded picture, rendered with Poppler.

#include <QImage>
#include <QString>

#include "platform/pdf/image_loader.h"
#include "support/picture_files.h"

namespace fixtures {

// Writes a PDF whose one page of (w*scale) x (h*scale) points shows the
// picture over the whole page, and renders it at 72 dpi. Null on failure;
// *pdf_path gets the file written.
QImage render_loaded(const pdf::LoadedImage& img, const QString& pdf_path, int scale = 4);

}  // namespace fixtures
