// Text on the font layer, formatted text, and pictures.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QProcess>
#include <cstdio>
#include <jpeglib.h>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

using pdf::PdfEngine;
using pdf::PdfRect;

namespace {

// Rows y0 up to but not including y1 are counted from the top of the image and clamped to it, so a
// caller turns a PDF height y into row (page height - y). Only the red channel is read: black and
// cyan count as dark, pure red does not.
long dark_pixels(const QImage& img, int y0, int y1) {
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qRed(img.pixel(x, y)) < 128) ++n;
    return n;
}

// The lines pdftotext reads on a page (1-based), empty ones left out.
QStringList pdftotext_lines(const QString& file, int page) {
    // A program that does not start or finish in time is not reported here. It gives an empty or
    // partial list, which then fails the caller's comparison with the expected words.
    QProcess p;
    p.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-enc", "UTF-8", file, "-"});
    p.waitForFinished(60000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed. Left in, it would survive SkipEmptyParts as an
    // extra last line.
    text.remove(QLatin1Char('\f'));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// GoogleTest builds this fixture anew for each test, so the tests share no directory and no output
// file. Most of them write a document to out, close it, have qpdf check it, and then look at its
// text, its objects or its rendered pixels.
class Text : public ::testing::Test {
protected:
    // Must stay declared before out, whose initializer calls home.file(); members are initialized
    // in the order of their declaration.
    testsupport::TempHome home;
    QString out = home.file("out.pdf");
    void check(const QString& f) {
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(f, &report)) << report.toStdString();
    }
};

// Draws each line once with a single WriteText and once character by character, moving the pen by
// GetTextWidth. The two agree only if the width of a line is the sum of its characters' widths, so
// neither the pair "AV" may be kerned nor "fi" drawn as a ligature of another width.
TEST_F(Text, WholeLineAndPerCharacterPensRenderAlike) {
    const QString lines[] = {"AV", "fi", QString::fromUtf8("Aβ€"), QString::fromUtf8("Wave fit ffi To")};
    for (const QString& line : lines) {
        const QString a = home.file("a.pdf"), b = home.file("b.pdf");
        for (int way = 0; way < 2; ++way) {
            // A new engine for each way, so that no font or graphics state carries over from one
            // document to the other.
            PdfEngine e;
            ASSERT_TRUE(e.CreateNewPDF(way == 0 ? a : b));
            e.Append();
            e.SetPageWidth(400);
            e.SetPageHeight(100);
            ASSERT_GE(e.SetFont("DejaVu Sans", 0, 36), 0);
            e.SetFillColor(0, 0, 0, 1);
            if (way == 0) {
                ASSERT_TRUE(e.WriteText(10, 30, line));
            } else {
                double x = 10;
                // Walks code points, not QChars: a character beyond the BMP would otherwise be cut
                // into two surrogates and measured as two.
                for (char32_t cp : line.toUcs4()) {
                    const QString ch = QString::fromUcs4(&cp, 1);
                    e.WriteText(x, 30, ch);
                    x += e.GetTextWidth(ch);
                }
                // The pen has moved by the sum of the single widths, and that must be the width
                // measured for the whole line.
                EXPECT_NEAR(x - 10, e.GetTextWidth(line), 1e-6) << line.toStdString();
            }
            ASSERT_TRUE(e.CloseFile());
        }
        check(b);
        QImage ia = testsupport::render_page(a, 1, 144), ib = testsupport::render_page(b, 1, 144);
        // Two blank pages would also compare as equal, so the first must show ink before the
        // comparison means anything.
        EXPECT_GT(dark_pixels(ia, 0, ia.height()), 100);
        EXPECT_EQ(pdftest::differing_pixels(ia, ib, 8), 0) << line.toStdString();
    }
}

// Uses three faces on three pages, setting one of them twice per page, which makes twelve SetFont
// calls in all. The file must still hold one composite font per face, and the text of the middle
// page must extract from those shared fonts.
TEST_F(Text, OneSubsetPerFontAndExtractableUnicode) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    const QString uni = QString::fromUtf8("Ünïcødé"), tamil = QString::fromUtf8("தமிழ்");
    for (int p = 0; p < 3; ++p) {
        e.Append();
        ASSERT_GE(e.SetFont("DejaVu Sans", 0, 14), 0);
        e.WriteText(50, 700, uni);
        ASSERT_GE(e.SetFont("DejaVu Serif", 734003200, 14), 0);  // bold
        e.WriteText(50, 650, QString("Page %1").arg(p + 1));
        ASSERT_GE(e.SetFont("Lohit Tamil", 0, 14), 0);
        e.WriteText(50, 600, tamil);
        ASSERT_GE(e.SetFont("DejaVu Sans", 0, 14), 0);
        // The literal is split before the b because b is a hex digit: written together, \x7fb
        // would be read as one escape.
        e.WriteText(50, 580, QString::fromUtf8("a\x01\x7f" "b"));  // control characters dropped
    }
    ASSERT_TRUE(e.CloseFile());
    check(out);
    // One /Type0 object for each of the three faces, not one per page (nine) or per SetFont call
    // (twelve).
    EXPECT_EQ(pdftest::count_objects(out, "/Subtype", "/Type0"), 3);
    const QString text = testsupport::page_text(out, 2);
    EXPECT_TRUE(text.contains(uni)) << text.toStdString();
    EXPECT_TRUE(text.contains("Page 2"));
    EXPECT_TRUE(text.contains(tamil)) << text.toStdString();
    EXPECT_TRUE(text.contains("ab"));
}

