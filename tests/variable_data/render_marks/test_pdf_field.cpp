#include <gtest/gtest.h>

#include <qpdf/QPDFWriter.hh>

#include "marks_fixture.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"
#include "variable_data/render/pdf_field.h"

using namespace marks_test;
using vd::render::write_var_fpdf;
using vd::render::write_var_pdf;

namespace {

class PdfField : public MarksFixture {
protected:
    // src.pdf in the template folder: page 1 all black, page 2 black on its
    // left half only; both 200 x 100 points. rot.pdf: 595 x 842 all black
    // with /Rotate 90.
    void SetUp() override {
        MarksFixture::SetUp();
        make_source(QDir(job_dir()).filePath("src.pdf"), 200, 100, 2);
        make_source(QDir(job_dir()).filePath("rot.pdf"), 595, 842, 1);
        QPDF q;
        const QString rot = QDir(job_dir()).filePath("rot.pdf");
        q.processFile(rot.toLocal8Bit().constData());
        QPDFPageDocumentHelper(q).getAllPages()[0].getObjectHandle().replaceKey(
            "/Rotate", QPDFObjectHandle::newInteger(90));
        const QString tmp = rot + ".tmp";
        const QByteArray w_name = QFile::encodeName(tmp);  // the writer keeps the name it is given
        QPDFWriter w(q, w_name.constData());
        w.write();
        QFile::remove(rot);
        QFile::rename(tmp, rot);
    }
    static void make_source(const QString& file, double w, double h, int pages) {
        pdf::PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(file));
        for (int i = 1; i <= pages; ++i) {
            e.Append();
            e.SetPageWidth(w);
            e.SetPageHeight(h);
            e.SetFillColor(0, 0, 0, 1);
            e.Rectangle(0, 0, i == 1 ? w : w / 2, h, 3);
        }
        ASSERT_TRUE(e.CloseFile());
    }
    void pdf_row(const QString& x, const QString& y, const QString& align, const QString& w,
                 const QString& h, const QString& text, const QString& zod = "", const QString& angle = "0",
                 const QString& type = "PDF") {
        row({type, x, y, align, angle, w, h, text, zod, "0", ""});
    }
};

// Width from the height and the page's proportions; page numbers in brackets.
TEST_F(PdfField, PlacesThePageNamedWithItsSize) {
    struct Case {
        const char* text;
        const char* w;
        const char* h;
        double ew, eh;
        bool half;  // page 2
    } cases[] = {
        {"src.pdf", "0", "50", 100, 50, false},
        {"src.pdf(0)", "100", "", 100, 50, false},
        {"src.pdf(2)", "100", "0", 100, 50, true},
        {"src.pdf(2.7)", "100", "100", 100, 100, true},  // stretched
        {"src.pdf(2)", "100", "100", 100, 100, true},
    };
    for (const Case& c : cases) {
        open_page();
        pdf_row("100", "100", "LB", c.w, c.h, c.text);
        write_var_pdf(ctx);
        EXPECT_TRUE(run.error_lines.isEmpty()) << c.text;
        finish();
        const Box b = dark_box();
        EXPECT_NEAR(b.left, 100, 1) << c.text;
        EXPECT_NEAR(b.bottom, 100, 1) << c.text;
        EXPECT_NEAR(b.top - b.bottom, c.eh, 1) << c.text;
        EXPECT_NEAR(b.right - b.left, c.half ? c.ew / 2 : c.ew, 1) << c.text;
    }
}

// The proportional fit, and a page turned by a quarter counting as turned.
TEST_F(PdfField, FitAndRotatedPage) {
    pdf_row("100", "100", "LB", "100", "100", "src.pdf", "Y");
    write_var_pdf(ctx);
    finish();
    Box b = dark_box();
    EXPECT_NEAR(b.right - b.left, 100, 1);
    EXPECT_NEAR(b.top - b.bottom, 50, 1);

    open_page();
    pdf_row("100", "100", "LB", "0", "100", "rot.pdf");
    write_var_pdf(ctx);
    finish();
    b = dark_box();
    EXPECT_NEAR(b.right - b.left, 100.0 / 595 * 842, 1);
    EXPECT_NEAR(b.top - b.bottom, 100, 1);
}

