// Rendering, text extraction, the call orders the callers use, and two
// engines on two threads.

#include <gtest/gtest.h>

#include <QFile>
#include <thread>
#include <tuple>

#include <qpdf/QPDFWriter.hh>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/test_support.h"

using pdf::PdfEngine;
using pdf::PdfRect;
using pdftest::SrcPage;

namespace {

class Render : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QString src = home.file("src.pdf");
    void SetUp() override {
        std::vector<SrcPage> pages(2);
        pages[0].media = {0, 0, 842, 595};
        pages[0].rotate = 90;
        pages[1].media = {0, 0, 300, 200};
        pages[1].crop = PdfRect{50, 20, 250, 180};
        ASSERT_TRUE(pdftest::make_pdf(src, pages));
    }
};

TEST_F(Render, ExactSizesAsTheViewerAsks) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.SetImportFlags(0x8FFFFFFE);
    ASSERT_GE(e.OpenImportFile(src), 0);
    ASSERT_EQ(e.ImportPDFFile(1, 1, 1), 2);
    ASSERT_EQ(e.GetPageCount(), 2);
    struct Case { int64_t page; int w, h; int want_w, want_h; };
    const Case cases[] = {
        {1, 1240, 1753, 1240, 1753},  // A4-shaped at 150 dpi on a /Rotate 90 page
        {1, 0, 0, 595, 842},          // one pixel per point of the displayed box
        {2, 0, 0, 200, 160},          // the crop box
        {2, 417, 333, 417, 333},
        {2, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        QImage img = e.RenderPagePicture(c.page, c.w, c.h, 2);
        ASSERT_FALSE(img.isNull()) << c.page << " " << c.w;
        EXPECT_EQ(img.width(), c.want_w);
        EXPECT_EQ(img.height(), c.want_h);
        EXPECT_EQ(img.format(), QImage::Format_RGB32);
    }
    // Upright as a viewer shows it: equal to Poppler's own rendering.
    EXPECT_EQ(pdftest::differing_pixels(e.RenderPagePicture(1), testsupport::render_page(src, 1)), 0);
    EXPECT_DOUBLE_EQ(e.GetPageWidth(), 842);  // the unrotated box of the page last rendered
    pdf::PdfMatrix m;
    EXPECT_TRUE(e.RenderPagePicture(1, 10, 10, 2, &m).isNull());
    EXPECT_TRUE(e.RenderPagePicture(3, 10, 10).isNull());
    EXPECT_TRUE(e.RenderPagePicture(0, 10, 10).isNull());
    EXPECT_TRUE(e.RenderPagePicture(1, -5, 10).isNull());
    EXPECT_TRUE(e.RenderPagePicture(1, 100000, 100000).isNull());
    EXPECT_FALSE(e.RenderPagePicture(1, 10, 10, 7).isNull());  // any scale mode is 2
    e.CloseFile();
    e.FreePDF();
    EXPECT_TRUE(e.RenderPagePicture(1).isNull());
}

