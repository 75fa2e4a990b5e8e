// Cards: drawing made on one engine and placed on another's page. A card
// placed gives the same file byte for byte whichever engine drew it and
// whatever that engine drew before; it renders as the same drawing made on
// the page itself; its fonts are embedded once per document with the
// glyphs of every card, a placed page is one form and a picture one image
// however many cards show them; a card that begins pages comes in
// segments; a drawing engine refuses what would touch a document while it
// draws a card; an engine draws cards from a file another engine read and
// shared, and the document's engine places them from its own reading; and
// a page a card placed that the document cannot read is left out and named.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"

using pdf::PdfEngine;

namespace {

class Cards : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pdftest::make_pdf(tpl, {pdftest::SrcPage{}}));
        QImage logo(40, 30, QImage::Format_RGB32);
        logo.fill(qRgb(20, 120, 200));
        ASSERT_TRUE(logo.save(png));
    }

    // A document of one 600 x 400 page with a spot colour space.
    bool begin(PdfEngine& e, const QString& file)
    {
        if (!e.CreateNewPDF(file) || e.Append() < 1) return false;
        e.SetPageWidth(600);
        e.SetPageHeight(400);
        spot = e.CreateDeviceNColorSpace({QStringLiteral("Gold")}, QStringLiteral("{ 0 exch dup 0.3 mul exch 0.8 mul 0 }"),
                                         1, -1);
        return spot >= 0;
    }

    // Card n, at its place on the page: texts in two faces, a graphics
    // state, a process and a spot fill, a shading, a picture, a placed page
    // and a path left pending for the next card's first shape.
    void draw(PdfEngine& e, int n)
    {
        e.SaveGraphicState();
        e.TranslateCoords(10 + 190 * (n % 3), 10 + 190 * (n / 3));
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 12);
        e.SetFillColor(0, 0, 0, 1);
        e.WriteText(5, 160, QStringLiteral("Card %1 Ünïcødé").arg(n));
        e.SetFont(QStringLiteral("DejaVu Serif"), 734003200, 9);
        e.WriteText(5, 145, QStringLiteral("serif %1").arg(n * 7));
        pdf::PdfExtGState half;
        half.FillAlpha = 0.5;
        e.SetExtGState(e.CreateExtGState(half));
        e.SetFillColor(0.8, 0.1, 0, 0);
        e.Rectangle(0, 0, 40, 40, 3);
        e.SetExtColorSpace(spot);
        const uint8_t full[1] = {255};
        e.SetFillColorEx(full, 1);
        e.Rectangle(45, 0, 40, 40, 3);
        e.SaveGraphicState();
        e.Rectangle(90, 0, 40, 40, 10);
        e.ClipPath(0, 10);
        e.ApplyShading(e.CreateAxialShading(90, 0, 130, 0, 1, PdfEngine::CMYK(255, 0, 0, 0),
                                            PdfEngine::CMYK(0, 0, 255, 0), true, true));
        e.RestoreGraphicState();
        e.InsertImageEx(5, 50, 40, 30, png, 1);
        e.OpenImportFile(tpl);
        e.PlaceTemplateEx(e.ImportPage(1), 60, 50, 40, 60);
        e.Rectangle(140, 100, 20, 20, 10);  // left pending
        e.RestoreGraphicState();
    }

    // Draws cards 0..5 on `painters` in turn, each placed on the document.
    void by_cards(const QString& file, const std::vector<PdfEngine*>& painters)
    {
        PdfEngine doc;
        ASSERT_TRUE(begin(doc, file));
        for (int n = 0; n < 6; ++n) {
            PdfEngine& p = *painters[static_cast<size_t>(n) % painters.size()];
            ASSERT_TRUE(p.BeginCard(doc.GetCardState()));
            EXPECT_TRUE(p.DrawingCard());
            draw(p, n);
            const pdf::CardDrawing card = p.EndCard();
            ASSERT_EQ(card.segments(), 1);
            ASSERT_TRUE(doc.PlaceCard(card, 0));
        }
        ASSERT_TRUE(doc.CloseFile());
    }

    testsupport::TempHome home;
    const QString tpl = home.file("tpl.pdf");
    const QString png = home.file("logo.png");
    int64_t spot = -1;
};

