#pragma once

// What keeps a page render within its time and memory: a deadline that
// Poppler's renderer asks between the operators it draws (so a page of
// many costly operators is given up), and a look at the pictures a page
// draws before it is handed to Poppler, because one picture is one operator:
// a picture that declares more pixels than the limit (a 100000 x 100000
// image of an 11-byte stream keeps the renderer busy for minutes) is refused
// before it costs anything.
//
// Internal to the PDF layer.

#include <QString>
#include <chrono>
#include <cstdint>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdf {

// The moment a render is given up.
class RenderDeadline {
public:
    using Clock = std::chrono::steady_clock;
    explicit RenderDeadline(std::chrono::milliseconds limit) : end_(Clock::now() + limit) {}
    bool passed() const { return Clock::now() >= end_; }

private:
    Clock::time_point end_;
};

// The most pixels a picture a page draws may declare (Width x Height):
// Poppler reads every one of them in a single operator.
inline constexpr int64_t kMaxDrawnPicturePixels = 250'000'000;
// Pictures of JPEG 2000 data are decoded whole, four bytes a sample: fewer.
inline constexpr int64_t kMaxDrawnJpxPixels = 64'000'000;

// Why the page (a page dictionary, its resources its own) is not rendered:
// a picture it draws (an image of its resources, of the forms, patterns,
// soft masks and Type 3 glyphs they name, or an image inline in any of
// their content; the same in the normal appearances of its annotations)
// declares more pixels than the limit, or the look itself ran past the
// deadline. "" when the page may be rendered.
QString costly_page(QPDFObjectHandle page, const RenderDeadline& deadline);

}  // namespace pdf
