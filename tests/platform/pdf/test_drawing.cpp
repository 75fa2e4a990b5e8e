// Graphics state, paths, clips, colour spaces and shadings, checked by
// rendering the output with Poppler.

#include <gtest/gtest.h>

#include <functional>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/test_support.h"

using pdf::PdfEngine;

namespace {

// Compares channel by channel, and the tolerance is inclusive: with tol 12 a red of 243 still
// matches 255 and 242 does not. Alpha is not looked at.
bool near_rgb(QRgb c, int r, int g, int b, int tol = 12) {
    return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol &&
           std::abs(qBlue(c) - b) <= tol;
}
// Gives the channels as "r,g,b" for failure messages, so that a failed colour check shows what was
// really rendered.
std::string rgb(QRgb c) {
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
}
// Much tighter than the default tolerance: 253 to 255 in each channel. An antialiased edge pixel
// does not pass, so points tested for white have to lie clear of outlines.
bool white(QRgb c) { return near_rgb(c, 255, 255, 255, 2); }
// Poppler's DeviceCMYK conversion: solid K is about (35, 31, 32), cyan about
// (0, 173, 239).
bool dark(QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) < 70; }
// The bounds sit well around Poppler's cyan; white and light greys fail on red, black fails on
// green and blue.
bool cyan(QRgb c) { return qRed(c) < 40 && qGreen(c) > 140 && qBlue(c) > 200; }

// How Poppler shows a solid CMYK colour.
QRgb reference(double c, double m, double y, double k) {
    // Paints one colour over a whole 20 x 20 page and samples the middle, so an expected colour
    // goes through the same conversion as the tested one. The arguments run from 0 to 1, while
    // PdfEngine::CMYK takes 0 to 255: reference(1, 0, 0, 0) is the partner of CMYK(255, 0, 0, 0).
    // It has its own directory and engine, so it can be called in the middle of a test without
    // touching that test's output.
    testsupport::TempHome home;
    PdfEngine e;
    const QString f = home.file("ref.pdf");
    e.CreateNewPDF(f);
    e.Append();
    e.SetPageWidth(20);
    e.SetPageHeight(20);
    e.SetFillColor(c, m, y, k);
    e.Rectangle(0, 0, 20, 20, 3);
    e.CloseFile();
    return pdftest::pixel_at(testsupport::render_page(f, 1), 10, 10);
}

// Takes the tolerance from the caller, since gradients and glyph edges need more room than flat
// fills.
bool near(QRgb a, QRgb b, int tol) { return near_rgb(a, qRed(b), qGreen(b), qBlue(b), tol); }

// A test calls start(), draws with e, then calls finish(); tests that need several documents or
// another page size drive an engine themselves. The last argument of the shape calls says what
// happens to the path: 3 fills it, 4 strokes it, 5 does both, and 10 paints nothing and keeps it
// for a later ClipPath. Positions given to pixel_at are page coordinates, with y growing upwards.
class Drawing : public ::testing::Test {
protected:
    // Has to stay above out, whose initialiser asks it for a path; members are initialised in the
    // order they are declared.
    testsupport::TempHome home;
    QString out = home.file("out.pdf");
    PdfEngine e;
    // A fresh document with one 200 x 200 page.
    void start() {
        // ASSERT_TRUE returns from the function it stands in, so start() has to be void, and a
        // failure here ends start() but not the test that called it.
        ASSERT_TRUE(e.CreateNewPDF(out));
        e.Append();
        e.SetPageWidth(200);
        e.SetPageHeight(200);
    }
    // Closes the document first, because the file can be checked and rendered only once it is
    // complete. The checks are EXPECTs since an ASSERT cannot be used in a function that returns a
    // value. Only page 1 is rendered, even when the test has added more pages; those are still
    // covered by the qpdf check.
    QImage finish() {
        EXPECT_TRUE(e.CloseFile());
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        return testsupport::render_page(out, 1);
    }
};

TEST_F(Drawing, FilledRectangleColours) {
    start();
    e.SetFillColor(1, 0, 0, 0);
    e.Rectangle(10, 10, 50, 50, 3);
    e.SetFillColor(std::array<double, 4>{0, 0, 0, 0.5});
    // Covers y from 50 to 100, so (125, 75) must be painted and (125, 125), where a positive
    // height would have reached, must stay white.
    e.Rectangle(100, 100, 50, -50, 3);  // negative height extends below y
    e.SetFillColor(1010, -127, 1.5, 0);  // clamped
    e.Rectangle(10, 150, 20, 20, 3);
    QImage img = finish();
    EXPECT_TRUE(cyan(pdftest::pixel_at(img, 35, 35))) << rgb(pdftest::pixel_at(img, 35, 35));
    QRgb grey = pdftest::pixel_at(img, 125, 75);
    // Half black has to come out neutral, with channels within 3 of each other; the bound on red
    // is what tells it from unpainted paper, which is neutral too.
    EXPECT_TRUE(std::abs(qRed(grey) - qGreen(grey)) <= 3 && std::abs(qGreen(grey) - qBlue(grey)) <= 3 && qRed(grey) < 200) << rgb(grey);
    EXPECT_TRUE(white(pdftest::pixel_at(img, 125, 125)));
    QRgb clamped = pdftest::pixel_at(img, 20, 160);  // c = 1, m = 0, y = 1: green
    EXPECT_LT(qRed(clamped), 60);
    EXPECT_LT(qBlue(clamped), 100);
    EXPECT_GT(qGreen(clamped), 100);
}