TEST_F(Cards, APlacedCardGivesTheSameFileWhicheverEngineDrewIt)
{
    const QString a = home.file("a.pdf"), b = home.file("b.pdf");
    PdfEngine fresh;
    by_cards(a, {&fresh});
    // Two engines with a past: cards of another document, in other faces,
    // states and pictures, drawn before (their handles come first).
    PdfEngine one, two;
    {
        PdfEngine other;
        ASSERT_TRUE(other.CreateNewPDF());
        other.Append();
        for (PdfEngine* p : {&one, &two}) {
            ASSERT_TRUE(p->BeginCard(other.GetCardState()));
            p->SetFont(QStringLiteral("DejaVu Sans Mono"), 0, 20);
            p->WriteText(10, 10, QStringLiteral("earlier"));
            pdf::PdfExtGState faint;
            faint.StrokeAlpha = 0.2;
            p->SetExtGState(p->CreateExtGState(faint));
            p->DrawCircle(50, 50, 20, 4);
            ASSERT_FALSE(p->EndCard().empty());
        }
    }
    by_cards(b, {&two, &one});
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(a, &report)) << report.toStdString();
    EXPECT_TRUE(testsupport::read_file(a) == testsupport::read_file(b));
    // One font per face, one form, one picture.
    EXPECT_EQ(pdftest::count_objects(a, "/Subtype", "/Type0"), 2);
    EXPECT_EQ(pdftest::count_objects(a, "/Subtype", "/Form"), 1);
    EXPECT_EQ(pdftest::count_objects(a, "/Subtype", "/Image"), 1);
    QStringList texts;
    for (const testsupport::Word& w : testsupport::words(a, 1)) texts << w.text;
    for (int n = 0; n < 6; ++n) {
        EXPECT_TRUE(texts.contains(QString::number(n))) << n;
        EXPECT_TRUE(texts.contains(QString::number(n * 7))) << n;
    }
    EXPECT_EQ(texts.count(QStringLiteral("Ünïcødé")), 6);
}

TEST_F(Cards, APlacedCardRendersAsTheSameDrawingMadeOnThePage)
{
    const QString cards = home.file("cards.pdf"), direct = home.file("direct.pdf");
    PdfEngine painter;
    by_cards(cards, {&painter});
    PdfEngine e;
    ASSERT_TRUE(begin(e, direct));
    for (int n = 0; n < 6; ++n) draw(e, n);
    ASSERT_TRUE(e.CloseFile());
    const QImage want = testsupport::render_page(direct, 1, 100);
    const QImage got = testsupport::render_page(cards, 1, 100);
    ASSERT_FALSE(want.isNull());
    EXPECT_EQ(pdftest::differing_pixels(want, got), 0);
}

