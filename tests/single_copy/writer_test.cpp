// The single-copy writer on real inputs: which page fills each cell as
// Poppler reads it back, backs behind their fronts, the turns of the pages,
// the external bleed's clip, the outputs and stack folders, and the
// refusals that leave no output behind.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "imposition/output_files.h"
#include "platform/files/old_output.h"
#include "platform/files/safe_file.h"
#include "sc_fixture.h"
#include "shared/helpers.h"
#include "support/other_user.h"
#include "support/hostile_pdfs.h"
#include "support/inode_flags.h"
#include "support/own_entries.h"

#include <optional>
#include <sys/stat.h>

using namespace sctest;

namespace {

class ScWriterTest : public ScTest {
protected:
    void SetUp() override
    {
        ScTest::SetUp();
        // A 2 x 2 grid of A6 pages on a sheet in points, as typing the
        // counts leaves the rotation box.
        job.pref_unit = QStringLiteral("pt");
        job.sh_wd = job.prt_wd = QStringLiteral("700");
        job.sh_ht = job.prt_ht = QStringLiteral("900");
        job.columns = job.rows = QStringLiteral("2");
        job.auto_rotate = false;
        job.auto_rotate_caption = QStringLiteral("Rotate");
    }
    // Every page p of a front sheet has page p + 1 behind it: on the back,
    // in the cell mirrored about the sheet's vertical centre line, in the
    // same row.
    void expect_backs_behind_fronts(const QString& out, int pages)
    {
        // The column whose cell holds x on a side that starts at left.
        auto column_at = [this](double x, double left) {
            for (qint64 c = 1; c <= st.ocol; ++c) {
                const double x0 = left + (c - 1) * (st.cw + st.ogx);
                if (x > x0 && x < x0 + st.cw) return c;
            }
            return qint64(0);
        };
        for (int sheet = 1; 2 * sheet <= testsupport::page_count(out); ++sheet) {
            const auto front = words(out, 2 * sheet - 1), back = words(out, 2 * sheet);
            for (const Word& f : front) {
                const int p = f.text.mid(1).toInt();
                if (!f.text.startsWith(u'P') || p % 2 == 0 || p + 1 > pages) continue;
                const Word* behind = nullptr;
                for (const Word& b : back)
                    if (b.text == QStringLiteral("P") + QString::number(p + 1)) behind = &b;
                ASSERT_TRUE(behind) << "page " << p + 1 << " on sheet " << sheet;
                const qint64 c = column_at(f.centre().x(), st.plm);
                ASSERT_GT(c, 0) << "page " << p;
                EXPECT_EQ(column_at(behind->centre().x(), st.plmb), st.ocol + 1 - c) << "page " << p;
                // Both pages hold their number at the same place.
                EXPECT_NEAR(behind->centre().y(), f.centre().y(), 0.5) << "page " << p;
                const double left_front = st.plm + (c - 1) * (st.cw + st.ogx);
                const double left_back = st.plmb + (st.ocol - c) * (st.cw + st.ogx);
                EXPECT_DOUBLE_EQ(left_back, st.osx - left_front - st.cw);
            }
        }
    }
};

TEST_F(ScWriterTest, CutAndStackPilesReadInPageOrder)
{
    dialogs.answer_yes_no(true);
    ASSERT_TRUE(run_writer(QStringLiteral("cards.pdf"), a6_pages(10)));
    const QString out = path(QStringLiteral("cards_single.pdf"));
    EXPECT_EQ(st.pdf_out, out);
    EXPECT_TRUE(st.nf.isEmpty());
    EXPECT_EQ(dialogs.questions(), QStringList{"Add 6 pages at end and proceed ?"});
    EXPECT_TRUE(dialogs.messages().isEmpty());
    const QStringList expected{"1 5 9 0", "6 2 0 10", "3 7 0 0", "8 4 0 0"};
    EXPECT_EQ(st.sides, expected);
    ASSERT_TRUE(testsupport::qpdf_check(out));
    ASSERT_EQ(testsupport::page_count(out), 4);
    for (int side = 1; side <= 4; ++side) EXPECT_EQ(shown_side(out, side), expected[side - 1]) << "side " << side;
    expect_backs_behind_fronts(out, 10);
    EXPECT_EQ(form_count(out), 10);  // every page stored once
    EXPECT_EQ(host.captions, (QStringList{"Reading page sizes.", "Laying out pages.", "Wrting Imposed PDF"}));
    EXPECT_EQ(host.maxima.back(), 4);
    EXPECT_FALSE(host.visible);
    EXPECT_EQ(st.file_count, 1);
}

TEST_F(ScWriterTest, PlainDuplexPutsEachBackBehindItsFront)
{
    job.cut_stack = false;
    job.top_down = false;
    dialogs.answer_yes_no(true);
    ASSERT_TRUE(run_writer(QStringLiteral("plain.pdf"), a6_pages(10)));
    const QString out = path(QStringLiteral("plain_single.pdf"));
    const QStringList expected{"1 3 5 7", "4 2 8 6", "9 0 0 0", "0 10 0 0"};
    EXPECT_EQ(st.sides, expected);
    for (int side = 1; side <= 4; ++side) EXPECT_EQ(shown_side(out, side), expected[side - 1]) << "side " << side;
    expect_backs_behind_fronts(out, 10);
    // Without "Top Down" row 1 is the bottom row.
    const Word* one = nullptr;
    for (const Word& w : words(out, 1))
        if (w.text == "P1") one = &w;
    ASSERT_TRUE(one);
    EXPECT_LT(one->centre().y(), st.osy / 2);
}

TEST_F(ScWriterTest, EveryRepeatModeLaysOutItsSideList)
{
    struct Case {
        const char* repeat;
        bool duplex;
        int pages;
        QStringList sides;
    };
    const Case cases[] = {
        {"Repeat On", false, 5, {"1 2 3 4", "5 1 2 3"}},
        {"Page Wise", true, 4, {"1 1 3 3", "2 2 4 4"}},
        {"Column Wise", false, 3, {"1 2 1 2", "3 1 3 1", "2 3 2 3"}},
        {"Row Wise", true, 4, {"1 1 3 3", "2 2 4 4"}},
    };
    for (const Case& c : cases) {
        job.repeat = QString::fromLatin1(c.repeat);
        job.duplex = c.duplex;
        job.cut_stack = false;
        ASSERT_TRUE(run_writer(QStringLiteral("modes.pdf"), a6_pages(c.pages))) << c.repeat;
        EXPECT_EQ(st.sides, c.sides) << c.repeat;
        const QString out = path(QStringLiteral("modes_single.pdf"));
        ASSERT_EQ(testsupport::page_count(out), c.sides.size()) << c.repeat;
        for (int side = 1; side <= c.sides.size(); ++side)
            EXPECT_EQ(shown_side(out, side), c.sides[side - 1]) << c.repeat << " side " << side;
        EXPECT_EQ(form_count(out), c.pages) << c.repeat;
    }
    EXPECT_TRUE(dialogs.questions().isEmpty());
}

TEST_F(ScWriterTest, RepeatedPagesAreStoredOnce)
{
    job.repeat = QStringLiteral("Repeat On");
    job.duplex = false;
    job.columns = QStringLiteral("4");
    job.sh_wd = job.prt_wd = QStringLiteral("1300");
    ASSERT_TRUE(run_writer(QStringLiteral("three.pdf"), a6_pages(3)));
    const QString out = path(QStringLiteral("three_single.pdf"));
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(st.sides, QStringList{"1 2 3 1 2 3 1 2"});
    EXPECT_EQ(form_count(out), 3);
    int shown = 0;
    for (const Word& w : words(out, 1)) shown += w.text.startsWith(u'P');
    EXPECT_EQ(shown, 8);
}

TEST_F(ScWriterTest, BlankPagesRefusedLeaveNoNewOutput)
{
    // The earlier output stays as it was, and nothing else is written.
    const QString out = path(QStringLiteral("cards_single.pdf"));
    ASSERT_TRUE(testsupport::write_file(out, "an old output"));
    dialogs.answer_yes_no(false);
    EXPECT_FALSE(run_writer(QStringLiteral("cards.pdf"), a6_pages(10)));
    EXPECT_EQ(dialogs.questions(), QStringList{"Add 6 pages at end and proceed ?"});
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(testsupport::read_file(out), "an old output");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"cards.pdf", "cards_single.pdf"}));
}

