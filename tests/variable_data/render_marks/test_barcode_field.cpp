#include <gtest/gtest.h>

#include <functional>
#include <qpdf/Pl_Buffer.hh>

#include "marks_fixture.h"
#include "platform/barcode/barcode_generator.h"
#include "variable_data/render/barcode_field.h"

using namespace marks_test;
using vd::render::write_var_barcode;

namespace {

const QString kBlackBars = "None,0 0 0 1,.25,100,100,0";

class BarcodeField : public MarksFixture {};

struct TypeCase {
    const char* type;
    std::int64_t symbology;
    const char* text;
    const char* width;    // Max.Wd, points
    const char* leading;  // Leading cell
    const char* expected;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.type; }

class BarcodeTypes : public MarksFixture, public ::testing::WithParamInterface<TypeCase> {};

// Each barcode type is drawn from its row as vectors and reads back.
TEST_P(BarcodeTypes, RowDrawsADecodableVectorSymbol) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(vd::render::barcode_symbology(QString::fromLatin1(c.type).toUpper()), c.symbology);
    row({c.type, "100", "300", "LB", "0", c.width, c.leading, c.text, "DejaVu Sans*Normal", "10,0,4",
         kBlackBars});
    write_var_barcode(ctx, c.symbology);
    EXPECT_TRUE(run.error_lines.isEmpty()) << run.error_lines.join('\n').toStdString();
    finish();
    EXPECT_EQ(xobjects(out).images, 0);
    if (c.symbology == barcode::kDataMatrix) EXPECT_EQ(dmtx(), c.expected);
    else EXPECT_EQ(zbar(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, BarcodeTypes,
    ::testing::Values(TypeCase{"Code 128", 20, "Card [x] 42", "300", "80", "Card  42"},
                      TypeCase{"EAN 13", 13, "400638133393", "250", "80", "4006381333931"},
                      TypeCase{"UPC A", 34, "01234567890", "250", "80", "0012345678905"},
                      TypeCase{"Code 39", 8, "KELVORY-39", "300", "80", "KELVORY-39"},
                      TypeCase{"Code i25", 3, "12345678", "250", "80", "12345678"},
                      TypeCase{"QR Code", 58, "A|B", "150", "3", "A\nB"},
                      TypeCase{"Data Matrix", 71, "Kelvory|DM", "150", "0", "Kelvory\nDM"}),
    [](const ::testing::TestParamInfo<TypeCase>& i) {
        std::string s = i.param.type;
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    });

// "|" becomes a line feed only in the 2-D types that carry text lines.
TEST_F(BarcodeField, BarInCode128IsKept) {
    row({"Code 128", "100", "300", "LB", "0", "300", "80", "A|B", "DejaVu Sans*Normal", "0,0,0",
         kBlackBars});
    write_var_barcode(ctx, 20);
    finish();
    EXPECT_EQ(zbar(), "A|B");
}

// Counts the Zint unit cells of a 2-D symbol drawn with its lower left
// corner at (left, bottom) and width w whose rendering disagrees with the
// generator's rectangles.
int mismatched_cells(const barcode::BarcodeGenerator& gen, double left,
                     double top, double w, const std::function<bool(double, double)>& is_dark,
                     const std::function<bool(double, double)>& is_white, int* cells) {
    const barcode::Vector& v = *gen.GetVector();
    const double sx = w / v.width;
    int wrong = 0;
    *cells = 0;
    for (double vy = 0.5; vy < v.height; vy += 1)
        for (double vx = 0.5; vx < v.width; vx += 1) {
            bool covered = false;
            for (const auto& r : v.rectangles)
                if (vx > r.x && vx < r.x + r.width && vy > r.y && vy < r.y + r.height) covered = true;
            const double x = left + vx * sx, y = top - vy * sx;
            ++*cells;
            if (covered ? !is_dark(x, y) : !is_white(x, y)) ++wrong;
        }
    return wrong;
}

// PDF 417: the drawn symbol is Zint's rectangles scaled to the width, its
// top row at the top of the aligned box.
TEST_F(BarcodeField, Pdf417FollowsZintRectangles) {
    row({"PDF 417", "100", "300", "LB", "0", "300", "", "Kelvory PDF417", "", "0,0,0", kBlackBars});
    write_var_barcode(ctx, 55);
    finish();
    barcode::BarcodeGenerator gen;
    gen.SetSymbology(55);
    ASSERT_EQ(gen.Encode("Kelvory PDF417"), 0);
    const double H = 300.0 / gen.Width() * gen.Height();
    int cells = 0;
    const int wrong = mismatched_cells(
        gen, 100, 300 + H, 300, [&](double x, double y) { return dark(x, y); },
        [&](double x, double y) { return white(x, y); }, &cells);
    EXPECT_GT(cells, 1000);
    EXPECT_EQ(wrong, 0);
    const Box b = dark_box();
    EXPECT_NEAR(b.left, 100, 1);
    EXPECT_NEAR(b.right, 400, 1);
    EXPECT_NEAR(b.top, 300 + H, 1);
}

// The QR error-correction level from the Leading cell: its first field cut
// to a whole number, only from 1 to 4; the symbol drawn is Zint's for it.
TEST_F(BarcodeField, QrErrorCorrectionLevelFromLeading) {
    struct Case {
        const char* leading;
        int level;  // 0: the encoder's own choice
    } cases[] = {{"3", 3}, {"1", 1}, {"1.9", 1}, {"2.9", 2}, {"3,abc", 3}, {"4", 4}, {"0", 0}, {"5", 0}, {"", 0}};
    const QString text = "Error correction 0123456789";
    for (const Case& c : cases) {
        open_page();
        row({"QR Code", "100", "300", "LB", "0", "200", c.leading, text, "", "0,0,0", kBlackBars});
        write_var_barcode(ctx, 58);
        finish();
        barcode::BarcodeGenerator gen;
        gen.SetSymbology(58);
        if (c.level) gen.SetOption1(c.level);
        ASSERT_EQ(gen.Encode(text), 0);
        int cells = 0;
        const int wrong = mismatched_cells(
            gen, 100, 500, 200, [&](double x, double y) { return dark(x, y); },
            [&](double x, double y) { return white(x, y); }, &cells);
        EXPECT_EQ(wrong, 0) << c.leading;
    }
}

// A linear symbol's outer bar edges lie exactly the width apart, the bars
// standing on the placement point (empty Align).
TEST_F(BarcodeField, Code128SpansItsWidthInMillimetres) {
    open_page(595.28, 841.89, "mm");
    row({"Code 128", "20", "30", "", "0", "50", "10", "SPAN-50", "", "0,0,0", kBlackBars});
    write_var_barcode(ctx, 20);
    dpi = 288;
    finish();
    const Box b = dark_box();
    const double mm = 72 / 25.4;
    EXPECT_NEAR(b.left, 56.69, 0.3);
    EXPECT_NEAR(b.right - b.left, 50 * mm, 0.5);
    EXPECT_NEAR(b.bottom, 85.04, 0.3);
    EXPECT_NEAR(b.top - b.bottom, 28.35, 0.3);
}

// EAN 13 with "LB": ordinary bars from the placement point up to H, the
// guard bars below it, and the digits in three groups under the symbol.
TEST_F(BarcodeField, Ean13HangsFromTheTopOfItsBars) {
    row({"EAN 13", "100", "300", "LB", "0", "200", "100", "400638133393", "DejaVu Sans*Normal",
         "12,0,0", kBlackBars});
    write_var_barcode(ctx, 13);
    dpi = 288;
    finish();
    barcode::BarcodeGenerator gen;
    gen.SetSymbology(13);
    ASSERT_EQ(gen.Encode("400638133393"), 0);
    const auto& r = gen.GetVector()->rectangles;
    const double sx = 200.0 / (r.back().x - r.front().x + r.back().width);
    const double sy = 100.0 / r[r.size() - 3].height;
    // An ordinary data bar: the fourth rectangle.
    const auto& bar = r[3];
    ASSERT_LT(bar.height, r[0].height);
    const double cx = 100 + (bar.x - r[0].x + bar.width / 2) * sx;
    EXPECT_TRUE(dark(cx, 300.5));
    EXPECT_TRUE(dark(cx, 399.5));
    EXPECT_TRUE(white(cx, 299.0));
    EXPECT_TRUE(white(cx, 401.0));
    // The left guard bar reaches below the placement point.
    const double gx = 100 + r[0].width / 2 * sx;
    EXPECT_TRUE(dark(gx, 400 - r[0].height * sy + 1));
    const QString text = testsupport::page_text(out, 1);
    EXPECT_TRUE(text.contains("006381")) << text.toStdString();
    EXPECT_TRUE(text.contains("333931"));
}

// The background box of an EAN symbol lies behind the bars, from the
// margin below the ordinary bars to the margin above their top; the
// overprint goes into the state after the box.
TEST_F(BarcodeField, EanBackgroundAndOverprint) {
    row({"EAN 13", "100", "300", "LB", "0", "200", "100", "400638133393", "", "0,5,0",
         "1 0 0 0,0 0 0 1,.25,100,100,1"});
    write_var_barcode(ctx, 13);
    finish();
    EXPECT_TRUE(cyan(97, 297));
    EXPECT_TRUE(cyan(97, 403));
    EXPECT_TRUE(cyan(303, 403));
    EXPECT_TRUE(white(97, 293));
    EXPECT_TRUE(white(97, 407));
    QPDF q;
    q.processFile(out.toLocal8Bit().constData());
    auto page = QPDFPageDocumentHelper(q).getAllPages()[0];
    Pl_Buffer buf("content");
    page.pipeContents(&buf);
    auto bytes = buf.getBufferSharedPointer();
    const std::string content(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
    const auto first_re = content.find("f*");  // the box is filled first
    const auto gs = content.find(" gs");
    ASSERT_NE(first_re, std::string::npos) << content;
    ASSERT_NE(gs, std::string::npos) << content;
    EXPECT_LT(first_re, gs) << content.substr(0, 200);
    auto states = page.getAttribute("/Resources", false).getKey("/ExtGState");
    bool op = false;
    for (auto& k : states.getKeys()) {
        auto st = states.getKey(k);
        if (st.hasKey("/OP") && st.getKey("/OP").getBoolValue() && st.getKey("/OPM").getIntValue() == 1)
            op = true;
    }
    EXPECT_TRUE(op);
}

// A square-only Data Matrix with its own height: drawn at the width's
// scale from the top of the bar area, so it reaches below the placement
// point.
TEST_F(BarcodeField, DataMatrixWithHeightHangsFromTheTop) {
    row({"Data Matrix", "100", "300", "LB", "0", "100", "50", "DM", "", "0,0,0", kBlackBars});
    write_var_barcode(ctx, 71);
    finish();
    const Box b = dark_box();
    EXPECT_NEAR(b.top, 350, 1);
    EXPECT_NEAR(b.bottom, 250, 1);
    EXPECT_NEAR(b.right - b.left, 100, 1);
}

// The text of a linear symbol: its top the gap below the background
// box, centred under the symbol.
TEST_F(BarcodeField, TextUnderTheSymbol) {
    row({"Code 128", "100", "300", "LB", "0", "200", "50", "TEXT", "DejaVu Sans*Normal", "12,3,7",
         kBlackBars});
    write_var_barcode(ctx, 20);
    finish();
    for (double y = 290.6; y < 299.6; y += 1)
        for (double x = 100; x < 300; x += 2) ASSERT_TRUE(white(x, y)) << x << "," << y;
    const Box text = box_of([](QRgb c) { return qGray(c) < 128; });
    EXPECT_LT(text.bottom, 285);
    EXPECT_GT(text.bottom, 270);
    EXPECT_TRUE(testsupport::page_text(out, 1).contains("TEXT"));
}

// Code 39 writes its text without the start and stop asterisks.
TEST_F(BarcodeField, Code39TextHasNoAsterisks) {
    row({"Code 39", "100", "300", "LB", "0", "250", "60", "ABC", "DejaVu Sans*Normal", "10,0,0",
         kBlackBars});
    write_var_barcode(ctx, 8);
    finish();
    const QString text = testsupport::page_text(out, 1).trimmed();
    EXPECT_EQ(text, "ABC");
}

// A text the encoder refuses gives one error line naming card and row,
// and draws nothing.
TEST_F(BarcodeField, RefusedTextIsAnErrorLineAndDrawsNothing) {
    struct Bad {
        std::int64_t symbology;
        const char* text;
        const char* message;
    } cases[] = {
        {13, "40063A", "Invalid character"},
        {13, "4006381333932", "check digit"},
        {3, "", "No input data"},
    };
    for (const Bad& b : cases) {
        run.error_lines.clear();
        rows({{"Code 128"}, {"Code 128"}, {"Code 128"},
              {"EAN 13", "100", "300", "LB", "0", "200", "80", b.text, "", "10,2,0",
               "1 0 0 0,0 0 0 1,.25,100,100,0"}},
             3);
        run.cv = 7;
        write_var_barcode(ctx, b.symbology);
        ASSERT_EQ(run.error_lines.size(), 1) << b.text;
        EXPECT_TRUE(run.error_lines[0].startsWith("Card 7 Line 4 : Error ")) << run.error_lines[0].toStdString();
        EXPECT_TRUE(run.error_lines[0].contains(b.message)) << run.error_lines[0].toStdString();
    }
    finish();
    EXPECT_TRUE(blank());
}

// Copies from an X text with a suffix: count, steps without their sign.
TEST_F(BarcodeField, CopySuffixDrawsStepsWithoutSign) {
    for (const char* x : {"100+3,120,0", "100+3,-120,0"}) {
        open_page();
        row({"Code 128", x, "300", "LB", "0", "100", "40", "C", "", "0,0,0", kBlackBars});
        write_var_barcode(ctx, 20);
        finish();
        for (double left : {100.0, 220.0, 340.0}) {
            EXPECT_TRUE(dark(left + 0.6, 320)) << x << " " << left;
            EXPECT_TRUE(white(left - 1, 320)) << x << " " << left;
        }
        EXPECT_TRUE(white(461, 320));
    }
    for (const char* x : {"100+0,120,0", "100+abc"}) {
        open_page();
        row({"Code 128", x, "300", "LB", "0", "100", "40", "C", "", "0,0,0", kBlackBars});
        write_var_barcode(ctx, 20);
        finish();
        EXPECT_TRUE(blank()) << x;
    }
}

// Background box around the bars by the margin, in its own colour, under
// the bars; alignment "CC" and rotation about the placement point.
TEST_F(BarcodeField, BackgroundBoxAlignAndRotation) {
    row({"QR Code", "300", "400", "CC", "90", "100", "1", "Box", "", "0,10,0",
         "1 0 0 0,0 0 0 1,.25,100,100,0"});
    write_var_barcode(ctx, 58);
    finish();
    // The box reaches 10 points beyond the 100 x 100 symbol centred on (300, 400).
    EXPECT_TRUE(cyan(300 - 55, 400));
    EXPECT_TRUE(cyan(300 + 55, 400));
    EXPECT_TRUE(cyan(300, 400 - 55));
    EXPECT_TRUE(white(300 - 62, 400));
    EXPECT_TRUE(white(300, 400 + 62));
    const Box b = box_of([](QRgb c) { return qGray(c) < 60; });
    EXPECT_NEAR(b.left, 250, 1.5);
    EXPECT_NEAR(b.right, 350, 1.5);
    EXPECT_NEAR(b.bottom, 350, 1.5);
    EXPECT_NEAR(b.top, 450, 1.5);
}

// Angle 90 turns the symbol about its placement point: a linear symbol
// standing on it then runs upward and lies to its left.
TEST_F(BarcodeField, AngleTurnsAboutThePlacementPoint) {
    row({"Code 128", "300", "200", "LB", "90", "200", "50", "TURN", "", "0,0,0", kBlackBars});
    write_var_barcode(ctx, 20);
    finish();
    const Box b = dark_box();
    EXPECT_NEAR(b.left, 250, 1);
    EXPECT_NEAR(b.right, 300, 1);
    EXPECT_NEAR(b.bottom, 200, 1);
    EXPECT_NEAR(b.top, 400, 1);
    EXPECT_EQ(zbar(), "TURN");
}

// A spot bar colour the colour list does not hold is reported; the bars
// are drawn black so the symbol stays readable.
TEST_F(BarcodeField, UnknownSpotBarColourIsReported) {
    row({"Code 128", "100", "300", "LB", "0", "300", "80", "SPOT", "", "0,0,0",
         "None,S-Nowhere,.25,100,100,0"});
    write_var_barcode(ctx, 20);
    ASSERT_EQ(run.error_lines.size(), 1);
    EXPECT_EQ(run.error_lines[0], "Card 1 Line 1 : Spot colour Nowhere not found");
    finish();
    EXPECT_EQ(zbar(), "SPOT");
}

// The X cell is filled from the record for every card.
TEST_F(BarcodeField, PositionComesFromTheRecord) {
    run.head = QStringList{"xpos"};
    run.var_data = "-150";
    run.data_file = "data.txt";
    row({"Data Matrix", "[xpos]", "-100", "LT", "0", "50", "0", "D", "", "0,0,0", kBlackBars});
    write_var_barcode(ctx, 71);
    finish();
    const Box b = dark_box();
    EXPECT_NEAR(b.left, 595.28 - 150, 1);
    EXPECT_NEAR(b.top, 841.89 - 100, 1);
}

}  // namespace

namespace {

// A spot bar colour of the colour list: the bars and the text in full tint
// of its colour space.
TEST_F(BarcodeField, SpotBarColour) {
    const std::int64_t h = pdf.CreateSeparationCS("Gold", 1, -1, pdf::PdfEngine::CMYK(0, 0, 255, 0));
    ASSERT_GE(h, 0);
    ctx.spots.names = QStringList{"Gold"};
    ctx.spots.handles = {h};
    row({"Code 128", "100", "300", "LB", "0", "300", "80", "GOLD", "", "0,0,0",
         "None,s-gold,.25,100,100,0"});
    write_var_barcode(ctx, 20);
    EXPECT_TRUE(run.error_lines.isEmpty());
    finish();
    const Box b = box_of([](QRgb c) { return qBlue(c) < 80 && qRed(c) > 200 && qGreen(c) > 200; });
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(b.left, 100, 1);
    EXPECT_NEAR(b.right, 400, 1);
    QPDF q;
    q.processFile(out.toLocal8Bit().constData());
    auto cs = QPDFPageDocumentHelper(q).getAllPages()[0].getAttribute("/Resources", false).getKey("/ColorSpace");
    ASSERT_TRUE(cs.isDictionary());
    bool separation = false;
    for (auto& k : cs.getKeys())
        if (cs.getKey(k).isArray() && cs.getKey(k).getArrayItem(0).getName() == "/Separation") separation = true;
    EXPECT_TRUE(separation);
}

}  // namespace

namespace {

// A text font that is not installed is reported once in the run; the text
// is still written, in a substitute.
TEST_F(BarcodeField, MissingTextFontIsReportedOnce) {
    row({"Code 128", "100", "300", "LB", "0", "300", "80", "FONT", "No Such Family*Normal", "10,0,2",
         kBlackBars});
    write_var_barcode(ctx, 20);
    write_var_barcode(ctx, 20);
    EXPECT_EQ(run.error_lines,
              QStringList{"Card 1 Line 1 : The font No Such Family is not installed; a substitute font is used."});
    finish();
    EXPECT_TRUE(testsupport::page_text(out, 1).contains("FONT"));
}

}  // namespace