// Tamil vowel signs are drawn before their consonant (ெ ே ை) or split around
// it (ொ ோ), one glyph begins clusters of different texts, and a combining
// mark makes a cluster of two glyphs; Devanagari vowel signs below and the
// marks of a monospaced face are drawn away from the pen, so that the span
// of their cluster ends elsewhere than the next glyph starts. Whatever the
// order in which a document first uses them, every word extracts as written
// (Poppler's text boxes and pdftotext): pages 1 and 2 hold the words in one
// order and then the other, in a document of each order.
TEST_F(Text, ShapedClustersExtractAsWrittenInAnyOrder) {
    struct Word {
        QString text;
        const char* family;
    };
    std::vector<Word> list;
    for (const char* w : {"கா", "கோ", "கெ", "சே", "கை", "இளங்கோ", "கார்த்திகேயன்", "செல்வி",
                          "தமிழ்செல்வன்", "முருகன்"})
        list.push_back({QString::fromUtf8(w), "Lohit Tamil"});
    // Unicode has no composed x with tilde, so this cluster cannot shrink to a single character.
    list.push_back({QString::fromUtf8("x\u0303"), "DejaVu Sans"});
    list.push_back({QString::fromUtf8("ax\u0303b"), "DejaVu Sans"});
    // A plain x begins with the same letter as the two words before it but has a different text.
    // If the text were tied to the glyph alone, whichever word came first would decide what the
    // others extract as.
    list.push_back({QStringLiteral("x"), "DejaVu Sans"});
    for (const char* w : {"कृत", "कुल", "संस्कृत"}) list.push_back({QString::fromUtf8(w), "Lohit Devanagari"});
    // The same name spelled with combining marks and with the composed U+1EC5. QString compares
    // code units, so each spelling has to come back exactly as it was written, not normalized to
    // the other.
    for (const char* w : {"Nguye\u0302\u0303n", "Nguy\u1ec5n"}) list.push_back({QString::fromUtf8(w), "DejaVu Sans Mono"});
    std::vector<Word> reversed(list.rbegin(), list.rend());

    for (int order = 0; order < 2; ++order) {
        // With order 0 page 1 holds list and page 2 reversed; with order 1 they change places.
        // Each word is thus first met in the document after different neighbours.
        const std::vector<Word>* pages[2] = {order == 0 ? &list : &reversed, order == 0 ? &reversed : &list};
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        for (const std::vector<Word>* words : pages) {
            e.Append();
            // One word per line, 36 points apart, so that a line of extracted text is one word.
            // The 18 words run from y = 800 down to 800 - 17 * 36 = 188 and stay on the page.
            double y = 800;
            for (const Word& w : *words) {
                ASSERT_GE(e.SetFont(w.family, 0, 20), 0);
                ASSERT_TRUE(e.WriteText(40, y, w.text));
                y -= 36;
            }
            e.EndPage();
        }
        ASSERT_TRUE(e.CloseFile());
        check(out);
        for (int p = 0; p < 2; ++p) {
            QStringList expected;
            for (const Word& w : *pages[p]) expected << w.text;
            // The lines are compared as a whole list, so a missing, split, merged or misplaced
            // word fails as well as a wrong one.
            const QStringList got = testsupport::page_text(out, p + 1).split('\n', Qt::SkipEmptyParts);
            EXPECT_EQ(got, expected) << "order " << order << ", page " << p + 1;
            EXPECT_EQ(pdftotext_lines(out, p + 1), expected) << "order " << order << ", page " << p + 1;
        }
    }

    // The spans change no pixel: the page without them renders the same.
    const QString bare = home.file("bare.pdf");
    {
        // out now holds the document of the second round, whose first page has the words in
        // reversed order. Its content is edited in memory and written under another name, so out
        // itself stays as it was for the rendering below.
        auto q = pdftest::open(out);
        std::string content = pdftest::page_content(*q, 1);
        int spans = 0;
        // Each round cuts from "/Span<<" through the next "BDC\n"; the 4 is the length of that
        // ending. Since the match is erased, searching from the start again finds the next span,
        // and the loop ends when none is left.
        for (size_t at; (at = content.find("/Span<<")) != std::string::npos; ++spans)
            content.erase(at, content.find("BDC\n", at) + 4 - at);
        // The closing operators go too, as an EMC without its BDC would leave the marked content
        // unbalanced.
        for (size_t at; (at = content.find("EMC\n")) != std::string::npos;) content.erase(at, 4);
        // Without this, a page that never had spans would pass the pixel comparison without
        // testing anything.
        EXPECT_GT(spans, 10);
        QPDFObjectHandle page = q->getAllPages()[0];
        page.replaceKey("/Contents", q->newStream(content));
        const QByteArray w_name = QFile::encodeName(bare);  // the writer keeps the name it is given
        QPDFWriter w(*q, w_name.constData());
        w.write();
    }
    const QImage with = testsupport::render_page(out, 1, 144), without = testsupport::render_page(bare, 1, 144);
    EXPECT_GT(dark_pixels(with, 0, with.height()), 1000);
    EXPECT_EQ(pdftest::differing_pixels(with, without, 0), 0);
}

