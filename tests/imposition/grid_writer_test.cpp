// The grid writer on real inputs: one sheet per page, every cell turned as
// its block, side and options ask, pages stored once, and the refusals that
// leave no output behind.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "impose_fixture.h"
#include "support/hostile_pdfs.h"
#include "support/own_entries.h"

#include <functional>

using namespace imptest;

namespace {

// The corner the arrow of a page shown upright ends in after a counter-
// clockwise turn of the cell's coordinates by `ccw` degrees.
int corner_after(int upright_corner, int ccw) { return ((upright_corner - ccw / 90) % 4 + 4) % 4; }

// The lower-left corner of cell (c, r) of the main grid.
QPointF cell_origin(const imposition::UpsLayout& st, qint64 c, qint64 r, bool back)
{
    const double y = st.pbm + (r - 1) * (st.ch + st.ogy);
    const double x = back ? st.osx - st.plm - st.cw - (c - 1) * (st.cw + st.ogx) : st.plm + (c - 1) * (st.cw + st.ogx);
    return {x, y};
}

TEST_F(ImposeTest, EverySheetRepeatsItsPageAndStoresItOnce)
{
    ASSERT_TRUE(run_writer(QStringLiteral("cards.pdf"), a6_pages(3)));
    const QString out = path(QStringLiteral("cards_ups.pdf"));
    EXPECT_EQ(st.pdf_out, out);
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_EQ(testsupport::page_count(out), 3);
    EXPECT_EQ(form_count(out), 3);
    for (int sheet = 1; sheet <= 3; ++sheet) {
        int copies = 0;
        for (const Word& w : words(out, sheet)) {
            if (w.text.startsWith(QLatin1Char('P'))) {
                EXPECT_EQ(w.text, QStringLiteral("P") + QString::number(sheet));
                ++copies;
            }
        }
        EXPECT_EQ(copies, 8) << "sheet " << sheet;
        EXPECT_NEAR(page_size(out, sheet).width(), 907.09, 0.01);
    }
    EXPECT_EQ(host.captions,
              (QStringList{QStringLiteral("Reading page sizes."), QStringLiteral("Laying out pages."),
                           QStringLiteral("Writing PDF.")}));
    EXPECT_EQ(host.maxima.back(), 3);
    EXPECT_FALSE(host.visible);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// One case of Part of the turn table: options, and the ccw turn expected of
// a cell by (back side, row even, column even).
struct TurnCase {
    bool auto_rotate, flip_back, head;
    int front_odd, front_even;  // front, odd and even row (P) or column (L)
    int back_odd, back_even;
};

class GridTurns : public ImposeTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(GridTurns, CellsTurnAsTheirSideAsks)
{
    const TurnCase& tc = GetParam();
    job.cut_marks = false;
    job.auto_rotate = tc.auto_rotate;
    job.flip_back = tc.flip_back;
    job.head = tc.head;
    ASSERT_TRUE(run_writer(QStringLiteral("turns.pdf"), a6_pages(2)));
    const QString out = path(QStringLiteral("turns_ups.pdf"));
    ASSERT_EQ(st.ocol * st.orow, tc.auto_rotate ? 8 : 6);
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const bool back = sheet == 2;
        const Render render(out, sheet, 48);
        // The layout of both sheets is the same; st holds the last.
        for (qint64 r = 1; r <= st.orow; ++r)
            for (qint64 c = 1; c <= st.ocol; ++c) {
                const bool even = st.turned() ? c % 2 == 0 : r % 2 == 0;
                const int ccw = back ? (even ? tc.back_even : tc.back_odd) : (even ? tc.front_even : tc.front_odd);
                const QPointF o = cell_origin(st, c, r, back);
                EXPECT_EQ(arrow_corner(render, o.x(), o.y(), st.cw, st.ch), corner_after(0, ccw))
                    << "sheet " << sheet << " column " << c << " row " << r;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GridTurns,
                         ::testing::Values(
                             // Upright grid: backs flip a half turn; head turns even rows.
                             TurnCase{false, false, false, 0, 0, 0, 0}, TurnCase{false, true, false, 0, 0, 180, 180},
                             TurnCase{false, false, true, 0, 180, 0, 180},
                             TurnCase{false, true, true, 0, 180, 180, 0},
                             // Turned grid: a quarter turn, 270 on flipped backs; head turns even columns.
                             TurnCase{true, false, false, 90, 90, 90, 90}, TurnCase{true, true, false, 90, 90, 270, 270},
                             TurnCase{true, false, true, 90, 270, 90, 270},
                             TurnCase{true, true, true, 90, 270, 270, 90}));

TEST_F(ImposeTest, BacksMirrorTheirFronts)
{
    job.cut_marks = false;
    job.auto_rotate = false;
    job.left_margin = QStringLiteral("20");  // not centred: the mirror shows
    ASSERT_TRUE(run_writer(QStringLiteral("duplex.pdf"), a6_pages(2)));
    const QString out = path(QStringLiteral("duplex_ups.pdf"));
    const auto front = words(out, 1), back = words(out, 2);
    double front_min = 1e9, back_max = 0;
    for (const Word& w : front) front_min = std::min(front_min, w.centre().x());
    for (const Word& w : back) back_max = std::max(back_max, w.centre().x());
    // The leftmost front cell starts 20 mm from the left edge, the rightmost
    // back cell ends 20 mm from the right edge.
    EXPECT_NEAR(back_max - front_min, st.osx - 2 * 56.69 - st.cw, 0.5);

    // Without duplex the even sheet is a front.
    job.duplex = false;
    ASSERT_TRUE(run_on(path(QStringLiteral("duplex.pdf"))));
    EXPECT_EQ(st.fb, QStringLiteral("f"));
    EXPECT_NEAR(words(out, 2).front().centre().x(), words(out, 1).front().centre().x(), 0.5);
}

TEST_F(ImposeTest, RotatedPagesComeOutUpright)
{
    // /Rotate turns the page clockwise as a viewer shows it; placed without
    // a turn of its own, every page shows as the viewer shows it.
    job.cut_marks = false;
    job.auto_rotate = false;
    job.duplex = false;
    const std::vector<PageSpec> pages{{kA6W, kA6H, 0}, {kA6W, kA6H, 90}, {kA6W, kA6H, -90}, {kA6W, kA6H, 180},
                                      {kA6W, kA6H, 270}, {kA6W, kA6H, -270}, {kA6W, kA6H, 450}};
    const int shown_corner[] = {0, 1, 3, 2, 3, 1, 1};
    ASSERT_TRUE(run_writer(QStringLiteral("rotated.pdf"), pages));
    const QString in = path(QStringLiteral("rotated.pdf")), out = path(QStringLiteral("rotated_ups.pdf"));
    EXPECT_EQ(form_count(out), 7);
    for (int i = 1; i <= 7; ++i) {
        const Render source(in, i, 48);
        const QSizeF shown = page_size(in, i);
        EXPECT_EQ(arrow_corner(source, 0, 0, shown.width(), shown.height()), shown_corner[i - 1]) << "page " << i;
        // Each sheet is laid out for its own page; the cell is the page as shown.
        EXPECT_NEAR(st.p_w[static_cast<size_t>(i)], shown.width(), 0.01) << "page " << i;
        const Render sheet(out, i, 48);
        const double cw = st.p_w[static_cast<size_t>(i)], ch = st.p_h[static_cast<size_t>(i)];
        const qint64 cols = static_cast<qint64>((st.opx) / cw), rows = static_cast<qint64>(st.opy / ch);
        const double plm = (st.osx - cols * cw) / 2, pbm = (st.osy - rows * ch) / 2;
        EXPECT_EQ(arrow_corner(sheet, plm, pbm, cw, ch), shown_corner[i - 1]) << "page " << i;
    }
}

TEST_F(ImposeTest, MixedBlockCellsTurnAQuarter)
{
    job.pref_unit = QStringLiteral("pt");
    job.cut_marks = false;
    job.auto_rotate = false;
    job.mixed = true;
    job.sh_wd = job.sh_ht = job.prt_wd = job.prt_ht = QStringLiteral("1000");
    for (bool flip : {false, true}) {
        job.flip_back = flip;
        ASSERT_TRUE(run_writer(QStringLiteral("mixed.pdf"), {{300, 100, 0}, {300, 100, 0}}));
        const QString out = path(QStringLiteral("mixed_ups.pdf"));
        ASSERT_TRUE(st.add_col);
        ASSERT_EQ(st.total, 33);
        for (int sheet = 1; sheet <= 2; ++sheet) {
            const Render render(out, sheet, 36);
            int count = 0;
            for (const Word& w : words(out, sheet)) count += w.text.startsWith(QLatin1Char('P'));
            EXPECT_EQ(count, 33);
            // The added column: right of the grid on a front, at the left
            // margin on a back; 90 on fronts, 270 on backs, 90 on flipped backs.
            const double x = sheet == 1 ? 900 : 0;
            const int ccw = sheet == 1 || flip ? 90 : 270;
            const double y0 = (1000 - 3 * 300) / 2.0;
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(arrow_corner(render, x, y0 + b * 300, 100, 300), corner_after(0, ccw))
                    << "sheet " << sheet << " cell " << b + 1 << " flip " << flip;
        }
    }
}

TEST_F(ImposeTest, PlateSetPutsTheSheetOnThePlate)
{
    job.plate_index = 1;
    job.pl_x = 400;
    job.pl_y = 600;
    job.pl_o = 10;
    job.pl_g = 5;
    ASSERT_TRUE(run_writer(QStringLiteral("plate.pdf"), a6_pages(1)));
    const QString out = path(QStringLiteral("plate_ups.pdf"));
    EXPECT_NEAR(page_size(out, 1).width(), 1133.86, 0.01);
    EXPECT_NEAR(page_size(out, 1).height(), 1700.79, 0.01);
    // Cells are placed in sheet coordinates, the sheet centred on the plate.
    const double dx = (1133.86 - st.osx) / 2, dy = 28.35;
    const Word* first = nullptr;
    for (const Word& w : words(out, 1))
        if (!first || w.centre().x() + w.centre().y() < first->centre().x() + first->centre().y()) first = &w;
    ASSERT_TRUE(first);
    EXPECT_GT(first->centre().x(), dx + st.plm);
    EXPECT_LT(first->centre().x(), dx + st.plm + st.cw);
    EXPECT_GT(first->centre().y(), dy + st.pbm);
    EXPECT_LT(first->centre().y(), dy + st.pbm + st.ch);
}

TEST_F(ImposeTest, DuplexPairsOfDifferentSizesAreRefused)
{
    std::vector<PageSpec> pages = a6_pages(5);
    pages[3].w += 0.01;
    EXPECT_FALSE(run_writer(QStringLiteral("sizes.pdf"), pages));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Pages 3 and 4 are of different sizes.")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("sizes_ups.pdf"))));

    // Without duplex each sheet is laid out for its own page.
    dialogs.clear();
    job.duplex = false;
    EXPECT_TRUE(run_on(path(QStringLiteral("sizes.pdf"))));
    EXPECT_EQ(testsupport::page_count(path(QStringLiteral("sizes_ups.pdf"))), 5);
}

TEST_F(ImposeTest, RefusalsLeaveNoOutput)
{
    const QString bad = path(QStringLiteral("bad.pdf"));
    ASSERT_TRUE(testsupport::write_file(bad, "%PDF-1.4 not a pdf at all"));
    EXPECT_FALSE(run_on(bad));
    EXPECT_EQ(dialogs.messages().value(0), QStringLiteral("Unable to open bad.pdf"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("bad_ups.pdf"))));

    {
        pdf::PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(path(QStringLiteral("empty.pdf"))));
        ASSERT_TRUE(e.CloseFile());
    }
    dialogs.clear();
    EXPECT_FALSE(run_on(path(QStringLiteral("empty.pdf"))));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to open empty.pdf")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("empty_ups.pdf"))));

    dialogs.clear();
    job.sh_wd = job.prt_wd = QStringLiteral("50");
    EXPECT_FALSE(run_writer(QStringLiteral("small.pdf"), a6_pages(2)));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Sheet size is small.")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("small_ups.pdf"))));

    dialogs.clear();
    job.sh_wd = QStringLiteral("320");
    job.prt_wd = QStringLiteral("315");
    job.fit_page = true;
    EXPECT_FALSE(run_writer(QStringLiteral("fit.pdf"), a6_pages(1)));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Please enter the number of rows and/or columns")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("fit_ups.pdf"))));
}

TEST_F(ImposeTest, AnOldOutputIsReplacedOrKept)
{
    const QString out = path(QStringLiteral("old_ups.pdf"));
    ASSERT_TRUE(testsupport::write_file(out, "old"));
    ASSERT_TRUE(run_writer(QStringLiteral("old.pdf"), a6_pages(1)));
    EXPECT_EQ(testsupport::page_count(out), 1);

    // An old output that cannot be deleted stops the run before the input
    // is opened; it stays as it was.
    const QString blocked = path(QStringLiteral("held_ups.pdf"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_FALSE(run_writer(QStringLiteral("held.pdf"), a6_pages(1)));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to delete existing held_ups.pdf\r"
                                                             "I/O Error Code : 39")});
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
}

