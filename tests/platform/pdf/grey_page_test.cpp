// Knowing a page of exact greys without rendering it (InPageGrey): what
// counts as painting greys alone, what leaves the page to a render, and
// that every page taken for grey renders in Poppler to exact greys (equal
// red, green and blue in every pixel), blend modes, opacity and soft masks
// included.

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/pdf/pdf_engine.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"

namespace {

using testsupport::RawPdf;

// Resources a case's content may use, objects 5 and on.
void add_resources(RawPdf& pdf) {
    // 5: a soft mask's group that draws red (a mask is a shade of alpha).
    pdf.set(5, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency "
                              "/CS /DeviceRGB >>",
                              "1 0 0 rg 0 0 120 200 re f 0 0 1 rg 120 0 80 200 re f"));
    // 6: a picture of greys; 7: a stencil.
    pdf.set(6, RawPdf::stream("/Type /XObject /Subtype /Image /Width 4 /Height 1 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8",
                              std::string("\x00\x50\xa0\xf0", 4)));
    // An image mask has no colour of its own and is painted in the current fill colour, so it is
    // grey only while the fill is, as after 0.3 g in the stencil's case.
    pdf.set(7, RawPdf::stream("/Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true "
                              "/BitsPerComponent 1",
                              std::string("\xa5", 1)));
    // 8: a form that draws red; 9: one that draws grey and the picture.
    pdf.set(8, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "1 0 0 rg 0 0 50 50 re f"));
    // The picture is named /In here and /Im on the page, so it is found only by looking in the
    // form's own resources.
    pdf.set(9, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << "
                              "/In 6 0 R >> >>",
                              "0.4 g 0 0 50 50 re f q 80 0 0 20 10 100 cm /In Do Q"));
    // 10: a Type 3 font whose one glyph draws in red.
    pdf.set(10, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                "/CharProcs << /a 11 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
                "/LastChar 97 /Widths [1000] >>");
    // With d0 the glyph sets its own colours, so text in this font comes out red though the page's
    // content names no colour. After d1 the rg would be ignored.
    pdf.set(11, RawPdf::stream("", "1000 0 d0 1 0 0 rg 0 0 1000 1000 re f"));
    pdf.set(12, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
}

// The object numbers must match those set in add_resources. Under /ColorSpace the key /DeviceGray
// stands for DeviceRGB, so a case can tell whether a space's name is looked up here before it is
// taken at its word.
const std::string kResources =
    "<< /Font << /F1 12 0 R /T3 10 0 R >> /XObject << /Im 6 0 R /Mk 7 0 R /Red 8 0 R /Grey 9 0 R >> "
    "/ExtGState << /Mix << /BM /Difference /ca 0.5 /CA 0.5 /SMask << /S /Luminosity /G 5 0 R >> >> "
    "/Dodge << /BM /ColorDodge >> /Tr << /TR /Identity >> >> "
    "/ColorSpace << /Grey /DeviceGray /Two [/Indexed /DeviceRGB 1 <00000000FF00>] /DeviceGray /DeviceRGB >> >>";

struct Case {
    const char* what;
    std::string content;
    // What InPageGrey must answer. False means only that the page is not taken for grey, not that
    // it shows colour: 0.5 0.5 .5 rg is an equal RGB and still expects false, because its operands
    // are written differently.
    bool grey;
    // A case that lists three values gets the shared resources; the default grey space case brings
    // its own instead.
    std::string resources = kResources;
};