TEST_F(ScWriterTest, RefusalsLeaveNoOutput)
{
    struct Case {
        const char* name;
        std::function<void(singlecopy::ScJob&)> set;
        std::vector<PageSpec> pages;
        const char* message;
    };
    const Case cases[] = {
        {"sizes", [](singlecopy::ScJob&) {}, {{kA6W, kA6H, 0}, {kA6W + 0.01, kA6H, 0}},
         "Cannot impose pages with different page sizes. Please use Scale of Resize module to set it right."},
        {"page wise", [](singlecopy::ScJob& j) { j.repeat = QStringLiteral("Page Wise"); }, a6_pages(10),
         "Invalid Repeat option"},
        {"grid", [](singlecopy::ScJob& j) { j.columns = QStringLiteral("0"); }, a6_pages(2), "Sheet size is small."},
        {"fit",
         [](singlecopy::ScJob& j) {
             j.fit_to_page = true;
             j.rows.clear();
             j.columns.clear();
         },
         a6_pages(2), "Please enter the number of rows and/or columns"},
    };
    for (const Case& c : cases) {
        singlecopy::ScJob saved = job;
        c.set(job);
        dialogs.clear();
        EXPECT_FALSE(run_writer(QStringLiteral("refused.pdf"), c.pages)) << c.name;
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("refused_single.pdf")))) << c.name;
        // Run again over an earlier output: it outlives the refusal.
        dialogs.clear();
        ASSERT_TRUE(testsupport::write_file(path(QStringLiteral("refused_single.pdf")), "earlier"));
        EXPECT_FALSE(run_on(path(QStringLiteral("refused.pdf")))) << c.name;
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_EQ(testsupport::read_file(path(QStringLiteral("refused_single.pdf"))), "earlier") << c.name;
        QFile::remove(path(QStringLiteral("refused_single.pdf")));
        job = saved;
    }
}