TEST_F(Drawing, CoordinateTurnsLandWhereTheCallersExpect) {
    // page_rotate on a w x h box: (90, h, 0), (180, w, h), (270, 0, w);
    // cmyk_strip's (90, 0, 0) after a translation.
    struct Case { const char* name; std::function<void(PdfEngine&)> turn; double px, py; double nx, ny; };
    const double w = 120, h = 80;  // box turned onto a page of its own
    // RotateCoords moves the origin to the given point and then turns the axes there. For "90" a
    // point (x, y) lands at (80 - y, x), so the block's centre (25, 20) lands at (60, 25), which
    // is (h - 20, 25). For "270" it lands at (y, 120 - x), which gives (20, 95).
    const Case cases[] = {
        // A 30 x 20 block at (10, 10) of the turned system.
        {"90", [&](PdfEngine& en) { en.RotateCoords(90, h, 0); }, h - 20, 25, 25, h - 20},
        {"180", [&](PdfEngine& en) { en.RotateCoords(180, w, h); }, w - 25, h - 20, 25, 20},
        {"270", [&](PdfEngine& en) { en.RotateCoords(270, 0, w); }, 20, w - 25, h - 20, 25},
        {"strip", [&](PdfEngine& en) { en.TranslateCoords(100, 0); en.RotateCoords(90); }, 80, 25, 25, 20},
        {"minus", [&](PdfEngine& en) { en.RotateCoords(-90, 0, 200); }, 20, 175, 175, 20},
    };
    // Each case has its own engine, so no turn carries over, but all of them write to the same
    // path. Only the last case's file is left after the loop.
    for (const Case& c : cases) {
        PdfEngine en;
        ASSERT_TRUE(en.CreateNewPDF(out));
        en.Append();
        en.SetPageWidth(200);
        en.SetPageHeight(200);
        c.turn(en);
        en.SetFillColor(0, 0, 0, 1);
        en.Rectangle(10, 10, 30, 20, 3);
        ASSERT_TRUE(en.CloseFile());
        QImage img = testsupport::render_page(out, 1);
        EXPECT_TRUE(dark(pdftest::pixel_at(img, c.px, c.py))) << c.name;
        EXPECT_TRUE(white(pdftest::pixel_at(img, c.nx, c.ny))) << c.name;
    }
    // The numbers of a quarter turn are exact.
    auto q = pdftest::open(out);
    // This reads the file left by "minus", so that case has to stay last in the table. Turning by
    // -90 about (0, 200) gives the matrix 0 -1 1 0 0 200. A cosine of 90 degrees computed in
    // floating point is about 6e-17 rather than 0, and must not show up in the output.
    EXPECT_NE(pdftest::page_content(*q, 1).find("0 -1 1 0 0 200 cm"), std::string::npos)
        << pdftest::page_content(*q, 1);
}

TEST_F(Drawing, RestoreUndoesColourWidthAndDash) {
    start();
    e.SetFillColor(1, 0, 0, 0);
    e.SetStrokeColor(0, 0, 0, 1);
    e.SetLineWidth(1);
    // Everything set above this line has to come back at the restore; everything set between the
    // two has to vanish.
    e.SaveGraphicState();
    e.SetFillColor(0, 1, 0, 0);
    e.SetLineWidth(20);
    // Were this dash to outlive the restore, the outline would have gaps of 30 points, which the
    // samples along the lower edge would show.
    e.SetLineDashPattern("2 30", 0);
    EXPECT_DOUBLE_EQ(e.GetLineWidth(), 20);
    e.RestoreGraphicState();
    EXPECT_DOUBLE_EQ(e.GetLineWidth(), 1);
    e.Rectangle(20, 20, 160, 160, 5);
    QImage img = finish();
    EXPECT_TRUE(cyan(pdftest::pixel_at(img, 100, 100)));
    // A 1 pt solid outline: dark along the whole edge, white just outside.
    for (double x : {30.0, 60.0, 95.0, 140.0})
        EXPECT_LT(qRed(pdftest::pixel_at(img, x, 20)), 128) << x;
    // A width of 20 left over from the inner state would paint from y = 10 to 30 and darken this
    // point; a width of 1 ends at 20.5 on one side and 19.5 on the other.
    EXPECT_TRUE(white(pdftest::pixel_at(img, 100, 14)));
}

