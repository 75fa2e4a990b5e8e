#pragma once

// PDF helpers shared by the PDF-writing tools: the page size rule, the
// colour control strip, the page rotation, the blend function text of a
// spot colour's tint transform, and the colour space of a picture file.
//
// The drawing helpers work on the shared PDF object (Module1::pdfo) unless
// an engine is given: the production run passes its own. Their callers have
// a page open; the results of the PDF calls are not examined.

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/pdf/pdf_records.h"

namespace pdf {
class PdfEngine;
}

namespace Module1 {

// True when a page of this /Rotate is shown turned a quarter: 90, 270 and
// their negatives, with any whole turns added (450 ...).
bool quarter_turn(int64_t rotation);

// The page size rule every tool applies to a page: the crop box (the part
// of it inside the media box, pdf::visible_box), or the media box when the
// crop box is missing or narrower than 1 point (only the width decides),
// width and height exchanged for a quarter turn. In points; none when
// neither box gives the size (each caller has its own answer).
struct ShownSize {
    double width = 0, height = 0;
};
std::optional<ShownSize> shown_page_size(const std::optional<pdf::PdfRect>& crop,
                                         const std::optional<pdf::PdfRect>& media, int64_t rotation);

// Draws the colour control strip: a registration target at (x, y) with a
// row of 4 mm patches on both sides, half-length x (y when the angle is
// exactly 90 or 180, which also turn the strip), stopping `margin` short of
// each end. The graphics state and the colour-space number are as before.
void cmyk_strip(double x, double y, double angle, double margin);
void cmyk_strip(pdf::PdfEngine& pdf, double x, double y, double angle, double margin);

// Turns the coordinates so that later drawing stands upright on a page
// shown turned by 90, 180 or 270 degrees; width and height are the page's
// as it is shown. Any other angle changes nothing.
void page_rotate(int64_t angle, double width, double height);
void page_rotate(pdf::PdfEngine& pdf, int64_t angle, double width, double height);

// Appends the term of one input to a calculator function text: "0 " for
// the factor 0, "<index> index " for 1, "<index> index <factor> mul "
// otherwise.
void AddOperator(QString& func, double factor, int64_t index);

// Replaces func with the PostScript calculator function that maps n input
// tints to CMYK: weights holds four entries (cyan, magenta, yellow, black
// shares) per input, in input order; an incomplete last group is ignored.
void CreateBlendFunction(QString& func, const QList<double>& weights);

// The colour-space number of a picture file, from its header, chosen by the
// file's extension (letter case ignored): "jpg"/"jpeg" and "tif"/"tiff".
// 2 grey, 0 RGB, 1 CMYK, 4 any other component count; 0 for an unreadable
// header and for every other extension.
int64_t GetColorSpace(const QString& file);

}  // namespace Module1