TEST_F(ScWriterTest, AQuarterTurnedPageOfTheSameSizeIsTaken)
{
    job.duplex = false;
    job.cut_stack = false;
    job.rows = QStringLiteral("1");
    // An A4 portrait page and an A4 landscape page turned a quarter: the same
    // size as shown; a half-turned page keeps its size.
    ASSERT_TRUE(run_writer(QStringLiteral("mixed.pdf"), {{200, 300, 0}, {300, 200, 90}, {200, 300, 180}, {200, 300, 0}}));
    EXPECT_EQ(st.p_w, (std::vector<double>{0, 200, 200, 200, 200}));
    EXPECT_EQ(st.p_r, (std::vector<double>{0, 0, 90, 180, 0}));
    const QString in = path(QStringLiteral("mixed.pdf")), out = path(QStringLiteral("mixed_single.pdf"));
    // Each page shows as a viewer shows it in the input.
    for (int page = 1; page <= 4; ++page) {
        const Render source(in, page, 48);
        const QSizeF shown = page_size(in, page);
        const Render r(out, (page + 1) / 2, 48);
        const QPointF o = cell_origin(2 - page % 2, 1, false);
        EXPECT_EQ(arrow_corner(r, o.x(), o.y(), st.cw, st.ch),
                  arrow_corner(source, 0, 0, shown.width(), shown.height()))
            << "page " << page;
    }
}

TEST_F(ScWriterTest, UnreadableInputsAreRefused)
{
    const QString junk = path(QStringLiteral("junk.pdf"));
    ASSERT_TRUE(testsupport::write_file(junk, "not a PDF at all"));
    EXPECT_FALSE(run_on(junk));
    const QString empty = path(QStringLiteral("empty.pdf"));
    {
        pdf::PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(empty));
        ASSERT_TRUE(e.CloseFile());
    }
    EXPECT_FALSE(run_on(empty));
    EXPECT_EQ(dialogs.messages(), (QStringList{"Unable to open junk.pdf", "Unable to open empty.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("junk_single.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("empty_single.pdf"))));
}

// A page that cannot be imported (its content cannot be decoded) stops the
// job with its message: no sheet with an empty cell where the page belongs,
// and the earlier output stays as it was.
TEST_F(ScWriterTest, APageThatCannotBePlacedStopsTheJobAndKeepsTheEarlierOutput)
{
    const QString in = path(QStringLiteral("job.pdf"));
    ASSERT_TRUE(testsupport::write_file(in, testsupport::bad_page_pdf(8, 7, testsupport::BadPage::Undecodable)));
    const QString out = path(QStringLiteral("job_single.pdf"));
    ASSERT_TRUE(testsupport::write_file(out, "earlier"));
    job.duplex = false;
    EXPECT_FALSE(run_on(in));
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read page 7 of job.pdf"});
    EXPECT_EQ(testsupport::read_file(out), "earlier");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"job.pdf", "job_single.pdf"}));
}

TEST_F(ScWriterTest, TheOutputIsNamedAfterTheInputUpToItsFirstPdf)
{
    job.duplex = false;
    job.columns = job.rows = QStringLiteral("1");
    const QString old = path(QStringLiteral("book.final_single.pdf"));
    ASSERT_TRUE(testsupport::write_file(old, "old"));
    ASSERT_TRUE(run_writer(QStringLiteral("book.final.pdf"), a6_pages(1)));
    EXPECT_EQ(st.pdf_out, old);
    EXPECT_TRUE(testsupport::qpdf_check(old));
    ASSERT_TRUE(run_writer(QStringLiteral("a.pdf.pdf"), a6_pages(1)));
    EXPECT_EQ(st.pdf_out, path(QStringLiteral("a_single.pdf")));
}

TEST_F(ScWriterTest, AnOutputThatCannotBeWrittenIsReportedAndLeftOut)
{
    testsupport::FullDisk disk;
    const QString in = disk.file("cards.pdf");
    ASSERT_TRUE(make_input(in, a6_pages(8)));
    job.duplex = false;
    disk.fill(0);
    EXPECT_FALSE(run_on(in));
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to write cards_single.pdf"});
    EXPECT_FALSE(QFileInfo::exists(disk.file("cards_single.pdf")));

    // A stack job keeps none of its stack files.
    dialogs.clear();
    job.pages_per_stack = QStringLiteral("1");
    EXPECT_FALSE(run_on(in));
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to write cards_1.pdf"});
    EXPECT_EQ(QDir(disk.file("Variable Pages from cards")).entryList(QDir::Files), QStringList{});
    files::testing::set_write_limit(-1);
}

TEST_F(ScWriterTest, AnEarlierOutputOutlivesAFullDisk)
{
    testsupport::FullDisk disk;
    const QString in = disk.file("cards.pdf");
    ASSERT_TRUE(make_input(in, a6_pages(8)));
    ASSERT_TRUE(testsupport::write_file(disk.file("cards_single.pdf"), "earlier"));
    job.duplex = false;
    disk.fill(0);
    EXPECT_FALSE(run_on(in));
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to write cards_single.pdf"});
    EXPECT_EQ(testsupport::read_file(disk.file("cards_single.pdf")), "earlier");
}

// An earlier output the system will not let go (immutable, append-only, in
// a folder that keeps it) stops the job before anything is written: the old
// file stays, and nothing is left beside it. Made for real where the system
// lets the test set the flag, through the check's reader elsewhere.
files::OldOutput immutable_output(const QString& output)
{
    files::OldOutput o = files::read_old_output(output);
    o.file_immutable = true;
    return o;
}

