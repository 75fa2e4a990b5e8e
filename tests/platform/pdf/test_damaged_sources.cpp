// Damaged source files: pages whose streams cannot be decoded, form fields
// that make Poppler loop, contents with missing parts; and what a page
// render may cost: pictures that declare more pixels than a render may read
// are refused before Poppler sees them, a render that runs past the time
// limit is given up (and not tried again), a picture asked for beyond the
// pixel cap is refused; each gives a null picture and logs why, and text is
// still read from such a page.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <qpdf/QPDF.hh>
#include <zlib.h>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/render_guard.h"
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

// The layer's warnings while the object lives.
class LogRecorder {
public:
    LogRecorder() {
        lines().clear();
        old_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            lines() << text;
        });
    }
    ~LogRecorder() { qInstallMessageHandler(old_); }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    bool has(const QString& part) const {
        for (const QString& l : lines())
            if (l.contains(part)) return true;
        return false;
    }

private:
    QtMessageHandler old_ = nullptr;
};

TEST_F(Damaged, APageDrawingAPictureTooLargeToReadIsNotRendered) {
    for (const char* how : {"xobject", "form", "inline"}) {
        SCOPED_TRACE(how);
        const QString in = source("huge.pdf", testsupport::huge_picture_pdf(how, true));
        LogRecorder log;
        PdfEngine e;
        ASSERT_GE(e.OpenImportFile(in), 0);
        ASSERT_EQ(e.GetInPageCount(), 2);
        // The sound page beside it renders.
        EXPECT_FALSE(e.RenderInPagePicture(1, 60, 80).isNull());
        // The viewer's page turn.
        EXPECT_TRUE(e.RenderInPagePicture(2, 60, 80).isNull());
        EXPECT_TRUE(log.has(QStringLiteral("page 2 is not rendered: it draws"))) << log.lines().join('\n').toStdString();
        // The page imported into a document, as the preview and the colour
        // split render it.
        ASSERT_TRUE(e.CreateNewPDF());
        ASSERT_EQ(e.ImportPDFPage(2), 1);
        EXPECT_TRUE(e.RenderPagePicture(1, 60, 80).isNull());
        EXPECT_TRUE(e.RenderPagePicture(1).isNull());
        // Its text is still read: no picture is drawn for it.
        QString text;
        EXPECT_TRUE(e.ExtractText(1, 0, pdf::PdfRect{0, 0, 595, 842}, text));
        e.FreePDF();
    }
}

// A one-page document whose page draws one image of w x h pixels, its data
// filtered as `filter` says.
QPDFObjectHandle page_with_image(QPDF& q, double w, double h, const std::string& filter = "/FlateDecode") {
    q.emptyPDF();
    QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, std::string());
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newReal(w, 0));
    dict.replaceKey("/Height", QPDFObjectHandle::newReal(h, 0));
    dict.replaceKey("/Filter", QPDFObjectHandle::newName(filter));
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>");
    page.replaceKey("/Resources", QPDFObjectHandle::parse("<< /XObject << >> >>"));
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", image);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, "q 100 0 0 100 0 0 cm /Im0 Do Q"));
    return page;
}

TEST(RenderGuard, PicturesUpToTheLimitPass) {
    const pdf::RenderDeadline deadline(std::chrono::seconds(10));
    const struct {
        double w, h;
        const char* filter;
        bool refused;
    } cases[] = {
        {250000, 1000, "/FlateDecode", false},
        {250001, 1000, "/FlateDecode", true},
        {100000, 100000, "/DCTDecode", true},
        {8000, 8000, "/JPXDecode", false},
        {8001, 8000, "/JPXDecode", true},
        {-5, 100, "/FlateDecode", false},  // no size: Poppler refuses it itself
    };
    for (const auto& c : cases) {
        QPDF q;
        const QPDFObjectHandle page = page_with_image(q, c.w, c.h, c.filter);
        EXPECT_EQ(pdf::costly_page(page, deadline).isEmpty(), !c.refused) << c.w << " x " << c.h << " " << c.filter;
    }
    // A mask counts as a picture of its own.
    QPDF q;
    QPDFObjectHandle page = page_with_image(q, 10, 10);
    QPDFObjectHandle mask = QPDFObjectHandle::newStream(&q, std::string());
    mask.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(100000));
    mask.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(100000));
    page.getKey("/Resources").getKey("/XObject").getKey("/Im0").getDict().replaceKey("/SMask", mask);
    EXPECT_FALSE(pdf::costly_page(page, deadline).isEmpty());

    // Inline pictures: read from the content, past strings, comments and
    // the data of smaller pictures.
    const struct {
        const char* content;
        bool refused;
    } inline_cases[] = {
        {"BT (BI /W 100000 /H 100000 ID) Tj ET % BI /W 100000 /H 100000 ID\n", false},
        {"BI /W 10 /H 10 /CS /G /BPC 8 ID \x01BI /W 99999 /H 99999 ID\x02 EI Q", false},
        {"BI /W 10 /H 10 /CS /G /BPC 8 ID xx EI BI /Width 20000 /Height 20000 /CS /G /BPC 8 ID x EI", true},
        {"BI /W 16000 /H 15625 ID x EI", false},
    };
    for (const auto& c : inline_cases) {
        QPDF q;
        QPDFObjectHandle p = page_with_image(q, 1, 1);
        p.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, c.content));
        EXPECT_EQ(pdf::costly_page(p, deadline).isEmpty(), !c.refused) << c.content;
    }
}

