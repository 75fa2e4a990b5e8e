// Formatted text as written by the engine, measured with Poppler's text boxes.

#include <gtest/gtest.h>

#include <poppler/qt6/poppler-qt6.h>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/test_support.h"

using pdf::PdfEngine;

namespace {

// One word as Poppler reports it. Its y runs opposite to the engine's, which counts up from the
// page bottom.
struct Word {
    QString text;
    QRectF box;  // points, y down from the top of the page
};

// Reads the first page only. A file that does not load gives an empty list, so callers notice it
// when find returns null.
std::vector<Word> words(const QString& file) {
    std::vector<Word> out;
    auto doc = Poppler::Document::load(file);
    if (!doc) return out;
    auto page = doc->page(0);
    for (auto& b : page->textList()) out.push_back({b->text(), b->boundingBox()});
    return out;
}

// Returns the first exact match as a pointer into ws, so it is valid only while that vector lives
// unchanged.
const Word* find(const std::vector<Word>& ws, const QString& t) {
    for (const Word& w : ws)
        if (w.text == t) return &w;
    return nullptr;
}

class FText : public ::testing::Test {
protected:
    // Must stay declared before out, whose initializer calls home.file.
    testsupport::TempHome home;
    QString out = home.file("ftext.pdf");
    std::vector<Word> write(double width, int align, const QString& text) {
        PdfEngine e;
        EXPECT_TRUE(e.CreateNewPDF(out));
        e.Append();
        e.SetPageWidth(400);
        e.SetPageHeight(400);
        EXPECT_GE(e.SetFont("DejaVu Sans", 0, 12), 0);
        e.SetFillColor(0, 0, 0, 1);
        e.SaveGraphicState();
        // Puts the text origin 50 pt from the left and, on the 400 pt page, 400 - 350 = 50 pt
        // below the top.
        e.TranslateCoords(50, 350);
        EXPECT_TRUE(e.WriteFTextEx(0, 0, width, -1, align, text));
        e.RestoreGraphicState();
        // The file has to be finished before qpdf and Poppler read it.
        EXPECT_TRUE(e.CloseFile());
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        return words(out);
    }
};

TEST_F(FText, AlignmentAgainstPopplerBoxes) {
    struct Case { int align; double want_left, want_right; };
    // A single short word in a 300 pt box starting at x = 50.
    for (int align : {0, 1, 2}) {
        auto ws = write(300, align, "\\LD[14]Word");
        const Word* w = find(ws, "Word");
        ASSERT_TRUE(w) << align;
        switch (align) {
        case 0: EXPECT_NEAR(w->box.left(), 50, 1.5); break;
        // The box spans 50 to 350, so its middle is 50 + 300 / 2 = 200.
        case 1: EXPECT_NEAR(w->box.center().x(), 200, 1.5); break;
        case 2: EXPECT_NEAR(w->box.right(), 350, 1.5); break;
        }
        EXPECT_NEAR(w->box.top(), 50, 4) << "the first line hangs below the top";
    }
}

TEST_F(FText, JustifiedLinesFillTheWidthAndTheLastStaysLeft) {
    const QString text = "\\LD[14]one two three four five six seven eight nine ten eleven twelve "
                         "thirteen fourteen fifteen sixteen";
    auto ws = write(200, 3, text);
    ASSERT_GE(ws.size(), 10u);
    // Words of the first line: same top as "one".
    const Word* first = find(ws, "one");
    ASSERT_TRUE(first);
    double line_right = 0, last_right = 0, last_top = 0;
    for (const Word& w : ws) {
        if (std::fabs(w.box.top() - first->box.top()) < 1) line_right = std::max(line_right, w.box.right());
        // A word more than 1 pt lower starts a new candidate for the last line and drops the right
        // edge gathered so far. With tops of 50, 64 and 78, only the words at 78 count in the end.
        if (w.box.top() > last_top + 1) { last_top = w.box.top(); last_right = 0; }
        if (std::fabs(w.box.top() - last_top) < 1) last_right = std::max(last_right, w.box.right());
    }
    EXPECT_NEAR(line_right, 250, 1.5);  // spread to the right edge
    EXPECT_LT(last_right, 245);          // the paragraph's last line stays left
    // One leading of 14 less 1 pt of tolerance, which proves that the text wrapped.
    EXPECT_GT(last_top, first->box.top() + 13);
}

TEST_F(FText, CommandsAndBreaks) {
    auto ws = write(300, 0, "\\LD[20]alpha\rbeta\\FS[24]gamma\\FC[100]\\FT[DejaVu Serif: 734003200]delta");
    const Word* a = find(ws, "alpha");
    // No space separates beta from gamma, so Poppler may report them as one word or two.
    const Word* b = find(ws, "betagamma") ? find(ws, "betagamma") : find(ws, "beta");
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(b->box.bottom() - a->box.bottom(), 20, 3);  // the leading of \LD
    bool big = false;
    for (const Word& w : ws)
        if (w.text.contains("gamma") || w.text.contains("delta")) big = big || w.box.height() > 20;
    EXPECT_TRUE(big);  // \FS[24]
}

}  // namespace
