#include "shared/pdf_helpers.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <utility>

#include "platform/files/file_names.h"
#include "platform/image/picture_header.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/module1.h"
#include "shared/units.h"

namespace Module1 {

namespace {

// The strip's tints, used in this order and then again from the first.
const char* const kTintTexts[12] = {
    "1 0 0 0", "0 1 0 0", ".65 .57 .5 0", "0 0 0 .7", "0 0 1 0", "0 0 0 1",
    ".5 0 0 0", "0 .5 0 0", ".27 .20 .18 0", "0 0 0 .3", "0 0 .5 0", "0 0 0 .5",
};

using Tint = std::array<double, 4>;

// A colour value text cut at every single blank, each piece read as a number.
Tint read_tint(const QString& text) {
    Tint t{0, 0, 0, 0};
    const QStringList parts = text.split(QLatin1Char(' '));
    for (int i = 0; i < 4 && i < parts.size(); ++i) t[size_t(i)] = read_number(parts[i]);
    return t;
}

const std::array<Tint, 12>& tints() {
    static const std::array<Tint, 12> table = [] {
        std::array<Tint, 12> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = read_tint(QString::fromLatin1(kTintTexts[i]));
        return t;
    }();
    return table;
}

// A length in millimetres as the shared converters give it in points,
// read back as a number (so rounded to two decimals).
double mm_points(double x) { return read_number(mm(x)); }
double smm_points(double x) { return read_number(smm(x)); }

// No sheet is longer than this many patches; a larger half-length (a bad
// argument) stops here instead of drawing without end.
constexpr int kMaxPatchesPerSide = 5000;

// Equal distances still draw; allow for the rounding of repeated steps.
constexpr double kEdgeSlack = 1e-9;

}  // namespace

bool quarter_turn(int64_t rotation) {
    const int64_t r = ((rotation % 360) + 360) % 360;
    return r == 90 || r == 270;
}

std::optional<ShownSize> shown_page_size(const std::optional<pdf::PdfRect>& crop,
                                         const std::optional<pdf::PdfRect>& media, int64_t rotation) {
    const std::optional<pdf::PdfRect> shown = pdf::visible_box(crop, media);
    if (!shown) return std::nullopt;
    ShownSize s{shown->Right - shown->Left, shown->Top - shown->Bottom};
    if (quarter_turn(rotation)) std::swap(s.width, s.height);
    return s;
}

void cmyk_strip(pdf::PdfEngine& pdf, double x, double y, double angle, double margin) {
    const double patch = mm_points(4);          // 11.34
    const double radius = mm_points(1.5);       // 4.25
    const double arm = mm_points(2);            // 5.67
    const double left_start = smm_points(-9);   // -25.51
    const double right_start = smm_points(5);   // 14.17
    const double bottom = smm_points(-2);       // -5.67

    pdf.SaveGraphicState();
    pdf.TranslateCoords(x, y);
    double half = x;
    if (angle == 90 || angle == 180) {
        pdf.RotateCoords(angle, 0, 0);
        half = y;
    }
    const int64_t space = pdf.GetColorSpace();
    if (space != 1) pdf.SetColorSpace(1);

    // Registration target in the registration colour; mode 4 strokes.
    pdf.SetStrokeColor(1, 1, 1, 1);
    pdf.SetLineWidth(0.25);
    pdf.DrawCircle(0, 0, radius, 4);
    pdf.MoveTo(-arm, 0);
    pdf.LineTo(arm, 0);
    pdf.MoveTo(0, -arm);
    pdf.LineTo(0, arm);
    pdf.StrokePath();

    const double limit = half - margin;  // NaN draws no patch
    const auto& tint = tints();
    // Left side, outward from the target.
    for (int i = 0; i < kMaxPatchesPerSide; ++i) {
        const double left = left_start - i * patch;
        if (!(std::fabs(left) <= limit + kEdgeSlack)) break;
        pdf.SetFillColor(tint[size_t(i % 12)]);
        pdf.Rectangle(left, bottom, patch, patch, 3);
    }
    // Right side, outward from the target.
    for (int i = 0; i < kMaxPatchesPerSide; ++i) {
        const double left = right_start + i * patch;
        if (!(std::fabs(left + patch) <= limit + kEdgeSlack)) break;
        pdf.SetFillColor(tint[size_t(i % 12)]);
        pdf.Rectangle(left, bottom, patch, patch, 3);
    }

    pdf.SetColorSpace(space);
    pdf.RestoreGraphicState();
}

void cmyk_strip(double x, double y, double angle, double margin) {
    if (pdfo) cmyk_strip(*pdfo, x, y, angle, margin);
}

void page_rotate(pdf::PdfEngine& pdf, int64_t angle, double width, double height) {
    switch (angle) {
    case 90: pdf.RotateCoords(90, height, 0); break;
    case 180: pdf.RotateCoords(180, width, height); break;
    case 270: pdf.RotateCoords(270, 0, width); break;
    default: break;
    }
}

void page_rotate(int64_t angle, double width, double height) {
    if (pdfo) page_rotate(*pdfo, angle, width, height);
}

void AddOperator(QString& func, double factor, int64_t index) {
    if (factor == 0) {
        func += QStringLiteral("0 ");
        return;
    }
    func += QString::number(index) + QStringLiteral(" index ");
    if (factor != 1) func += number_text(factor) + QStringLiteral(" mul ");
}

void CreateBlendFunction(QString& func, const QList<double>& weights) {
    const int64_t n = weights.size() / 4;
    func = QStringLiteral("{");
    int64_t index = n - 1;
    for (int64_t c = 0; c < 4; ++c) {
        for (int64_t k = 0; k < n; ++k) AddOperator(func, weights[qsizetype(4 * k + c)], index);
        for (int64_t i = 1; i < n; ++i) func += QStringLiteral("add ");
        ++index;
    }
    func += QString::number(n + 4) + QStringLiteral(" 4 roll");
    for (int64_t i = 0; i < n; ++i) func += QStringLiteral(" pop");
    func += QStringLiteral("}");
}

namespace {

int64_t space_of(int components) {
    switch (components) {
    case 1: return 2;
    case 3: return 0;
    case 4: return 1;
    default: return 4;
    }
}

}  // namespace

int64_t GetColorSpace(const QString& file) {
    int64_t result = 0;
    const QString ext = files::NameExtension(file).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        const int n = image::JPEGColorComponentCount(file);
        if (n >= 0) result = space_of(n);
    }
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) {
        // Colour samples only: an alpha sample does not make RGB into CMYK.
        const int n = image::TiffColorComponentCount(file);
        if (n >= 0) result = space_of(n);
    }
    return result;
}

}  // namespace Module1