TEST_F(Drawing, ColourSpaceNumberIsSavedWithTheStateAndResetByANewPage) {
    start();
    EXPECT_EQ(e.GetColorSpace(), 1);
    e.SaveGraphicState();
    e.SetColorSpace(0);
    EXPECT_EQ(e.GetColorSpace(), 0);
    e.RestoreGraphicState();
    EXPECT_EQ(e.GetColorSpace(), 1);
    // Set to something other than the starting value, so that the 1 read after Append can come
    // only from the reset.
    e.SetColorSpace(2);
    e.Append();
    EXPECT_EQ(e.GetColorSpace(), 1);
    finish();
}

TEST_F(Drawing, OutlineLeavesTheInsideWhiteAndShapesPaintTheirPath) {
    start();
    e.SetLineWidth(2);
    e.Rectangle(10, 10, 80, 80, 4);
    e.DrawCircle(150, 50, 30, 4);
    e.SetFillColor(0, 0, 0, 1);
    e.DrawCircle(50, 150, -30, 3);  // |r|
    e.DrawCircle(150, 150, 0, 3);   // nothing
    // The box is 80 wide, so the radius can be at most 40, and the shape becomes a circle about
    // (150, 150). The corner point (113, 113) is some 52 from that centre and so falls outside.
    e.RoundRect(110, 110, 80, 80, 500, 10);  // radius clamped, built only
    e.ClipPath(0, 10);
    // Fills the whole page, so what shows of it is exactly the clip area.
    e.Rectangle(0, 0, 200, 200, 3);
    QImage img = finish();
    EXPECT_TRUE(white(pdftest::pixel_at(img, 50, 50)));
    EXPECT_LT(qRed(pdftest::pixel_at(img, 10, 50)), 140);
    EXPECT_TRUE(white(pdftest::pixel_at(img, 150, 50)));
    EXPECT_LT(qRed(pdftest::pixel_at(img, 180, 50)), 140);
    EXPECT_TRUE(dark(pdftest::pixel_at(img, 50, 150)));
    EXPECT_TRUE(dark(pdftest::pixel_at(img, 150, 150)));  // clipped fill
    EXPECT_TRUE(white(pdftest::pixel_at(img, 113, 113)));  // rounded corner (clamped to a circle)
}

// Around (100, 100) the two rectangles wind twice in the same direction. The nonzero rule (mode 0)
// counts 2 as inside, the even-odd rule (mode 1) as outside. At (40, 40) the count is 1, which is
// inside under both.
TEST_F(Drawing, NonzeroAndEvenOddClipsDiffer) {
    for (int mode : {0, 1}) {
        PdfEngine en;
        ASSERT_TRUE(en.CreateNewPDF(out));
        en.Append();
        en.SetPageWidth(200);
        en.SetPageHeight(200);
        en.Rectangle(20, 20, 160, 160, 10);
        en.Rectangle(60, 60, 80, 80, 10);  // inside, same direction
        en.ClipPath(mode, 10);
        en.SetFillColor(0, 0, 0, 1);
        en.Rectangle(0, 0, 200, 200, 3);
        ASSERT_TRUE(en.CloseFile());
        QImage img = testsupport::render_page(out, 1);
        EXPECT_TRUE(dark(pdftest::pixel_at(img, 40, 40))) << mode;
        // One comparison serves both modes: the middle must be white exactly when the rule is
        // even-odd.
        EXPECT_EQ(white(pdftest::pixel_at(img, 100, 100)), mode == 1) << mode;
        EXPECT_TRUE(white(pdftest::pixel_at(img, 10, 10))) << mode;
    }
}

// PDF allows no state operators between the building of a path and its use, so a pending path has
// to be kept in page coordinates across the save, the move and the colour change. Both rectangles
// then end up in one clip.
TEST_F(Drawing, PendingPathSurvivesStateChangesAndClipsToTheUnion) {
    start();
    e.Rectangle(10, 10, 40, 40, 10);
    e.SaveGraphicState();
    e.TranslateCoords(100, 100);  // the path stays where it was built
    e.SetFillColor(0, 1, 0, 0);
    e.Rectangle(10, 10, 40, 40, 10);  // at (110, 110) on the page
    e.RestoreGraphicState();
    e.ClipPath(0, 10);
    e.SetFillColor(0, 0, 0, 1);
    e.Rectangle(0, 0, 200, 200, 3);
    QImage img = finish();
    EXPECT_TRUE(dark(pdftest::pixel_at(img, 30, 30)));
    EXPECT_TRUE(dark(pdftest::pixel_at(img, 130, 130)));
    // This point and the next lie between the two squares, inside their common bounding box. They
    // stay white only if the clip is the union and not the box around it.
    EXPECT_TRUE(white(pdftest::pixel_at(img, 80, 80)));
    EXPECT_TRUE(white(pdftest::pixel_at(img, 130, 30)));
}