// A cluster the face has no glyph for is drawn with .notdef and shows
// nothing of its text: no text extracts for it (no span, no ToUnicode
// entry), so that a search finds only what the sheet shows. The words
// around it, and a mark in the same line, extract as ever.
TEST_F(Text, TextDrawnWithNotdefGivesNoText) {
    // Each line mixes words its face can draw with words it cannot: the Tamil face has no Latin
    // letters, and DejaVu Sans has no Tamil ones. Only the drawable words may be found again.
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    ASSERT_GE(e.SetFont("Lohit Tamil", 0, 20), 0);
    ASSERT_TRUE(e.WriteText(40, 800, QString::fromUtf8("Thérèse முருகன் Müller")));
    ASSERT_GE(e.SetFont("DejaVu Sans", 0, 20), 0);
    ASSERT_TRUE(e.WriteText(40, 760, QString::fromUtf8("Anna இளங்கோ x\u0303 செல்வி")));
    e.EndPage();
    ASSERT_TRUE(e.CloseFile());
    check(out);
    // Poppler sees the blank words' gaps: the words, whatever the lines.
    const QStringList expected = {QString::fromUtf8("முருகன்"), "Anna", QString::fromUtf8("x\u0303")};
    // simplified() turns line breaks and runs of blanks into single spaces, so the result does not
    // depend on how the reader groups words into lines or how wide it finds the gaps.
    EXPECT_EQ(testsupport::page_text(out, 1).simplified().split(' '), expected);
    EXPECT_EQ(pdftotext_lines(out, 1).join(' ').simplified().split(' '), expected);
    auto q = pdftest::open(out);
    QPDFObjectHandle page = q->getAllPages()[0];
    QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
    // One font resource for each of the two faces; the loop below then looks at the ToUnicode map
    // of both.
    ASSERT_EQ(fonts.getKeys().size(), 2u);
    for (const std::string& key : fonts.getKeys()) {
        const std::shared_ptr<Buffer> cmap = fonts.getKey(key).getKey("/ToUnicode").getStreamData();
        const std::string text(reinterpret_cast<const char*>(cmap->getBuffer()), cmap->getSize());
        // The search for glyph 0 starts at this keyword because a codespace range earlier in a
        // CMap can also begin with <0000>.
        const size_t map = text.find("beginbfchar");
        ASSERT_NE(map, std::string::npos) << key;
        EXPECT_EQ(text.find("\n<0000> <", map), std::string::npos) << key << ": .notdef has no text";
    }
}