TEST_F(Render, ImportPagesRenderWithoutADocumentAsTheyDoImported) {
    PdfEngine imported;
    ASSERT_TRUE(imported.CreateNewPDF());
    ASSERT_GE(imported.OpenImportFile(src), 0);
    ASSERT_EQ(imported.ImportPDFFile(1, 1, 1), 2);
    PdfEngine e;  // no document at all
    EXPECT_TRUE(e.RenderInPagePicture(1, 10, 10).isNull());  // nor an import file
    ASSERT_GE(e.OpenImportFile(src), 0);
    const struct {
        int64_t page;
        int w, h;
        QSize want;
    } cases[] = {{1, 1240, 1753, {1240, 1753}}, {1, 0, 0, {595, 842}}, {2, 0, 0, {200, 160}}, {2, 417, 333, {417, 333}}};
    for (const auto& c : cases) {
        const QImage a = e.RenderInPagePicture(c.page, c.w, c.h);
        ASSERT_EQ(a.size(), c.want) << c.page << " " << c.w;
        EXPECT_EQ(a.format(), QImage::Format_RGB32);
        EXPECT_EQ(pdftest::differing_pixels(a, imported.RenderPagePicture(c.page, c.w, c.h)), 0) << c.page;
    }
    EXPECT_FALSE(e.HasDocument());
    EXPECT_DOUBLE_EQ(e.GetPageWidth(), 200);  // the visible box of the page last rendered
    for (int64_t page : {0, 3, -1}) EXPECT_TRUE(e.RenderInPagePicture(page, 10, 10).isNull()) << page;
    EXPECT_TRUE(e.RenderInPagePicture(1, -5, 10).isNull());
    EXPECT_TRUE(e.RenderInPagePicture(1, 10, 0).isNull());
    EXPECT_TRUE(e.RenderInPagePicture(1, 100000, 100000).isNull());
    e.FreePDF();
    EXPECT_TRUE(e.RenderInPagePicture(1).isNull());
}

// A one-page copy of an import page renders, on any thread and without an
// engine, as the page renders from its file.
TEST_F(Render, ACopyOfAnImportPageRendersOnAnyThread) {
    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(src), 0);
    for (const auto& [page, w, h] : {std::tuple{1, 0, 0}, {1, 124, 175}, {2, 0, 0}, {2, 417, 333}}) {
        const QByteArray copy = e.InPageCopy(page);
        ASSERT_FALSE(copy.isEmpty()) << page;
        QImage shown;
        std::thread([&, w = w, h = h] { shown = PdfEngine::RenderPageCopy(copy, w, h); }).join();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(pdftest::differing_pixels(shown, e.RenderInPagePicture(page, w, h)), 0) << page << " " << w;
        EXPECT_TRUE(PdfEngine::RenderPageCopy(copy, -5, 10).isNull());
    }
    for (int64_t page : {0, 3, -1}) EXPECT_TRUE(e.InPageCopy(page).isEmpty()) << page;
    EXPECT_TRUE(PdfEngine::RenderPageCopy(QByteArray("no PDF")).isNull());
    e.FreePDF();
    EXPECT_TRUE(e.InPageCopy(1).isEmpty());
}

TEST_F(Render, TheDefaultSizeIsAPixelAPointUpToTheCap) {
    // The page tools judge pages on default-size pictures: a poster page is
    // scaled down to the cap on its longer side, keeping its proportions.
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    struct Case { double w, h; int want_w, want_h; };
    const Case cases[] = {
        {4000, 1000, 4000, 1000},
        {14400, 7200, 4000, 2000},
        {3000, 9000, 1333, 4000},
    };
    for (const Case& c : cases) {
        e.Append();
        e.SetPageWidth(c.w);
        e.SetPageHeight(c.h);
        e.SetFillColor(0, 0, 0, 1);
        e.Rectangle(0, 0, c.w / 2, c.h, 3);
    }
    e.EndPage();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QImage img = e.RenderPagePicture(static_cast<int64_t>(i + 1));
        ASSERT_FALSE(img.isNull()) << i;
        EXPECT_EQ(img.size(), QSize(cases[i].want_w, cases[i].want_h)) << i;
        // The whole page is drawn, not a corner of it.
        EXPECT_LT(qRed(img.pixel(img.width() / 4, img.height() / 2)), 70) << i;
        EXPECT_EQ(img.pixel(img.width() * 3 / 4, img.height() / 2), qRgb(255, 255, 255)) << i;
    }
}