// The arc call takes full width and height, so 100 by 100 means a radius of 50. The point (120,
// 120) is about 28 from the centre and inside the pie; (140, 140) is about 57 away and outside.
// The lines from and to the centre are what make it a pie, and ClipPath with 3 also fills the
// path.
TEST_F(Drawing, ArcsPiesAndChords) {
    start();
    e.SetFillColor(0, 0, 0, 1);
    e.MoveTo(100, 100);
    e.DrawArcEx(100, 100, 100, 100, 0, 90);  // pie of the upper-right quarter
    e.LineTo(100, 100);
    e.ClipPath(0, 3);
    QImage img = finish();
    EXPECT_TRUE(dark(pdftest::pixel_at(img, 120, 120)));
    EXPECT_TRUE(white(pdftest::pixel_at(img, 80, 80)));
    EXPECT_TRUE(white(pdftest::pixel_at(img, 120, 80)));
    EXPECT_TRUE(white(pdftest::pixel_at(img, 140, 140)));  // outside the radius of 50

    // Writes over the first file, which has already been rendered into img.
    PdfEngine en;
    ASSERT_TRUE(en.CreateNewPDF(out));
    en.Append();
    en.SetPageWidth(200);
    en.SetPageHeight(200);
    en.SetFillColor(0, 0, 0, 1);
    // Spans x from 20 to 180 and y from 60 to 140; the points at x = 185 and y = 145 lie just
    // beyond it.
    en.DrawChord(100, 100, 160, 80, 0, 360, 3);  // closed ellipse, full axes
    en.DrawChord(100, 100, 10, 10, 0, 180, 4);
    ASSERT_TRUE(en.CloseFile());
    QImage img2 = testsupport::render_page(out, 1);
    EXPECT_LT(qRed(pdftest::pixel_at(img2, 175, 100)), 40);
    EXPECT_TRUE(white(pdftest::pixel_at(img2, 185, 100)));
    EXPECT_TRUE(white(pdftest::pixel_at(img2, 100, 145)));
}

TEST_F(Drawing, DashAndNumbersAreWrittenPlainly) {
    start();
    // A dash is written when a stroke takes it.
    auto stroke = [this] {
        e.MoveTo(10, 10);
        e.LineTo(20, 10);
        e.StrokePath();
    };
    e.SetLineDashPattern("8.5 5.67", 0);
    stroke();
    e.SetLineDashPattern("8.5 0", 2);
    stroke();
    e.SetLineDashPattern("", 0);
    stroke();
    // Negative lengths are written without their sign, as [3 4]; the line width of -2 further down
    // likewise becomes "2 w".
    e.SetLineDashPattern("-3 -4", 1);
    stroke();
    e.SetLineDashPattern("0 0", 0);
    e.SetLineWidth(-2);
    // Numbers are written with at most four decimals, so both of these round to zero and the line
    // has to start with "0 0 m", without a minus sign. In the same way 123456789.123456 becomes
    // 123456789.1235.
    e.MoveTo(-0.00001, 1e-7);
    e.LineTo(123456789.123456, 0.5);
    e.StrokePath();
    e.StrokePath();  // empty: nothing
    finish();
    auto q = pdftest::open(out);
    std::string c = pdftest::page_content(*q, 1);
    for (const char* s : {"[8.5 5.67] 0 d", "[8.5 0] 2 d", "[] 0 d", "[3 4] 1 d", "2 w",
                          "0 0 m", "123456789.1235 0.5 l"})
        EXPECT_NE(c.find(s), std::string::npos) << s << "\n" << c;
    // No negative zero may be left, nor any exponent: PDF has no exponent notation for numbers, so
    // "1e-7" would not be read as one.
    EXPECT_EQ(c.find("-0 "), std::string::npos);
    EXPECT_EQ(c.find("e-"), std::string::npos);
    EXPECT_EQ(c.find("e+"), std::string::npos);
}

// Finite but absurd values (a measured size gone wrong, a runaway scale)
// must still give a file every reader parses: no number beyond what a
// reader holds, no integer beyond the integer range.
TEST_F(Drawing, HugeFiniteNumbersStillGiveAValidFile) {
    start();
    e.SetBBox(1, -1e300, 0, 1e300, 1e20);
    e.SetLineWidth(1e300);
    e.Rectangle(1e300, -1e300, 1e300, 5, 3);
    e.MoveTo(3e9, 1);
    e.LineTo(-3e9, 1);
    e.StrokePath();
    e.ApplyShading(e.CreateAxialShading(-1e300, 0, 1e300, 0, 1, 0xFF000000u, 0xFFu, true, true));
    e.ApplyShading(e.CreateRadialShading(0, 0, 1e300, 0, 0, 1, 1, 0xFF000000u, 0xFFu, true, true));
    e.SaveGraphicState();
    e.SetMatrix(pdf::PdfMatrix(1e200, 0, 0, 1e200, 1e300, 0));
    e.Rectangle(0, 0, 1, 1, 3);
    e.RestoreGraphicState();
    e.Append();
    // Puts the extreme value into the page's own size, which is stored in the page dictionary and
    // not in its content; it is checked through /MediaBox below.
    e.SetPageWidth(1e300);
    finish();
    auto q = pdftest::open(out);
    for (int page = 1; page <= 2; ++page) {
        const std::string c = pdftest::page_content(*q, page);
        // Finds the longest unbroken run of digits; a space, sign or decimal point starts the
        // count again. 1e300 written out in full would be a run of 301 digits.
        size_t run = 0, longest = 0;
        for (char ch : c) longest = std::max(longest, run = std::isdigit(static_cast<unsigned char>(ch)) ? run + 1 : 0);
        EXPECT_LE(longest, 20u) << c;
    }
    std::vector<QPDFObjectHandle> pages = q->getAllPages();
    // The vector counts from 0, so this is the second page. Item 2 of the box is its right edge,
    // which follows the page width.
    QPDFObjectHandle media = pages[1].getKey("/MediaBox");
    ASSERT_TRUE(media.isArray());
    EXPECT_GT(media.getArrayItem(2).getNumericValue(), 1e9);  // as large as a reader allows
}

