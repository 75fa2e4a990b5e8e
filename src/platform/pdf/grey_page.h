#pragma once

// Whether a page prints in greys alone, told from what it draws rather than
// from a picture of it.
//
// Poppler's Splash renderer treats red, green and blue alike at every step
// (the paper is white; coverage, opacity, soft masks and every blend mode
// act on the three alike), so a page all of whose marks are painted in
// exact greys (equal red, green and blue) renders to a picture of exact
// greys, whatever transparency it uses. Only what can be seen to be such a
// grey without doubt counts: DeviceGray colours, DeviceRGB colours of three
// equal numbers written alike, grey or stencil pictures, and forms of these;
// anything else (another colour space, a shading or pattern, a Type 3 font,
// a transfer function, an inline picture, a default colour space, content
// that does not read cleanly) leaves the question to a render.
//
// Internal to the PDF layer.

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>

namespace pdf {

// Whether the marks of a page are exact greys alone, shown a part at a
// time: its content (a stream, an array of streams, or null) drawn over
// `resources`, then the appearance of each annotation a print of it shows,
// each drawn as a form over the page's resources. Each call answers for
// all that was given so far: false once any part cannot be shown to paint
// exact greys alone.
class GreyMarks {
public:
    GreyMarks(QPDFObjectHandle contents, QPDFObjectHandle resources);
    ~GreyMarks();
    bool grey() const { return walk_ != nullptr; }
    bool appearance(QPDFObjectHandle stream);

private:
    class Walk;
    std::unique_ptr<Walk> walk_;
};

}  // namespace pdf