TEST_F(Render, DrawnAndEditedPagesRender) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.Append();
    e.SetPageWidth(100);
    e.SetPageHeight(50);
    e.SetFillColor(0, 0, 0, 1);
    e.Rectangle(0, 0, 50, 50, 3);
    e.EndPage();
    ASSERT_GE(e.OpenImportFile(src), 0);
    e.ImportPDFPage(2);
    ASSERT_TRUE(e.EditPage(2));
    e.SetFillColor(0, 0, 0, 1);
    e.Rectangle(50, 20, 20, 20, 3);
    e.EndPage();
    QImage a = e.RenderPagePicture(1);
    ASSERT_EQ(a.size(), QSize(100, 50));
    EXPECT_LT(qRed(a.pixel(10, 25)), 70);
    EXPECT_EQ(a.pixel(90, 25), qRgb(255, 255, 255));
    QImage b = e.RenderPagePicture(2);
    ASSERT_EQ(b.size(), QSize(200, 160));
    EXPECT_LT(qRed(b.pixel(10, 150)), 70);  // the added block at crop-relative (0..20, 0..20)
    EXPECT_EQ(b.pixel(30, 150), testsupport::render_page(src, 2).pixel(30, 150));
}

TEST_F(Render, TextShowsBeforeTheDocumentIsWritten) {
    // The page tools stamp text on an existing page and preview it.
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(home.file("stamped.pdf")));
    ASSERT_GE(e.OpenImportFile(src), 0);
    e.ImportPDFFile(1);
    ASSERT_TRUE(e.EditPage(2));
    ASSERT_GE(e.SetFont("DejaVu Sans", 0, 30), 0);
    e.SetFillColor(0, 0, 0, 1);
    e.WriteText(60, 40, QString::fromUtf8("Stämp 7"));
    e.EndPage();
    QImage img = e.RenderPagePicture(2);
    ASSERT_EQ(img.size(), QSize(200, 160));
    long dark = 0;
    for (int y = 160 - 50; y < 160 - 15; ++y)
        for (int x = 10; x < 150; ++x) dark += qRed(img.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100);
    QString text;
    ASSERT_TRUE(e.ExtractText(2, 0, PdfRect{0, 0, 200, 160}, text));
    EXPECT_EQ(text, QString::fromUtf8("Stämp 7"));
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(home.file("stamped.pdf")));
    // Read back through a viewer engine (Poppler's whole-page text misses
    // text on pages with an offset crop box).
    PdfEngine viewer;
    ASSERT_TRUE(viewer.CreateNewPDF());
    ASSERT_GE(viewer.OpenImportFile(home.file("stamped.pdf")), 0);
    viewer.ImportPDFFile(1);
    ASSERT_TRUE(viewer.ExtractText(2, 0, PdfRect{0, 0, 200, 160}, text));
    EXPECT_EQ(text, QString::fromUtf8("Stämp 7"));
}

// Largest channel spread (max - min of R, G, B) over the picture.
int colour_spread(const QImage& img) {
    int spread = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            spread = std::max(spread, std::max({qRed(c), qGreen(c), qBlue(c)}) -
                                          std::min({qRed(c), qGreen(c), qBlue(c)}));
        }
    return spread;
}

TEST_F(Render, KOnlyPagesRenderNeutralAndAThinCyanLineShows) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.Append();
    e.SetPageWidth(200);
    e.SetPageHeight(100);
    ASSERT_GE(e.SetFont("DejaVu Sans", 0, 14), 0);
    e.SetFillColor(0, 0, 0, 1);
    e.WriteText(10, 50, "Black text, antialiased");
    e.SetFillColor(0, 0, 0, 0.4);
    e.Rectangle(10, 10, 50, 20, 3);
    e.Append();
    e.SetPageWidth(200);
    e.SetPageHeight(100);
    e.SetStrokeColor(1, 0, 0, 0);
    e.SetLineWidth(0.25);
    e.MoveTo(0, 50.3);
    e.LineTo(200, 50.3);
    e.StrokePath();
    e.EndPage();
    const QImage grey = e.RenderPagePicture(1, 400, 200), cyan = e.RenderPagePicture(2, 400, 200);
    // Poppler turns DeviceCMYK grey into RGB with a spread of up to 4 levels
    // (solid K is 35, 31, 32): neutral within that, never exactly R = G = B.
    EXPECT_LE(colour_spread(grey), 4);
    EXPECT_GT(colour_spread(cyan), 40);
}