TEST_F(ScWriterTest, AnEarlierOutputTheSystemKeepsStopsTheJobFirst)
{
    const QString in = path(QStringLiteral("cards.pdf")), out = path(QStringLiteral("cards_single.pdf"));
    ASSERT_TRUE(make_input(in, a6_pages(4)));
    ASSERT_TRUE(testsupport::write_file(out, "earlier"));
    job.duplex = false;
    for (const bool for_real : {true, false}) {
        std::optional<testsupport::InodeFlags> flags;
        if (for_real) {
            flags.emplace(out, FS_IMMUTABLE_FL);
            if (!flags->set()) continue;
        } else {
            files::set_old_output_reader(&immutable_output);
        }
        dialogs.clear();
        EXPECT_FALSE(run_on(in)) << for_real;
        EXPECT_EQ(dialogs.messages(), QStringList{"Unable to delete existing cards_single.pdf\rI/O Error Code : 1"})
            << for_real;
        EXPECT_EQ(testsupport::read_file(out), "earlier") << for_real;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"cards.pdf", "cards_single.pdf"}))
            << for_real;
        files::set_old_output_reader(nullptr);
    }
    dialogs.clear();
    EXPECT_TRUE(run_on(in));
    EXPECT_EQ(testsupport::page_count(out), 1);
}

// ---- Stack folders -------------------------------------------------------------------------

class ScStackTest : public ScWriterTest {
protected:
    void SetUp() override
    {
        ScWriterTest::SetUp();
        job.duplex = false;
        job.rows = QStringLiteral("1");  // 2 pages a side
        job.job_location = 1;
        job.job_desc = QStringLiteral("S[stack] K[stackpage] [page]");
    }
    QString folder_of(const QString& name) const { return path(QStringLiteral("Variable Pages from ") + name); }
};

TEST_F(ScStackTest, EveryStackIsAFileOfItsFolder)
{
    job.pages_per_stack = QStringLiteral("10");
    ASSERT_TRUE(run_writer(QStringLiteral("book.pdf"), a6_pages(50)));  // 25 sides
    const QString nf = folder_of(QStringLiteral("book"));
    EXPECT_EQ(st.nf, nf);
    EXPECT_EQ(st.file_count, 3);
    EXPECT_EQ(st.pdf_out, nf + QStringLiteral("/book_3.pdf"));
    EXPECT_EQ(QDir(nf).entryList(QDir::Files, QDir::Name),
              (QStringList{"book_1.pdf", "book_2.pdf", "book_3.pdf"}));
    const int sides[] = {10, 10, 5};
    for (int k = 1; k <= 3; ++k) {
        const QString f = nf + QStringLiteral("/book_") + QString::number(k) + QStringLiteral(".pdf");
        ASSERT_TRUE(testsupport::qpdf_check(f)) << k;
        ASSERT_EQ(testsupport::page_count(f), sides[k - 1]) << k;
        // The side's stack, its place in it and its number over the whole job.
        const QString first = testsupport::page_text(f, 1);
        EXPECT_TRUE(first.contains(QStringLiteral("S%1 K1 %2").arg(k).arg((k - 1) * 10 + 1))) << first.toStdString();
        // Cut and stack within each stack: its first side starts the stack's piles.
        EXPECT_EQ(shown_side(f, 1), QStringLiteral("%1 %2").arg((k - 1) * 20 + 1).arg((k - 1) * 20 + 1 + sides[k - 1]));
    }
    EXPECT_TRUE(testsupport::page_text(nf + "/book_1.pdf", 10).contains(QStringLiteral("S1 K10 10")));
}

TEST_F(ScStackTest, DuplexStacksEndWithABack)
{
    job.duplex = true;
    job.pages_per_stack = QStringLiteral("3");  // laid out as 4 sides
    ASSERT_TRUE(run_writer(QStringLiteral("deck.pdf"), a6_pages(16)));  // 8 sides
    const QString nf = folder_of(QStringLiteral("deck"));
    EXPECT_EQ(st.file_count, 2);
    EXPECT_EQ(st.sides, (QStringList{"1 5", "6 2", "3 7", "8 4", "9 13", "14 10", "11 15", "16 12"}));
    for (int k = 1; k <= 2; ++k) {
        const QString f = nf + QStringLiteral("/deck_") + QString::number(k) + QStringLiteral(".pdf");
        ASSERT_EQ(testsupport::page_count(f), 4);
        EXPECT_EQ(testsupport::page_text(f, 4).contains(QStringLiteral("K3")), false);
        EXPECT_TRUE(testsupport::page_text(f, 4).contains(QStringLiteral("K4")));
    }
}

TEST_F(ScStackTest, AnExistingFolderIsReplacedOnlyAfterYes)
{
    job.pages_per_stack = QStringLiteral("1");
    const QString nf = folder_of(QStringLiteral("cards"));
    ASSERT_TRUE(QDir().mkpath(nf));
    ASSERT_TRUE(testsupport::write_file(nf + QStringLiteral("/keep.txt"), "mine"));
    dialogs.answer_yes_no(false);
    EXPECT_FALSE(run_writer(QStringLiteral("cards.pdf"), a6_pages(4)));
    EXPECT_EQ(dialogs.questions(),
              QStringList{QStringLiteral("Over write ") + QDir::toNativeSeparators(nf) + QStringLiteral(" ?")});
    EXPECT_EQ(QDir(nf).entryList(QDir::Files), QStringList{"keep.txt"});

    dialogs.answer_yes_no(true);
    ASSERT_TRUE(run_on(path(QStringLiteral("cards.pdf"))));
    EXPECT_EQ(QDir(nf).entryList(QDir::Files, QDir::Name), (QStringList{"cards_1.pdf", "cards_2.pdf"}));
    EXPECT_EQ(st.file_count, 2);
}