TEST_F(Cards, ACardThatBeginsPagesComesInSegments)
{
    const QString file = home.file("pages.pdf");
    PdfEngine doc, painter;
    ASSERT_TRUE(begin(doc, file));
    ASSERT_TRUE(painter.BeginCard(doc.GetCardState()));
    painter.SetFont(QStringLiteral("DejaVu Sans"), 0, 10);
    painter.SaveGraphicState();
    painter.WriteText(10, 10, QStringLiteral("first"));
    painter.EndPage();                     // ends the page, its saved state closed
    EXPECT_FALSE(painter.WriteText(10, 10, QStringLiteral("nowhere")));
    painter.Append();
    painter.SetPageWidth(200);
    painter.SetPageHeight(100);
    painter.WriteText(10, 10, QStringLiteral("second"));
    painter.Append();                      // ends the second page itself
    painter.SetPageHeight(300);
    painter.SaveGraphicState();
    painter.WriteText(10, 10, QStringLiteral("third"));
    const pdf::CardDrawing card = painter.EndCard();
    ASSERT_EQ(card.segments(), 3);
    EXPECT_TRUE(card.segment_ended(0));
    EXPECT_TRUE(card.segment_ended(1));
    EXPECT_FALSE(card.segment_ended(2));
    using Sizes = std::vector<std::pair<int, double>>;
    EXPECT_EQ(card.segment_sizes(0), Sizes());
    EXPECT_EQ(card.segment_sizes(1), Sizes({{0, 200}, {1, 100}}));
    EXPECT_EQ(card.segment_sizes(2), Sizes({{1, 300}}));
    for (int i = 0; i < card.segments(); ++i) {
        if (i > 0) {
            doc.Append();
            for (const auto& [which, value] : card.segment_sizes(i))
                which == 0 ? doc.SetPageWidth(value) : doc.SetPageHeight(value);
        }
        ASSERT_TRUE(doc.PlaceCard(card, i));
        if (card.segment_ended(i)) doc.EndPage();
    }
    // The last page goes on in the card's state: one state saved.
    EXPECT_TRUE(doc.RestoreGraphicState());
    EXPECT_FALSE(doc.RestoreGraphicState());
    ASSERT_TRUE(doc.CloseFile());
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    ASSERT_EQ(testsupport::page_count(file), 3);
    EXPECT_EQ(testsupport::page_size(file, 1), QSizeF(600, 400));
    EXPECT_EQ(testsupport::page_size(file, 2), QSizeF(200, 100));
    EXPECT_EQ(testsupport::page_size(file, 3), QSizeF(595.276, 300));
    const char* words[] = {"first", "second", "third"};
    for (int p = 1; p <= 3; ++p) {
        const std::vector<testsupport::Word> w = testsupport::words(file, p);
        ASSERT_EQ(w.size(), 1u) << p;
        EXPECT_EQ(w[0].text, QString::fromLatin1(words[p - 1]));
    }
}

TEST_F(Cards, StatesOfPagesCompareByWhatTheyHold)
{
    PdfEngine doc;
    ASSERT_TRUE(begin(doc, home.file("states.pdf")));
    const pdf::CardState bare = doc.GetCardState();
    EXPECT_TRUE(bare == doc.GetCardState());
    doc.SetFont(QStringLiteral("DejaVu Sans"), 0, 10);
    const pdf::CardState with_font = doc.GetCardState();
    EXPECT_FALSE(bare == with_font);
    // The next page starts bare but for the font: as the last one did, with
    // the font the last page left selected.
    doc.SetLineWidth(3);
    EXPECT_FALSE(with_font == doc.GetCardState());
    doc.Append();
    doc.SetPageWidth(600);
    doc.SetPageHeight(400);
    EXPECT_FALSE(bare == doc.GetCardState());
    EXPECT_TRUE(bare.with_font_of(with_font) == doc.GetCardState());
    // A pending path, an open saved state: part of the state.
    doc.Rectangle(0, 0, 5, 5, 10);
    const pdf::CardState pending = doc.GetCardState();
    EXPECT_FALSE(pending == bare.with_font_of(with_font));
    doc.SaveGraphicState();
    EXPECT_FALSE(pending == doc.GetCardState());
    EXPECT_TRUE(pdf::CardState().with_font_of(with_font).empty());
}