TEST_F(Render, ExtractTextOnARotatedPage) {
    // A page with text, made by the engine, then turned by /Rotate 90.
    const QString made = home.file("text.pdf"), turned = home.file("turned.pdf");
    {
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(made));
        e.Append();
        ASSERT_GE(e.SetFont("DejaVu Sans", 0, 20), 0);
        e.SetFillColor(0, 0, 0, 1);
        ASSERT_TRUE(e.WriteText(50, 700, "Hello world"));
        ASSERT_TRUE(e.WriteText(50, 100, "Far"));
        ASSERT_TRUE(e.CloseFile());
        QPDF q;
        q.processFile(QFile::encodeName(made).constData());
        QPDFObjectHandle(q.getAllPages()[0]).replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
        const QByteArray w_name = QFile::encodeName(turned);  // the writer keeps the name it is given
        QPDFWriter w(q, w_name.constData());
        w.write();
    }
    PdfEngine v;
    ASSERT_TRUE(v.CreateNewPDF());
    ASSERT_GE(v.OpenImportFile(turned), 0);
    v.ImportPDFFile(1);
    QString text;
    // Displayed space: (x, y) of the unrotated page shows at (y, 595 - x).
    ASSERT_TRUE(v.ExtractText(1, 0, PdfRect{842, 595, 650, 380}, text));  // unordered corners
    EXPECT_EQ(text, "Hello world");
    ASSERT_TRUE(v.ExtractText(1, 0, PdfRect{0, 0, 842, 595}, text));
    EXPECT_TRUE(text.contains("Hello world") && text.contains("Far")) << text.toStdString();
    EXPECT_TRUE(text.contains('\n'));
    ASSERT_TRUE(v.ExtractText(1, 0, PdfRect{0, 0, 300, 300}, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(v.ExtractText(5, 0, PdfRect{0, 0, 10, 10}, text));
}

// ---- call orders -----------------------------------------------------------

TEST_F(Render, EveryCallOrderRunsAndLeavesValidFiles) {
    const QString out = home.file("out.pdf"), out2 = home.file("out2.pdf");
    auto check = [&](const QString& f) {
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(f, &report)) << report.toStdString();
    };
    {   // Nothing open.
        PdfEngine e;
        EXPECT_FALSE(e.CloseFile());
        EXPECT_TRUE(e.FreePDF());
        EXPECT_FALSE(e.EndPage());
        EXPECT_FALSE(e.CloseImportFile());
        EXPECT_EQ(e.GetPageCount(), 0);
        EXPECT_EQ(e.GetInPageCount(), 0);
        EXPECT_FALSE(e.GetInBBox(0, 2));
        EXPECT_EQ(e.GetInOrientation(1), 0);
        EXPECT_EQ(e.ImportPDFPage(1), -1);
        EXPECT_EQ(e.ImportPDFFile(1), -1);
        EXPECT_EQ(e.DeletePage(1), -1);
        EXPECT_FALSE(e.GetSysFontInfos().isEmpty());  // needs no document
    }
    {   // Import files across documents, and templates across them.
        PdfEngine e;
        e.SetImportFlags(0x8FFFFFFE);
        e.SetImportFlags2(4);
        e.SetUseGlobalImpFiles(true);
        const int64_t h = e.OpenImportFile(src);
        ASSERT_GE(h, 0);
        const int64_t t = e.ImportPage(1);  // before any Append
        ASSERT_TRUE(e.CreateNewPDF(out));
        EXPECT_EQ(e.GetInPageCount(), 2);   // still open and current
        e.Append();
        e.SetColorSpace(1);
        e.CreateSeparationCS("Spot", 1, -1, PdfEngine::CMYK(0, 0, 255, 0));
        e.SetPageWidth(595);
        e.SetPageHeight(842);
        e.SaveGraphicState();
        e.PlaceTemplateEx(t, 0, 0, 595, 842);
        const int64_t t2 = e.ImportPage(2);  // with a page open
        e.PlaceTemplateEx(t2, 0, 0, 0, 100);
        ASSERT_TRUE(e.CloseFile());           // the last sheet open, inside a save
        check(out);
        EXPECT_EQ(e.OpenImportFile(src), h);   // CloseFile -> OpenImportFile -> CreateNewPDF
        ASSERT_TRUE(e.CreateNewPDF(out2));
        e.Append();
        EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));  // a later document
        ASSERT_TRUE(e.CreateNewPDF(out));     // abandons out2's document
        EXPECT_EQ(e.GetPageCount(), 0);
        ASSERT_GE(e.ImportPDFFile(1), 2);
        EXPECT_TRUE(e.EditPage(1));
        EXPECT_TRUE(e.EndPage());             // nothing drawn: unchanged
        EXPECT_EQ(e.DeletePage(1), 1);
        EXPECT_EQ(e.DeletePage(5), -1);
        ASSERT_TRUE(e.CloseFile());
        check(out);
        EXPECT_EQ(testsupport::page_count(out), 1);
        EXPECT_TRUE(e.FreePDF());
        EXPECT_FALSE(e.CloseImportFile());    // after FreePDF
        EXPECT_EQ(e.GetImportFlags(), 0x8FFFFFFEu);  // settings survive
        EXPECT_EQ(e.GetImportFlags2(), 4u);
        EXPECT_TRUE(e.GetUseGlobalImpFiles());
        ASSERT_TRUE(e.CreateNewPDF(out2));     // reuse after FreePDF
        e.Append();
        EXPECT_TRUE(e.PlaceTemplateEx(t, 0, 0, 0, 0));  // template handles survive FreePDF
        ASSERT_TRUE(e.CloseFile());
        check(out2);
    }
    {   // The analyses: no output written.
        PdfEngine e;
        e.SetImportFlags(0x80000000);
        e.SetUseGlobalImpFiles(true);
        ASSERT_GE(e.OpenImportFile(src), 0);
        ASSERT_TRUE(e.CreateNewPDF());
        for (int64_t p = 1; p <= e.GetInPageCount(); ++p) {
            for (int box : {4, 2, 0, 3, 1}) e.GetInBBox(p, box);
            e.GetInOrientation(p);
        }
        EXPECT_TRUE(e.CloseFile());
        EXPECT_TRUE(e.FreePDF());
    }
    {   // The viewer: load, render, reload.
        PdfEngine e;
        for (int load = 0; load < 2; ++load) {
            e.CloseFile();
            e.FreePDF();
            ASSERT_TRUE(e.CreateNewPDF());
            e.SetImportFlags(0x80000000);
            ASSERT_GE(e.OpenImportFile(src), 0);
            EXPECT_EQ(e.ImportPDFFile(1, 1, 1), 2);
            for (int64_t p = 1; p <= e.GetPageCount(); ++p) {
                e.GetInBBox(p, 2);
                e.GetInOrientation(p);
                EXPECT_FALSE(e.RenderPagePicture(p, 100, 100, 2).isNull());
            }
        }
    }
    {   // Destroying an engine that holds a document and import files.
        auto e = std::make_unique<PdfEngine>();
        e->OpenImportFile(src);
        e->CreateNewPDF(home.file("never.pdf"));
        e->Append();
        e->SaveGraphicState();
        e.reset();
        EXPECT_FALSE(QFile::exists(home.file("never.pdf")));
    }
}

