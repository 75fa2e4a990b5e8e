#pragma once

// Reading rendered barcodes back with real decoders (zbarimg, dmtxread),
// and checks on written PDF files.

#include <QImage>
#include <QString>
#include <QStringList>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "support/symbol_readers.h"

namespace bctest {

// The decoders' readings of a picture.
using testsupport::dmtx_decode;
using testsupport::zbar_decode;

// Number of image XObjects on all pages of a PDF file (-1 if unreadable).
inline int image_count(const QString& file) {
    try {
        QPDF q;
        q.processFile(file.toLocal8Bit().constData());
        int n = 0;
        for (auto& page : QPDFPageDocumentHelper(q).getAllPages()) n += int(page.getImages().size());
        return n;
    } catch (...) {
        return -1;
    }
}

// True when the pixel is dark (a bar) / light (paper).
inline bool dark(const QImage& img, double px, double py) {
    const int x = int(px), y = int(py);
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return false;
    return qGray(img.pixel(x, y)) < 96;
}
inline bool light(const QImage& img, double px, double py) {
    const int x = int(px), y = int(py);
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return false;
    return qGray(img.pixel(x, y)) > 160;
}

}  // namespace bctest
