// The content is written lean: a state operator only where the state a
// painting takes differs from the one the content has, rows of text in one
// text object, moves with Td. Checked against the same drawing with every
// row in a save of the page's own level (written whole), by rendering, by
// text extraction and by reading the content back.

#include <gtest/gtest.h>

#include <functional>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "support/qstring_print.h"
#include "support/test_support.h"
#include "support/text_shows.h"

using pdf::PdfEngine;

namespace {

int count(const std::string& content, const std::string& op) {
    int n = 0;
    const std::string line = op + "\n";
    for (size_t at = content.find(line); at != std::string::npos; at = content.find(line, at + 1))
        if (at == 0 || content[at - 1] == '\n' || content[at - 1] == ' ') ++n;
    return n;
}

class WrittenState : public ::testing::Test {
protected:
    testsupport::TempHome home;
    void start(PdfEngine& e, const QString& file) {
        ASSERT_TRUE(e.CreateNewPDF(file));
        e.Append();
        e.SetPageWidth(300);
        e.SetPageHeight(300);
    }
    void end(PdfEngine& e, const QString& file) {
        ASSERT_TRUE(e.CloseFile());
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    }
};

// Text rows as the field renderers draw them: each in a save of its own,
// its state set again, placed by a translation and a turn of 0.
void text_rows(PdfEngine& e, int64_t gs) {
    struct Row {
        double x, y, size;
        std::array<double, 4> fill;
        int mode;
        double turn;
        const char* text;
    };
    const Row rows[] = {
        {20, 270, 10, {0, 0, 0, 1}, 0, 0, "Anna Miller"},
        {20, 250, 8, {0, 0, 0, 1}, 0, 0, "1 High Street"},
        {20, 236.3333, 8, {0, 0, 0, 1}, 0, 0, "10000 Springfield"},
        {20, 220, 8, {1, 0, 0, 0}, 0, 0, "In cyan"},
        {20, 200, 14, {0, 0, 0, 1}, 1, 0, "Outlined"},
        {150, 200, 8, {0, 0, 0, 1}, 2, 0, "Both"},
        {150, 150, 9, {0, 0, 0, 1}, 0, 30, "Turned"},
        {20, 120.12345, 8, {0, 0, 0, 1}, 0, 0, "Member M0000123"},
        {160, 120, 8, {0, 0, 0, 1}, 0, 0, "Points: 0"},
    };
    for (const Row& r : rows) {
        e.SaveGraphicState();
        e.SetFillColor(r.fill);
        e.SetStrokeColor(0, 1, 0, 0);
        e.TranslateCoords(r.x, r.y);
        e.RotateCoords(r.turn, 0, 0);
        e.SetExtGState(gs);
        e.SetLineWidth(0.5);
        e.SetTextDrawMode(r.mode);
        e.SetFont("DejaVu Sans", 0, r.size);
        e.WriteText(0, 0, r.text);
        e.RestoreGraphicState();
    }
}

TEST_F(WrittenState, RowsOfTextShareATextObjectAndRenderAsRowsWrittenWhole) {
    const QString lean = home.file("lean.pdf"), whole = home.file("whole.pdf");
    for (int way = 0; way < 2; ++way) {
        PdfEngine e;
        const QString& file = way == 0 ? lean : whole;
        start(e, file);
        pdf::PdfExtGState g;
        g.FillAlpha = 1;
        g.StrokeAlpha = 1;
        g.OverPrintFill = g.OverPrintStroke = false;
        g.OverPrintMode = 0;
        const int64_t gs = e.CreateExtGState(g);
        // Inside a card's save the rows' saves write nothing of their own;
        // at the page's own level each is written whole.
        if (way == 0) e.SaveGraphicState();
        text_rows(e, gs);
        if (way == 0) e.RestoreGraphicState();
        end(e, file);
    }
    const QImage a = testsupport::render_page(lean, 1, 144), b = testsupport::render_page(whole, 1, 144);
    EXPECT_EQ(pdftest::differing_pixels(a, b, 0), 0);
    EXPECT_EQ(testsupport::page_text(lean, 1), testsupport::page_text(whole, 1));
    EXPECT_TRUE(testsupport::page_text(lean, 1).contains("Member M0000123"));

    auto q = pdftest::open(lean);
    const std::string c = pdftest::page_content(*q, 1);
    // Only the turned row leaves the text object, for its cm inside its q;
    // the rows after it take up a new one.
    EXPECT_EQ(count(c, "BT"), 3) << c;
    EXPECT_EQ(count(c, "q"), 2) << c;
    EXPECT_EQ(c.find(" Tm\n"), std::string::npos) << c;
    EXPECT_EQ(c.find("1 0 0 1 0 0 cm"), std::string::npos) << c;
    // Each value once where it changes, and only for the texts that take
    // it: black, cyan, black again for the row both filled and stroked;
    // the width and the stroke colour for the outlined row.
    EXPECT_EQ(count(c, "0 0 0 1 k"), 2) << c;
    EXPECT_EQ(count(c, "1 0 0 0 k"), 1) << c;
    EXPECT_EQ(count(c, "0 1 0 0 K"), 1) << c;
    EXPECT_EQ(count(c, "0.5 w"), 1) << c;
    EXPECT_EQ(count(c, "/KG0 gs"), 1) << c;
    auto w = pdftest::open(whole);
    const std::string wc = pdftest::page_content(*w, 1);
    EXPECT_EQ(count(wc, "BT"), 9);
    EXPECT_LT(c.size(), wc.size());
}

// Whatever a save changed without writing a q comes back at its restore,
// also for what the content can only reach again by setting its default.
TEST_F(WrittenState, WhatASaveChangedIsUndoneAtItsRestore) {
    struct Case {
        const char* name;
        std::function<void(PdfEngine&)> change;
    };
    const Case cases[] = {
        {"fill", [](PdfEngine& e) { e.SetFillColor(0, 1, 0, 0); }},
        {"stroke", [](PdfEngine& e) { e.SetStrokeColor(0, 1, 0, 0); }},
        {"width", [](PdfEngine& e) { e.SetLineWidth(9); }},
        {"dash", [](PdfEngine& e) { e.SetLineDashPattern("3 7", 0); }},
        {"alpha", [](PdfEngine& e) {
             pdf::PdfExtGState g;
             g.FillAlpha = 0.3;
             g.StrokeAlpha = 0.3;
             e.SetExtGState(e.CreateExtGState(g));
         }},
        {"mode", [](PdfEngine& e) { e.SetTextDrawMode(1); }},
        {"turn", [](PdfEngine& e) { e.RotateCoords(20, 0, 0); }},
        {"move", [](PdfEngine& e) { e.TranslateCoords(13.5, 7); }},
        {"clip", [](PdfEngine& e) {
             e.Rectangle(0, 0, 40, 40, 10);
             e.ClipPath(0, 10);
         }},
    };
    // The probe takes every value: a filled and stroked shape and a text.
    auto probe = [](PdfEngine& e) {
        e.SetFont("DejaVu Sans", 0, 24);
        e.WriteText(60, 200, "Probe");
        e.Rectangle(60, 60, 120, 100, 5);
    };
    for (const Case& c : cases) {
        const QString changed = home.file("changed.pdf"), plain = home.file("plain.pdf");
        for (int way = 0; way < 2; ++way) {
            PdfEngine e;
            const QString& file = way == 0 ? changed : plain;
            start(e, file);
            e.SaveGraphicState();
            if (way == 0) {
                e.SaveGraphicState();
                c.change(e);
                // Something painted with the changed state, away from the probe.
                e.SetFont("DejaVu Sans", 0, 6);
                e.WriteText(5, 280, "x");
                e.Rectangle(20, 280, 5, 5, 5);
                e.RestoreGraphicState();
            }
            probe(e);
            e.RestoreGraphicState();
            end(e, file);
        }
        QImage a = testsupport::render_page(changed, 1, 72), b = testsupport::render_page(plain, 1, 72);
        // The probe's part of the page (right of x 40, below y 250).
        a = a.copy(40, 50, 260, 250);
        b = b.copy(40, 50, 260, 250);
        EXPECT_EQ(pdftest::differing_pixels(a, b, 0), 0) << c.name;
    }
}

// Td moves are relative: written from the same rounded numbers, hundreds of
// rows still stand exactly where they were asked for.
TEST_F(WrittenState, TextMovesDoNotDriftOverManyRows) {
    const QString file = home.file("rows.pdf");
    PdfEngine e;
    start(e, file);
    e.SetFont("DejaVu Sans", 0, 4);
    e.SaveGraphicState();
    std::vector<std::pair<double, double>> asked;
    for (int i = 0; i < 400; ++i) {
        const double x = 5 + (i % 7) * 37.123456, y = 295 - i * 0.7071067;
        e.SaveGraphicState();
        e.TranslateCoords(x, y);
        e.WriteText(0.333333, 0, "r");
        e.RestoreGraphicState();
        asked.emplace_back(x + 0.333333, y);
    }
    e.RestoreGraphicState();
    end(e, file);
    auto q = pdftest::open(file);
    const std::string c = pdftest::page_content(*q, 1);
    EXPECT_EQ(count(c, "BT"), 1);
    const auto shows = testsupport::text_shows(QString::fromStdString(c));
    ASSERT_EQ(shows.size(), asked.size());
    for (size_t i = 0; i < shows.size(); ++i) {
        EXPECT_NEAR(shows[i].at.e, asked[i].first, 6e-5) << i;
        EXPECT_NEAR(shows[i].at.f, asked[i].second, 6e-5) << i;
    }
}

// A page's content sets what it takes, even where that is the default of a
// page: placed as a template inside a caller's other state, its text stays
// filled and its lines keep their width.
TEST_F(WrittenState, APagePlacedInAnotherStateKeepsItsOwn) {
    const QString src = home.file("src.pdf");
    {
        PdfEngine e;
        start(e, src);
        e.SetFont("DejaVu Sans", 0, 30);
        e.WriteText(20, 200, "Filled");
        e.SetLineWidth(1);
        e.MoveTo(20, 100);
        e.LineTo(280, 100);
        e.StrokePath();
        end(e, src);
    }
    const QString in_other = home.file("other.pdf"), in_plain = home.file("plainstate.pdf");
    for (int way = 0; way < 2; ++way) {
        PdfEngine e;
        const QString& file = way == 0 ? in_other : in_plain;
        start(e, file);
        ASSERT_GE(e.OpenImportFile(src), 0);
        const int64_t t = e.ImportPage(1);
        ASSERT_GE(t, 0);
        if (way == 0) {
            e.SetTextDrawMode(1);
            e.SetLineWidth(6);
        }
        ASSERT_TRUE(e.PlaceTemplateEx(t, 0, 0, 300, 300));
        end(e, file);
    }
    EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(in_other, 1, 72),
                                        testsupport::render_page(in_plain, 1, 72), 0),
              0);
}

}  // namespace