// What a killed run left of its output (its new file) goes with the next
// run; the person's own hidden files beside the output stay as they were.
TEST_F(ImposeTest, WhatAKilledRunLeftGoesAndThePersonsOwnFilesStay)
{
    const QString out = path(QStringLiteral("cards_ups.pdf"));
    const testsupport::OwnEntries own(out);
    const QString left = testsupport::lay_leftover(out, files::temporaries::Kind::NewFile);
    ASSERT_TRUE(run_writer(QStringLiteral("cards.pdf"), a6_pages(2)));
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(own.state(), own.laid());
}

// A job that is refused, or whose output cannot be written, leaves the
// output of an earlier run byte for byte, and no other file beside it.
TEST_F(ImposeTest, AnOldOutputOutlivesARefusedOrFailedJob)
{
    struct Case {
        const char* name;
        std::function<void(imposition::UpsJob&)> set;
        std::vector<PageSpec> pages;
        int writer;
        const char* message;
    };
    std::vector<PageSpec> pair_apart = a6_pages(4);
    pair_apart[3].w += 0.01;
    const Case cases[] = {
        {"sizes", [](imposition::UpsJob&) {}, pair_apart, 0, "Pages 3 and 4 are of different sizes."},
        {"small sheet", [](imposition::UpsJob& j) { j.sh_wd = j.prt_wd = QStringLiteral("50"); }, a6_pages(2), 0,
         "Sheet size is small."},
        {"fit without a grid", [](imposition::UpsJob& j) { j.fit_page = true; }, a6_pages(1), 0,
         "Please enter the number of rows and/or columns"},
        {"odd count", [](imposition::UpsJob&) {}, a6_pages(3), 1, "Page count is not even."},
        {"sizes, tumble", [](imposition::UpsJob&) {}, pair_apart, 2, "Pages 3 and 4 are of different sizes."},
    };
    const QByteArray old = "%PDF-1.4 the earlier output";
    const QString out = path(QStringLiteral("job_ups.pdf"));
    for (const Case& c : cases) {
        const imposition::UpsJob saved = job;
        c.set(job);
        dialogs.clear();
        ASSERT_TRUE(testsupport::write_file(out, old));
        EXPECT_FALSE(run_writer(QStringLiteral("job.pdf"), c.pages, c.writer)) << c.name;
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_EQ(testsupport::read_file(out), old) << c.name;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"job.pdf", "job_ups.pdf"}))
            << c.name;
        job = saved;
    }

    // An input that does not open.
    dialogs.clear();
    ASSERT_TRUE(testsupport::write_file(path(QStringLiteral("job.pdf")), "not a PDF"));
    EXPECT_FALSE(run_on(path(QStringLiteral("job.pdf"))));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to open job.pdf")});
    EXPECT_EQ(testsupport::read_file(out), old);

    // A full disk.
    testsupport::FullDisk disk;
    ASSERT_TRUE(make_input(disk.file(QStringLiteral("cards.pdf")), a6_pages(8)));
    const QString full = disk.file(QStringLiteral("cards_ups.pdf"));
    ASSERT_TRUE(testsupport::write_file(full, old));
    disk.fill(0);
    dialogs.clear();
    EXPECT_FALSE(run_on(disk.file(QStringLiteral("cards.pdf"))));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to write cards_ups.pdf")});
    EXPECT_EQ(testsupport::read_file(full), old);
}

