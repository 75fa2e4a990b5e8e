// The work-and-turn and work-and-tumble writers on real inputs: each back
// faces its front across the centre gap, spare cells stay empty or repeat
// pages, descriptions count sheet sides, and the refusals leave no output.

#include <QFileInfo>

#include <map>

#include "impose_fixture.h"

using namespace imptest;

namespace {

constexpr int kTurn = 1, kTumble = 2;

bool cyan_at(const Render& r, double x, double y)
{
    const QRgb c = r.at(x, y);
    return qRed(c) < 100 && qGreen(c) > 130 && qBlue(c) > 180;
}

int corner_after(int ccw) { return ((0 - ccw / 90) % 4 + 4) % 4; }

class DuplexTest : public ImposeTest {
protected:
    void SetUp() override
    {
        ImposeTest::SetUp();
        job.pref_unit = QStringLiteral("pt");
        job.cut_marks = false;
        job.auto_rotate = false;
        job.xg = QStringLiteral("10");
        job.yg = QStringLiteral("10");
    }
    void sheet(const char* w, const char* h)
    {
        job.sh_wd = job.prt_wd = QString::fromLatin1(w);
        job.sh_ht = job.prt_ht = QString::fromLatin1(h);
    }
    // The lower-left corner of cell (c, r) of the duplex grid.
    QPointF cell(bool turn, qint64 c, qint64 r) const
    {
        double x = st.plm + (c - 1) * (st.cw + st.ogx), y = st.pbm + (r - 1) * (st.ch + st.ogy);
        if (turn && c > st.ocol / 2) x += st.cgap - st.ogx;
        if (!turn && r > st.orow / 2) y += st.cgap - st.ogy;
        return {x, y};
    }
    // Which page each cell shows: "P<n>" words found inside the cell, by
    // (column, row); "" for an empty cell.
    std::map<std::pair<qint64, qint64>, QString> cells_of(bool turn, int side) const
    {
        std::map<std::pair<qint64, qint64>, QString> out;
        const auto ws = words(st.pdf_out, side);
        for (qint64 r = 1; r <= st.orow; ++r)
            for (qint64 c = 1; c <= st.ocol; ++c) {
                const QRectF box(cell(turn, c, r), QSizeF(st.cw, st.ch));
                QString found;
                for (const Word& w : ws)
                    if (w.text.startsWith(QLatin1Char('P')) && box.contains(w.centre())) found += w.text;
                out[{c, r}] = found;
            }
        return out;
    }
};

TEST_F(DuplexTest, WorkAndTurnMirrorsEachBackAcrossTheGap)
{
    sheet("480", "320");  // 100 x 140 pages: 4 columns, 2 rows
    ASSERT_TRUE(run_writer(QStringLiteral("turn.pdf"), std::vector<PageSpec>(8, {100, 140, 0}), kTurn));
    const QString out = path(QStringLiteral("turn_ups.pdf"));
    ASSERT_EQ(st.ocol, 4);
    ASSERT_EQ(st.orow, 2);
    EXPECT_DOUBLE_EQ(st.cgap, 10);
    EXPECT_EQ(st.ipage, QStringList{QStringLiteral("1 3 4 2 5 7 8 6")});
    EXPECT_EQ(testsupport::page_count(out), 1);
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_EQ(form_count(out), 8);
    const auto cells = cells_of(true, 1);
    const char* expected[2][4] = {{"P1", "P3", "P4", "P2"}, {"P5", "P7", "P8", "P6"}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(cells.at({c, r}), QString::fromLatin1(expected[r - 1][c - 1])) << c << "," << r;
    // Front and back cells mirror each other about the sheet's centre line.
    EXPECT_NEAR(cell(true, 1, 1).x() + st.cw + cell(true, 4, 1).x(), st.osx, 1e-9);
    EXPECT_EQ(host.captions.back(), QStringLiteral("Writing PDF."));
}

TEST_F(DuplexTest, WorkAndTumbleMirrorsEachBackAcrossTheGap)
{
    sheet("220", "620");  // 100 x 140 pages: 2 columns, 4 rows
    ASSERT_TRUE(run_writer(QStringLiteral("tumble.pdf"), std::vector<PageSpec>(8, {100, 140, 0}), kTumble));
    ASSERT_EQ(st.ocol, 2);
    ASSERT_EQ(st.orow, 4);
    const auto cells = cells_of(false, 1);
    const char* expected[2][4] = {{"P1", "P3", "P4", "P2"}, {"P5", "P7", "P8", "P6"}};  // by column, bottom up
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(cells.at({c, r}), QString::fromLatin1(expected[c - 1][r - 1])) << c << "," << r;
    EXPECT_NEAR(cell(false, 1, 1).y() + st.ch + cell(false, 1, 4).y(), st.osy, 1e-9);
    EXPECT_EQ(host.captions.back(), QStringLiteral("Writing PDF"));
}

TEST_F(DuplexTest, SpareCellsStayEmptyOrRepeatPages)
{
    sheet("260", "290");  // 2 x 2 cells, 10 pages: 3 sides, the last half full
    job.job_desc = QStringLiteral("Side [pageof]");
    job.plate_index = 0;
    ASSERT_TRUE(run_writer(QStringLiteral("spare.pdf"), std::vector<PageSpec>(10, {100, 140, 0}), kTurn));
    const QString out = path(QStringLiteral("spare_ups.pdf"));
    ASSERT_EQ(testsupport::page_count(out), 3);
    auto last = cells_of(true, 3);
    EXPECT_EQ(last.at({1, 1}), QStringLiteral("P9"));
    EXPECT_EQ(last.at({2, 1}), QStringLiteral("P10"));
    EXPECT_EQ(last.at({1, 2}), QString());
    EXPECT_EQ(last.at({2, 2}), QString());
    const Render r(out, 3, 48);
    const QPointF empty = cell(true, 1, 2);
    EXPECT_FALSE(r.dark_in(empty.x() + 2, empty.y() + 2, empty.x() + st.cw - 2, empty.y() + st.ch - 2));
    // [pageof] counts sheet sides.
    for (int side = 1; side <= 3; ++side)
        EXPECT_TRUE(testsupport::page_text(out, side).contains(QStringLiteral("Side %1 of 3").arg(side)))
            << testsupport::page_text(out, side).toStdString();

    job.fill_blanks = true;
    ASSERT_TRUE(run_on(path(QStringLiteral("spare.pdf")), kTurn));
    last = cells_of(true, 3);
    EXPECT_EQ(last.at({1, 2}), QStringLiteral("P1"));
    EXPECT_EQ(last.at({2, 2}), QStringLiteral("P2"));
}

TEST_F(DuplexTest, RefusalsLeaveNoOutput)
{
    sheet("480", "320");
    EXPECT_FALSE(run_writer(QStringLiteral("odd.pdf"), std::vector<PageSpec>(5, {100, 140, 0}), kTurn));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Page count is not even.")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("odd_ups.pdf"))));

    dialogs.clear();
    std::vector<PageSpec> pages(4, {100, 140, 0});
    pages[3].h = 140.01;
    EXPECT_FALSE(run_writer(QStringLiteral("sizes.pdf"), pages, kTumble));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Pages 3 and 4 are of different sizes.")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("sizes_ups.pdf"))));

    // A page turned by 90 matches an unturned page of the swapped size.
    dialogs.clear();
    EXPECT_TRUE(run_writer(QStringLiteral("turned.pdf"), {{140, 100, 90}, {100, 140, 0}}, kTurn));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    dialogs.clear();
    {
        pdf::PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(path(QStringLiteral("none.pdf"))));
        ASSERT_TRUE(e.CloseFile());
    }
    EXPECT_FALSE(run_on(path(QStringLiteral("none.pdf")), kTumble));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to open none.pdf")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none_ups.pdf"))));

    dialogs.clear();
    sheet("150", "150");
    EXPECT_FALSE(run_writer(QStringLiteral("narrow.pdf"), std::vector<PageSpec>(2, {100, 140, 0}), kTurn));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Cannot impose for Work and Turn on this sheet size.")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("narrow_ups.pdf"))));
}

