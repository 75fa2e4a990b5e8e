#pragma once

// Reading rendered barcodes back with real decoders (zbarimg, dmtxread),
// and checks on written PDF files.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace bctest {

// What zbarimg reads in the picture (symbols one per line, the final line
// end taken off); empty when it finds none.
inline QString zbar_decode(const QImage& picture, const QString& png) {
    if (!picture.save(png)) return {};
    QProcess p;
    p.start("zbarimg", {"-q", "--raw", "-Si25.enable", png});
    p.waitForFinished(60000);
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.endsWith('\n')) out.chop(1);
    return out;
}

// The Data Matrix symbol dmtxread finds in the picture, or "".
inline QString dmtx_decode(const QImage& picture, const QString& png) {
    if (!picture.save(png)) return {};
    QProcess p;
    p.start("dmtxread", {"-N1", png});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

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