// A state is taken anew, or found among those taken last when the page is
// as it was then: changes one after another that differ only in the
// graphics state's record or the written face, each inside a saved state
// the page comes back out of. Each is the same as itself and differs from
// the page it came out of and from every change before it.
TEST_F(Cards, AStateTakenAgainIsTheOneTakenOfTheSamePageOnly)
{
    PdfEngine doc;
    ASSERT_TRUE(begin(doc, home.file("kept.pdf")));
    const QString sans = QStringLiteral("DejaVu Sans"), serif = QStringLiteral("DejaVu Serif");
    doc.SetFont(sans, 0, 10);
    const auto gstate = [](std::optional<double> alpha) {
        return [alpha](PdfEngine& e) {
            pdf::PdfExtGState g;
            g.FillAlpha = alpha;
            e.SetExtGState(e.CreateExtGState(g));
        };
    };
    const auto written = [sans](const QString& face, double size) {
        return [=](PdfEngine& e) {
            e.SetFont(face, 0, size);
            e.WriteText(5, 5, QStringLiteral("x"));
            e.SetFont(sans, 0, 10);
        };
    };
    const struct {
        const char* what;
        std::function<void(PdfEngine&)> make;
        int saves = 1;        // the saves to restore after it
        bool comes_back = true;  // the page is then as it started
    } changes[] = {
        {"nothing but the save", [](PdfEngine&) {}},
        {"a line width", [](PdfEngine& e) { e.SetLineWidth(3); }},
        {"a fill", [](PdfEngine& e) { e.SetFillColor(0.8, 0.1, 0, 0); }},
        {"another fill", [](PdfEngine& e) { e.SetFillColor(0.8, 0.2, 0, 0); }},
        {"a spot fill", [this](PdfEngine& e) {
             e.SetExtColorSpace(spot);
             const uint8_t full[1] = {255};
             e.SetFillColorEx(full, 1);
         }},
        // Two records that put the same in force.
        {"a graphics state of nothing", gstate(std::nullopt)},
        {"a graphics state of an opaque fill", gstate(1.0)},
        {"a graphics state", gstate(0.5)},
        {"another graphics state", gstate(0.25)},
        {"a graphics state and a second save", [&](PdfEngine& e) {
             gstate(0.25)(e);
             e.SaveGraphicState();
             e.SetLineWidth(2);
         }, 2},
        {"text in one face", written(sans, 10)},
        {"text in another face", written(serif, 10)},
        {"text in a size of its own", written(serif, 11)},
        {"a move", [](PdfEngine& e) { e.TranslateCoords(3, 4); }},
        // Last: the path stays pending out of the save.
        {"a pending path", [](PdfEngine& e) { e.Rectangle(0, 0, 5, 5, 10); }, 1, false},
    };
    const pdf::CardState start = doc.GetCardState();
    std::vector<pdf::CardState> before;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        doc.SaveGraphicState();
        change.make(doc);
        const pdf::CardState changed = doc.GetCardState();
        EXPECT_FALSE(changed == start);
        for (const pdf::CardState& b : before) EXPECT_FALSE(changed == b);
        EXPECT_TRUE(changed == doc.GetCardState());
        before.push_back(changed);
        for (int i = 0; i < change.saves; ++i) doc.RestoreGraphicState();
        EXPECT_EQ(start == doc.GetCardState(), change.comes_back);
    }
}