TEST_F(Drawing, SingularMatrixIsAcceptedAndNothingBreaks) {
    start();
    // The determinant is 1 * 1 - 0.5 * 2 = 0, so the whole plane collapses onto a line and the
    // matrix has no inverse.
    EXPECT_TRUE(e.SetMatrix(pdf::PdfMatrix(1, 0.5, 2, 1, 0, 0)));
    e.Rectangle(0, 0, 10, 10, 3);   // not paintable: dropped
    // No shading has been created, so the number refers to nothing; what counts is that the file
    // still passes the checks in finish().
    e.ApplyShading(0);
    finish();
}

// ---- colour spaces -------------------------------------------------------

TEST_F(Drawing, SeparationAndDeviceNReadBackAndRender) {
    start();
    // Separation and DeviceN spaces share one numbering that starts at 0, hence 0 here and 1 for
    // the next.
    const int64_t sep = e.CreateSeparationCS("PANTONE 185 C", 1, -1, PdfEngine::CMYK(0, 232, 196, 0));
    ASSERT_EQ(sep, 0);
    // The function gets the tint t and has to leave four CMYK values. After the three zeros the
    // stack is t 0 0 0, and the roll makes it 0 0 0 t: the tint becomes black, which is why the
    // second square has to render dark.
    const int64_t devn = e.CreateDeviceNColorSpace({"Varnish"}, "{ 0 0 0 4 -1 roll }", 1, -1);
    ASSERT_EQ(devn, 1);
    EXPECT_TRUE(e.AddDeviceNSeparations(devn, {"Varnish"}, {sep}));
    // An unknown operator, a text that is no function and an empty list of names are each refused
    // with -1.
    EXPECT_EQ(e.CreateDeviceNColorSpace({"X"}, "{ foo }", 1, -1), -1);
    EXPECT_EQ(e.CreateDeviceNColorSpace({"X"}, "not a function", 1, -1), -1);
    EXPECT_EQ(e.CreateDeviceNColorSpace({}, "{ 0 0 0 }", 1, -1), -1);
    // With a count of 1 only the first byte is a tint; 255 is full strength.
    const uint8_t full[4] = {255, 0, 0, 0};
    EXPECT_EQ(e.SetExtColorSpace(sep), 0);
    e.SetFillColorEx(full, 1);
    e.Rectangle(10, 10, 50, 50, 3);
    EXPECT_EQ(e.SetExtColorSpace(devn), 0);
    e.SetFillColorEx(full, 1);
    e.Rectangle(100, 10, 50, 50, 3);
    // A number that was never handed out also drops the current selection, so the colour call
    // after it has no space to work with.
    EXPECT_EQ(e.SetExtColorSpace(7), -1);
    EXPECT_FALSE(e.SetFillColorEx(full, 1));  // no selection: nothing
    QImage img = finish();
    QRgb red = pdftest::pixel_at(img, 35, 35);
    EXPECT_GT(qRed(red), 180);
    EXPECT_LT(qGreen(red), 90);
    EXPECT_TRUE(dark(pdftest::pixel_at(img, 125, 35))) << rgb(pdftest::pixel_at(img, 125, 35));

    auto q = pdftest::open(out);
    QPDFObjectHandle cs = QPDFObjectHandle(q->getAllPages()[0]).getKey("/Resources").getKey("/ColorSpace");
    ASSERT_TRUE(cs.isDictionary());
    ASSERT_EQ(cs.getKeys().size(), 2u);
    bool saw_sep = false, saw_devn = false;
    // Resource names are up to the engine, so each space is recognised by its kind and not by its
    // key.
    for (auto& k : cs.getKeys()) {
        QPDFObjectHandle a = cs.getKey(k);
        std::string kind = a.getArrayItem(0).getName();
        if (kind == "/Separation") {
            saw_sep = true;
            EXPECT_EQ(a.getArrayItem(1).getName(), "/PANTONE 185 C");
            EXPECT_EQ(a.getArrayItem(2).getName(), "/DeviceCMYK");
            QPDFObjectHandle fn = a.getArrayItem(3);
            // Type 2 interpolates between two colours, and C1 is the one at full tint. Its item 1
            // is magenta: 232 / 255 is about 0.91.
            EXPECT_EQ(fn.getKey("/FunctionType").getIntValue(), 2);
            EXPECT_NEAR(fn.getKey("/C1").getArrayItem(1).getNumericValue(), 232 / 255.0, 1e-4);
        } else if (kind == "/DeviceN") {
            saw_devn = true;
            EXPECT_EQ(a.getArrayItem(1).getArrayItem(0).getName(), "/Varnish");
            // Type 4 is a PostScript calculator function. It is a stream, so its keys are read
            // through getDict().
            EXPECT_EQ(a.getArrayItem(3).getDict().getKey("/FunctionType").getIntValue(), 4);
            EXPECT_TRUE(a.getArrayItem(4).getKey("/Colorants").hasKey("/Varnish"));
        }
    }
    EXPECT_TRUE(saw_sep && saw_devn);
}