// Anchor, alignment, rotation and the row of copies along the turned axis.
TEST_F(PdfField, AnchorAlignRotationAndCopies) {
    pdf_row("300", "400", "CC", "100", "50", "src.pdf");
    write_var_pdf(ctx);
    finish();
    Box b = dark_box();
    EXPECT_NEAR(b.left, 250, 1);
    EXPECT_NEAR(b.top, 425, 1);

    open_page();
    pdf_row("300", "400", "RT", "100", "50", "src.pdf", "", "90");
    write_var_pdf(ctx);
    finish();
    b = dark_box();  // in the turned frame the box lies at x in [-100, 0], y in [-50, 0]
    EXPECT_NEAR(b.left, 300, 1);
    EXPECT_NEAR(b.right, 350, 1);
    EXPECT_NEAR(b.bottom, 300, 1);
    EXPECT_NEAR(b.top, 400, 1);

    for (const char* x : {"100+3,120,0", "100+3,-120,0"}) {
        open_page();
        pdf_row(x, "100", "LB", "100", "50", "src.pdf", "", "90");
        write_var_pdf(ctx);
        finish();
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(dark(75, 100 + 120 * k + 50)) << x << k;
        EXPECT_TRUE(white(75, 100 + 360 + 50));
    }
    open_page();
    pdf_row("-20", "", "LB", "10", "10", "src.pdf");
    write_var_pdf(ctx);
    pdf_row("100+,5,5", "100", "LB", "10", "10", "src.pdf");
    write_var_pdf(ctx);
    finish();
    b = dark_box();
    EXPECT_NEAR(b.left, 595.28 - 20, 1);
    EXPECT_NEAR(b.bottom, 841.89 / 2, 1);
}

// Missing files and empty names.
TEST_F(PdfField, MissingFilesAndEmptyNames) {
    run.cv = 7;
    for (const char* silent : {"", ".pdf(1)"}) {
        pdf_row("100", "100", "LB", "10", "10", silent);
        write_var_pdf(ctx);
    }
    EXPECT_TRUE(run.error_lines.isEmpty());
    pdf_row("100", "100", "LB", "10", "10", "src(1)");
    write_var_pdf(ctx);
    pdf_row("100", "100", "LB", "10", "10", "x/../src.pdf(1)");
    write_var_pdf(ctx);
    pdf_row("100", "100", "LB", "10", "10", "src.pdf(5)");
    write_var_pdf(ctx);
    testsupport::write_file(QDir(job_dir()).filePath("fake.pdf"), "no pdf");
    pdf_row("100", "100", "LB", "10", "10", "fake.pdf");
    write_var_pdf(ctx);
    // A name that begins with "." and is more than an extension is missing.
    for (const char* dotted : {"../src.pdf(1)", "..", ".src.pdf"}) {
        pdf_row("100", "100", "LB", "10", "10", dotted);
        write_var_pdf(ctx);
    }
    // So is a link that leads out of the template's folder.
    ASSERT_TRUE(QFile::copy(QDir(job_dir()).filePath("src.pdf"), dir.filePath("outside.pdf")));
    ASSERT_TRUE(QFile::link(dir.filePath("outside.pdf"), QDir(job_dir()).filePath("link.pdf")));
    pdf_row("100", "100", "LB", "10", "10", "link.pdf");
    write_var_pdf(ctx);
    EXPECT_EQ(run.error_lines, (QStringList{"Card 7 : PDF src not found", "Card 7 : PDF x/../src.pdf not found",
                                            "Card 7 : PDF src.pdf(5) not found",
                                            "Card 7 : PDF fake.pdf(1) not found", "Card 7 : PDF ../src.pdf not found",
                                            "Card 7 : PDF .. not found", "Card 7 : PDF .src.pdf not found",
                                            "Card 7 : PDF link.pdf not found"}));
    finish();
    EXPECT_TRUE(blank());
}