// A drawing tells whether it read the font its start selected (measured,
// wrote, asked for it, or left it selected): one that selected its own
// first is the same from the start without that font, and places as the
// same file; the start without a font is the page's state with none
// selected.
TEST_F(Cards, ADrawingThatSelectsItsOwnFontFirstIsTheSameFromAnyFont)
{
    struct Case {
        const char* name;
        std::function<void(PdfEngine&)> drawing;
        bool reads;
    };
    const auto serif = [](PdfEngine& e) { e.SetFont(QStringLiteral("DejaVu Serif"), 0, 9); };
    const std::vector<Case> cases{
        {"selects a font, measures and writes",
         [&](PdfEngine& e) {
             serif(e);
             e.WriteText(5 + e.GetTextWidth(QStringLiteral("w")), 20, QStringLiteral("own font"));
             e.SetFont(QStringLiteral("DejaVu Sans"), 0, 7.3);
         },
         false},
        {"draws a shape and selects a font", [&](PdfEngine& e) { e.Rectangle(0, 0, 5, 5, 3); serif(e); }, false},
        {"measures first", [&](PdfEngine& e) { e.GetTextWidth(QStringLiteral("w")); serif(e); }, true},
        {"writes first", [&](PdfEngine& e) { e.WriteText(5, 20, QStringLiteral("start")); serif(e); }, true},
        {"asks the size", [&](PdfEngine& e) { e.GetFontSize(); serif(e); }, true},
        {"takes the ascent", [&](PdfEngine& e) { e.GetAscent(); serif(e); }, true},
        {"takes the descent", [&](PdfEngine& e) { e.GetDescent(); serif(e); }, true},
        {"frames text", [&](PdfEngine& e) { e.WriteFTextEx(5, 5, 100, 40, 0, QStringLiteral("frame")); serif(e); }, true},
        {"selects none", [](PdfEngine& e) { e.Rectangle(0, 0, 5, 5, 3); }, true},
    };
    PdfEngine bare;
    ASSERT_TRUE(begin(bare, home.file("bare.pdf")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = home.file("a.pdf"), b = home.file("b.pdf");
        bool reads[2] = {};
        for (int k = 0; k < 2; ++k) {
            PdfEngine doc, painter;
            ASSERT_TRUE(begin(doc, k == 0 ? a : b));
            doc.SetFont(QStringLiteral("DejaVu Sans Mono"), 0, 11);
            const pdf::CardState start = doc.GetCardState();
            const pdf::CardState none = start.without_font();
            EXPECT_FALSE(none == start);
            EXPECT_TRUE(none == bare.GetCardState());
            EXPECT_TRUE(none.without_font() == none);
            ASSERT_TRUE(painter.BeginCard(k == 0 ? start : none));
            c.drawing(painter);
            const pdf::CardDrawing card = painter.EndCard();
            reads[k] = card.reads_start_font();
            ASSERT_TRUE(doc.PlaceCard(card, 0));
            ASSERT_TRUE(doc.CloseFile());
        }
        EXPECT_EQ(reads[0], c.reads);
        EXPECT_EQ(reads[1], c.reads);
        if (!c.reads) EXPECT_TRUE(testsupport::read_file(a) == testsupport::read_file(b));
    }
    EXPECT_TRUE(pdf::CardDrawing().reads_start_font());
}

// The files of a split: a page of the next document that holds what the
// page of the last one held, with the same colour spaces, is the same start
// for a card; other colour spaces (as many, or more) make another.
TEST_F(Cards, StatesOfTwoDocumentsAreTheSameWhenTheirPagesAndColourSpacesAre)
{
    PdfEngine doc, other;
    ASSERT_TRUE(begin(doc, home.file("one.pdf")));
    const pdf::CardState first = doc.GetCardState();
    ASSERT_TRUE(doc.CloseFile());
    ASSERT_TRUE(begin(doc, home.file("two.pdf")));
    EXPECT_TRUE(first == doc.GetCardState());
    ASSERT_TRUE(other.CreateNewPDF(home.file("other.pdf")) && other.Append() >= 1);
    other.SetPageWidth(600);
    other.SetPageHeight(400);
    ASSERT_GE(other.CreateDeviceNColorSpace({QStringLiteral("Silver")}, QStringLiteral("{ 0 exch 0 exch 0 exch }"), 1, -1), 0);
    EXPECT_FALSE(first == other.GetCardState());
    ASSERT_GE(doc.CreateSeparationCS(QStringLiteral("PANTONE 185 C"), 1, -1, PdfEngine::CMYK(0, 232, 196, 0)), 0);
    EXPECT_FALSE(first == doc.GetCardState());
}

TEST_F(Cards, ADrawingEngineRefusesDocumentWorkWhileItDrawsACard)
{
    PdfEngine doc, painter;
    ASSERT_TRUE(begin(doc, home.file("doc.pdf")));
    EXPECT_TRUE(painter.EndCard().empty());
    EXPECT_FALSE(painter.BeginCard(pdf::CardState()));
    ASSERT_TRUE(painter.BeginCard(doc.GetCardState()));
    EXPECT_FALSE(painter.BeginCard(doc.GetCardState()));
    const std::vector<std::pair<const char*, std::function<bool()>>> refused{
        {"CreateNewPDF", [&] { return painter.CreateNewPDF(home.file("other.pdf")); }},
        {"CloseFile", [&] { return painter.CloseFile(); }},
        {"FreePDF", [&] { return painter.FreePDF(); }},
        {"EditPage", [&] { return painter.EditPage(1); }},
        {"DeletePage", [&] { return painter.DeletePage(1) >= 0; }},
        {"SetBBox", [&] { return painter.SetBBox(2, 0, 0, 10, 10); }},
        {"ImportPDFFile", [&] { return painter.OpenImportFile(tpl) >= 0 && painter.ImportPDFFile(1) >= 0; }},
        {"CreateDeviceNColorSpace",
         [&] { return painter.CreateDeviceNColorSpace({QStringLiteral("Red")}, QStringLiteral("{ 0 0 0 }"), 1, -1) >= 0; }},
        {"PlaceCard", [&] { return painter.PlaceCard(pdf::CardDrawing(), 0); }},
    };
    for (const auto& [name, call] : refused) EXPECT_FALSE(call()) << name;
    // The card still draws, and the document takes it.
    EXPECT_TRUE(painter.Rectangle(0, 0, 10, 10, 3));
    const pdf::CardDrawing card = painter.EndCard();
    EXPECT_FALSE(painter.DrawingCard());
    EXPECT_FALSE(doc.PlaceCard(card, 1));
    EXPECT_TRUE(doc.PlaceCard(card, 0));
    EXPECT_TRUE(doc.CloseFile());
    // No card: the engine's own document again.
    EXPECT_TRUE(painter.CreateNewPDF(home.file("own.pdf")));
}

// A file another engine read and shared: the drawing engine reads none of
// it, answers from the shared reading as from its own, and its cards come
// out byte for byte as cards drawn from a reading of its own, though the
// file is gone from the disk before they are drawn.
TEST_F(Cards, CardsDrawnFromASharedFileArePlacedFromTheReadingThatSharedIt)
{
    const QString src = home.file("pages.pdf");
    pdftest::SrcPage turned;
    turned.media = {0, 0, 842, 595};
    turned.crop = pdf::PdfRect{20, 20, 800, 580};
    turned.art = pdf::PdfRect{30, 30, 700, 500};
    turned.rotate = -90;
    pdftest::SrcPage narrow;
    narrow.crop = pdf::PdfRect{0, 0, 0.5, 300};
    narrow.trim = pdf::PdfRect{5, 5, 150, 250};
    ASSERT_TRUE(pdftest::make_pdf(src, {pdftest::SrcPage{}, turned, narrow}));
    // Page 1 and page 3 placed on cards, each twice, page 2 placed scaled
    // and turned; the reader checks each before it shares the file.
    const auto cards = [&](PdfEngine& doc, PdfEngine& painter, int64_t file) {
        for (int n = 0; n < 4; ++n) {
            ASSERT_TRUE(painter.BeginCard(doc.GetCardState()));
            painter.SetFont(QStringLiteral("DejaVu Sans"), 0, 9);
            painter.ReOpenImportFile(file);
            const int64_t t = painter.ImportPage(n % 2 == 0 ? 1 : 3);
            ASSERT_GE(t, 0);
            EXPECT_TRUE(painter.PlaceTemplateEx(t, 10 + 100 * n, 10, 80, 0));
            EXPECT_TRUE(painter.PlaceTemplateEx(painter.RotateTemplate(painter.ImportPage(2), 180, false), 10, 200, 0, 90));
            painter.WriteText(20, 300, QStringLiteral("card %1").arg(n));
            const pdf::CardDrawing card = painter.EndCard();
            std::vector<pdf::PdfPageRef> missing;
            ASSERT_TRUE(doc.PlaceCard(card, 0, &missing));
            EXPECT_TRUE(missing.empty());
        }
        ASSERT_TRUE(doc.CloseFile());
    };
    const QString own = home.file("own.pdf"), shared = home.file("shared.pdf");
    {
        PdfEngine doc, painter;
        ASSERT_TRUE(begin(doc, own));
        ASSERT_GE(doc.OpenImportFile(src), 0);
        ASSERT_GE(doc.ImportPage(2), 0);
        cards(doc, painter, painter.OpenImportFile(src));
    }
    PdfEngine doc, painter;
    ASSERT_TRUE(begin(doc, shared));
    const int64_t read = doc.OpenImportFile(src);
    ASSERT_GE(read, 0);
    for (int64_t page = 1; page <= 3; ++page) ASSERT_GE(doc.ImportPage(page), 0);
    const pdf::SharedImportFile reading = doc.ShareImportFile(read);
    ASSERT_FALSE(reading.empty());
    const int64_t file = painter.AdoptImportFile(reading);
    ASSERT_GE(file, 0);
    EXPECT_EQ(painter.AdoptImportFile(reading), file);
    EXPECT_EQ(painter.OpenImportFile(src), file);
    // What the file says, as the reader's own answers.
    EXPECT_EQ(painter.GetInPageCount(), 3);
    for (int64_t page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        doc.ReOpenImportFile(read);
        const int64_t rotate = doc.GetInOrientation(page);
        std::vector<std::optional<pdf::PdfRect>> boxes;
        for (int box = 0; box <= 4; ++box) boxes.push_back(doc.GetInBBox(page, box));
        painter.ReOpenImportFile(file);
        EXPECT_EQ(painter.GetInOrientation(page), rotate);
        for (int box = 0; box <= 4; ++box) {
            const std::optional<pdf::PdfRect> b = painter.GetInBBox(page, box);
            ASSERT_EQ(b.has_value(), boxes[size_t(box)].has_value()) << box;
            if (b)
                EXPECT_TRUE(b->Left == boxes[size_t(box)]->Left && b->Bottom == boxes[size_t(box)]->Bottom &&
                            b->Right == boxes[size_t(box)]->Right && b->Top == boxes[size_t(box)]->Top)
                    << box;
        }
    }
    // A page of the file is placed on cards only: not on a page of the
    // drawing engine's own.
    ASSERT_TRUE(painter.CreateNewPDF());
    painter.Append();
    EXPECT_FALSE(painter.PlaceTemplateEx(painter.ImportPage(1), 0, 0, 0, 0));
    ASSERT_TRUE(painter.FreePDF());
    ASSERT_TRUE(QFile::remove(src));
    cards(doc, painter, file);
    EXPECT_EQ(painter.GetParseCount(), 0);
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(shared, &report)) << report.toStdString();
    EXPECT_EQ(pdftest::count_objects(shared, "/Subtype", "/Form"), 3);
    EXPECT_TRUE(testsupport::read_file(own) == testsupport::read_file(shared));

    // A page the reader found unusable gives the adopting engine no template.
    const QString bad = home.file("bad.pdf");
    ASSERT_TRUE(testsupport::write_file(bad, testsupport::undecodable_content_pdf()));
    PdfEngine reader, other;
    const int64_t h = reader.OpenImportFile(bad);
    ASSERT_GE(h, 0);
    EXPECT_LT(reader.ImportPage(1), 0);
    ASSERT_GE(other.AdoptImportFile(reader.ShareImportFile(h)), 0);
    EXPECT_LT(other.ImportPage(1), 0);
    EXPECT_EQ(other.GetInPageCount(), 1);
    EXPECT_TRUE(reader.ShareImportFile(42).empty());
    EXPECT_LT(other.AdoptImportFile(pdf::SharedImportFile()), 0);
}