// The characters drawn without a glyph of their font are given back once
// each per font, in text order (a right-to-left run's too), named by the
// font asked for; what is only measured is not among them.
TEST_F(Text, CharactersDrawnWithoutAGlyphAreGivenBackOncePerFont) {
    // One writing call. The font is set anew before each one, so a case can change faces between
    // its texts.
    struct Draw {
        QString font;
        QString text;
        bool formatted = false;  // WriteFTextEx, else WriteText
    };
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        // Code point and font name in the order they are first drawn; the comparison below checks
        // the order as well as the content.
        std::vector<std::pair<char32_t, QString>> missing;
    };
    const QString c059 = "C059";
    // In the first case the first text gives U+7530 and U+4E2D. The second repeats both and adds
    // only U+1EC5 between them, so three entries remain, with the new one last. In the formatted
    // case the first ễ is drawn in DejaVu Sans, which has it; only after the command switches to
    // C059 do ễ and 田 go missing, and they are listed under C059.
    const std::vector<Case> cases = {
        {"two texts, repeats once",
         {{c059, QString::fromUtf8("Zoë 田中")}, {c059, QString::fromUtf8("田 Nguyễn 中")}},
         {{0x7530, c059}, {0x4E2D, c059}, {0x1EC5, c059}}},
        {"a font holding it all", {{"DejaVu Sans", QString::fromUtf8("Zoë Москва x\u0303 Nguyễn")}}, {}},
        {"right to left, in text order",
         {{c059, QString::fromUtf8("Kairo القاهرة")}},
         {{0x627, c059}, {0x644, c059}, {0x642, c059}, {0x647, c059}, {0x631, c059}, {0x629, c059}}},
        {"Latin in a Tamil font", {{"Lohit Tamil", QString::fromUtf8("Tam முருகன்")}},
         {{'T', "Lohit Tamil"}, {'a', "Lohit Tamil"}, {'m', "Lohit Tamil"}}},
        {"the font of a formatted text's command",
         {{"DejaVu Sans", QString::fromUtf8("ễ\\FT[C059: 0]ễ田"), true}},
         {{0x1EC5, c059}, {0x7530, c059}}},
        // A mark the font lacks, on a letter it has: only the mark. A
        // letter written as base and mark that the font holds composed is
        // drawn whole.
        {"a mark on a letter", {{c059, QString::fromUtf8("x\u0303 n\u0303")}}, {{0x303, c059}}},
        {"the same character in two fonts",
         {{c059, QString::fromUtf8("田")}, {"Lohit Tamil", QString::fromUtf8("田")}},
         {{0x7530, c059}, {0x7530, "Lohit Tamil"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF());
        e.Append();
        // Measures every text of the case before drawing any. The list must still be empty
        // afterwards, which shows that measuring alone records nothing.
        for (const Draw& d : c.draws) {
            ASSERT_GE(e.SetFont(d.font, 0, 12), 0);
            EXPECT_GT(e.GetTextWidth(d.text), 0);
        }
        EXPECT_TRUE(e.TakeMissingGlyphs().empty());  // measured only
        for (const Draw& d : c.draws) {
            ASSERT_GE(e.SetFont(d.font, 0, 12), 0);
            if (d.formatted) ASSERT_TRUE(e.WriteFTextEx(10, 700, 400, -1, 0, d.text));
            else ASSERT_TRUE(e.WriteText(10, 700, d.text));
        }
        std::vector<std::pair<char32_t, QString>> got;
        for (const pdf::PdfMissingGlyph& m : e.TakeMissingGlyphs()) got.emplace_back(m.code, m.font);
        EXPECT_EQ(got, c.missing);
        // Taking the list also empties it, so a second call right after the first returns nothing.
        EXPECT_TRUE(e.TakeMissingGlyphs().empty());
        // Drawn again after they were taken: given again.
        if (!c.missing.empty()) {
            // The formatted case's text holds a command meant for WriteFTextEx, so plain WriteText
            // gets a single 田 instead. For the others the last text is drawn again in the font
            // still set from the loop; being reported once per font holds only until the list is
            // taken.
            ASSERT_TRUE(e.WriteText(10, 600, c.draws.back().formatted ? QString::fromUtf8("田") : c.draws.back().text));
            EXPECT_FALSE(e.TakeMissingGlyphs().empty());
        }
    }

    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.Append();
    // A font asked for by no name is named by its face.
    ASSERT_GE(e.SetFont("", 0, 12), 0);
    ASSERT_TRUE(e.WriteText(10, 700, QString::fromUtf8("田")));
    const std::vector<pdf::PdfMissingGlyph> unnamed = e.TakeMissingGlyphs();
    ASSERT_EQ(unnamed.size(), 1u);
    // The font was asked for with an empty name, so the entry needs a name from elsewhere; a blank
    // one would tell the reader nothing.
    EXPECT_FALSE(unnamed[0].font.trimmed().isEmpty());
    // A text of thousands of characters the font lacks keeps a bounded list.
    ASSERT_GE(e.SetFont(c059, 0, 12), 0);
    QString many;
    // 6000 different characters in a row, all in the BMP. Being distinct, they are not reduced by
    // the rule of one entry per character and font, so the limit itself is what cuts the list.
    for (char32_t c = 0x4E00; c < 0x4E00 + 6000; ++c) many += QString::fromUcs4(&c, 1);
    ASSERT_TRUE(e.WriteText(10, 600, many));
    const std::vector<pdf::PdfMissingGlyph> kept = e.TakeMissingGlyphs();
    ASSERT_EQ(kept.size(), PdfEngine::kMaxMissingGlyphs);
    EXPECT_EQ(kept.front().code, 0x4E00u);
    // The list keeps the first characters and drops the later ones. With consecutive codes, the
    // last one kept is the first plus the limit minus one.
    EXPECT_EQ(kept.back().code, 0x4E00u + PdfEngine::kMaxMissingGlyphs - 1);
}

TEST_F(Text, MetricsAndGlyphTests) {
    PdfEngine e;
    // Before any SetFont the metrics answer 0 instead of failing.
    EXPECT_DOUBLE_EQ(e.GetTextWidth("abc"), 0);  // no font
    EXPECT_DOUBLE_EQ(e.GetAscent(), 0);
    const int64_t f = e.SetFont("DejaVu Sans", 1280, 20, true, 2);
    ASSERT_GE(f, 0);
    EXPECT_EQ(e.GetFontCodePage(), 2);
    EXPECT_GT(e.GetAscent(), 10);
    EXPECT_LT(e.GetAscent(), 25);
    EXPECT_GT(e.GetDescent(), 0);  // a positive distance below the baseline
    // Widths add up without kerning between the repeated pairs, the rule that callers moving a pen
    // by GetTextWidth depend on.
    EXPECT_NEAR(e.GetTextWidth("abab"), 2 * e.GetTextWidth("ab"), 1e-9);
    // A carriage return takes no width.
    EXPECT_DOUBLE_EQ(e.GetTextWidth("a\rb"), e.GetTextWidth("ab"));
    // -1 means that every character has a glyph; the carriage return is passed over although the
    // face need not have one.
    EXPECT_EQ(e.TestGlyphs(f, QString::fromUtf8("xβy\r")), -1);
    const int64_t tam = e.SetFont("Lohit Tamil", 0, 12);
    ASSERT_GE(tam, 0);
    // The answer is the zero-based index of the first character without a glyph, counted in code
    // points. The carriage return is not reported but does take index 5, which puts β at 6.
    EXPECT_EQ(e.TestGlyphs(tam, QString::fromUtf8("தமிழ்\rβ")), 6);  // after 5 code points and CR
    // An unknown font handle gives -2, distinct from the -1 for a text the font covers.
    EXPECT_EQ(e.TestGlyphs(999999, "a"), -2);
}

TEST_F(Text, TwoLineTextClipShowsBothLines) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    e.SetPageWidth(300);
    e.SetPageHeight(200);
    e.SetFont("DejaVu Sans", 734003200, 48);
    // Mode 7 paints nothing and adds the glyphs to the clipping path. PDF applies that clip when
    // the text object ends, and successive clips intersect: two lines in separate text objects
    // would leave no common area, and nothing drawn later would show. Both lines must therefore
    // share one object.
    e.SetTextDrawMode(7);
    e.WriteText(10, 120, "HH");
    e.WriteText(10, 40, "HH");
    e.WriteText(10, 10, "");  // no glyph: no text object, no clip change
    e.SetFillColor(0, 0, 0, 1);
    // Covers the whole page in black, but shows only through the letters of the clip.
    e.Rectangle(0, 0, 300, 200, 3);
    e.SetTextDrawMode(0);
    ASSERT_TRUE(e.CloseFile());
    check(out);
    QImage img = testsupport::render_page(out, 1);
    // Rendered at one pixel per point on a page 200 high, the letters on baseline 120 fall in rows
    // 40 to 79 and those on baseline 40 in rows 120 to 159. The band between them, rows 85 to 114,
    // must stay empty.
    EXPECT_GT(dark_pixels(img, 200 - 160, 200 - 120), 200);  // upper line
    EXPECT_GT(dark_pixels(img, 200 - 80, 200 - 40), 200);    // lower line
    EXPECT_EQ(dark_pixels(img, 200 - 115, 200 - 85), 0);     // between them
    auto q = pdftest::open(out);
    std::string c = pdftest::page_content(*q, 1);
    size_t objects = 0;
    for (size_t at = c.find("BT\n"); at != std::string::npos; at = c.find("BT\n", at + 1)) ++objects;
    EXPECT_EQ(objects, 1u) << c;  // one text object for both lines
}