// The stacks are written into a new folder that takes the old one's name
// only when every stack is written: a job that fails after the question
// leaves the old folder as it was, and nothing of the new one.
TEST_F(ScStackTest, AnOldFolderOutlivesAJobThatFails)
{
    job.pages_per_stack = QStringLiteral("1");
    const QString nf = folder_of(QStringLiteral("cards"));
    ASSERT_TRUE(QDir().mkpath(nf));
    ASSERT_TRUE(testsupport::write_file(nf + QStringLiteral("/keep.txt"), "mine"));
    const QString in = path(QStringLiteral("cards.pdf"));
    ASSERT_TRUE(testsupport::write_file(in, testsupport::bad_page_pdf(8, 8, testsupport::BadPage::Undecodable)));
    dialogs.answer_yes_no(true);
    EXPECT_FALSE(run_on(in));
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read page 8 of cards.pdf"});
    EXPECT_EQ(QDir(nf).entryList(QDir::Files), QStringList{"keep.txt"});
    EXPECT_EQ(testsupport::read_file(nf + QStringLiteral("/keep.txt")), "mine");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Variable Pages from cards", "cards.pdf"}));

    // A full disk on the last stack.
    testsupport::FullDisk disk;
    const QString full_in = disk.file("cards.pdf");
    ASSERT_TRUE(make_input(full_in, a6_pages(8)));
    const QString full_nf = disk.file("Variable Pages from cards");
    ASSERT_TRUE(QDir().mkpath(full_nf));
    ASSERT_TRUE(testsupport::write_file(full_nf + QStringLiteral("/keep.txt"), "mine"));
    disk.fill(0);
    dialogs.clear();
    dialogs.answer_yes_no(true);
    EXPECT_FALSE(run_on(full_in));
    files::testing::set_write_limit(-1);
    EXPECT_EQ(QDir(full_nf).entryList(QDir::Files), QStringList{"keep.txt"});
}

// The stack folder and its files are made as a person's own are.
TEST_F(ScStackTest, TheFolderAndItsStacksAreOpenAsTheUmaskLetsThem)
{
    job.pages_per_stack = QStringLiteral("1");
    const QString nf = folder_of(QStringLiteral("cards"));
    const mode_t old = ::umask(002);
    const bool ok = run_writer(QStringLiteral("cards.pdf"), a6_pages(4));
    ::umask(old);
    ASSERT_TRUE(ok);
    const auto mode = [](const QString& p) {
        struct stat st{};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    EXPECT_EQ(mode(nf), 0775u);
    for (const char* f : {"/cards_1.pdf", "/cards_2.pdf"}) EXPECT_EQ(mode(nf + QLatin1String(f)), 0664u) << f;
}

QString refused_entry;
files::OldOutput refusing(const QString& path)
{
    files::OldOutput o = files::read_old_output(path);
    if (path == refused_entry) o.file_immutable = true;
    return o;
}

// An old stack folder that cannot be deleted stops the job after "Yes",
// before anything is written: the item that stops it, then the folder; the
// old folder whole and nothing new beside it.
TEST_F(ScStackTest, AnOldFolderThatCannotGoStopsTheJobBeforeAnythingIsWritten)
{
    job.pages_per_stack = QStringLiteral("1");
    const QString in = path(QStringLiteral("cards.pdf"));
    ASSERT_TRUE(make_input(in, a6_pages(4)));
    const QString nf = folder_of(QStringLiteral("cards"));
    ASSERT_TRUE(QDir().mkpath(nf));
    ASSERT_TRUE(testsupport::write_file(nf + QStringLiteral("/keep.txt"), "mine"));
    const auto expect_refused = [&](const char* what) {
        dialogs.clear();
        dialogs.answer_yes_no(true);
        EXPECT_FALSE(run_on(in)) << what;
        EXPECT_EQ(dialogs.messages(), (QStringList{"Aborting process. Unable to delete keep.txt",
                                                   "Unable to delete " + QDir::toNativeSeparators(nf)}))
            << what;
        EXPECT_EQ(QDir(nf).entryList(QDir::Files), QStringList{"keep.txt"}) << what;
        EXPECT_EQ(testsupport::read_file(nf + QStringLiteral("/keep.txt")), "mine") << what;
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{"Variable Pages from cards", "cards.pdf"}))
            << what;
    };
    {
        testsupport::InodeFlags flags(nf + QStringLiteral("/keep.txt"), FS_IMMUTABLE_FL);
        if (flags.set()) expect_refused("immutable for real");
        else EXPECT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
    }
    refused_entry = nf + QStringLiteral("/keep.txt");
    files::set_old_output_reader(&refusing);
    expect_refused("a file that cannot be deleted");
    files::set_old_output_reader(nullptr);

    dialogs.clear();
    dialogs.answer_yes_no(true);
    ASSERT_TRUE(run_on(in));
    EXPECT_EQ(QDir(nf).entryList(QDir::Files, QDir::Name), (QStringList{"cards_1.pdf", "cards_2.pdf"}));
}

