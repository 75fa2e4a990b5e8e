// Damaged source files: pages whose streams cannot be decoded, form fields
// that make Poppler loop, contents with missing parts.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include <qpdf/QPDF.hh>

#include "pdf_fixtures.h"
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
    // Page 1 of the file imported whole into an empty document, then placed
    // as a template on a page of its own.
    static void import_and_place(PdfEngine& e, const QString& in) {
        ASSERT_GE(e.OpenImportFile(in), 0);
        EXPECT_EQ(e.ImportPDFPage(1), 1);
        const int64_t t = e.ImportPage(1);
        ASSERT_GE(t, 0);
        e.Append();
        EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));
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
    import_and_place(e, in);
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

// The check of the pages a written document imports decodes each stream
// of the file once: a content stream that several pages show, the font file
// and the picture every page's resources name. Pages that share objects
// with a page found sound are still judged on what they add: a picture
// that cannot be decoded refuses its page, and a content stream refused
// once is refused on every page that shows it.
TEST_F(Damaged, EachStreamIsCheckedOnceAndVerdictsFollowTheSharedObjects) {
    using testsupport::RawPdf;
    const std::string garbage = "this is not compressed data at all";
    RawPdf p;
    p.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < 12; ++i) kids += std::to_string(100 + i) + " 0 R ";
    kids += "120 0 R 121 0 R 122 0 R";
    p.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count 15 /MediaBox [0 0 200 200] >>");
    p.set(3, "<< /Font << /F1 4 0 R >> /XObject << /Im0 7 0 R >> >>");
    p.set(4, "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar 32 /Widths [600] "
             "/FontDescriptor 5 0 R >>");
    p.set(5, "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
             "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 6 0 R >>");
    p.set(6, RawPdf::stream("/Length1 4", "true"));
    p.set(7, RawPdf::stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                            "/BitsPerComponent 8",
                            "\x10\xF0"));
    p.set(8, RawPdf::stream("", "q 50 0 0 50 10 10 cm /Im0 Do Q 0 0 1 rg 100 100 80 80 re f"));
    for (int i = 0; i < 12; ++i) {
        // Pages 1 to 6 show stream 8; 7 to 12 each a stream of their own.
        const int content = i < 6 ? 8 : 200 + i;
        p.set(100 + i, "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents " + std::to_string(content) + " 0 R >>");
        if (i >= 6) p.set(200 + i, RawPdf::stream("", "0 0 1 rg 100 100 80 80 re f /Im0 Do"));
    }
    // Page 13: the same font beside a picture that cannot be decoded; 14 and
    // 15: one content stream that cannot be decoded.
    p.set(9, "<< /Font << /F1 4 0 R >> /XObject << /Im0 7 0 R /Im1 10 0 R >> >>");
    p.set(10, RawPdf::stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                             "/BitsPerComponent 8 /Filter /FlateDecode",
                             garbage));
    p.set(11, RawPdf::stream("/Filter /FlateDecode", garbage));
    p.set(120, "<< /Type /Page /Parent 2 0 R /Resources 9 0 R /Contents 8 0 R >>");
    p.set(121, "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents 11 0 R >>");
    p.set(122, "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /Contents 11 0 R >>");
    const QString in = source("shared.pdf", p.bytes());
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(in), 0);
    ASSERT_EQ(e.GetInPageCount(), 15);
    EXPECT_EQ(e.ImportPDFFile(1), 12);
    // Stream 8, the six of their own, the font file, the picture; the bad
    // picture and the bad content.
    EXPECT_EQ(e.GetCheckDecodeCount(), 1 + 6 + 2 + 2);
    for (int64_t page = 1; page <= 15; ++page) EXPECT_EQ(e.ImportPage(page) >= 0, page <= 12) << page;
    EXPECT_EQ(e.ImportPDFFile(1), 12);
    EXPECT_EQ(e.GetCheckDecodeCount(), 11);
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    EXPECT_EQ(testsupport::page_count(out), 24);
}

// An annotation whose /Rect is no rectangle (here 300,000 numbers) can be
// neither shown nor carried: whole pages and templates leave it out, so an
// output costs what the page's content costs, not a copy of the array.
TEST_F(Damaged, AnAnnotationWithoutARectangleIsLeftOut) {
    const QString in = source("rect.pdf", testsupport::huge_annotation_rect_pdf(300000));
    for (bool in_memory : {false, true}) {
        SCOPED_TRACE(in_memory ? "in memory" : "written");
        PdfEngine e;
        ASSERT_TRUE(in_memory ? e.CreateNewPDF() : e.CreateNewPDF(out));
        import_and_place(e, in);
        e.EndPage();
        for (int64_t page : {1, 2}) {
            const QImage img = e.RenderPagePicture(page, 200, 200);
            ASSERT_FALSE(img.isNull());
            EXPECT_EQ(qBlue(img.pixel(60, 140)), 255);
        }
        ASSERT_TRUE(e.CloseFile());
        if (in_memory) continue;
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        EXPECT_LT(QFileInfo(out).size(), 20000);
        auto q = std::make_unique<QPDF>();
        q->processFile(QFile::encodeName(out).constData());
        for (QPDFObjectHandle page : q->getAllPages()) EXPECT_FALSE(page.hasKey("/Annots"));
        // The template's form draws no appearance of it.
        EXPECT_EQ(pdftest::count_objects(out, "/Subtype", "/Form"), 1);
    }
}

// Content that decodes but does not parse would spoil a check of the
// written file as a page's content, so the whole page is refused; a
// template carries it in a form, which no check reads, and is placed.
// Content that cannot be decoded is refused both ways.
TEST_F(Damaged, ContentThatDoesNotParseIsRefusedOnlyAsAWholePage) {
    const QString in = source("garbled.pdf", testsupport::one_page_pdf("0 0 1 rg 20 20 80 80 re f ) ] >> (open").bytes());
    const QString bad = source("bad.pdf", testsupport::undecodable_content_pdf());
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(bad), 0);
    EXPECT_EQ(e.ImportPage(1), -1);
    ASSERT_GE(e.OpenImportFile(in), 0);
    EXPECT_EQ(e.ImportPDFPage(1), -1);
    const int64_t t = e.ImportPage(1);
    ASSERT_GE(t, 0);
    EXPECT_EQ(e.ImportPDFPage(1), -1);
    e.Append();
    EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    ASSERT_EQ(testsupport::page_count(out), 1);
    const QImage img = testsupport::render_page(out, 1);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(qBlue(img.pixel(60, 140)), 255);
}

}  // namespace