// A page that cannot be imported (its content cannot be decoded) stops
// every writer with its message: no sheets of empty cells go out, and the
// earlier output stays as it was.
TEST_F(ImposeTest, APageThatCannotBePlacedStopsTheJobAndKeepsTheEarlierOutput)
{
    const QString in = path(QStringLiteral("job.pdf"));
    ASSERT_TRUE(testsupport::write_file(in, testsupport::bad_page_pdf(2, 2, testsupport::BadPage::Undecodable)));
    const QByteArray old = "%PDF-1.4 the earlier output";
    const QString out = path(QStringLiteral("job_ups.pdf"));
    for (int writer : {0, 1, 2}) {
        SCOPED_TRACE(writer);
        dialogs.clear();
        ASSERT_TRUE(testsupport::write_file(out, old));
        EXPECT_FALSE(run_on(in, writer));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to read page 2 of job.pdf")});
        EXPECT_EQ(testsupport::read_file(out), old);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"job.pdf", "job_ups.pdf"}));
    }
}

TEST_F(ImposeTest, AnUnwrittenOutputIsAFailure)
{
    // The input's name is as long as a name may be; its output's is longer.
    const QString name = QString(251, QLatin1Char('n')) + QStringLiteral(".pdf");
    ASSERT_TRUE(make_input(path(QStringLiteral("short.pdf")), a6_pages(1)));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("short.pdf")), path(name)));
    EXPECT_FALSE(run_on(path(name)));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].startsWith(QStringLiteral("Unable to write nnn"))) << dialogs.messages()[0].toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{name});
}

}  // namespace