TEST_F(Text, FontSurvivesRestoreAndDecorationsDraw) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    ASSERT_GE(e.SetFont("DejaVu Sans", 4 | 8, 20), 0);  // underline, strike-out
    e.SaveGraphicState();
    e.WriteText(50, 700, "Before");
    e.RestoreGraphicState();
    // Written without another SetFont: the font and its decorations must still be in force after
    // the restore.
    e.WriteText(50, 650, "After");
    e.SetTextDrawMode(1);
    e.SetStrokeColor(1, 0, 0, 0);
    e.WriteText(50, 600, "Stroked");
    ASSERT_TRUE(e.CloseFile());
    check(out);
    const QString text = testsupport::page_text(out, 1);
    EXPECT_TRUE(text.contains("Before") && text.contains("After")) << text.toStdString();
    auto q = pdftest::open(out);
    std::string c = pdftest::page_content(*q, 1);
    // Two rectangles for each of the two filled lines, "Before" and "After", make the 4.
    EXPECT_GE(std::count(c.begin(), c.end(), 'f'), 4);  // underline + strike-out rectangles
    QImage img = testsupport::render_page(out, 1);
    // The underline of "After" is a solid bar below the baseline.
    long bar = 0;
    // Looks at rows 192 to 200, from the baseline at y = 650 downwards. No letter of "After"
    // descends, so the dark pixels there come from the underline.
    for (int x = 55; x < 100; ++x)
        for (int y = 842 - 650; y < 842 - 645 + 4; ++y) bar += qRed(img.pixel(x, y)) < 128;
    EXPECT_GT(bar, 30);
}