// In a folder another user may write in, that user exchanging the old
// stack folder's hidden place with the user's own folder, just before its
// deletion is listed, takes nothing of the user's: the deletion finds
// another folder there and leaves it, and says so; the new stacks stand.
TEST_F(ScStackTest, AnOldStackFolderExchangedAtItsPlaceWithTheUsersFolderTakesNothing)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    job.pages_per_stack = QStringLiteral("1");
    const QString in = path(QStringLiteral("cards.pdf"));
    ASSERT_TRUE(make_input(in, a6_pages(4)));
    const QString nf = folder_of(QStringLiteral("cards")), important = path(QStringLiteral("Important"));
    const QStringList mine = testsupport::lay_users_folder(important, 200);
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchanged" : "moved aside");
        ASSERT_TRUE(QDir().mkpath(nf));
        ASSERT_TRUE(testsupport::write_file(nf + QStringLiteral("/old.pdf"), "old stacks"));
        files::testing::set_no_name_exchange(!exchange);
        QString place;
        {
            const testsupport::ExchangeBeforeListing other(important);
            dialogs.clear();
            dialogs.answer_yes_no(true);
            EXPECT_TRUE(run_on(in));
            place = other.place();
            EXPECT_TRUE(other.exchanged());
        }
        files::testing::set_no_name_exchange(false);
        ASSERT_FALSE(place.isEmpty());
        EXPECT_TRUE(dialogs.messages().contains(QStringLiteral("Aborting process. Unable to delete ") +
                                                QFileInfo(place).fileName()))
            << dialogs.messages().join(u'|').toStdString();
        EXPECT_EQ(QDir(nf).entryList(QDir::Files, QDir::Name), (QStringList{"cards_1.pdf", "cards_2.pdf"}));
        EXPECT_EQ(QDir(place).entryList(QDir::Files, QDir::Name), mine);
        EXPECT_EQ(testsupport::read_file(important + QStringLiteral("/old.pdf")), "old stacks");
        // Made so again for the next round.
        ASSERT_TRUE(QDir(important).removeRecursively());
        ASSERT_TRUE(testsupport::rename_entry(place, important));
        ASSERT_TRUE(QDir(nf).removeRecursively());
    }
}

// In a folder another user may write in, that user acting at every step
// of a stack job answered "yes" to replacing the old stack folder (after
// the answer, as the hidden folder appears, between its stacks, before and
// after each rename, as the old folder is deleted), with every move their
// rights allow, with and without name exchange, all may write or a group:
// nothing of the user's but the old stack folder loses or gains anything,
// and it goes only where the job says it replaced it.
TEST_F(ScStackTest, TheOtherUserAtEveryStepTakesNothingOfTheUsers)
{
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    job.pages_per_stack = QStringLiteral("1");
    const QString input = path(QStringLiteral("cards.pdf"));
    ASSERT_TRUE(make_input(input, a6_pages(4)));
    testsupport::every_move_at_every_step(
        QStringLiteral("Variable Pages from cards"), {QStringLiteral("cards_1.pdf"), QStringLiteral("cards_2.pdf")},
        [&](const testsupport::SharedJob& laid) {
            const QString in = laid.file(QStringLiteral("cards.pdf"));
            EXPECT_TRUE(QFile::copy(input, in));
            dialogs.clear();
            dialogs.answer_yes_no(true);
            testsupport::FolderJobEnd end;
            end.ok = run_on(in);
            end.said = dialogs.messages();
            for (const QString& m : end.said)
                if (m.startsWith(QStringLiteral("Unable to delete "))) end.left = true;
            return end;
        });
}