// A page the sharing engine had not checked is checked by the adopting
// engine on a reading of its own, once, with the verdict the sharing
// engine would give; a page the sharing engine checks after it shared the
// file is answered from its verdict, read by nothing else. Sharing the file
// again gives the same, and an engine adopting its own file has its own
// handle.
TEST_F(Cards, APageTheSharingEngineHadNotCheckedIsCheckedOnTheAdoptersOwnReading)
{
    const QString src = home.file("three.pdf");
    ASSERT_TRUE(testsupport::write_file(src, testsupport::bad_page_pdf(3, 3, testsupport::BadPage::Undecodable)));
    PdfEngine reader, first, second;
    const int64_t h = reader.OpenImportFile(src);
    ASSERT_GE(h, 0);
    ASSERT_GE(reader.ImportPage(1), 0);
    const pdf::SharedImportFile shared = reader.ShareImportFile(h, false);
    ASSERT_FALSE(shared.empty());
    EXPECT_EQ(reader.AdoptImportFile(shared), h);

    ASSERT_GE(first.AdoptImportFile(shared), 0);
    EXPECT_GE(first.ImportPage(1), 0);
    EXPECT_EQ(first.GetParseCount(), 0);
    EXPECT_LT(first.ImportPage(3), 0);
    EXPECT_GE(first.ImportPage(2), 0);
    EXPECT_LT(first.ImportPage(3), 0);
    EXPECT_EQ(first.GetParseCount(), 1);

    EXPECT_LT(reader.ImportPage(3), 0);
    EXPECT_GE(reader.ImportPage(2), 0);
    const int64_t adopted = second.AdoptImportFile(reader.ShareImportFile(h, false));
    ASSERT_GE(adopted, 0);
    EXPECT_EQ(second.AdoptImportFile(shared), adopted);
    EXPECT_LT(second.ImportPage(3), 0);
    EXPECT_GE(second.ImportPage(2), 0);
    EXPECT_EQ(second.GetParseCount(), 0);
}