// The turns of Part of the duplex table: writer, turned grid, options, and
// the ccw turn of a front and of a back cell.
struct DuplexTurn {
    int writer;
    bool turned, flip, head;
    int front, back;
};

class DuplexTurns : public DuplexTest, public ::testing::WithParamInterface<DuplexTurn> {};

TEST_P(DuplexTurns, PagesTurnAsTheirHalfAsks)
{
    const DuplexTurn& t = GetParam();
    const bool turn = t.writer == kTurn;
    job.flip_back = t.flip;
    job.head = t.head;
    job.auto_rotate = t.turned;
    job.xg = job.yg = QString();
    // 140 x 100 pages; turned cells hold more on these sheets.
    if (turn) sheet("400", "300");
    else sheet(t.turned ? "200" : "280", "560");
    ASSERT_TRUE(run_writer(QStringLiteral("turns.pdf"), std::vector<PageSpec>(2, {140, 100, 0}), t.writer));
    ASSERT_EQ(st.turned(), t.turned);
    const Render r(st.pdf_out, 1, 48);
    for (qint64 row = 1; row <= st.orow; ++row)
        for (qint64 c = 1; c <= st.ocol; ++c) {
            const bool back = turn ? c > st.ocol / 2 : row > st.orow / 2;
            const QPointF o = cell(turn, c, row);
            // Cells of a one-card input beyond the first pair stay empty.
            const int expected = (turn ? (row == 1 && (c == 1 || c == st.ocol)) : (c == 1 && (row == 1 || row == st.orow)))
                                     ? corner_after(back ? t.back : t.front)
                                     : -1;
            EXPECT_EQ(arrow_corner(r, o.x(), o.y(), st.cw, st.ch), expected) << "column " << c << " row " << row;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, DuplexTurns,
                         ::testing::Values(DuplexTurn{kTurn, false, false, false, 0, 0},
                                           DuplexTurn{kTurn, false, true, false, 0, 180},
                                           DuplexTurn{kTurn, true, false, false, 90, 270},
                                           DuplexTurn{kTurn, true, false, true, 270, 90},
                                           DuplexTurn{kTurn, true, true, false, 90, 90},
                                           DuplexTurn{kTurn, true, true, true, 270, 270},
                                           DuplexTurn{kTumble, false, false, false, 0, 180},
                                           DuplexTurn{kTumble, false, true, false, 0, 0},
                                           DuplexTurn{kTumble, true, false, false, 90, 90},
                                           DuplexTurn{kTumble, true, true, false, 90, 270},
                                           DuplexTurn{kTumble, true, false, true, 90, 90}));

TEST_F(DuplexTest, SheetMarksFollowTheSplit)
{
    sheet("480", "360");
    job.sheet_centre = true;
    job.r_mark = true;
    job.r_offset = QStringLiteral("10");
    job.top_strip = true;
    job.cg = QStringLiteral("20");
    ASSERT_TRUE(run_writer(QStringLiteral("marks.pdf"), std::vector<PageSpec>(8, {100, 140, 0}), kTurn));
    const Render r(st.pdf_out, 1, 144);
    EXPECT_DOUBLE_EQ(st.cgap, 20);
    EXPECT_DOUBLE_EQ(st.plm, 20);
    EXPECT_DOUBLE_EQ(st.pbm, 35);
    // The centre line through the gap; the targets 10 pt outside the cells,
    // the right one beyond the back half (mirror images).
    EXPECT_TRUE(r.dark_in(239.5, 5, 240.5, 6));
    EXPECT_TRUE(r.dark_in(10 - 6.5, 179.5, 10 - 5.5, 180.5));
    EXPECT_TRUE(r.dark_in(470 + 5.5, 179.5, 470 + 6.5, 180.5));
    EXPECT_FALSE(r.dark_in(10 - 9.5, 179.5, 10 - 8.5, 180.5));
    // The strip 5 mm above the top row: its first patch right of the target.
    EXPECT_TRUE(cyan_at(r, 240 + 20, 325 + 14.17));
}

}  // namespace