TEST_F(Render, TwoEnginesOnTwoThreads) {
    auto job = [&](int n, bool* ok) {
        PdfEngine e;
        const QString f = home.file(QString("thread%1.pdf").arg(n));
        *ok = e.CreateNewPDF(f) && e.OpenImportFile(src) >= 0;
        const int64_t t = e.ImportPage(2);
        for (int i = 0; i < 30 && *ok; ++i) {
            e.Append();
            *ok = e.PlaceTemplateEx(t, 0, 0, 0, 0) && e.SetFont("DejaVu Sans", 0, 12) >= 0 &&
                  e.WriteText(10, 10, QString("Page %1").arg(i)) &&
                  !e.RenderPagePicture(e.GetPageCount() > 1 ? 1 : 1, 50, 50).isNull();
            e.SetFillColor(0.1 * n, 0, 0, 1);
            e.Rectangle(0, 0, 10, 10, 3);
        }
        *ok = *ok && e.CloseFile() && testsupport::page_count(f) == 30;
    };
    bool ok1 = false, ok2 = false;
    std::thread a(job, 1, &ok1), b(job, 2, &ok2);
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
    EXPECT_TRUE(testsupport::qpdf_check(home.file("thread1.pdf")));
    EXPECT_TRUE(testsupport::qpdf_check(home.file("thread2.pdf")));
}

}  // namespace