// A page a card placed that the document's engine cannot read as the card's
// engine read it (here the file changed in between) is left out of the
// card, whose other drawing is placed, and named; a card whose picture
// cannot be read is not placed at all, and leaves the page as it was.
TEST_F(Cards, APageTheDocumentCannotReadIsLeftOutOfTheCardAndNamed)
{
    const QString src = home.file("src.pdf"), file = home.file("left-out.pdf");
    ASSERT_TRUE(pdftest::make_pdf(src, {pdftest::SrcPage{}}));
    PdfEngine doc, painter;
    ASSERT_TRUE(begin(doc, file));
    const auto card = [&](bool picture) {
        EXPECT_TRUE(painter.BeginCard(doc.GetCardState()));
        EXPECT_TRUE(painter.PlaceTemplateEx(painter.ImportPage(1), 10, 10, 100, 150));
        painter.SetFillColor(0, 0, 0, 1);
        painter.Rectangle(300, 100, 50, 50, 3);
        if (picture) painter.InsertImageEx(400, 100, 40, 30, png, 1);
        return painter.EndCard();
    };
    ASSERT_GE(painter.OpenImportFile(src), 0);
    const pdf::CardDrawing first = card(false);
    // The file is made again, another file at the same place.
    ASSERT_TRUE(pdftest::make_pdf(src, {pdftest::SrcPage{}, pdftest::SrcPage{}}));
    std::vector<pdf::PdfPageRef> missing;
    ASSERT_TRUE(doc.PlaceCard(first, 0, &missing));
    EXPECT_EQ(missing, (std::vector<pdf::PdfPageRef>{{QFileInfo(src).canonicalFilePath(), 1}}));
    // A card whose picture is gone when it is placed.
    ASSERT_GE(painter.OpenImportFile(src), 0);
    const pdf::CardDrawing second = card(true);
    ASSERT_TRUE(QFile::remove(png));
    missing.clear();
    EXPECT_FALSE(doc.PlaceCard(second, 0, &missing));
    ASSERT_TRUE(doc.CloseFile());
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    EXPECT_EQ(pdftest::count_objects(file, "/Subtype", "/Form"), 0);
    EXPECT_EQ(pdftest::count_objects(file, "/Subtype", "/Image"), 0);
    const QImage img = testsupport::render_page(file, 1, 72);
    ASSERT_FALSE(img.isNull());
    EXPECT_LT(qGray(pdftest::pixel_at(img, 325, 125)), 60);  // the card's square
}

}  // namespace