// What a killed job leaves, laid as it names it: the stack folder it was
// writing, and (where names cannot be exchanged) the old folder it had
// moved aside, with nothing under the name; in single-file mode, the new
// file of the output. The next job on the same output clears the half-made
// folder and the new file; the old folder is never put back under the
// name, and stays hidden until a job that the operator lets replace the
// output ends. The person's own entries beside the output stay as they
// were.
TEST_F(ScStackTest, WhatAKilledJobLeftGoesWithTheNextJobOnTheSameOutput)
{
    using files::temporaries::Kind;
    job.pages_per_stack = QStringLiteral("1");
    const QString in = path(QStringLiteral("cards.pdf"));
    ASSERT_TRUE(make_input(in, a6_pages(4)));
    const QString nf = folder_of(QStringLiteral("cards"));
    const testsupport::OwnEntries own(nf);
    const QString aside = testsupport::lay_leftover(nf, Kind::OldOutput, QStringLiteral("keep.txt"));
    const QString staged = testsupport::lay_leftover(nf, Kind::Staged, QStringLiteral("cards_1.pdf"));
    const auto beside = [&] {
        QStringList l = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& n : own.names()) l.removeAll(n);
        l.removeAll(QStringLiteral("elsewhere"));
        return l;
    };
    ASSERT_TRUE(run_on(in));  // nothing under the name: no question
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(QDir(nf).entryList(QDir::Files, QDir::Name), (QStringList{"cards_1.pdf", "cards_2.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_EQ(QDir(aside).entryList(QDir::Files), QStringList{"keep.txt"});
    EXPECT_EQ(beside(), (QStringList{QFileInfo(aside).fileName(), "Variable Pages from cards", "cards.pdf"}));
    EXPECT_EQ(own.state(), own.laid());

    dialogs.answer_yes_no(false);
    EXPECT_FALSE(run_on(in));
    EXPECT_EQ(dialogs.questions(),
              QStringList{QStringLiteral("Over write ") + QDir::toNativeSeparators(nf) + QStringLiteral(" ?")});
    EXPECT_TRUE(QFileInfo::exists(aside));
    dialogs.clear();
    dialogs.answer_yes_no(true);
    ASSERT_TRUE(run_on(in));
    EXPECT_FALSE(QFileInfo::exists(aside));
    EXPECT_EQ(beside(), (QStringList{"Variable Pages from cards", "cards.pdf"}));
    EXPECT_EQ(own.state(), own.laid());

    job.pages_per_stack.clear();
    const QString output = path(QStringLiteral("cards_single.pdf"));
    const testsupport::OwnEntries own_file(output);
    const QString left = testsupport::lay_leftover(output, Kind::NewFile);
    dialogs.clear();
    ASSERT_TRUE(run_on(in));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(testsupport::page_count(output), 2);
    EXPECT_EQ(own_file.state(), own_file.laid());
}

TEST_F(ScStackTest, PagesPerStackBelowOneAreRefused)
{
    for (const char* bad : {"0", "0.5", "-2", "many"}) {
        job.pages_per_stack = QString::fromLatin1(bad);
        dialogs.clear();
        EXPECT_FALSE(run_writer(QStringLiteral("cards.pdf"), a6_pages(2))) << bad;
        EXPECT_EQ(dialogs.messages(), QStringList{"Pages per stack must be 1 or more."}) << bad;
        EXPECT_FALSE(QFileInfo::exists(folder_of(QStringLiteral("cards")))) << bad;
    }
}

// ---- Turns -------------------------------------------------------------------------------

// The corner the arrow of an upright page ends in after a counter-clockwise
// turn of ccw degrees.
int corner_after(int ccw) { return ((0 - ccw / 90) % 4 + 4) % 4; }

struct TurnCase {
    bool grid_turns;   // "Auto Rotate" turns the grid ("l"); else "Rotate" when turn_all
    bool turn_all;     // "Rotate": every page a quarter
    bool duplex, flip;
    int odd, even;     // the turn of the pages on odd and even sides
};

class ScTurns : public ScTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(ScTurns, PagesTurnAsTheirSideAsks)
{
    const TurnCase& tc = GetParam();
    job.pref_unit = QStringLiteral("pt");
    job.cut_marks = false;
    job.duplex = tc.duplex;
    job.flip_back = tc.flip;
    // A6 pages on a wide sheet: 3 upright, or 2 x 2 turned.
    job.sh_wd = job.prt_wd = QStringLiteral("900");
    job.sh_ht = job.prt_ht = QStringLiteral("600");
    job.auto_rotate = tc.grid_turns || tc.turn_all;
    job.auto_rotate_caption = tc.turn_all ? QStringLiteral("Rotate") : QStringLiteral("Auto Rotate");
    if (tc.turn_all) job.rows = QStringLiteral("1"), job.columns = QStringLiteral("2");
    job.repeat = QStringLiteral("Repeat On");
    ASSERT_TRUE(run_writer(QStringLiteral("turns.pdf"), a6_pages(12)));
    EXPECT_EQ(st.pmode, tc.grid_turns ? "l" : "p");
    const QString out = path(QStringLiteral("turns_single.pdf"));
    for (int side = 1; side <= 2; ++side) {
        const Render r(out, side, 48);
        const bool back = tc.duplex && side == 2;
        for (qint64 row = 1; row <= st.orow; ++row)
            for (qint64 col = 1; col <= st.ocol; ++col) {
                const QPointF o = cell_origin(col, row, back);
                EXPECT_EQ(arrow_corner(r, o.x(), o.y(), st.cw, st.ch), corner_after(side == 1 ? tc.odd : tc.even))
                    << "side " << side << " cell " << col << "," << row;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScTurns,
                         ::testing::Values(TurnCase{false, false, true, false, 0, 0},
                                           TurnCase{false, false, true, true, 0, 180},
                                           TurnCase{false, false, false, true, 0, 180},
                                           TurnCase{false, true, true, false, 90, 90},
                                           TurnCase{false, true, true, true, 90, 270},
                                           TurnCase{true, false, true, false, 270, 90},
                                           TurnCase{true, false, true, true, 270, 270},
                                           TurnCase{true, false, false, false, 270, 270},
                                           TurnCase{true, false, false, true, 90, 90}));

// ---- The external bleed --------------------------------------------------------------------

TEST_F(ScWriterTest, ExternalBleedShowsOnlyOnTheGridsOuterEdges)
{
    // Pages 120 pt square, black to their edges, with a bleed of 10: cells of
    // 100 pt, 20 pt apart.
    const QString in = path(QStringLiteral("bleed.pdf"));
    {
        pdf::PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(in));
        for (int i = 0; i < 2; ++i) {
            e.Append();
            e.SetPageWidth(120);
            e.SetPageHeight(120);
            e.SetFillColor(0, 0, 0, 1);
            e.Rectangle(0, 0, 120, 120, 3);
        }
        ASSERT_TRUE(e.CloseFile());
    }
    job.duplex = false;
    job.rows = QStringLiteral("1");
    job.sh_wd = job.prt_wd = QStringLiteral("400");
    job.sh_ht = job.prt_ht = QStringLiteral("300");
    job.xg = QStringLiteral("20");
    job.bleed = QStringLiteral("10");
    job.bleed_length = QStringLiteral("0");
    job.ext_bleed = true;
    ASSERT_TRUE(run_on(in));
    EXPECT_DOUBLE_EQ(st.cw, 100);
    EXPECT_DOUBLE_EQ(st.plm, 90);
    EXPECT_DOUBLE_EQ(st.pbm, 100);
    const Render r(st.pdf_out, 1, 144);
    EXPECT_GT(r.dark_share(82, 105, 88, 195), 0.95);   // bleed beyond the grid's left edge
    EXPECT_GT(r.dark_share(95, 202, 185, 208), 0.95);  // and above and below it
    EXPECT_GT(r.dark_share(95, 92, 185, 98), 0.95);
    EXPECT_LT(r.dark_share(192, 105, 208, 195), 0.02);  // the gutter stays clear
    EXPECT_LT(r.dark_share(60, 105, 78, 195), 0.02);    // and beyond the bleed
    EXPECT_GT(r.dark_share(95, 105, 185, 195), 0.95);   // the page itself
}

// However a page is turned in its cell (a flipped back, a turned grid's
// fronts and backs, "Rotate"), its bleed shows beyond the grid's outer
// edges and never in a gutter.
TEST_F(ScWriterTest, ExternalBleedFacesOutwardOnTurnedPagesToo)
{
    struct Case {
        const char* name;
        double page_h;  // with the bleed; pages 120 wide
        bool duplex, flip_back, auto_rotate;
        const char* caption;
        const char* turn;  // the layout the case must give
    };
    const Case cases[] = {
        {"flipped back", 120, true, true, false, "Rotate", "p"},
        {"every page turned", 120, false, false, true, "Rotate", "p"},
        {"turned grid, duplex", 170, true, false, true, "Auto Rotate", "l"},
        {"turned grid, simplex flipped", 170, false, true, true, "Auto Rotate", "l"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = path(QStringLiteral("bleed_%1.pdf").arg(c.name).replace(u' ', u'_').remove(u','));
        {
            pdf::PdfEngine e;
            ASSERT_TRUE(e.CreateNewPDF(in));
            for (int i = 0; i < 4; ++i) {
                e.Append();
                e.SetPageWidth(120);
                e.SetPageHeight(c.page_h);
                e.SetFillColor(0, 0, 0, 1);
                e.Rectangle(0, 0, 120, c.page_h, 3);
            }
            ASSERT_TRUE(e.CloseFile());
        }
        job.duplex = c.duplex;
        job.flip_back = c.flip_back;
        job.auto_rotate = c.auto_rotate;
        job.auto_rotate_caption = QString::fromLatin1(c.caption);
        job.cut_stack = false;
        job.repeat = QStringLiteral("Repeat On");
        job.columns = job.rows = QString();
        if (c.page_h == 120) job.rows = QStringLiteral("1"), job.columns = QStringLiteral("2");
        job.sh_wd = job.prt_wd = QStringLiteral("330");
        job.sh_ht = job.prt_ht = QStringLiteral("230");
        job.xg = job.yg = QStringLiteral("20");
        job.bleed = QStringLiteral("10");
        job.bleed_length = QStringLiteral("0");
        job.ext_bleed = true;
        ASSERT_TRUE(run_on(in));
        ASSERT_EQ(st.pmode, QString::fromLatin1(c.turn));
        for (int side = 1; side <= testsupport::page_count(st.pdf_out); ++side) {
            SCOPED_TRACE(side);
            const Render r(st.pdf_out, side, 144);
            const double left = job.duplex && side % 2 == 0 ? st.plmb : st.plm;
            const double right = left + st.ocol * st.cw + (st.ocol - 1) * st.ogx;
            const double bottom = st.pbm, top = st.pbm + st.orow * st.ch + (st.orow - 1) * st.ogy;
            for (qint64 row = 0; row < st.orow; ++row) {
                const double y0 = bottom + row * (st.ch + st.ogy) + 5, y1 = y0 + st.ch - 10;
                EXPECT_GT(r.dark_share(left - 8, y0, left - 2, y1), 0.9) << "left, row " << row;
                EXPECT_GT(r.dark_share(right + 2, y0, right + 8, y1), 0.9) << "right, row " << row;
                for (qint64 col = 1; col < st.ocol; ++col) {
                    const double g = left + col * st.cw + (col - 1) * st.ogx;
                    EXPECT_LT(r.dark_share(g + 2, y0, g + st.ogx - 2, y1), 0.02) << "gutter, row " << row;
                }
            }
            for (qint64 col = 0; col < st.ocol; ++col) {
                const double x0 = left + col * (st.cw + st.ogx) + 5, x1 = x0 + st.cw - 10;
                EXPECT_GT(r.dark_share(x0, bottom - 8, x1, bottom - 2), 0.9) << "bottom, column " << col;
                EXPECT_GT(r.dark_share(x0, top + 2, x1, top + 8), 0.9) << "top, column " << col;
                for (qint64 row = 1; row < st.orow; ++row) {
                    const double g = bottom + row * st.ch + (row - 1) * st.ogy;
                    EXPECT_LT(r.dark_share(x0, g + 2, x1, g + st.ogy - 2), 0.02) << "gutter, column " << col;
                }
            }
        }
    }
}

TEST_F(ScWriterTest, FitToSheetsTellsTheWindowItsScale)
{
    job.duplex = false;
    job.columns.clear();
    job.rows.clear();
    job.fit_page = true;
    job.no_pg = QStringLiteral("1");
    job.repeat = QStringLiteral("Repeat On");
    job.sh_wd = job.prt_wd = job.sh_ht = job.prt_ht = QStringLiteral("600");
    job.cut_marks = false;
    ASSERT_TRUE(run_writer(QStringLiteral("fit.pdf"), std::vector<PageSpec>(10, PageSpec{200, 300, 0})));
    EXPECT_EQ(host.scales, QStringList{"66"});
    EXPECT_EQ(testsupport::page_count(st.pdf_out), 1);
}

}  // namespace