// Formatted text starts from the engine's font and style flags, so its
// decorations are WriteText's: the same line written either way renders
// alike, for every decoration flag and in the fill and stroke modes.
TEST_F(Text, FormattedTextDrawsTheDecorationsOfTheFontStyle) {
    // Each row pairs decoration flags with a text drawing mode: 0 fills, 1 strokes, 2 does both.
    // Fill is black and stroke magenta, so a decoration painted with the wrong one of the two
    // shows up in the comparison.
    const struct {
        int64_t style;
        int mode;
    } cases[] = {{1280 | 4, 0}, {1280 | 32, 0}, {1280 | 8, 0}, {1280 | 32 | 8, 1}, {1280 | 4, 2}};
    for (const auto& c : cases) {
        const QString a = home.file("a.pdf"), b = home.file("b.pdf");
        for (int way = 0; way < 2; ++way) {
            PdfEngine e;
            ASSERT_TRUE(e.CreateNewPDF(way == 0 ? a : b));
            e.Append();
            e.SetPageWidth(300);
            e.SetPageHeight(100);
            ASSERT_GE(e.SetFont("DejaVu Sans", c.style, 30), 0);
            e.SetFillColor(0, 0, 0, 1);
            e.SetStrokeColor(0, 1, 0, 0);
            e.SetTextDrawMode(c.mode);
            // WriteText takes the baseline, while WriteFTextEx takes the top of the text. Adding
            // the ascent of the current font to 40 brings the formatted line down onto the same
            // baseline.
            if (way == 0) ASSERT_TRUE(e.WriteText(10, 40, "Deco"));
            else ASSERT_TRUE(e.WriteFTextEx(10, 40 + e.GetAscent(), 0, -1, 0, "Deco"));
            ASSERT_TRUE(e.CloseFile());
        }
        check(b);
        const QImage ia = testsupport::render_page(a, 1, 144), ib = testsupport::render_page(b, 1, 144);
        EXPECT_EQ(pdftest::differing_pixels(ia, ib, 8), 0) << c.style << " mode " << c.mode;
    }
}

TEST_F(Text, FormattedTextKeepsTheStateAround) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    ASSERT_GE(e.SetFont("DejaVu Sans", 0, 12), 0);
    e.SetFillColor(1, 0, 0, 0);
    // The saved state holds the cyan fill and the untranslated origin. The paragraph below changes
    // size and colour by its own commands, and neither change may reach the text written after the
    // restore.
    e.SaveGraphicState();
    e.TranslateCoords(50, 700);
    ASSERT_TRUE(e.WriteFTextEx(0, 0, 200, -1, 0,
                               "\\LD[14]Hello formatted \\FS[20]world\\FC[100]|second line"));
    e.RestoreGraphicState();
    EXPECT_DOUBLE_EQ(e.GetFontSize(), 12);
    e.WriteText(50, 500, "plain");
    ASSERT_TRUE(e.CloseFile());
    check(out);
    const QString text = testsupport::page_text(out, 1);
    EXPECT_TRUE(text.contains("Hello formatted")) << text.toStdString();
    EXPECT_TRUE(text.contains("world"));
    EXPECT_TRUE(text.contains("plain"));
    // "plain" is still in the cyan set before the paragraph.
    QImage img = testsupport::render_page(out, 1, 144);
    // At 144 dpi a point is two pixels, so the search covers x from 50 to 80 and y from 498 to 510
    // on the page, where "plain" begins. Low red with high blue tells cyan from both black text
    // and white paper.
    bool cyan = false;
    for (int x = 100; x < 160 && !cyan; ++x)
        for (int y = (842 - 510) * 2; y < (842 - 498) * 2; ++y) {
            QRgb c = img.pixel(x, y);
            if (qRed(c) < 100 && qBlue(c) > 150) cyan = true;
        }
    EXPECT_TRUE(cyan);
}

// ---- pictures --------------------------------------------------------------