// Each case is written as a one-page file and put to InPageGrey. A page taken for grey is then
// rendered, so a wrong true fails on its pixels even if the table expects it.
TEST(GreyPage, OnlyExactGreysAreTakenForGreyAndTheyRenderSo) {
    // Two cases mirror each other on saved states. In "/DeviceRGB cs q /Grey cs Q" the Q brings
    // DeviceRGB back, so three operands fit and the page is grey. In "q /DeviceRGB cs Q" it brings
    // back the initial DeviceGray, which takes one operand, so the same three do not fit and the
    // page is left to a render.
    const Case cases[] = {
        {"grey fills and strokes", "0.5 g 10 10 50 50 re f 0.2 G 2 w 0 0 m 100 100 l S", true},
        {"equal RGB", "0.3 0.3 0.3 rg 10 10 50 50 re f /DeviceRGB CS 0.7 0.7 0.7 SC 0 0 m 90 90 l S", true},
        {"a grey space by name", "/Grey cs 0.4 sc 10 10 50 50 re f", true},
        {"colour words in a string and a comment",
         "BT /F1 30 Tf 10 50 Td (1 0 0 rg) Tj ET % 0 0 1 rg\n0.5 g 0 0 20 20 re f", true},
        {"blend mode, opacity, a soft mask of colour",
         "0.6 g 0 0 200 200 re f /Mix gs 0.2 g 30 30 100 100 re f 0.9 0.9 0.9 rg 60 60 100 100 re f", true},
        {"colour dodge over greys", "0.1 g 0 0 200 200 re f /Dodge gs 0.8 g 20 20 150 150 re f", true},
        {"a grey picture, a stencil, a form of greys",
         "q 100 0 0 30 10 10 cm /Im Do Q 0.3 g q 80 0 0 20 10 60 cm /Mk Do Q /Grey Do", true},
        {"the fill space restored by Q", "/DeviceRGB cs q /Grey cs Q 0.2 0.2 0.2 sc 0 0 50 50 re f", true},
        {"red", "1 0 0 rg 0 0 10 10 re f", false},
        {"equal RGB written apart", "0.5 0.5 .5 rg 0 0 10 10 re f", false},
        {"four operands", "0.5 0.5 0.5 0.5 rg 0 0 10 10 re f", false},
        {"black in CMYK", "0 0 0 1 k 0 0 10 10 re f", false},
        {"an operator a reader splits off a number", "1 0 0rg 0 0 50 50 re f", false},
        {"a number of operands the space does not take", "/DeviceRGB cs 0.5 sc 0 0 10 10 re f", false},
        {"a grey space restored away", "q /DeviceRGB cs Q 0.2 0.2 0.2 sc 0 0 50 50 re f", false},
        {"an indexed space", "/Two cs 1 sc 0 0 50 50 re f", false},
        {"DeviceGray renamed DeviceRGB in the resources", "/DeviceGray cs 0.5 0.5 0.5 sc 0 0 50 50 re f", true},
        {"a form of colour", "/Red Do", false},
        {"a Type 3 font", "BT /T3 40 Tf 10 10 Td (a) Tj ET", false},
        {"a transfer function", "/Tr gs 0.5 g 0 0 10 10 re f", false},
        {"a shading", "/Sh sh", false},
        {"an inline picture", "q 10 0 0 10 0 0 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI Q", false},
        {"a name no resource holds", "/Nothing Do", false},
        {"an unfinished string", "0.5 g 0 0 10 10 re f (open", false},
        {"a stray bracket", "0.5 g ] 0 0 10 10 re f", false},
        {"a default grey space", "0.5 g 0 0 10 10 re f", false,
         "<< /ColorSpace << /DefaultGray [/CalGray << /WhitePoint [1 1 1] >>] >> >>"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawPdf pdf = testsupport::one_page_pdf(c.content, c.resources);
        // The resources refer to objects 5 and on by number, so these have to be in place before
        // bytes() writes the file.
        add_resources(pdf);
        const QString file = dir.filePath("page.pdf");
        ASSERT_TRUE(testsupport::write_file(file, pdf.bytes()));
        // A new engine for each case, since every turn writes its page to the same path and
        // nothing read for the last one may answer for this one.
        pdf::PdfEngine e;
        ASSERT_GE(e.OpenImportFile(file), 0);
        EXPECT_EQ(e.InPageGrey(1), c.grey);
        // Nothing is claimed about how the other pages render, so their pixels are not looked at.
        if (!c.grey) continue;
        const QImage shown = pdf::PdfEngine::RenderPageCopy(e.InPageCopy(1));
        ASSERT_FALSE(shown.isNull());
        // Both flags gather over the whole page, so a bad page gives one failure and not one for
        // each pixel.
        bool exact = true, marked = false;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                // Once false, this stays false: a pixel of 128, 128, 128 passes, while a single
                // one of 128, 128, 129 fails the page. No tolerance is given, as the greys must be
                // exact.
                exact = exact && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
                // Red alone is enough to tell a mark from white paper, because in a page that
                // passes the check above all three channels are equal.
                marked = marked || qRed(p) != 255;
            }
        EXPECT_TRUE(exact);
        // Without this a blank page would pass, white being an exact grey too.
        EXPECT_TRUE(marked);  // something was drawn
    }
}

}  // namespace
