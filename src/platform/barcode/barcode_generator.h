#pragma once

// The barcode layer: encoding a text with Zint into its vector output
// (bars, hexagons, circles and human-readable strings), and drawing that
// output through the PDF layer. Everything is vectors; no bitmap is made.
//
// A generator encodes each text on a new Zint symbol, the same way as the
// encoded symbols of symbol.h (zint_encode.h). Options set on it stay until
// the generator is destroyed, so a caller that must not carry options from
// one field to the next makes a new generator for each.

#include <QString>
#include <memory>
#include <vector>

namespace pdf {
class PdfEngine;
}

namespace barcode {

// Zint's symbology numbers of the barcode field types.
inline constexpr int kCode128 = 20;
inline constexpr int kEan13 = 13;
inline constexpr int kUpcA = 34;
inline constexpr int kCode39 = 8;
inline constexpr int kCodeI25 = 3;
inline constexpr int kQrCode = 58;
inline constexpr int kDataMatrix = 71;
inline constexpr int kPdf417 = 55;

// Zint's result codes: 0 clean, 1 to 4 warnings, 5 and above errors.
inline constexpr int kWarnFirst = 1;
inline constexpr int kErrorFirst = 5;

// The vector output, in Zint's units: x to the right and y downward from
// the top left corner of the symbol.
struct VectorRect {
    float x = 0, y = 0, width = 0, height = 0;
    int colour = -1;  // -1 foreground; 1-8 Zint's fixed colours (8 white)
};
struct VectorHexagon {
    float x = 0, y = 0, diameter = 0;  // centre and diameter between opposite corners
    int rotation = 0;                  // 0, 90, 180 or 270
};
struct VectorCircle {
    float x = 0, y = 0, diameter = 0;
    float width = 0;  // width of the ring; 0 for a filled disc
    int colour = 0;   // non-zero: drawn in the background colour
};
struct VectorString {
    float x = 0, y = 0;  // baseline point, placed as halign says
    float fsize = 0;
    float width = 0;
    int rotation = 0;  // 0, 90, 180 or 270
    int halign = 0;    // 0 centre, 1 left, 2 right
    QString text;
};
struct Vector {
    float width = 0, height = 0;  // the whole symbol, text and quiet zones included
    std::vector<VectorRect> rectangles;
    std::vector<VectorHexagon> hexagons;
    std::vector<VectorCircle> circles;
    std::vector<VectorString> strings;
};

class BarcodeGenerator {
public:
    BarcodeGenerator();
    ~BarcodeGenerator();
    BarcodeGenerator(const BarcodeGenerator&) = delete;
    BarcodeGenerator& operator=(const BarcodeGenerator&) = delete;

    void SetSymbology(int symbology);
    int Symbology() const;
    // Zint's option_1 to option_3; 0 leaves an option to Zint.
    void SetOption1(int value);
    void SetOption2(int value);
    void SetOption3(int value);

    // Encodes the text with the encoder's standard settings and builds its
    // vector output: a Code 128 holds the characters (ISO 8859-1) and prints
    // them, any other symbol holds the text's UTF-8 bytes. Returns the
    // result code; an empty text is passed on like any other and refused by
    // Zint.
    int Encode(const QString& text);
    // The result code of the last Encode (0 before any).
    int LastError() const;
    // Zint's message for the last warning or error, empty when clean.
    QString ErrorText() const;

    // Size of the encoded symbol in Zint's units: modules across, and the
    // height of the rows together (the module rows of a 2-D matrix, the
    // row heights of a stacked symbol). 0 before a successful Encode.
    int Width() const;
    int Height() const;
    // The human-readable text Zint made for the symbol.
    QString Text() const;

    // The vector output of the last Encode that produced one; nullptr
    // when the last Encode failed.
    const Vector* GetVector() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Draws the whole vector output with its top left corner at (x, y) in the
// current user space, one Zint unit becoming `scale` points: rectangles,
// hexagons and discs in the current fill colour (background-coloured
// shapes in white), rings stroked, strings in the given font at their
// sizes times scale. False when the vector is empty or a value is not
// usable (scale not above 0).
bool DrawVector(pdf::PdfEngine& pdf, const Vector& v, double x, double y, double scale,
                const QString& font = QStringLiteral("DejaVu Sans"));

}  // namespace barcode