bool write_cmyk_jpeg(const QString& path, int w, int h) {
    // Returns false only if the file cannot be opened. Later errors go to libjpeg's standard
    // handler, which ends the process.
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults are derived from in_color_space, so that field must be set first.
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, JCS_CMYK);
    // jpeg_set_colorspace sets this flag itself, so an assignment before that call would be
    // overwritten.
    c.write_Adobe_marker = TRUE;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * 4);
    for (int x = 0; x < w; ++x) {  // Adobe CMYK is stored inverted: 255 = no ink
        row[x * 4 + 0] = 0;        // full cyan
        row[x * 4 + 1] = 255;
        row[x * 4 + 2] = 255;
        row[x * 4 + 3] = 255;
    }
    while (c.next_scanline < c.image_height) {
        // Every scanline is the same row. Each call writes one and advances next_scanline, which
        // ends the loop.
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Finishing flushes the last data to f, so it has to come before fclose; libjpeg does not
    // close the file itself.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
    return true;
}

// Page 1: red RGB; page 2: full cyan CMYK.
bool write_two_page_tiff(const QString& path) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t) return false;
    for (int page = 0; page < 2; ++page) {
        const int spp = page == 0 ? 3 : 4;
        // TIFFWriteDirectory starts an empty directory, so all tags are set again for each page.
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 20);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 20);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, page == 0 ? PHOTOMETRIC_RGB : PHOTOMETRIC_SEPARATED);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 20);
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // The tag takes two values, the page counted from 0 and the total. InsertImageEx counts
        // from 1 instead.
        TIFFSetField(t, TIFFTAG_PAGENUMBER, page, 2);
        std::vector<uint8_t> row(static_cast<size_t>(20 * spp));
        for (int x = 0; x < 20; ++x) {
            // In separated TIFF data 255 is full ink, the reverse of the Adobe JPEG above, so cyan
            // is 255, 0, 0, 0 here.
            if (page == 0) { row[x * 3] = 255; row[x * 3 + 1] = 0; row[x * 3 + 2] = 0; }
            else { row[x * 4] = 255; row[x * 4 + 1] = 0; row[x * 4 + 2] = 0; row[x * 4 + 3] = 0; }
        }
        for (int y = 0; y < 20; ++y) TIFFWriteScanline(t, row.data(), y, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return true;
}

TEST_F(Text, MultiPageTiffPicksItsPage) {
    const QString tif = home.file("two.tif");
    ASSERT_TRUE(write_two_page_tiff(tif));
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    e.SetPageWidth(200);
    e.SetPageHeight(100);
    const int64_t a = e.InsertImageEx(0, 0, 100, 100, tif, 1);
    const int64_t b = e.InsertImageEx(100, 0, 100, 100, tif, 2);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Same file, different page: the two must not be taken for one stored picture.
    EXPECT_NE(a, b);
    EXPECT_LT(e.InsertImageEx(0, 0, 10, 10, tif, 3), 0);  // past the end
    // Pages count from 1, so 0 is refused just like a page past the end.
    EXPECT_LT(e.InsertImageEx(0, 0, 10, 10, tif, 0), 0);
    ASSERT_TRUE(e.CloseFile());
    check(out);
    QImage img = testsupport::render_page(out, 1);
    // The centres of the two pictures, which lie side by side and are each 100 points wide.
    QRgb red = img.pixel(50, 50), cyan = img.pixel(150, 50);
    EXPECT_GT(qRed(red), 200);
    EXPECT_LT(qGreen(red), 40);
    EXPECT_LT(qRed(cyan), 40);
    EXPECT_GT(qBlue(cyan), 200);
}

TEST_F(Text, PalettedAndSixteenBitPngsKeepTheirColours) {
    const QString pal = home.file("pal.png"), deep = home.file("deep.png");
    QImage p(30, 30, QImage::Format_Indexed8);
    // Index 0 is green and fills the left half; index 1 is magenta and fills the right.
    p.setColorTable({qRgb(0, 160, 0), qRgb(200, 0, 200)});
    p.fill(0);
    for (int y = 0; y < 30; ++y)
        for (int x = 15; x < 30; ++x) p.setPixel(x, y, 1);
    ASSERT_TRUE(p.save(pal, "PNG"));
    // A 64-bit image is saved as a PNG with 16 bits per channel, where 65535 is full blue and must
    // come out as 255.
    QImage d(30, 30, QImage::Format_RGBX64);
    d.fill(QColor::fromRgba64(0, 0, 65535));
    ASSERT_TRUE(d.save(deep, "PNG"));
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    e.SetPageWidth(200);
    e.SetPageHeight(100);
    ASSERT_GE(e.InsertImageEx(0, 0, 100, 100, pal, 1), 0);
    ASSERT_GE(e.InsertImageEx(100, 0, 100, 100, deep, 1), 0);
    ASSERT_TRUE(e.CloseFile());
    check(out);
    QImage img = testsupport::render_page(out, 1);
    auto near = [](QRgb c, int r, int g, int b) {
        return std::abs(qRed(c) - r) < 8 && std::abs(qGreen(c) - g) < 8 && std::abs(qBlue(c) - b) < 8;
    };
    // The 30 columns are stretched over 100 points, so x = 20 falls in column 6, left of the
    // change at 15, and x = 80 in column 24, right of it.
    EXPECT_TRUE(near(img.pixel(20, 50), 0, 160, 0));
    EXPECT_TRUE(near(img.pixel(80, 50), 200, 0, 200));
    EXPECT_TRUE(near(img.pixel(150, 50), 0, 0, 255));
}