TEST_F(Drawing, SpotSpacesMadeOnEveryPageAreStoredOncePerFile) {
    // The same engine writes both documents, so the numbers and the stored spaces of the first
    // must not carry over into the second.
    for (int doc = 0; doc < 2; ++doc) {
        QString f = home.file(QString("spot%1.pdf").arg(doc));
        ASSERT_TRUE(e.CreateNewPDF(f));
        for (int p = 0; p < 3; ++p) {
            e.Append();
            const int64_t a = e.CreateSeparationCS("Gold", 1, -1, PdfEngine::CMYK(0, 50, 200, 30));
            const int64_t b = e.CreateSeparationCS("Silver", 1, -1, PdfEngine::CMYK(0, 0, 0, 90));
            EXPECT_EQ(a, 0);  // the same numbers in every document
            EXPECT_EQ(b, 1);
            const uint8_t v[4] = {255, 0, 0, 0};
            e.SetExtColorSpace(a);
            e.SetFillColorEx(v, 1);
            e.Rectangle(0, 0, 10, 10, 3);
            e.SetExtColorSpace(b);
            e.SetStrokeColorEx(v, 1);
            e.Rectangle(0, 0, 10, 10, 4);
        }
        ASSERT_TRUE(e.CloseFile());
        EXPECT_TRUE(testsupport::qpdf_check(f));
        // Counts the Separation arrays among all objects of the file. Three pages with two spaces
        // each must give 2, not 6.
        int seps = 0;
        auto q = pdftest::open(f);
        for (auto& o : q->getAllObjects())
            if (o.isArray() && o.getArrayNItems() > 0 && o.getArrayItem(0).isName() &&
                o.getArrayItem(0).getName() == "/Separation")
                ++seps;
        EXPECT_EQ(seps, 2) << doc;
    }
}

TEST_F(Drawing, SpotStrokeAfterProcessFillKeepsTheFill) {
    start();
    const int64_t s = e.CreateSeparationCS("Spot", 1, -1, PdfEngine::CMYK(0, 255, 0, 0));
    e.SetFillColor(1, 0, 0, 0);
    // Selecting the spot space and setting a stroke colour in it must leave the cyan fill set
    // before alone.
    e.SetExtColorSpace(s);
    const uint8_t v[4] = {255, 0, 0, 0};
    e.SetStrokeColorEx(v, 1);
    e.SetLineWidth(10);
    e.Rectangle(20, 20, 160, 160, 5);
    QImage img = finish();
    EXPECT_TRUE(cyan(pdftest::pixel_at(img, 100, 100))) << rgb(pdftest::pixel_at(img, 100, 100));
    // The 10 point outline covers y from 15 to 25, so this is the middle of the stroke; the spot
    // is pure magenta, high in red and low in green.
    QRgb edge = pdftest::pixel_at(img, 100, 20);
    EXPECT_GT(qRed(edge), 150);
    EXPECT_LT(qGreen(edge), 100);
}

// A NaN or infinite alpha is a bad argument, not a transparent state: it
// is refused, and what follows is painted as before.
TEST_F(Drawing, NonFiniteAlphasAreRefused) {
    start();
    const double bad[] = {std::nan(""), INFINITY, -INFINITY};
    for (double v : bad) {
        // Two separate states, so that each alpha is refused on its own account and not because of
        // the other.
        pdf::PdfExtGState fill, stroke;
        fill.FillAlpha = v;
        stroke.StrokeAlpha = v;
        EXPECT_LT(e.CreateExtGState(fill), 0) << v;
        EXPECT_LT(e.CreateExtGState(stroke), 0) << v;
        // The negative result goes straight in, as it would from a caller who does not check it,
        // and has to be refused as well.
        EXPECT_FALSE(e.SetExtGState(e.CreateExtGState(fill)));
    }
    e.SetFillColor(0, 0, 0, 1);
    e.Rectangle(0, 0, 100, 100, 3);
    const QImage img = finish();
    EXPECT_TRUE(dark(pdftest::pixel_at(img, 50, 50))) << rgb(pdftest::pixel_at(img, 50, 50));
    auto q = pdftest::open(out);
    EXPECT_EQ(pdftest::count_objects(out, "/Type", "/ExtGState"), 0);
}