// A page drawing a 2000 x 2000 picture a hundred times: seconds of work.
QByteArray slow_page_pdf() {
    const std::string grey(2000 * 2000, '\x80');
    uLongf len = compressBound(static_cast<uLong>(grey.size()));
    std::string packed(len, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &len, reinterpret_cast<const Bytef*>(grey.data()),
              static_cast<uLong>(grey.size()), 6);
    packed.resize(len);
    std::string content;
    for (int i = 0; i < 100; ++i) content += "q 180 0 0 180 10 10 cm /Im0 Do Q\n";
    testsupport::RawPdf pdf = testsupport::one_page_pdf(content, "<< /XObject << /Im0 5 0 R >> >>");
    pdf.set(5, testsupport::RawPdf::stream("/Type /XObject /Subtype /Image /Width 2000 /Height 2000 /ColorSpace "
                                           "/DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                                           packed));
    return pdf.bytes();
}

TEST_F(Damaged, ARenderPastTheTimeLimitIsGivenUpAndNotTriedAgain) {
    const QString in = source("slow.pdf", slow_page_pdf());
    LogRecorder log;
    PdfEngine e;
    e.SetRenderTimeLimit(50);
    ASSERT_GE(e.OpenImportFile(in), 0);
    EXPECT_TRUE(e.RenderInPagePicture(1, 200, 200).isNull());
    EXPECT_TRUE(log.has(QStringLiteral("page 1 is not rendered: its render ran past 50 ms and was given up")))
        << log.lines().join('\n').toStdString();
    // The same source page, imported, is not tried again.
    ASSERT_TRUE(e.CreateNewPDF());
    ASSERT_EQ(e.ImportPDFPage(1), 1);
    EXPECT_TRUE(e.RenderPagePicture(1, 200, 200).isNull());
    EXPECT_TRUE(log.has(QStringLiteral("page 1 is not rendered: an earlier render of it ran past")));
    e.FreePDF();
}

// A one-page copy rendered away from its engine (the colour split's
// workers) is bounded as the engine's own renders are.
TEST_F(Damaged, ACopyOfACostlyPageIsNotRendered) {
    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(source("huge.pdf", testsupport::huge_picture_pdf("form", true))), 0);
    EXPECT_FALSE(PdfEngine::RenderPageCopy(e.InPageCopy(1), 60, 80).isNull());
    {
        LogRecorder log;
        EXPECT_TRUE(PdfEngine::RenderPageCopy(e.InPageCopy(2), 60, 80).isNull());
        EXPECT_TRUE(log.has(QStringLiteral("is not rendered: it draws"))) << log.lines().join('\n').toStdString();
    }
    ASSERT_GE(e.OpenImportFile(source("slow.pdf", slow_page_pdf())), 0);
    LogRecorder log;
    EXPECT_TRUE(PdfEngine::RenderPageCopy(e.InPageCopy(1), 200, 200, 50).isNull());
    EXPECT_TRUE(log.has(QStringLiteral("its render ran past 50 ms and was given up"))) << log.lines().join('\n').toStdString();
}

TEST_F(Damaged, APictureBeyondThePixelCapIsRefused) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.Append();
    e.EndPage();
    // 200,020,000 pixels: more than the cap.
    EXPECT_TRUE(e.RenderPagePicture(1, 20000, 10001).isNull());
    EXPECT_FALSE(e.RenderPagePicture(1, 200, 300).isNull());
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

// A file cut short after its page was checked: a file read whole when it
// was parsed still gives its page as it was; one read as needed fails the
// copy halfway, which refuses that import only: once the file is whole
// again its page imports, and the written document passes the check.
TEST_F(Damaged, ACopyThatFailsHalfwaySpoilsNoLaterImport) {
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "read as needed" : "read whole");
        // A picture whose data is read from the file when it is copied, not
        // from what was read before; for a large file, larger than what is
        // read whole.
        const int side = large ? 4200 : 400;
        ASSERT_TRUE(!large || int64_t{side} * side > PdfEngine::kMaxParsedInMemory);
        testsupport::RawPdf p = testsupport::one_page_pdf(
            "q 100 0 0 100 50 50 cm /Im0 Do Q 0 0 1 rg 20 20 80 80 re f", "<< /XObject << /Im0 5 0 R >> >>");
        p.set(5, testsupport::RawPdf::stream("/Type /XObject /Subtype /Image /Width " + std::to_string(side) +
                                                 " /Height " + std::to_string(side) +
                                                 " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                             std::string(static_cast<size_t>(side) * side, '\x80')));
        const QByteArray bytes = p.bytes();
        const QString in = source("cut.pdf", bytes);
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(in), 0);
        ASSERT_GE(e.ImportPage(1), 0);  // the page's streams are checked
        QFile cut(in);
        ASSERT_TRUE(cut.resize(bytes.indexOf("5 0 obj") + 60));
        if (large) {
            EXPECT_EQ(e.ImportPDFPage(1), -1);
            ASSERT_TRUE(testsupport::write_file(in, bytes));
        }
        EXPECT_EQ(e.ImportPDFPage(1), 1);
        ASSERT_TRUE(e.CloseFile());
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        const QImage img = testsupport::render_page(out, 1);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(qBlue(img.pixel(30, 170)), 255);
    }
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

// Whole pages are refused when qpdf's parser complains of their content.
// Content plainly made of numbers, names, operators, strings, arrays and
// comments is judged without the parser; anything else is given to it, and
// the verdict is the parser's.
TEST_F(Damaged, ContentIsGivenToTheParserOnlyWhenItIsNotPlain) {
    const std::string rect = " 0 0 1 rg 20 20 80 80 re f";
    const struct {
        std::string content;
        bool plain, taken;
    } cases[] = {
        {rect, true, true},
        {"BT /F1 12 Tf (a \\(b\\) \\101\\\n) Tj [<00 41 0042> -5 (c (d))] TJ ET % note\n q 1 0 0 1 .5 -3. cm Q" + rect,
         true, true},
        {"[[[1] 2] 3] pop d0 T* ' \" true null" + rect, true, true},
        {"/OC << /MCID 0 >> BDC" + rect + " EMC", false, true},
        {"BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI" + rect, false, true},
        {"/Na#6De Do 1 0 R pop +5 w" + rect, false, true},
        {rect + " ) ] >> (open", false, false},
        {rect + " [ 1 2 ] ] TJ", false, false},
        {rect + " <4G> Tj", false, false},
        {rect + " (unterminated", false, false},
        {rect + " (bad escape \\", false, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string name = "c" + std::to_string(i++) + ".pdf";
        const QString in = source(name.c_str(), testsupport::one_page_pdf(c.content).bytes());
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(in), 0);
        EXPECT_EQ(e.ImportPDFPage(1) == 1, c.taken);
        EXPECT_EQ(e.GetCheckParseCount(), c.plain ? 0 : 1);
        if (!c.taken) {
            e.Append();
            e.EndPage();
        }
        ASSERT_TRUE(e.CloseFile());
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        if (!c.taken) continue;
        const QImage img = testsupport::render_page(out, 1);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(qBlue(img.pixel(60, 140)), 255);
    }
}

// The copy the colour split renders carries the page's printable
// annotations: a picture too large to read in the appearance of one is
// found before Poppler sees the copy.
TEST_F(Damaged, ACopyWhoseAnnotationDrawsAPictureTooLargeToReadIsNotRendered) {
    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(source("huge.pdf", testsupport::huge_picture_pdf("annotation", true))), 0);
    EXPECT_FALSE(PdfEngine::RenderPageCopy(e.InPageCopy(1), 60, 80).isNull());
    LogRecorder log;
    EXPECT_TRUE(PdfEngine::RenderPageCopy(e.InPageCopy(2), 60, 80).isNull());
    EXPECT_TRUE(log.has(QStringLiteral("is not rendered: it draws"))) << log.lines().join('\n').toStdString();
}

}  // namespace
