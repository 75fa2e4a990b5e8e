// Damaged source files: pages whose streams cannot be decoded, form fields
// that make Poppler loop, contents with missing parts.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/pdf/pdf_engine.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"

using pdf::PdfEngine;

namespace {

class Damaged : public ::testing::Test {
protected:
    QString source(const char* name, const QByteArray& bytes) {
        const QString f = home.file(name);
        EXPECT_TRUE(testsupport::write_file(f, bytes));
        return f;
    }
    testsupport::TempHome home;
    QString out = home.file("out.pdf");
};

// Decided once: a page with a stream that cannot be decoded is refused when
// it is imported into a document that is written, as a whole page and as a
// template, so the written file always passes the check.
TEST_F(Damaged, APageWithAStreamThatCannotBeDecodedIsRefusedForAWrittenFile) {
    for (const auto& [name, bytes] : {std::pair{"content.pdf", testsupport::undecodable_content_pdf()},
                                      std::pair{"image.pdf", testsupport::undecodable_image_pdf()}}) {
        SCOPED_TRACE(name);
        const QString in = source(name, bytes);
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(in), 0);
        EXPECT_EQ(e.GetInPageCount(), 1);
        EXPECT_EQ(e.ImportPDFPage(1), -1);
        EXPECT_EQ(e.ImportPDFFile(1), 0);
        EXPECT_EQ(e.ImportPage(1), -1);
        // The boxes are still read.
        ASSERT_TRUE(e.GetInBBox(1, 4).has_value());
        EXPECT_EQ(e.GetInBBox(1, 4)->Right, 200);
        e.Append();
        ASSERT_TRUE(e.CloseFile());
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        EXPECT_EQ(testsupport::page_count(out), 1);
    }
}

// The viewer's document lives in memory and is never written: it takes the
// page and renders what can be drawn.
TEST_F(Damaged, TheViewerStillShowsAPageWithABrokenPicture) {
    const QString in = source("image.pdf", testsupport::undecodable_image_pdf());
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    ASSERT_GE(e.OpenImportFile(in), 0);
    EXPECT_EQ(e.ImportPDFFile(1), 1);
    const QImage img = e.RenderPagePicture(1, 200, 200);
    ASSERT_FALSE(img.isNull());
    // The blue square of the page's content is there.
    EXPECT_EQ(qBlue(img.pixel(60, 140)), 255);
    EXPECT_LT(qRed(img.pixel(60, 140)), 30);
}

// A valid 2.3 KB file whose unnamed form fields share their children makes
// Poppler build 2^20 fields when it reads the source's form; the layer's
// one-page copy has no form and renders at once.
TEST_F(Damaged, SharedUnnamedFormFieldsRenderWithinASecond) {
    const QByteArray bytes = testsupport::shared_unnamed_fields_pdf(20);
    ASSERT_LT(bytes.size(), 3000);
    const QString in = source("fields.pdf", bytes);
    QElapsedTimer timer;
    timer.start();
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    ASSERT_GE(e.OpenImportFile(in), 0);
    ASSERT_EQ(e.ImportPDFFile(1), 1);
    const QImage img = e.RenderPagePicture(1, 200, 200);
    QString text;
    EXPECT_TRUE(e.ExtractText(1, 0, pdf::PdfRect{0, 0, 200, 200}, text));
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(qBlue(img.pixel(60, 140)), 255);
    // Straight from the open file, as the viewer turns pages.
    timer.restart();
    PdfEngine viewer;
    ASSERT_GE(viewer.OpenImportFile(in), 0);
    const QImage shown = viewer.RenderInPagePicture(1, 200, 200);
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(qBlue(shown.pixel(60, 140)), 255);
    // A written copy of the page keeps its field and passes the check.
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_EQ(e.ImportPDFPage(1), 1);
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
}

// Missing objects in a page's contents array draw nothing and are not
// carried: the page imports and the output passes the check.
TEST_F(Damaged, MissingPartsOfTheContentsAreLeftOut) {
    testsupport::RawPdf p = testsupport::one_page_pdf("0 0 1 rg 20 20 80 80 re f");
    p.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [null 4 0 R 99 0 R 3 0 R] >>");
    const QString in = source("gaps.pdf", p.bytes());
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(in), 0);
    EXPECT_EQ(e.ImportPDFPage(1), 1);
    const int64_t t = e.ImportPage(1);
    ASSERT_GE(t, 0);
    e.Append();
    EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    const QImage img = testsupport::render_page(out, 2);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(qBlue(img.pixel(60, 140)), 255);
}

// A page whose /Resources is the file's page tree node is placed without
// resources, and a page refused beside it leaves the document whole: it is
// written (valid, the placed page drawn) or discarded without harm.
TEST_F(Damaged, APageTreeNodeAsResourcesLeavesTheDocumentWhole) {
    const QString in = source("tree.pdf", testsupport::page_tree_resources_pdf());
    for (bool write : {true, false}) {
        SCOPED_TRACE(write ? "written" : "discarded");
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(in), 0);
        ASSERT_EQ(e.GetInPageCount(), 2);
        const int64_t t = e.ImportPage(1);
        ASSERT_GE(t, 0);
        EXPECT_EQ(e.ImportPage(2), -1);
        e.Append();
        EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));
        EXPECT_EQ(e.ImportPDFPage(1), 2);
        EXPECT_EQ(e.ImportPDFPage(2), -1);
        if (!write) {
            e.FreePDF();
            continue;
        }
        ASSERT_TRUE(e.CloseFile());
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        ASSERT_EQ(testsupport::page_count(out), 2);
        for (int page : {1, 2}) {
            const QImage img = testsupport::render_page(out, page);
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(qBlue(img.pixel(60, 140)), 255) << page;
        }
    }
}

// A copy that fails halfway (the file cut short after its page was
// checked) refuses that import only: once the file is whole again its page
// imports, and the written document passes the check.
TEST_F(Damaged, ACopyThatFailsHalfwaySpoilsNoLaterImport) {
    // A picture of 160 KB, so that its data is read from the file when it
    // is copied, not from what was read before.
    testsupport::RawPdf p = testsupport::one_page_pdf("q 100 0 0 100 50 50 cm /Im0 Do Q 0 0 1 rg 20 20 80 80 re f",
                                                      "<< /XObject << /Im0 5 0 R >> >>");
    p.set(5, testsupport::RawPdf::stream("/Type /XObject /Subtype /Image /Width 400 /Height 400 "
                                         "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                         std::string(400 * 400, '\x80')));
    const QByteArray bytes = p.bytes();
    const QString in = source("cut.pdf", bytes);
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(in), 0);
    ASSERT_GE(e.ImportPage(1), 0);  // the page's streams are checked
    QFile cut(in);
    ASSERT_TRUE(cut.resize(bytes.indexOf("5 0 obj") + 60));
    EXPECT_EQ(e.ImportPDFPage(1), -1);
    ASSERT_TRUE(testsupport::write_file(in, bytes));
    EXPECT_EQ(e.ImportPDFPage(1), 1);
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    const QImage img = testsupport::render_page(out, 1);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(qBlue(img.pixel(30, 170)), 255);
}

}  // namespace