// A page of a PDF that is there but cannot be carried into the output is
// reported as a page that cannot be read, not as a file that is missing;
// nothing is drawn.
TEST_F(PdfField, APageThatCannotBeReadIsReportedAsSuch) {
    ASSERT_TRUE(testsupport::write_file(QDir(job_dir()).filePath("bad.pdf"), testsupport::undecodable_content_pdf()));
    run.cv = 4;
    for (const char* text : {"bad.pdf", "bad.pdf(2)"}) {
        pdf_row("100", "100", "LB", "10", "10", text);
        write_var_pdf(ctx);
    }
    EXPECT_EQ(run.error_lines,
              (QStringList{"Card 4 : Page : 1 of PDF bad.pdf cannot be read", "Card 4 : PDF bad.pdf(2) not found"}));
    finish();
    EXPECT_TRUE(blank());
}

// A page placed on every card is one form object in the output.
TEST_F(PdfField, PageStoredOncePerDocument) {
    pdf_row("100", "100", "LB", "50", "25", "src.pdf(1)");
    for (int card = 0; card < 12; ++card) {
        if (card) pdf.Append();
        write_var_pdf(ctx);
    }
    finish();
    EXPECT_EQ(xobjects(out).forms, 1);
    EXPECT_EQ(testsupport::page_count(out), 12);
}

// "PDF Function": one import per distinct Text cell before the first card,
// placed on every card, sized from the recorded proportions.
TEST_F(PdfField, PdfFunctionImportsOnce) {
    rows({{"PDF Function", "100", "100", "LB", "0", "0", "50", "src.pdf(1)"},
          {"H_PDF Function", "100", "300", "LB", "0", "100", "0", "SRC.PDF(1)"},
          {"PDF Function", "100", "500", "LB", "0", "100", "50", "src.pdf(2)"},
          {"PDF", "1", "1", "LB", "0", "1", "1", "other.pdf"}});
    // Text cells differing only in letter case make one entry; the name
    // itself is tested as written.
    QFile::copy(QDir(job_dir()).filePath("src.pdf"), QDir(job_dir()).filePath("SRC.PDF"));
    vd::render::PdfFunctionPages pages;
    QString problem;
    ASSERT_TRUE(vd::render::prepare_pdf_functions(ctx, pages, &problem)) << problem.toStdString();
    EXPECT_EQ(pages.m_cpdfn, (QStringList{"src.pdf(1)", "src.pdf(2)"}));
    EXPECT_EQ(pages.m_cpdfp, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(pages.cpdf_width, (std::vector<double>{200, 200}));
    EXPECT_EQ(pages.cpdf_height, (std::vector<double>{100, 100}));
    for (int card = 0; card < 5; ++card) {
        if (card) pdf.Append();
        for (int r = 0; r < 3; ++r) {
            run.cr = r;
            write_var_fpdf(ctx, pages);
        }
    }
    EXPECT_TRUE(run.error_lines.isEmpty());
    finish();
    EXPECT_EQ(xobjects(out).forms, 2);
    EXPECT_TRUE(dark(150, 125));           // 100 x 50 from the height
    EXPECT_TRUE(white(205, 125));
    EXPECT_TRUE(dark(150, 325));           // 100 x 50 from the width
    EXPECT_TRUE(dark(120, 525));           // page 2: left half only
    EXPECT_TRUE(white(180, 525));

    // A file missing when the row is drawn.
    QFile::rename(QDir(job_dir()).filePath("src.pdf"), QDir(job_dir()).filePath("gone.pdf"));
    open_page();
    run.cv = 3;
    run.cr = 0;
    write_var_fpdf(ctx, pages);
    EXPECT_EQ(run.error_lines, QStringList{"Card 3 : PDF src.pdf not found"});

    // A file missing before the first card stops the preparation.
    EXPECT_FALSE(vd::render::prepare_pdf_functions(ctx, pages, &problem));
    EXPECT_EQ(problem, "PDF src.pdf not found");
}

}  // namespace