TEST_F(Text, PicturesAreStoredOnceAndRenderInTheirColours) {
    const QString grey = home.file("grey.jpg"), rgba = home.file("rgba.png"),
                  cmyk = home.file("cmyk.jpg"), bad = home.file("bad.jpg");
    QImage g(40, 40, QImage::Format_Grayscale8);
    g.fill(0);
    ASSERT_TRUE(g.save(grey, "JPEG", 90));
    QImage a(40, 40, QImage::Format_ARGB32);
    a.fill(qRgba(255, 0, 0, 255));
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x) a.setPixel(x, y, qRgba(0, 0, 255, 0));  // right half clear
    ASSERT_TRUE(a.save(rgba, "PNG"));
    ASSERT_TRUE(write_cmyk_jpeg(cmyk, 40, 40));
    testsupport::write_file(bad, "not a picture");

    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    // Three pictures on each of 50 pages make 150 placements, which must still share the same few
    // image objects.
    for (int card = 0; card < 50; ++card) {
        e.Append();
        e.SetPageWidth(300);
        e.SetPageHeight(100);
        EXPECT_GE(e.InsertImageEx(0, 0, 100, 100, grey, 1), 0);
        EXPECT_GE(e.InsertImageEx(100, 0, 100, 100, rgba, 1), 0);
        // The negative height starts at y = 100 and reaches down to 0, so the picture covers the
        // same band as its neighbours.
        EXPECT_GE(e.InsertImageEx(200, 100, 100, -100, cmyk, 1), 0);  // mirrored
    }
    EXPECT_GE(e.InsertImageEx(0, 0, 0, 50, grey, 1), 0);  // size 0: nothing, success
    // A file that is no picture, a page a JPEG does not have and a missing file each give a
    // negative result. None of them may spoil the document, which still has to close and pass the
    // check below.
    EXPECT_LT(e.InsertImageEx(0, 0, 10, 10, bad, 1), 0);
    EXPECT_LT(e.InsertImageEx(0, 0, 10, 10, grey, 2), 0);
    EXPECT_LT(e.InsertImageEx(0, 0, 10, 10, home.file("missing.png"), 1), 0);
    ASSERT_TRUE(e.CloseFile());
    check(out);
    EXPECT_EQ(pdftest::count_objects(out, "/Subtype", "/Image"), 4);  // three pictures + one mask
    // The grey JPEG passes through byte for byte.
    auto q = pdftest::open(out);
    bool passed = false;
    const QByteArray bytes = testsupport::read_file(grey);
    for (auto& o : q->getAllObjects()) {
        // /Filter may be absent or an array, so its type is tested before getName. The CMYK JPEG
        // can be stored with the same filter, which is why the bytes are compared too.
        if (!o.isStream() || !o.getDict().getKey("/Filter").isName() ||
            o.getDict().getKey("/Filter").getName() != "/DCTDecode")
            continue;
        auto raw = o.getRawStreamData();
        if (QByteArray(reinterpret_cast<const char*>(raw->getBuffer()), qsizetype(raw->getSize())) == bytes)
            passed = true;
    }
    EXPECT_TRUE(passed);
    // A page from the middle of the document, where the pictures are reused and not placed for the
    // first time.
    QImage img = testsupport::render_page(out, 7);
    EXPECT_LT(qRed(img.pixel(50, 50)), 40);                      // black grey picture
    // The picture spans x = 100 to 200 with 40 columns: x = 120 is column 8, in the opaque red
    // half, and x = 180 is column 32, in the clear half that starts at 20.
    QRgb red = img.pixel(120, 50);
    EXPECT_GT(qRed(red), 200);
    EXPECT_LT(qGreen(red), 60);
    EXPECT_EQ(img.pixel(180, 50), qRgb(255, 255, 255));          // clear half: paper
    QRgb c = img.pixel(250, 50);                                  // CMYK JPEG: cyan
    EXPECT_LT(qRed(c), 60);
    EXPECT_GT(qBlue(c), 180);
}

}  // namespace