TEST_F(Drawing, ExtGStatesAreDeduplicatedAndHoldOnlyTheirFields) {
    start();
    pdf::PdfExtGState g;
    g.FillAlpha = 1.5;  // clamped
    g.OverPrintFill = true;
    // The same fields twice must give the same number; h differs and must get its own.
    const int64_t a = e.CreateExtGState(g);
    const int64_t b = e.CreateExtGState(g);
    EXPECT_EQ(a, b);
    pdf::PdfExtGState h;
    h.OverPrintMode = 1;
    h.StrokeAlpha = 0.25;
    const int64_t c = e.CreateExtGState(h);
    EXPECT_NE(a, c);
    // Each is written when something painted takes it.
    EXPECT_TRUE(e.SetExtGState(a));
    e.Rectangle(10, 10, 20, 20, 3);
    EXPECT_TRUE(e.SetExtGState(c));
    e.Rectangle(40, 10, 20, 20, 3);
    EXPECT_FALSE(e.SetExtGState(9));
    finish();
    auto q = pdftest::open(out);
    QPDFObjectHandle gs = QPDFObjectHandle(q->getAllPages()[0]).getKey("/Resources").getKey("/ExtGState");
    ASSERT_EQ(gs.getKeys().size(), 2u);
    for (auto& k : gs.getKeys()) {
        QPDFObjectHandle d = gs.getKey(k);
        // Only g sets a fill alpha, so /ca tells the two apart. A key missing from such a
        // dictionary leaves that parameter as it was, so writing fields nobody set would change
        // the state behind the caller's back.
        if (d.hasKey("/ca")) {
            EXPECT_EQ(d.getKey("/ca").getNumericValue(), 1);
            EXPECT_TRUE(d.getKey("/op").getBoolValue());
            EXPECT_FALSE(d.hasKey("/CA"));
            EXPECT_FALSE(d.hasKey("/OPM"));
        } else {
            EXPECT_EQ(d.getKey("/OPM").getIntValue(), 1);
            EXPECT_EQ(d.getKey("/CA").getNumericValue(), 0.25);
            EXPECT_FALSE(d.hasKey("/op"));
        }
    }
}

// ---- shadings --------------------------------------------------------------

TEST_F(Drawing, AxialShadingPaintsInTheSystemOfItsCreation) {
    start();
    // Made in page coordinates, applied after a move and a turn.
    const int64_t sh = e.CreateAxialShading(40, 100, 160, 100, 1.0, PdfEngine::CMYK(255, 0, 0, 0),
                                            PdfEngine::CMYK(0, 0, 255, 0), false, false);
    ASSERT_GE(sh, 0);
    e.SaveGraphicState();
    e.TranslateCoords(100, 100);
    e.RotateCoords(30);
    // The box is centred on the new origin, (100, 100) on the page, and turned by 30 degrees with
    // it. The gradient has to stay level, from x = 40 to x = 160, because it was made before the
    // move.
    e.Rectangle(-80, -30, 160, 60, 10);
    e.ClipPath(0, 10);
    EXPECT_TRUE(e.ApplyShading(sh));
    e.RestoreGraphicState();
    QImage img = finish();
    EXPECT_TRUE(near(pdftest::pixel_at(img, 45, 100), reference(1, 0, 0, 0), 20)) << rgb(pdftest::pixel_at(img, 45, 100));
    EXPECT_TRUE(near(pdftest::pixel_at(img, 155, 100), reference(0, 0, 1, 0), 20)) << rgb(pdftest::pixel_at(img, 155, 100));
    // Halfway along the axis, so half of each end colour; the two points before it lie about 4
    // percent in from either end.
    EXPECT_TRUE(near(pdftest::pixel_at(img, 100, 100), reference(0.5, 0, 0.5, 0), 20)) << rgb(pdftest::pixel_at(img, 100, 100));
    EXPECT_TRUE(white(pdftest::pixel_at(img, 20, 100)));  // outside the turned clip
    EXPECT_TRUE(white(pdftest::pixel_at(img, 100, 170)));
}

