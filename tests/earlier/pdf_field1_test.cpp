// The earlier PDF-field renderer: a page of a PDF beside the first template
// placed at its size, anchor and alignment, once or as a row of copies, and
// reported when missing; one form object per file and page.

#include <gtest/gtest.h>

#include "earlier/pdf_field1.h"
#include "variable_data/render_marks/marks_fixture.h"

using namespace marks_test;

namespace {

class PdfField1 : public MarksFixture {
protected:
    // part.pdf beside the template: page 1 black all over, page 2 black on
    // its left half; 200 x 100 points.
    void SetUp() override
    {
        MarksFixture::SetUp();
        pdf::PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(QDir(job_dir()).filePath("part.pdf")));
        for (int i = 1; i <= 2; ++i) {
            e.Append();
            e.SetPageWidth(200);
            e.SetPageHeight(100);
            e.SetFillColor(0, 0, 0, 1);
            e.Rectangle(0, 0, i == 1 ? 200 : 100, 100, 3);
        }
        ASSERT_TRUE(e.CloseFile());
    }
    void place(const QString& x, const QString& y, const QString& align, const QString& w, const QString& h,
               const QString& text, const QString& zod = QString())
    {
        open_page();
        row({"PDF", x, y, align, "0", w, h, text, zod, "", ""});
        earlier::write_var_cpdf(ctx);
        finish();
    }
};

}  // namespace

TEST_F(PdfField1, SizeFromEitherSideOrBothAndThePageInBrackets)
{
    struct Case {
        const char* w;
        const char* h;
        const char* zod;
        const char* text;
        double ew, eh;
    } cases[] = {
        {"100", "", "", "part.pdf", 100, 50},        // height from the proportions
        {"", "80", "", "part.pdf", 160, 80},         // width from them
        {"100", "100", "", "part.pdf", 100, 100},    // stretched to both
        {"100", "100", "Y", "part.pdf", 100, 50},    // kept in proportion inside both
        {"300", "60", "y", "part.pdf", 120, 60},
        {"100", "", "", "part.pdf(2)", 50, 50},      // the left half of page 2
        {"100", "", "", "part.pdf(0)", 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + c.w + "x" + c.h + c.zod);
        place("100", "100", "LB", c.w, c.h, c.text, c.zod);
        EXPECT_TRUE(run.error_lines.isEmpty());
        const Box b = dark_box();
        EXPECT_NEAR(b.left, 100, 1);
        EXPECT_NEAR(b.bottom, 100, 1);
        EXPECT_NEAR(b.right - b.left, c.ew, 1);
        EXPECT_NEAR(b.top - b.bottom, c.eh, 1);
    }
}

TEST_F(PdfField1, TheAnchorAndTheAlignLettersPlaceThePage)
{
    struct Case {
        const char* x;
        const char* y;
        const char* align;
        double left, bottom;
    } cases[] = {
        {"300", "400", "CC", 250, 375},
        {"300", "400", "RT", 200, 350},
        {"300", "400", "", 300, 400},
        {"300", "400", "QZ", 300, 400},
        {"-100", "-100", "LB", 595.28 - 100, 841.89 - 100},
        {"", "", "CC", 595.28 / 2 - 50, 841.89 / 2 - 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + "," + c.y + " " + c.align);
        place(c.x, c.y, c.align, "100", "", "part.pdf");
        const Box b = dark_box();
        EXPECT_NEAR(b.left, c.left, 1);
        EXPECT_NEAR(b.bottom, c.bottom, 1);
    }
}

TEST_F(PdfField1, ARowOfCopiesIsOneFormObject)
{
    place("50+3,120,10", "200", "LB", "100", "", "part.pdf");
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(dark(50 + 120 * k + 50, 200 + 10 * k + 25)) << k;
        EXPECT_TRUE(white(50 + 120 * k + 110, 200 + 10 * k + 25)) << k;
    }
    EXPECT_TRUE(white(50 + 120 * 3 + 50, 200 + 30 + 25));
    EXPECT_EQ(xobjects(out).forms, 1);
}

TEST_F(PdfField1, AMissingFileOrAPathIsReportedAndDrawsNothing)
{
    for (const char* name : {"absent.pdf", "job/part.pdf", "/etc/passwd"}) {
        run.error_lines.clear();
        place("100", "100", "LB", "100", "", name);
        EXPECT_TRUE(blank()) << name;
        ASSERT_EQ(run.error_lines.size(), 1) << name;
        EXPECT_EQ(run.error_lines[0], QStringLiteral("Card 1 : PDF ") + name + QStringLiteral(" not found"));
    }
    // A page the file lacks is reported too.
    run.error_lines.clear();
    place("100", "100", "LB", "100", "", "part.pdf(9)");
    EXPECT_TRUE(blank());
    EXPECT_EQ(run.error_lines.size(), 1);
    // An empty text, or one beginning with ".", draws and reports nothing.
    run.error_lines.clear();
    place("100", "100", "LB", "100", "", ".pdf");
    EXPECT_TRUE(blank());
    EXPECT_TRUE(run.error_lines.isEmpty());
}