namespace {

// Text of every page region the test support reads: a crop box at the
// origin and one far from it.
TEST_F(Render, PageTextReadsPagesWithAnyCropBox) {
    const PdfRect crops[] = {{0, 0, 300, 200}, {100, 400, 400, 600}, {-50, -80, 250, 120}};
    for (const PdfRect& c : crops) {
        const QString f = home.file("crop.pdf");
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(f));
        e.Append();
        e.SetBBox(4, -100, -100, 500, 700);
        e.SetBBox(2, c.Left, c.Bottom, c.Right, c.Top);
        ASSERT_GE(e.SetFont("DejaVu Sans", 0, 14), 0);
        e.SetFillColor(0, 0, 0, 1);
        e.WriteText(c.Left + 20, c.Top - 40, "First line here");
        e.WriteText(c.Left + 20, c.Top - 80, QString::fromUtf8("Zweite Zeile ä"));
        ASSERT_TRUE(e.CloseFile());
        const QString text = testsupport::page_text(f, 1);
        EXPECT_EQ(text.simplified(), QString::fromUtf8("First line here Zweite Zeile ä"))
            << c.Left << " " << c.Bottom << ": " << text.toStdString();
        EXPECT_TRUE(text.contains('\n'));  // lines stay apart
        EXPECT_TRUE(testsupport::page_text(f, 2).isEmpty());
    }
}

