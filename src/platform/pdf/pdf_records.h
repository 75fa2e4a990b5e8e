#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace pdf {

// A rectangle in points. Returned normalised (Left <= Right, Bottom <= Top).
struct PdfRect {
    double Left = 0, Bottom = 0, Right = 0, Top = 0;
};

// (u, v) -> (a*u + c*v + x, b*u + d*v + y)
struct PdfMatrix {
    double a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
    PdfMatrix() = default;
    PdfMatrix(double a_, double b_, double c_, double d_, double x_, double y_)
        : a(a_), b(b_), c(c_), d(d_), x(x_), y(y_) {}
};

// Extended graphics state; unset fields stay out of the resource.
struct PdfExtGState {
    std::optional<double> FillAlpha, StrokeAlpha;
    std::optional<bool> OverPrintFill, OverPrintStroke;
    std::optional<int> OverPrintMode;
    bool operator==(const PdfExtGState&) const = default;
};

// The boxes of one page by box number (0 art, 1 bleed, 2 crop, 3 trim,
// 4 media; none where the page lacks the box) and its raw /Rotate, as
// GetInBBox and GetInOrientation give them.
struct PdfPageBoxes {
    std::array<std::optional<PdfRect>, 5> box;
    int64_t rotate = 0;
};

// A character drawn without a glyph of its font (the font's .notdef in its
// place), with the family name its font was asked for by.
// The direction of a paragraph of text: that of its first strong character
// (left to right without one), or one given.
enum class Direction { FirstStrong, LeftToRight, RightToLeft };

struct PdfMissingGlyph {
    char32_t code = 0;
    QString font;
    bool operator==(const PdfMissingGlyph&) const = default;
};

// One installed font face the layer can embed.
struct PdfSysFont {
    QString FamilyName, FullName, PostScriptName, FilePath;
    int FaceIndex = 0;
    int64_t Style = 0;
};

}  // namespace pdf
