#pragma once

// Reading rendered barcodes back with real decoders (zbarimg, dmtxread),
// and a reader of Code 128 that keeps what zbar drops.

#include <QImage>
#include <QString>

#include "support/test_support.h"

namespace testsupport {

// What zbarimg reads in the picture, saved as the PNG file png first
// (symbols one per line, the final line end taken off); empty when it finds
// none or the picture cannot be saved.
inline QString zbar_decode(const QImage& picture, const QString& png) {
    if (!picture.save(png)) return {};
    QString out = QString::fromUtf8(run_program("zbarimg", {"-q", "--raw", "-Si25.enable", png}).out);
    if (out.endsWith('\n')) out.chop(1);
    return out;
}

// The bytes of the one symbol zbarimg finds in the PNG file png, as the
// symbol holds them (no guess at their character set); empty when it finds
// none.
inline QByteArray zbar_decode_bytes(const QString& png) {
    return run_program("zbarimg", {"-q", "--raw", "-Sbinary", png}).out;
}

// The Data Matrix symbol dmtxread finds in the picture, saved as the PNG
// file png first, or "".
inline QString dmtx_decode(const QImage& picture, const QString& png) {
    if (!picture.save(png)) return {};
    return QString::fromUtf8(run_program("dmtxread", {"-N1", png}).out).trimmed();
}

// The characters of the Code 128 symbol drawn across the picture, read
// along its rows of pixels as the standard reads the bars: each symbol
// character's six bars and spaces matched to its pattern, the check
// character verified; Code Sets A, B and C, Shift, and FNC4 giving the
// character after it (two FNC4 every character up to the next two) from the
// upper half of ISO 8859-1 (zbar reads that character without its shift, as
// the one 128 below it). FNC1 to FNC3 are left out. Empty when no row
// reads. A module must be at least three pixels wide.
QString code128_read(const QImage& picture);

}  // namespace testsupport