// A page written by the layer, imported again and stamped: the names of
// the stamp's resources must not replace the page's own fonts, pictures,
// spot colours or graphics states.
TEST_F(Render, StampingAnEarlierOutputKeepsItsOwnResources) {
    const QString first = home.file("first.pdf"), stamped = home.file("stamped2.pdf");
    {
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(first));
        e.Append();
        e.SetPageWidth(300);
        e.SetPageHeight(200);
        const int64_t spot = e.CreateSeparationCS("Gold", 1, -1, PdfEngine::CMYK(0, 255, 0, 0));
        ASSERT_GE(e.SetExtColorSpace(spot), 0);
        const uint8_t full[4] = {255, 0, 0, 0};
        e.SetFillColorEx(full, 1);
        pdf::PdfExtGState gs;
        gs.OverPrintFill = true;
        e.SetExtGState(e.CreateExtGState(gs));
        e.Rectangle(0, 0, 100, 60, 3);  // magenta block via the spot
        ASSERT_GE(e.SetFont("DejaVu Serif", 0, 24), 0);
        e.SetFillColor(0, 0, 0, 1);
        e.WriteText(10, 150, "Original");
        ASSERT_TRUE(e.CloseFile());
    }
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(stamped));
    ASSERT_GE(e.OpenImportFile(first), 0);
    ASSERT_EQ(e.ImportPDFPage(1), 1);
    ASSERT_TRUE(e.EditPage(1));
    const int64_t spot = e.CreateSeparationCS("Blue", 1, -1, PdfEngine::CMYK(255, 255, 0, 0));
    ASSERT_GE(e.SetExtColorSpace(spot), 0);
    const uint8_t full[4] = {255, 0, 0, 0};
    e.SetFillColorEx(full, 1);
    pdf::PdfExtGState gs;
    gs.FillAlpha = 0.5;
    e.SetExtGState(e.CreateExtGState(gs));
    e.Rectangle(200, 0, 100, 60, 3);
    ASSERT_GE(e.SetFont("DejaVu Sans Mono", 0, 24), 0);
    e.SetFillColor(0, 0, 0, 1);
    e.WriteText(10, 100, "Stamp");
    e.EndPage();
    // The preview shows the page's own text in its own font.
    const QImage before = testsupport::render_page(first, 1);
    const QImage preview = e.RenderPagePicture(1);
    ASSERT_EQ(preview.size(), before.size());
    EXPECT_EQ(pdftest::differing_pixels(preview.copy(0, 0, 300, 70), before.copy(0, 0, 300, 70), 8), 0);
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(stamped, &report)) << report.toStdString();
    const QString text = testsupport::page_text(stamped, 1).simplified();
    EXPECT_EQ(text, QStringLiteral("Original Stamp")) << text.toStdString();
    const QImage img = testsupport::render_page(stamped, 1);
    EXPECT_EQ(pdftest::differing_pixels(img.copy(0, 0, 300, 70), before.copy(0, 0, 300, 70), 8), 0);
    const QRgb block = pdftest::pixel_at(img, 50, 30);
    EXPECT_GT(qRed(block), 200);   // still magenta, not blue
    EXPECT_LT(qGreen(block), 80);
    const QRgb added = pdftest::pixel_at(img, 250, 30);
    EXPECT_LT(qRed(added), 200);   // the half-transparent blue block is there
}

// An imported page that is only resized (no drawing) is changed all the
// same: the preview must show the new boxes, not the source page.
TEST_F(Render, ResizedImportedPagesRenderWithTheirNewBoxes) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    ASSERT_GE(e.OpenImportFile(src), 0);
    ASSERT_EQ(e.ImportPDFFile(1), 2);
    ASSERT_TRUE(e.EditPage(2));
    ASSERT_TRUE(e.SetBBox(2, 0, 0, 120, 90));
    e.EndPage();
    ASSERT_TRUE(e.EditPage(1));
    ASSERT_TRUE(e.SetPageWidth(400));
    e.EndPage();
    EXPECT_EQ(e.RenderPagePicture(2).size(), QSize(120, 90));
    EXPECT_EQ(e.RenderPagePicture(1).size(), QSize(595, 400));  // /Rotate 90 kept
    // Untouched, an edited page still renders from its source.
    ASSERT_TRUE(e.EditPage(2));
    e.EndPage();
    EXPECT_EQ(e.RenderPagePicture(2).size(), QSize(120, 90));
}

// A word written in two fonts (a bold syllable, a per-character field) is
// still one word: no space is put where the page shows none.
TEST_F(Render, ExtractTextJoinsAWordWrittenInTwoFonts) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.Append();
    e.SetPageWidth(300);
    e.SetPageHeight(100);
    e.SetFillColor(0, 0, 0, 1);
    ASSERT_GE(e.SetFont("DejaVu Sans", 0, 20), 0);
    e.WriteText(10, 50, "Mi");
    const double x = 10 + e.GetTextWidth("Mi");
    ASSERT_GE(e.SetFont("DejaVu Serif", 0, 20), 0);
    e.WriteText(x, 50, "xed words");
    ASSERT_GE(e.SetFont("DejaVu Sans", 0, 20), 0);
    e.WriteText(10, 20, "next line");
    e.EndPage();
    QString text;
    ASSERT_TRUE(e.ExtractText(1, 0, PdfRect{0, 0, 300, 100}, text));
    EXPECT_EQ(text, QStringLiteral("Mixed words\nnext line"));
}

}  // namespace