TEST_F(Drawing, ShadedTextFarFromTheOriginFollowsItsGradient) {
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    e.SetPageWidth(700);
    e.SetPageHeight(600);
    // Made in page coordinates over the line's extent, applied after a move
    // and a turn, through a glyph clip.
    const int64_t sh = e.CreateAxialShading(400, 450, 640, 450, 1.0, PdfEngine::CMYK(255, 255, 0, 0),
                                            PdfEngine::CMYK(0, 255, 255, 0), true, true);
    e.SaveGraphicState();
    e.TranslateCoords(520, 450);
    e.RotateCoords(10);
    ASSERT_GE(e.SetFont("DejaVu Sans", 734003200, 60), 0);
    // Mode 7 paints no glyphs but adds them to the clip, so the colour seen in the letters comes
    // from the shading alone.
    e.SetTextDrawMode(7);
    e.WriteText(-120, -20, "HHHHH");
    EXPECT_TRUE(e.ApplyShading(sh));
    e.RestoreGraphicState();
    QImage img = finish();
    // Both start beyond the opposite side, so the first dark pixel sets them both; if there is
    // none, right stays below left and the ASSERT after the loop fails.
    int left = img.width(), right = -1;
    QRgb left_c = 0, right_c = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            if (qRed(c) + qGreen(c) + qBlue(c) > 450) continue;  // paper and light edges
            if (x < left) { left = x; left_c = c; }
            if (x > right) { right = x; right_c = c; }
        }
    ASSERT_GT(right, left);
    // The fullest-painted pixel near each end of the line.
    auto deepest = [&](int x0, int x1) {
        QRgb best = qRgb(255, 255, 255);
        for (int y = 0; y < img.height(); ++y)
            for (int x = x0; x <= x1; ++x) {
                QRgb c = img.pixel(x, y);
                if (qRed(c) + qGreen(c) + qBlue(c) < qRed(best) + qGreen(best) + qBlue(best)) best = c;
            }
        return best;
    };
    // The outermost pixels are blended with the paper, so the darkest one within 13 columns stands
    // for the end colour. Over 240 points of gradient, 12 is only 5 percent, which keeps it close
    // to that end.
    left_c = deepest(left, left + 12);
    right_c = deepest(right - 12, right);
    // The page is rendered at one pixel per point, so image columns compare directly with page x.
    EXPECT_NEAR(left, 400, 12);
    EXPECT_NEAR(right, 640, 12);
    EXPECT_TRUE(near(left_c, reference(1, 1, 0, 0), 45)) << rgb(left_c);
    EXPECT_TRUE(near(right_c, reference(0, 1, 1, 0), 45)) << rgb(right_c);
}

TEST_F(Drawing, RadialShadingRings) {
    start();
    // Two circles about the same centre, radius 80 in the first colour and radius 0 in the second.
    // At (177, 100) the distance is 77, close to the outer colour; (101, 101) is nearly at the
    // centre.
    const int64_t sh = e.CreateRadialShading(100, 100, 80, 100, 100, 0, 1.0,
                                             PdfEngine::CMYK(0, 255, 255, 0),
                                             PdfEngine::CMYK(255, 255, 0, 0), false, false);
    // The clip is the whole page, so white beyond radius 80 comes from the shading ending there
    // and not from the clip.
    e.Rectangle(0, 0, 200, 200, 10);
    e.ClipPath(0, 10);
    e.ApplyShading(sh);
    QImage img = finish();
    EXPECT_TRUE(near(pdftest::pixel_at(img, 101, 101), reference(1, 1, 0, 0), 20)) << rgb(pdftest::pixel_at(img, 101, 101));
    EXPECT_TRUE(near(pdftest::pixel_at(img, 177, 100), reference(0, 1, 1, 0), 25)) << rgb(pdftest::pixel_at(img, 177, 100));
    EXPECT_TRUE(white(pdftest::pixel_at(img, 190, 100)));  // beyond circle 1, not extended
    EXPECT_TRUE(white(pdftest::pixel_at(img, 10, 10)));
}

TEST_F(Drawing, EqualShadingsShareOneResourceAndHandlesEndWithThePage) {
    start();
    const int64_t a = e.CreateAxialShading(0, 0, 100, 0, 1, 0, 255, true, true);
    const int64_t b = e.CreateAxialShading(0, 0, 100, 0, 1, 0, 255, true, true);
    const int64_t z = e.CreateAxialShading(5, 5, 5, 5, 1, 0, 255, false, false);  // zero length
    e.Rectangle(0, 0, 50, 50, 10);
    e.ClipPath(0, 10);
    EXPECT_TRUE(e.ApplyShading(a));
    EXPECT_TRUE(e.ApplyShading(b));
    EXPECT_TRUE(e.ApplyShading(z));
    e.Append();
    // Shading numbers hold only for the page they were made on; a new page makes them invalid.
    EXPECT_FALSE(e.ApplyShading(a));
    finish();
    EXPECT_EQ(pdftest::count_objects(out, "/ShadingType", "/x"), 0);
    auto q = pdftest::open(out);
    QPDFObjectHandle sh = QPDFObjectHandle(q->getAllPages()[0]).getKey("/Resources").getKey("/Shading");
    // The two equal shadings share one entry, and the zero length one adds none although applying
    // it succeeded.
    EXPECT_EQ(sh.getKeys().size(), 1u);
}

}  // namespace
