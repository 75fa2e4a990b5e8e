// The page tool's operations: the page orders and split plans as tables of
// the worked cases, and end to end on fixtures whose pages carry their
// label as text (order read back by text extraction, boxes by qpdf, pages
// by rendering and by their content streams).

#include "pdf_tools/page_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <grp.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pdf_tools_fixture.h"
#include "platform/files/old_output.h"
#include "platform/files/safe_file.h"
#include "platform/files/temporaries.h"
#include "platform/pdf/pdf_writer.h"
#include "support/child_job.h"
#include "support/file_rights.h"
#include "support/inode_flags.h"
#include "support/other_user.h"
#include "support/own_entries.h"
#include "support/second_mount.h"
#include "support/stopped_mount.h"
#include "support/hostile_pdfs.h"
#include "support/pdf_content.h"
#include "support/shape_pdfs.h"

namespace pdftools_test {
namespace {

namespace pg = pdf_tools::pages;
using testsupport::page_boxes;
using testsupport::page_labels;

std::vector<int64_t> seq(std::initializer_list<int64_t> l) { return l; }
std::vector<int64_t> range(int64_t from, int64_t to) {
    std::vector<int64_t> v;
    for (int64_t p = from; from <= to ? p <= to : p >= to; p += from <= to ? 1 : -1) v.push_back(p);
    return v;
}
QStringList labels_of(const QString& prefix, const std::vector<int64_t>& pages) {
    QStringList out;
    for (int64_t p : pages) out << prefix + QString::number(p);
    return out;
}

const QString kInvalid = "Invalid page numbers.";
const QString kInsufficient = "Insufficient number of pages.";

// ---- Page orders ---------------------------------------------------------------

TEST(PageOrder, TheWorkedOrdersOfEveryCode) {
    struct Case {
        const char* code;
        int64_t n;
        const char* list;
        bool back;
        bool last;
        const char* sections;
        std::vector<int64_t> pages;
        QString refusal;
    };
    const Case cases[] = {
        {"s", 10, "1,5-7,10", false, false, "", seq({1, 5, 6, 7, 10}), ""},
        {"s", 10, "7-5,2,2", false, false, "", seq({7, 6, 5, 2, 2}), ""},
        {"s", 10, " 1, 3 ", false, false, "", seq({1, 3}), ""},
        {"S", 10, "2.5", false, false, "", seq({2}), ""},
        {"s", 10, "3", true, false, "", seq({3, 4}), ""},
        {"s", 10, "4", true, false, "", seq({3, 4}), ""},
        {"s", 10, "4,3", true, false, "", seq({3, 4}), ""},
        {"s", 10, "6,3", true, false, "", seq({5, 6, 3, 4}), ""},
        {"s", 10, "2,5", true, false, "", seq({1, 2, 5, 6}), ""},
        {"s", 10, "1-3", true, false, "", seq({1, 2, 3, 4}), ""},
        {"s", 10, "Odd", true, false, "", range(1, 10), ""},
        {"s", 5, "5", true, false, "", {}, kInvalid},
        {"s", 5, "2,6", false, false, "", {}, kInvalid},
        // Pages below 1, and an output with no page, are refused.
        {"s", 5, "", false, false, "", {}, kInvalid},
        {"s", 5, "0,2", false, false, "", {}, kInvalid},
        {"s", 5, "abc", false, false, "", {}, kInvalid},
        {"s", 5, "L-1", false, false, "", {}, kInvalid},
        {"s", 5, "2,,3", false, false, "", {}, kInvalid},
        {"e", 5, "", false, false, "", seq({2, 4}), ""},
        {"o", 5, "", false, false, "", seq({1, 3, 5}), ""},
        {"r", 5, "", false, false, "", range(5, 1), ""},
        {"e", 1, "", false, false, "", {}, kInvalid},
        {"i", 8, "", false, false, "2", seq({1, 5, 2, 6, 3, 7, 4, 8}), ""},
        {"i", 9, "", false, false, "3", seq({1, 4, 7, 2, 5, 8, 3, 6, 9}), ""},
        {"i", 4, "", false, false, "1", range(1, 4), ""},
        {"i", 7, "", false, false, "2", {}, kInsufficient},
        {"i", 3, "", false, false, "5", {}, kInsufficient},
        {"i", 8, "", false, false, "0", {}, kInvalid},
        {"i", 8, "", false, false, "", {}, kInvalid},
        {"i", 8, "", false, false, "-2", {}, kInvalid},
        {"i", 4, "", false, true, "x", seq({1, 4, 2, 4, 3, 4}), ""},
        {"i", 1, "", false, true, "2", {}, kInvalid},
        {"d", 6, "2,5,3", false, false, "", seq({1, 4, 6}), ""},
        {"d", 6, "5-3", false, false, "", seq({1, 2, 6}), ""},
        {"d", 6, "3,3", false, false, "", seq({1, 2, 5, 6}), ""},
        {"d", 6, "6,6", false, false, "", range(1, 5), ""},
        {"d", 6, "", false, false, "", range(1, 6), ""},
        {"d", 6, "7", false, false, "", {}, kInvalid},
        {"d", 6, "0", false, false, "", {}, kInvalid},
        {"d", 6, "1-6", false, false, "", {}, kInvalid},
        {"c", 8, "", false, false, "1", seq({1, 8, 2, 7, 3, 6, 4, 5}), ""},
        {"c", 8, "", false, false, "2", seq({1, 2, 7, 8, 3, 4, 5, 6}), ""},
        {"c", 10, "", false, false, "2", seq({1, 2, 9, 10, 3, 4, 7, 8, 5, 6}), ""},
        {"c", 6, "", false, false, "2", seq({1, 2, 5, 6, 3, 4}), ""},
        {"c", 2, "", false, false, "2", seq({1, 2}), ""},
        {"c", 7, "", false, false, "1", {}, kInsufficient},
        {"c", 8, "", false, false, "3", {}, "Sectons should be 1 or 2"},
        {"c", 8, "", false, false, "", {}, "Sectons should be 1 or 2"},
        {"x", 8, "", false, false, "", {}, kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.n) + " '" + c.list + "' S=" + c.sections);
        pg::SelectOptions o;
        o.ex_pages = c.list;
        o.back = c.back;
        o.last_page = c.last;
        o.inter_pages = c.sections;
        const pg::PageOrder r = pg::page_order(c.code, c.n, o);
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(r.pages, c.pages);
    }
}

TEST(PageOrder, EveryCalendarPageStandsOnceAndOutputNamesFollowTheCode) {
    for (int64_t n = 2; n <= 40; n += 2)
        for (const char* s : {"1", "2"}) {
            pg::SelectOptions o;
            o.inter_pages = s;
            std::vector<int64_t> p = pg::page_order("c", n, o).pages;
            std::sort(p.begin(), p.end());
            EXPECT_EQ(p, range(1, n)) << n << " S" << s;
        }
    const std::pair<const char*, const char*> names[] = {
        {"s", "_Selected.pdf"}, {"e", "_Even.pdf"},       {"o", "_Odd.pdf"},      {"r", "_Reverse.pdf"},
        {"i", "_Interleave.pdf"}, {"d", "_Deleted.pdf"}, {"c", "_Calendar.pdf"}, {"x", ""},
    };
    for (auto [code, suffix] : names) EXPECT_EQ(pg::output_suffix(code), suffix) << code;
    EXPECT_EQ(pg::working_caption("c"), "Re-ordering pages in calendar format");
    EXPECT_EQ(pg::working_caption("r"), "Reversing Page order");
}

// ---- Selecting end to end -----------------------------------------------------------

class PageTool : public ToolTest {
protected:
    // "long.pdf": 130 pages (enough for several threads to judge a run
    // each), every third from the second in black ink only; the black and
    // the colour pages go to `black` and `colour`.
    QString long_input(std::vector<int64_t>& black, std::vector<int64_t>& colour) {
        std::vector<FixturePage> p = testsupport::numbered_pages("L", 130, 100, 80);
        for (size_t i = 0; i < p.size(); ++i) {
            const bool grey = i % 3 == 1;
            p[i].pattern = !grey;
            (grey ? black : colour).push_back(static_cast<int64_t>(i + 1));
        }
        return fixture("long.pdf", p);
    }
};

TEST_F(PageTool, EachCodeWritesItsPagesWholeBesideTheInput) {
    struct Case {
        const char* code;
        const char* list;
        bool back;
        const char* sections;
        std::vector<int64_t> pages;
    };
    const Case cases[] = {
        {"s", "1,5-7,10", false, "", seq({1, 5, 6, 7, 10})}, {"s", "6,3", true, "", seq({5, 6, 3, 4})},
        {"e", "", false, "", seq({2, 4, 6, 8, 10})},          {"o", "", false, "", seq({1, 3, 5, 7, 9})},
        {"r", "", false, "", range(10, 1)},                  {"i", "", false, "2", seq({1, 6, 2, 7, 3, 8, 4, 9, 5, 10})},
        {"d", "2,5,3", false, "", seq({1, 4, 6, 7, 8, 9, 10})}, {"c", "", false, "1", seq({1, 10, 2, 9, 3, 8, 4, 7, 5, 6})},
    };
    // Pages with boxes and turns of their own, kept by the copies.
    std::vector<FixturePage> pages = testsupport::numbered_pages("P", 10);
    pages[1].crop = Box{10, 20, 190, 280};
    pages[3].rotate = 90;
    const QString in = fixture("report.pdf", pages);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        captions.clear();
        maxima.clear();
        steps.clear();
        pg::SelectOptions o;
        o.ex_pages = c.list;
        o.back = c.back;
        o.inter_pages = c.sections;
        const pdf_tools::JobOutcome r = pg::select_pages(engine, in, c.code, o, {in}, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        const QString out = path("report" + pg::output_suffix(c.code));
        EXPECT_EQ(r.outputs, QStringList{out});
        EXPECT_TRUE(testsupport::qpdf_check(out));
        EXPECT_EQ(page_labels(out), labels_of("P", c.pages));
        for (size_t k = 0; k < c.pages.size(); ++k) {
            const testsupport::PageBoxes b = page_boxes(out, static_cast<int>(k + 1));
            const testsupport::PageBoxes s = page_boxes(in, static_cast<int>(c.pages[k]));
            EXPECT_EQ(b.media, s.media);
            EXPECT_EQ(b.crop, s.crop);
            EXPECT_EQ(b.rotate, s.rotate);
        }
        EXPECT_EQ(captions, (QStringList{"Reading PDF", pg::working_caption(c.code)}));
        // The bar runs from 0 to the number of pages less one.
        EXPECT_EQ(maxima, QList<int64_t>{static_cast<int64_t>(c.pages.size()) - 1});
        EXPECT_EQ(steps.size(), static_cast<qsizetype>(c.pages.size()));
        EXPECT_EQ(steps.front(), 0);
        expect_engine_clear();
    }
    // The input's own pages, unchanged, are the output's.
    EXPECT_EQ(testsupport::page_content(path("report_Reverse.pdf"), 7), testsupport::page_content(in, 4));
}

TEST_F(PageTool, ARefusedOrderWritesNothingAndLeavesAnOldOutputWhole) {
    const QString in = numbered("job.pdf", "P", 5);
    const QString old = path("job_Selected.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(old, "OLD", 2));
    const QByteArray before = testsupport::read_file(old);
    struct Case {
        const char* code;
        const char* list;
        const char* sections;
        QString message;
    };
    const Case cases[] = {
        {"s", "2,6", "", kInvalid}, {"s", "", "", kInvalid}, {"i", "", "2", kInsufficient},
        {"c", "", "1", kInsufficient}, {"e", "", "", ""},
    };
    const QString one = numbered("one.pdf", "P", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        pg::SelectOptions o;
        o.ex_pages = c.list;
        o.inter_pages = c.sections;
        const QString input = QString(c.code) == "e" ? one : in;
        const pdf_tools::JobOutcome r = pg::select_pages(engine, input, c.code, o, {input}, hooks());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, QStringList{c.message.isEmpty() ? kInvalid : c.message});
        EXPECT_TRUE(r.outputs.isEmpty());
        expect_engine_clear();
    }
    EXPECT_EQ(testsupport::read_file(old), before);
    EXPECT_FALSE(QFileInfo::exists(path("job_Interleave.pdf")));
    EXPECT_FALSE(QFileInfo::exists(path("job_Calendar.pdf")));
    EXPECT_FALSE(QFileInfo::exists(path("one_Even.pdf")));
}

TEST_F(PageTool, BrokenInputsFailSilentlyAndWriteNothing) {
    int n = 0;
    for (testsupport::Broken kind : testsupport::kBrokenKinds) {
        SCOPED_TRACE(n);
        const QString name = QString("broken%1").arg(n++);
        const QString in = broken(name + ".pdf", kind);
        // An output of an earlier run stays as it was.
        const QString old = path(name + "_Black.pdf");
        ASSERT_TRUE(testsupport::make_numbered_pdf(old, "OLD", 1));
        const QByteArray before = testsupport::read_file(old);
        pg::SelectOptions o;
        o.ex_pages = "1";
        const pdf_tools::JobOutcome results[] = {
            pg::select_pages(engine, in, "s", o, {in}, hooks()),
            pg::select_pages(engine, in, "r", o, {in}, hooks()),
            pg::split_pages(engine, in, "1", {in}, hooks()),
            pg::separate(engine, in, true, {in}, hooks()),
        };
        for (const pdf_tools::JobOutcome& r : results) {
            EXPECT_FALSE(r.ok);
            // The window names the input in its own failure message.
            EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("; ").toStdString();
        }
        EXPECT_EQ(testsupport::read_file(old), before);
        const QStringList left = QDir(dir.path()).entryList({name + "*"}, QDir::Files | QDir::Dirs | QDir::Hidden);
        EXPECT_EQ(left, (QStringList{name + ".pdf", name + "_Black.pdf"}));
        expect_engine_clear();
    }
}

TEST_F(PageTool, AnOutputNeverReplacesAnInputOfTheRun) {
    const QString a = numbered("a.pdf", "A", 4);
    const QString listed = numbered("a_Even.pdf", "E", 1);
    const pdf_tools::JobOutcome r = pg::select_pages(engine, a, "e", {}, {a, listed}, hooks());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"The output a_Even.pdf would replace an input file."});
    EXPECT_EQ(page_labels(listed), QStringList{"E1"});
}

// ---- Split plans --------------------------------------------------------------------

TEST(SplitPlan, TheFormsAndTheirFiles) {
    struct File {
        const char* label;
        std::vector<int64_t> pages;
    };
    struct Case {
        const char* spec;
        int64_t n;
        pg::SplitForm form;
        std::vector<File> files;
        QString refusal;
    };
    using F = pg::SplitForm;
    const QString per_file = "Please specify number of pages in each file";
    const Case cases[] = {
        // Without a comma a range is a page count: files of 10 pages.
        {"10-20", 25, F::PageCount, {{"1-10", range(1, 10)}, {"11-20", range(11, 20)}, {"21-25", range(21, 25)}}, ""},
        {"30", 75, F::PageCount, {{"1-30", range(1, 30)}, {"31-60", range(31, 60)}, {"61-75", range(61, 75)}}, ""},
        {"100", 75, F::PageCount, {{"1-75", range(1, 75)}}, ""},
        {"0", 75, F::PageCount, {}, per_file},
        {"", 75, F::PageCount, {}, per_file},
        {"-5", 75, F::PageCount, {}, per_file},
        {"x", 75, F::PageCount, {}, per_file},
        {"1-20,35-60,70-80", 80, F::RangeList,
         {{"1-20", range(1, 20)}, {"35-60", range(35, 60)}, {"70-80", range(70, 80)}}, ""},
        {"5-9,1-6", 10, F::RangeList, {{"5-9", range(5, 9)}, {"1-6", range(1, 6)}}, ""},
        {"7-7,1-2", 10, F::RangeList, {{"7-7", seq({7})}, {"1-2", range(1, 2)}}, ""},
        {"1-5,6-12", 10, F::RangeList, {}, kInvalid},
        {"7,1-2", 10, F::RangeList, {}, kInvalid},
        {"3-1,4-5", 10, F::RangeList, {}, kInvalid},
        // Items that name no first page, or could not be a file name.
        {",1-2", 10, F::RangeList, {}, kInvalid},
        {"1-2,", 10, F::RangeList, {}, kInvalid},
        {"-3,1-2", 10, F::RangeList, {}, kInvalid},
        {"0-2,3-4", 10, F::RangeList, {}, kInvalid},
        {"1-2/x,3-4", 10, F::RangeList, {}, kInvalid},
        {"1-2-..,3-4", 10, F::RangeList, {}, kInvalid},
        {"S2", 10, F::Sections, {{"1", seq({1, 3, 5, 7, 9})}, {"2", seq({2, 4, 6, 8, 10})}}, ""},
        {"s2", 4, F::Sections, {{"1", seq({1, 3})}, {"2", seq({2, 4})}}, ""},
        {"S1", 3, F::Sections, {{"1", range(1, 3)}}, ""},
        {"S3", 10, F::Sections, {}, kInsufficient},
        {"S", 10, F::Sections, {}, kInsufficient},
        {"S-2", 10, F::Sections, {}, kInsufficient},
        {"S20", 10, F::Sections, {}, kInsufficient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spec) + " on " + std::to_string(c.n));
        const pg::SplitPlan plan = pg::split_plan(c.spec, c.n);
        EXPECT_EQ(plan.form, c.form);
        EXPECT_EQ(plan.refusal, c.refusal);
        ASSERT_EQ(plan.files.size(), c.files.size());
        for (size_t i = 0; i < c.files.size(); ++i) {
            EXPECT_EQ(plan.files[i].label, c.files[i].label);
            EXPECT_EQ(plan.files[i].pages, c.files[i].pages);
        }
    }
    EXPECT_EQ(pg::split_form("pl"), F::Orientation);
    EXPECT_EQ(pg::split_form("PL"), F::Orientation);
    // The bar of an item runs from its first page to its last.
    const pg::SplitPlan p = pg::split_plan("1-20,31-60", 80);
    EXPECT_EQ(p.files[1].first_step, 31);
    EXPECT_EQ(p.files[1].last_step, 60);
    const pg::SplitPlan s = pg::split_plan("S2", 10);
    EXPECT_EQ(s.files[0].first_step, 0);
    EXPECT_EQ(s.files[0].last_step, 4);
}

TEST(SplitPlan, OrientationTakesSquarePagesAsPortrait) {
    const std::vector<pdf_tools::PageSize> shapes = {{200, 300}, {300, 200}, {200, 200}, {595, 842}};
    const pg::SplitPlan plan = pg::split_plan("PL", 4, shapes);
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(plan.files[0].label, "Portrait");
    EXPECT_EQ(plan.files[0].pages, seq({1, 3, 4}));
    EXPECT_EQ(plan.files[1].label, "Landscape");
    EXPECT_EQ(plan.files[1].pages, seq({2}));
}

// ---- Splitting end to end -------------------------------------------------------------

class Split : public ToolTest {
protected:
    QStringList folder_files(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // Nothing of a split is left beside the input but the input and the folder.
    QStringList beside() const {
        QStringList l = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        l.sort(Qt::CaseSensitive);
        return l;
    }
};

TEST_F(Split, RangesGoIntoANewFolderBesideTheInput) {
    const QString in = numbered("book.pdf", "P", 8);
    const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "1-3,6-8,4-4", {in}, hooks());
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    const QString folder = path("Pages from book");
    EXPECT_EQ(pg::split_folder(in), folder);
    EXPECT_EQ(folder_files(folder), (QStringList{"book_1-3.pdf", "book_4-4.pdf", "book_6-8.pdf"}));
    EXPECT_EQ(r.outputs, (QStringList{folder + "/book_1-3.pdf", folder + "/book_6-8.pdf", folder + "/book_4-4.pdf"}));
    EXPECT_EQ(page_labels(folder + "/book_1-3.pdf"), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(page_labels(folder + "/book_6-8.pdf"), (QStringList{"P6", "P7", "P8"}));
    EXPECT_EQ(page_labels(folder + "/book_4-4.pdf"), QStringList{"P4"});
    EXPECT_TRUE(testsupport::qpdf_check(folder + "/book_6-8.pdf"));
    EXPECT_EQ(captions, (QStringList{"Reading PDF", "Splitting pages 1-3", "Splitting pages 6-8", "Splitting pages 4-4"}));
    EXPECT_EQ(maxima, (QList<int64_t>{3, 8, 4}));
    EXPECT_EQ(steps, (QList<int64_t>{1, 2, 3, 6, 7, 8, 4}));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(beside(), (QStringList{"Pages from book", "book.pdf"}));
    expect_engine_clear();
}

// A split into a few files waits for those files' data alone, never for
// all that the disk holds pending (files::SyncedFolder).
TEST_F(Split, AFewFilesAreSyncedEachNotTheWholeDisk) {
    const QString in = numbered("book.pdf", "P", 3);
    const files::testing::SyncCounts before = files::testing::sync_counts();
    ASSERT_TRUE(pg::split_pages(engine, in, "1-1,2-3", {in}, hooks()).ok);
    const files::testing::SyncCounts after = files::testing::sync_counts();
    EXPECT_EQ(after.file_systems, before.file_systems);
    EXPECT_EQ(after.files - before.files, 2);
    EXPECT_EQ(folder_files(path("Pages from book")), (QStringList{"book_1-1.pdf", "book_2-3.pdf"}));
}

// Without a window's deletion, an old split replaced goes through
// descriptors: a link in it goes as itself, and the folder it names stays.
TEST_F(Split, AnOldSplitsLinksGoAsThemselves) {
    const QString in = numbered("book.pdf", "P", 2);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(testsupport::write_file(elsewhere.filePath("keep.txt"), "mine"));
    ASSERT_TRUE(pg::split_pages(engine, in, "1", {in}, hooks()).ok);
    const QString folder = path("Pages from book");
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(folder + "/link").constData()), 0);
    answers = {true};
    ASSERT_TRUE(pg::split_pages(engine, in, "2", {in}, hooks()).ok);
    EXPECT_EQ(folder_files(folder), (QStringList{"book_1-2.pdf"}));
    EXPECT_EQ(testsupport::read_file(elsewhere.filePath("keep.txt")), "mine");
}

TEST_F(Split, SectionsAndPageCountsNameTheirFiles) {
    const QString in = numbered("deck.pdf", "D", 6);
    ASSERT_TRUE(pg::split_pages(engine, in, "s3", {in}, hooks()).ok);
    const QString folder = path("Pages from deck");
    EXPECT_EQ(folder_files(folder), (QStringList{"deck_1.pdf", "deck_2.pdf", "deck_3.pdf"}));
    EXPECT_EQ(page_labels(folder + "/deck_2.pdf"), (QStringList{"D2", "D5"}));
    answers = {true};
    ASSERT_TRUE(pg::split_pages(engine, in, "4", {in}, hooks()).ok);
    EXPECT_EQ(folder_files(folder), (QStringList{"deck_1-4.pdf", "deck_5-6.pdf"}));
    EXPECT_EQ(page_labels(folder + "/deck_5-6.pdf"), (QStringList{"D5", "D6"}));
}

TEST_F(Split, AnExistingFolderIsAskedAboutAndReplacedOnlyByAWholeSplit) {
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
    const QString question = "Over write " + QDir::toNativeSeparators(folder) + " ?";

    // "No": everything stays.
    answers = {false};
    pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(questions, QStringList{question});
    EXPECT_EQ(folder_files(folder), QStringList{"earlier.pdf"});

    // A refused split text asks nothing and leaves the folder whole.
    questions.clear();
    for (const char* spec : {"1-5,1-2", "0", "S3", "-1"}) {
        r = pg::split_pages(engine, in, spec, {in}, hooks());
        EXPECT_FALSE(r.ok) << spec;
        EXPECT_EQ(r.messages.size(), 1) << spec;
    }
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(folder_files(folder), QStringList{"earlier.pdf"});

    // "Yes": the folder holds the new split only.
    answers = {true};
    r = pg::split_pages(engine, in, "2", {in}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(folder_files(folder), (QStringList{"book_1-2.pdf", "book_3-4.pdf"}));
    EXPECT_EQ(beside(), (QStringList{"Pages from book", "book.pdf"}));
}

// The old folder is deleted only once the new split has its name: a split
// stopped at any step leaves one of them whole there. What cannot be
// deleted of the old one is reported by the hidden name it is left under.
TEST_F(Split, TheOldFolderIsDeletedOnlyOnceTheNewSplitHasItsName) {
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
    const QStringList split{"book_1-2.pdf", "book_3-4.pdf"};
    pdf_tools::JobHooks h = hooks();
    QStringList named_meanwhile, asked_to_delete;
    bool deletes = true;
    h.remove_folder = [&](const files::FoundEntry& old) {
        named_meanwhile = folder_files(folder);
        asked_to_delete << old.path;
        EXPECT_EQ(folder_files(old.path), QStringList{"earlier.pdf"});
        return deletes && files::remove_folder(old);
    };
    answers = {true};
    pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, h);
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(named_meanwhile, split);
    ASSERT_EQ(asked_to_delete.size(), 1);
    EXPECT_NE(asked_to_delete[0], folder);
    EXPECT_EQ(QFileInfo(asked_to_delete[0]).absolutePath(), dir.path());
    EXPECT_EQ(folder_files(folder), split);
    EXPECT_EQ(beside(), (QStringList{"Pages from book", "book.pdf"}));

    // An old folder that cannot be deleted: the split is done all the same.
    ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
    ASSERT_TRUE(QFile::remove(folder + "/book_1-2.pdf"));
    ASSERT_TRUE(QFile::remove(folder + "/book_3-4.pdf"));
    deletes = false;
    asked_to_delete.clear();
    answers = {true};
    r = pg::split_pages(engine, in, "2", {in}, h);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(asked_to_delete.size(), 1);
    const QString left = asked_to_delete[0];
    EXPECT_EQ(r.messages, QStringList{"Unable to delete " + QDir::toNativeSeparators(left)});
    EXPECT_EQ(folder_files(folder), split);
    EXPECT_EQ(testsupport::read_file(left + "/earlier.pdf"), "kept");
    EXPECT_TRUE(QFileInfo(left).fileName().startsWith(u'.'));
}

TEST_F(Split, AFolderHoldingAnInputOfTheRunIsNotReplaced) {
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString other = folder + "/book_1-2.pdf";
    ASSERT_TRUE(testsupport::make_numbered_pdf(other, "X", 2));
    answers = {true};
    const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in, other}, hooks());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"The output Pages from book would replace an input file."});
    EXPECT_EQ(page_labels(other), (QStringList{"X1", "X2"}));
}

TEST_F(Split, OrientationSetsEveryPageUprightByItsShownSize) {
    std::vector<FixturePage> pages(7);
    pages[0].media = {0, 0, 200, 300};                      // portrait
    pages[1].media = {0, 0, 300, 200};                      // landscape
    pages[2].media = {0, 0, 250, 250};                      // square: portrait
    pages[3].media = {0, 0, 300, 200};                      // turned: portrait
    pages[3].rotate = 90;
    pages[4].media = {0, 0, 300, 200};
    pages[4].rotate = -90;
    pages[5].media = {0, 0, 300, 200};                      // turned upside down: landscape
    pages[5].rotate = 180;
    pages[6].media = {0, 0, 400, 300};                      // an offset crop box decides
    pages[6].crop = Box{50, 20, 250, 280};
    for (size_t i = 0; i < pages.size(); ++i) pages[i].label = QString("O%1").arg(i + 1);
    const QString in = fixture("mixed.pdf", pages);
    const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "PL", {in}, hooks());
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    const QString folder = path("Pages from mixed");
    const QString portrait = folder + "/mixed_Portrait.pdf", landscape = folder + "/mixed_Landscape.pdf";
    EXPECT_EQ(page_labels(portrait), (QStringList{"O1", "O3", "O4", "O5", "O7"}));
    EXPECT_EQ(page_labels(landscape), (QStringList{"O2", "O6"}));
    EXPECT_EQ(captions, (QStringList{"Reading PDF", "Splitting pages", "Splitting pages"}));
    EXPECT_TRUE(maxima.isEmpty());
    const std::pair<QString, std::vector<std::pair<int, int>>> outputs[] = {
        {portrait, {{1, 1}, {2, 3}, {3, 4}, {4, 5}, {5, 7}}}, {landscape, {{1, 2}, {2, 6}}}};
    for (const auto& [file, pairs] : outputs) {
        EXPECT_TRUE(testsupport::qpdf_check(file));
        for (auto [k, p] : pairs) {
            SCOPED_TRACE(QString("%1 page %2").arg(QFileInfo(file).fileName()).arg(k).toStdString());
            // Upright, unturned, as large as the page is shown.
            const QImage shown = testsupport::render_page(in, p);
            const testsupport::PageBoxes b = page_boxes(file, k);
            EXPECT_EQ(b.rotate, 0);
            EXPECT_EQ(b.media, (Box{0, 0, double(shown.width()), double(shown.height())}));
            EXPECT_LE(testsupport::differing_pixels(testsupport::render_page(file, k), shown, 40), 60);
        }
    }
    // Every page of one orientation: the other file is written with none.
    const QString tall = numbered("tall.pdf", "T", 2);
    ASSERT_TRUE(pg::split_pages(engine, tall, "p", {tall}, hooks()).ok);
    EXPECT_EQ(testsupport::page_count(path("Pages from tall/tall_Landscape.pdf")), 0);
    EXPECT_TRUE(testsupport::qpdf_check(path("Pages from tall/tall_Landscape.pdf")));
}

// A page whose resources are the file's page tree is set upright without
// them; the unreadable page after it stops the split with its message and
// leaves no folder, the first file's document whole.
TEST_F(Split, AnUnreadablePageAfterADamagedOneStopsTheSplitCleanly) {
    const QString in = path("tree.pdf");
    ASSERT_TRUE(testsupport::write_file(in, testsupport::page_tree_resources_pdf()));
    const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "P", {in}, hooks());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"Unable to read tree.pdf"});
    EXPECT_FALSE(QFileInfo::exists(path("Pages from tree")));
    EXPECT_EQ(beside(), QStringList{"tree.pdf"});
}

// A page of the orientation form that is read but cannot be drawn (its box
// has no height) stops the split with its message: the earlier folder stays
// as it was, and nothing of the new split is left.
TEST_F(Split, APageThatCannotBeDrawnUprightStopsTheSplit) {
    const QString in = path("flat.pdf");
    ASSERT_TRUE(testsupport::write_file(in, testsupport::bad_page_pdf(3, 2, testsupport::BadPage::NoHeight)));
    const QString folder = path("Pages from flat");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
    answers = {true};
    const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "P", {in}, hooks());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"Unable to read flat.pdf"});
    EXPECT_TRUE(r.outputs.isEmpty());
    EXPECT_EQ(folder_files(folder), QStringList{"earlier.pdf"});
    EXPECT_EQ(testsupport::read_file(folder + "/earlier.pdf"), "kept");
    EXPECT_EQ(beside(), (QStringList{"Pages from flat", "flat.pdf"}));
    expect_engine_clear();
}

// ---- The split's folder and what can stop it ---------------------------------------------

// The mode of a file or folder.
mode_t mode_of(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The split's folder and its files are made as a person's own are: others
// on a shared folder may open them as the umask lets them.
TEST_F(Split, TheFolderAndItsFilesAreOpenAsTheUmaskLetsThem) {
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    for (const mode_t mask : {mode_t(002), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        QDir(folder).removeRecursively();
        const mode_t old = ::umask(mask);
        answers = {true};
        const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
        ::umask(old);
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        EXPECT_EQ(mode_of(folder), 0777 & ~mask);
        for (const QString& f : r.outputs) EXPECT_EQ(mode_of(f), 0666 & ~mask) << f.toStdString();
    }
}

// What the system says of a file or folder, with the entries a test names
// refused as an immutable file is (a seam for what a test cannot set up
// everywhere: inode flags, other users' folders).
QString refused_entry;
files::OldOutput refusing(const QString& path) {
    files::OldOutput o = files::read_old_output(path);
    if (path == refused_entry) o.file_immutable = true;
    return o;
}
files::OldOutput in_someone_elses_sticky_folder(const QString& path) {
    files::OldOutput o = files::read_old_output(path);
    if (path != refused_entry) return o;
    o.folder_sticky = true;
    o.file_owner = o.folder_owner = o.user + 1;
    o.acts_as_any_owner = false;
    return o;
}

// An old folder that cannot be deleted stops the split after "Yes", before
// anything is written: the item that stops it, then the folder, named; the
// old folder whole under its name and nothing new beside it.
TEST_F(Split, AnOldFolderThatCannotGoStopsTheSplitBeforeAnythingIsWritten) {
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
    ASSERT_TRUE(testsupport::write_file(folder + "/inner/notes.txt", "kept too"));
    const QString question = "Over write " + QDir::toNativeSeparators(folder) + " ?";
    const auto expect_refused = [&](const QString& item, const char* what) {
        questions.clear();
        answers = {true};
        const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
        EXPECT_FALSE(r.ok) << what;
        EXPECT_EQ(questions, QStringList{question}) << what;
        EXPECT_EQ(r.messages, (QStringList{"Aborting process. Unable to delete " + item,
                                           "Unable to delete " + QDir::toNativeSeparators(folder)}))
            << what;
        EXPECT_TRUE(r.outputs.isEmpty()) << what;
        EXPECT_EQ(beside(), (QStringList{"Pages from book", "book.pdf"})) << what;
        EXPECT_EQ(folder_files(folder), QStringList{"earlier.pdf"}) << what;
        EXPECT_EQ(testsupport::read_file(folder + "/earlier.pdf"), "kept") << what;
        EXPECT_EQ(testsupport::read_file(folder + "/inner/notes.txt"), "kept too") << what;
        expect_engine_clear();
    };
    // A file of the old folder immutable (chattr +i), set for real where
    // this process may.
    {
        testsupport::InodeFlags flags(folder + "/inner/notes.txt", FS_IMMUTABLE_FL);
        if (flags.set()) expect_refused("notes.txt", "immutable for real");
        else EXPECT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
    }
    refused_entry = folder + "/earlier.pdf";
    files::set_old_output_reader(&refusing);
    expect_refused("earlier.pdf", "a file that cannot be deleted");
    refused_entry = folder;
    files::set_old_output_reader(&in_someone_elses_sticky_folder);
    expect_refused("Pages from book", "in someone else's sticky folder");
    files::set_old_output_reader(nullptr);

    // Once it can go, it goes.
    answers = {true};
    const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(folder_files(folder), (QStringList{"book_1-2.pdf", "book_3-4.pdf"}));
    EXPECT_EQ(beside(), (QStringList{"Pages from book", "book.pdf"}));
}

// An old folder that its deletion cannot walk whole (a folder deeper than
// the deletion goes, another file system mounted inside) stops the split
// before anything is written, at the folder the walk does not enter: the
// old folder stays whole under its name, the mount with it.
TEST_F(Split, AnOldFolderItsDeletionCannotWalkWholeStopsTheSplitBeforeAnythingIsWritten) {
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    const auto deep = [&](int levels) {
        QString at = folder;
        for (int i = 0; i < levels; ++i) at += "/d";
        EXPECT_TRUE(QDir().mkpath(at));
        EXPECT_TRUE(testsupport::write_file(at + "/deepest.txt", "kept"));
        return at + "/deepest.txt";
    };
    struct Case {
        const char* what;
        int levels;      // folders one in another below the old folder
        bool mount;      // a file system mounted inside
        QString item;    // where the split stops
    };
    const Case cases[] = {
        {"300 levels deep", 300, false, "d"},
        {"1,500 levels deep", 1500, false, "d"},
        {"a file system mounted inside", 0, true, "mounted"},
    };
    std::string not_made;  // why a case could not be made here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
        QString kept;
        bool mounted = false;
        if (c.levels > 0) kept = deep(c.levels);
        if (c.mount) {
            ASSERT_TRUE(QDir().mkpath(folder + "/mounted"));
            mounted = ::mount("tmpfs", QFile::encodeName(folder + "/mounted").constData(), "tmpfs", 0, "size=1m") == 0;
            if (!mounted) {
                // Only for want of the right to mount (a plain user, a container).
                const int error = errno;
                EXPECT_EQ(error, EPERM) << std::strerror(error);
                not_made = std::string(c.what) + ": no tmpfs can be mounted here (" + std::strerror(error) + ")";
                QDir(folder).removeRecursively();
                continue;
            }
            kept = folder + "/mounted/mine.txt";
            ASSERT_TRUE(testsupport::write_file(kept, "kept"));
        }
        questions.clear();
        answers = {true};
        const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, (QStringList{"Aborting process. Unable to delete " + c.item,
                                           "Unable to delete " + QDir::toNativeSeparators(folder)}));
        EXPECT_EQ(beside(), (QStringList{"Pages from book", "book.pdf"}));
        EXPECT_EQ(folder_files(folder), QStringList{"earlier.pdf"});
        EXPECT_EQ(testsupport::read_file(kept), "kept");
        if (mounted) ::umount2(QFile::encodeName(folder + "/mounted").constData(), MNT_DETACH);
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    if (!not_made.empty()) GTEST_SKIP() << not_made;
}

// The same as another user would meet it, for real: the split run by
// "nobody" (root itself may delete anything) over root's old folder that
// is read-only to it, and over root's old folder in root's sticky folder.
TEST(SplitAsAnotherUser, AnOldFolderTheUserCannotDeleteStopsTheSplitBeforeAnythingIsWritten) {
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/kelvory-split-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const auto own = [](const QString& p, uid_t owner, mode_t mode) {
        EXPECT_EQ(::chown(QFile::encodeName(p).constData(), owner, gid_t(-1)), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
    };
    const struct {
        const char* what;
        const char* sub;
        uid_t folder_owner;
        mode_t folder_mode, old_mode;
        const char* item;
    } cases[] = {
        {"read-only to the user", "mine", user, 0755, 0555, "earlier.pdf"},
        {"in someone else's sticky folder", "sticky", 0, 01777, 0777, "Pages from book"},
    };
    for (const auto& c : cases) {
        if (user == ::geteuid() && c.folder_owner == 0) continue;  // no one else to be, as a plain user
        SCOPED_TRACE(c.what);
        const QString dir = base.filePath(QLatin1String(c.sub)), in = dir + "/book.pdf",
                      folder = dir + "/Pages from book";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::make_numbered_pdf(in, "P", 4));
        ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
        own(in, user, 0644);
        own(folder, user == ::geteuid() ? user : 0, c.old_mode);
        own(dir, c.folder_owner, c.folder_mode);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        testsupport::ChildJob job([&](const std::function<void()>&) {
            ::close(fds[0]);
            if (user != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 ||
                                        ::setresuid(user, user, user) != 0))
                return false;
            pdf::PdfEngine engine;
            pdf_tools::JobHooks h;
            h.confirm = [](const QString&) { return true; };
            const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, h);
            const QByteArray said = (QStringList{r.ok ? "done" : "refused"} + r.messages).join('\n').toUtf8();
            return ::write(fds[1], said.constData(), size_t(said.size())) == said.size();
        });
        ::close(fds[1]);
        QByteArray said;
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, n);
        ::close(fds[0]);
        EXPECT_EQ(job.wait_exit(), 0);
        EXPECT_EQ(QString::fromUtf8(said), (QStringList{"refused", "Aborting process. Unable to delete " +
                                                                       QLatin1String(c.item),
                                                        "Unable to delete " + QDir::toNativeSeparators(folder)})
                                               .join('\n'));
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  (QStringList{"Pages from book", "book.pdf"}));
        EXPECT_EQ(testsupport::read_file(folder + "/earlier.pdf"), "kept");
        own(dir, 0, 0755);
        own(folder, 0, 0755);
    }
}

// ---- What a killed split leaves --------------------------------------------------------

// The split of the input in a child process, which stops where the hooks
// (or the folder's steps) say and is killed there, or let go on.
struct SplitChild {
    QString input, spec = "2";
    bool stop_at_page = false;       // at the split's first pause, mid-writing
    bool stop_at_deletion = false;   // once the new folder has the name, deleting the old
    const char* stop_at_step = nullptr;  // before a step of the folder's replacement
    bool exchange = true;
    testsupport::ChildJob::Job job() const {
        return [*this](const std::function<void()>& stop) {
            files::testing::set_no_name_exchange(!exchange);
            if (stop_at_step) {
                const std::string at = stop_at_step;
                files::testing::set_folder_step_hook([at, stop](const char* s) {
                    if (s == at) stop();
                    return true;
                });
            }
            pdf::PdfEngine engine;
            pdf_tools::JobHooks h;
            h.confirm = [](const QString&) { return true; };
            if (stop_at_page) h.yield = testsupport::stop_at_first(stop);
            if (stop_at_deletion) h.remove_folder = [stop](const files::FoundEntry& old) {
                stop();
                return files::remove_folder(old);
            };
            return pg::split_pages(engine, input, spec, {input}, h).ok;
        };
    }
};

// The kind of the program's temporary for `output` an entry is ('n' a new
// file, 's' a staged folder, 'o' an old output's place), or 0.
char kind_of(const QString& entry, const QString& output) {
    files::temporaries::Kind kind{};
    return files::temporaries::read_name(QFile::encodeName(entry), QFile::encodeName(output), &kind) ? char(kind)
                                                                                                      : 0;
}

// What stands beside the input, the program's temporaries for the split's
// folder shown by their kind, and the person's own entries left out (they
// are checked whole on their own).
QStringList shown_beside(const QString& dir, const QStringList& own = {}) {
    QStringList l;
    for (const QString& e : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        if (own.contains(e) || (e == "elsewhere" && !own.isEmpty())) continue;
        const char k = kind_of(e, "Pages from book");
        l << (k == 's' ? "<staged>" : k == 'o' ? "<place>" : k ? "<other>" : e);
    }
    l.sort();
    return l;
}

// A split killed at any point of its work leaves hidden leftovers beside
// the input; the next split of that input clears its half-made folders,
// and the person's own entries beside it stay as they were. An old folder
// that a kill left at its place (the only copy of the old output, where
// the kill came before the new split had the name or before the old one
// was deleted) is never put back under the name and stays hidden until a
// split that the operator lets replace the output ends.
TEST_F(Split, WhatAKilledSplitLeavesGoesWithTheNextSplit) {
    const QString in = numbered("book.pdf", "P", 6);
    const QString folder = path("Pages from book");
    const QStringList split{"book_1-2.pdf", "book_3-4.pdf", "book_5-6.pdf"};
    const testsupport::OwnEntries own(folder);
    const auto old_folder = [&] {
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
    };
    struct Case {
        const char* what;
        bool old;
        SplitChild child;
        QStringList left;  // what the kill leaves beside the input
        QStringList folder_after_kill;
        QStringList after_next;  // after the next split, answered "No" if it asks
    };
    SplitChild mid_page{in};
    mid_page.stop_at_page = true;
    SplitChild deleting{in};
    deleting.stop_at_deletion = true;
    SplitChild between{in};
    between.exchange = false;
    between.stop_at_step = "in";
    SplitChild aside_deleting = deleting;
    aside_deleting.exchange = false;
    const QStringList done{"Pages from book", "book.pdf"}, hidden_old{"<place>", "Pages from book", "book.pdf"};
    const Case cases[] = {
        {"killed writing, no old folder", false, mid_page, {"<staged>", "book.pdf"}, {}, done},
        {"killed writing over an old folder", true, mid_page,
         {"<staged>", "Pages from book", "book.pdf"}, {"earlier.pdf"}, done},
        {"killed deleting the old folder", true, deleting, hidden_old, split, hidden_old},
        {"killed deleting the old folder moved aside", true, aside_deleting, hidden_old, split, hidden_old},
        {"killed between the renames of a file system that cannot exchange names", true, between,
         {"<place>", "<staged>", "book.pdf"}, {}, hidden_old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        if (c.old) old_folder();
        {
            testsupport::ChildJob job(c.child.job());
            ASSERT_TRUE(job.wait_stopped());
            job.kill();
        }
        EXPECT_EQ(shown_beside(dir.path(), own.names()), c.left);
        EXPECT_EQ(folder_files(folder), c.folder_after_kill);
        QString place;
        for (const QString& e : QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden))
            if (kind_of(e, "Pages from book") == 'o') place = path(e);
        if (!place.isEmpty()) EXPECT_EQ(folder_files(place), QStringList{"earlier.pdf"});

        // The next split asks about what stands under the name, and only that.
        const bool at_name = QFileInfo::exists(folder);
        questions.clear();
        answers = {false};
        pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
        EXPECT_EQ(questions.size(), at_name ? 1 : 0);
        EXPECT_EQ(r.ok, !at_name);
        EXPECT_EQ(shown_beside(dir.path(), own.names()), c.after_next);
        if (!place.isEmpty()) EXPECT_EQ(folder_files(place), QStringList{"earlier.pdf"});
        if (!at_name) EXPECT_EQ(folder_files(folder), split);
        // A split the operator lets replace the output ends the old one too.
        answers = {true};
        r = pg::split_pages(engine, in, "2", {in}, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        EXPECT_EQ(folder_files(folder), split);
        EXPECT_EQ(shown_beside(dir.path(), own.names()), done);
        EXPECT_EQ(own.state(), own.laid());
    }
}

// A split that was killed as it deleted the old folder, then deleted by the
// user: the next split brings nothing back. It asks nothing, puts its own
// folder under the name, and the older split stays hidden at its place.
TEST_F(Split, AFolderTheUserDeletedDoesNotComeBack) {
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "the older split"));
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange);
        SplitChild deleting{in};
        deleting.stop_at_deletion = true;
        deleting.exchange = exchange;
        {
            testsupport::ChildJob job(deleting.job());
            ASSERT_TRUE(job.wait_stopped());
            job.kill();
        }
        ASSERT_EQ(folder_files(folder), (QStringList{"book_1-2.pdf", "book_3-4.pdf"}));
        ASSERT_TRUE(QDir(folder).removeRecursively());  // the user, on purpose
        questions.clear();
        answers = {false};
        const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "4", {in}, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_EQ(folder_files(folder), QStringList{"book_1-4.pdf"});
        EXPECT_EQ(shown_beside(dir.path()), (QStringList{"<place>", "Pages from book", "book.pdf"}));
        // Made so again for the next round.
        answers = {true};
        ASSERT_TRUE(pg::split_pages(engine, in, "4", {in}, hooks()).ok);
        ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "the older split"));
        ASSERT_TRUE(QFile::remove(folder + "/book_1-4.pdf"));
        EXPECT_EQ(shown_beside(dir.path()), (QStringList{"Pages from book", "book.pdf"}));
    }
}

// ---- A folder another user may write in -----------------------------------------------------

// The split run in a child until its point, and killed there.
void kill_at_its_point(const SplitChild& split) {
    testsupport::ChildJob job(split.job());
    ASSERT_TRUE(job.wait_stopped());
    job.kill();
}

// The entry beside `output` in dir that is the program's temporary of that
// kind ('s' a half-made folder, 'o' an old output's place); empty if none.
QString temporary_of(const QString& dir, const QString& output, char kind) {
    for (const QString& e : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (kind_of(e, output) == kind) return dir + u'/' + e;
    return {};
}

// A split's input and its old folder in a folder of this mode, beside the
// user's own folder "Important" of 200 files.
struct SharedSplit {
    testsupport::SharedFolder shared;
    QString in = shared.file("book.pdf"), folder = shared.file("Pages from book"), important = shared.file("Important");
    QStringList mine;
    explicit SharedSplit(mode_t mode) : shared(mode) {
        EXPECT_TRUE(testsupport::make_numbered_pdf(in, "P", 4));
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "old split"));
        mine = testsupport::lay_users_folder(important, 200);
    }
};

// In a folder another user may write in, that user acting at every step
// of a split answered "yes" (after the answer, as the hidden folder
// appears, between its files, before and after each rename, as the old
// folder is deleted), with every move their rights allow (the old folder
// renamed away and the user's folder given its name; the hidden folder
// exchanged with the user's folder or with a link to a folder of the
// user's elsewhere; the old folder's place exchanged with the user's
// folder), with and without name exchange, all may write or a group:
// nothing of the user's but the old split loses or gains anything, the
// split's files land in its own folder alone, and the old split goes only
// where the split says it replaced it.
TEST_F(Split, TheOtherUserAtEveryStepTakesNothingOfTheUsers) {
    const testsupport::TempHome home;  // the key's state folder
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    const QString input = numbered("book.pdf", "P", 4);
    testsupport::every_move_at_every_step(
        "Pages from book", {"book_1-2.pdf", "book_3-4.pdf"}, [&](const testsupport::SharedJob& laid) {
            const QString in = laid.file("book.pdf");
            EXPECT_TRUE(QFile::copy(input, in));
            answers = {true};
            const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
            testsupport::FolderJobEnd end{r.ok, false, r.messages};
            for (const QString& m : r.messages)
                if (m.startsWith("Unable to delete ")) end.left = true;
            return end;
        });
}

// In a folder that another user may write in (all may, or a group without
// the sticky bit), that user can give any of the user's folders the name
// of what a killed split left: the next split leaves such a name alone,
// and the user's folder keeps every file. In a sticky folder no one else
// can, and the next split clears what the kill left as before.
TEST_F(Split, ALeftoversNameGivenToTheUsersFolderByAnotherUserTakesNothing) {
    const testsupport::TempHome home;  // the records' folder
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    struct Case {
        const char* what;
        mode_t mode;
        char kind;
        bool others_rename;
    };
    const Case cases[] = {
        {"a half-made folder, open to all", 0777, 's', true},
        {"an old output's place, open to all", 0777, 'o', true},
        {"a half-made folder, a group's", 0775, 's', true},
        {"an old output's place, a group's", 0775, 'o', true},
        {"a half-made folder, sticky", 01777, 's', false},
        {"an old output's place, sticky", 01777, 'o', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SharedSplit job(c.mode);
        const testsupport::SharedFolder& shared = job.shared;
        const QString &in = job.in, &folder = job.folder, &important = job.important;
        const QStringList& mine = job.mine;
        SplitChild killed{in};
        killed.stop_at_page = c.kind == 's';
        killed.stop_at_deletion = c.kind == 'o';
        kill_at_its_point(killed);
        const QString left = temporary_of(shared.path(), "Pages from book", c.kind);
        ASSERT_FALSE(left.isEmpty());
        // The other user moves the leftover away and gives its name to the
        // user's folder, where the folder lets them.
        const bool renamed = testsupport::as_other_user([&] {
            return testsupport::rename_entry(left, shared.file("moved away")) &&
                   testsupport::rename_entry(important, left);
        });
        ASSERT_EQ(renamed, c.others_rename);
        answers = {true};
        const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        EXPECT_EQ(folder_files(folder), (QStringList{"book_1-2.pdf", "book_3-4.pdf"}));
        if (c.others_rename) {
            EXPECT_EQ(folder_files(left), mine);
            EXPECT_TRUE(QFileInfo::exists(shared.file("moved away")));
        } else {
            EXPECT_EQ(folder_files(important), mine);
            EXPECT_FALSE(QFileInfo::exists(left));  // cleared as the kill left it
        }
    }
}

// The old folder goes as the entry found at its place, from the folder's
// descriptor: should another user exchange that place with a folder of the
// user's own just before its deletion is listed, or between the listing
// and the deletion, the user's folder keeps every file and the split's
// new folder stands; with names exchanged or moved aside.
TEST_F(Split, AnOldFolderExchangedWithTheUsersFolderAtItsPlaceTakesNothing) {
    const testsupport::TempHome home;  // the records' folder
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    for (const bool exchange : {true, false}) {
        for (const bool after_listing : {false, true}) {
            SCOPED_TRACE(std::string(exchange ? "exchanged" : "moved aside") +
                         (after_listing ? ", after the listing" : ", before the listing"));
            const SharedSplit job(0777);
            const testsupport::SharedFolder& shared = job.shared;
            const QString &in = job.in, &folder = job.folder, &important = job.important;
            const QStringList& mine = job.mine;
            const auto swap = [&](const QString& place) {
                EXPECT_TRUE(testsupport::as_other_user([&] { return testsupport::exchange_names(place, important); }));
            };
            files::testing::set_no_name_exchange(!exchange);
            pdf_tools::JobHooks h = hooks();
            h.remove_folder = [&](const files::FoundEntry& old) {
                if (!after_listing) swap(old.path);
                return files::remove_folder(old);
            };
            if (after_listing) {
                files::testing::set_folder_step_hook([&](const char* step) {
                    if (std::string(step) == "remove") {
                        // The deletion lists the place first: the exchange comes
                        // once it has the folder open.
                        const QString place = temporary_of(shared.path(), "Pages from book", 'o');
                        EXPECT_FALSE(place.isEmpty());
                        files::testing::set_after_listing([&, place] { swap(place); });
                    }
                    return true;
                });
            }
            answers = {true};
            const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, h);
            files::testing::set_folder_step_hook({});
            files::testing::set_after_listing({});
            files::testing::set_no_name_exchange(false);
            EXPECT_TRUE(r.ok) << r.messages.join("; ").toStdString();
            EXPECT_EQ(folder_files(folder), (QStringList{"book_1-2.pdf", "book_3-4.pdf"}));
            // The user's folder, now at the place's name, is whole; the old
            // split is under the user's folder's name.
            const QString place = temporary_of(shared.path(), "Pages from book", 'o');
            ASSERT_FALSE(place.isEmpty());
            EXPECT_EQ(folder_files(place), mine);
            EXPECT_EQ(testsupport::read_file(place + "/file 199.txt"), "the user's own");
        }
    }
}

// Ten splits killed once the new folder had the name, each followed by a
// split answered "No": one hidden copy of an old output stays, not ten,
// and a split that is let replace the output ends it; in the user's own
// folder, and in one that another user may write in (where the copies are
// known by the records kept in the user's state folder).
TEST_F(Split, OldFoldersKilledSplitsMovedAsideDoNotPileUp) {
    const testsupport::TempHome home;  // the records' folder
    for (const bool others_write : {false, true}) {
        SCOPED_TRACE(others_write ? "in a folder others may write in" : "in the user's own folder");
        std::optional<testsupport::SharedFolder> shared;
        if (others_write) shared.emplace(0777);
        const QString at = others_write ? shared->path() : dir.path();
        const QString in = at + "/book.pdf", folder = at + "/Pages from book";
        ASSERT_TRUE(testsupport::make_numbered_pdf(in, "P", 4));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
        const auto places = [&] { return shown_beside(at).filter(QStringLiteral("<place>")).size(); };
        for (const bool exchange : {true, false}) {
            SCOPED_TRACE(exchange ? "exchanged" : "moved aside");
            for (int round = 0; round < 10; ++round) {
                SplitChild deleting{in};
                deleting.stop_at_deletion = true;
                deleting.exchange = exchange;
                kill_at_its_point(deleting);
                answers = {false};
                EXPECT_FALSE(pg::split_pages(engine, in, "2", {in}, hooks()).ok);
                EXPECT_EQ(places(), 1) << round;
            }
            answers = {true};
            ASSERT_TRUE(pg::split_pages(engine, in, "2", {in}, hooks()).ok);
            EXPECT_EQ(shown_beside(at), (QStringList{"Pages from book", "book.pdf"}));
        }
        QDir(folder).removeRecursively();
        QFile::remove(in);
    }
}

// Splits killed once the new folder had the name, in a folder another user
// may write in, each followed by a split answered "No": one hidden copy of
// the old output stays at the most, however its place can or cannot be
// known again. With the user's key kept (in the user's state folder, or,
// where the home's is another user's as under sudo, in the home the system
// names for the user) the place's name is bound to it, and a split answered
// "Yes" ends it. Where no key can be kept (no state folder of the user's
// anywhere, or the state folder's disk full before the key was made) or the
// job folder tells no birth times (a FUSE mount), the place has the
// output's one fixed name: a split that finds it taken stops before it
// writes, naming it, and none is ever added beside it. Two splits of the
// user's at once on one output (one stopped as it deletes its old output
// while the other runs whole, then killed) leave no more.
TEST_F(Split, OldOutputsKilledSplitsMovedAsideInAFolderOthersMayWriteInDoNotPileUp) {
    if (::geteuid() != 0) GTEST_SKIP() << "a state folder of another user's needs root";
    const QString input = numbered("book.pdf", "P", 4);
    enum class Kept { Key, Fixed };
    struct Case {
        const char* what;
        std::function<void(const testsupport::TempHome& home, QTemporaryDir& spare)> lay;
        Kept kept;
        bool fuse = false;
        bool at_once = false;
    };
    // The program's state folder in a home, another user's.
    const auto others_state = [](const QString& home) {
        const QString state = home + "/.local/state/kelvory";
        EXPECT_TRUE(QDir().mkpath(state));
        EXPECT_EQ(::chown(QFile::encodeName(state).constData(), testsupport::other_user, testsupport::other_user), 0);
    };
    std::optional<testsupport::FullDisk> disk;
    const Case cases[] = {
        {"the user's state folder", [](const testsupport::TempHome&, QTemporaryDir&) {}, Kept::Key},
        {"the home's state folder another user's, the system's home the user's",
         [&](const testsupport::TempHome& home, QTemporaryDir& spare) {
             others_state(home.path());
             files::testing::set_system_home(QFile::encodeName(spare.path()));
         },
         Kept::Key},
        {"no state folder of the user's",
         [&](const testsupport::TempHome& home, QTemporaryDir& spare) {
             others_state(home.path());
             others_state(spare.path());
             files::testing::set_system_home(QFile::encodeName(spare.path()));
         },
         Kept::Fixed},
        {"the state folder's disk full before the key",
         [&](const testsupport::TempHome&, QTemporaryDir&) {
             disk.emplace();
             disk->fill(0);
             qputenv("XDG_STATE_HOME", QFile::encodeName(disk->path()));
         },
         Kept::Fixed},
        {"a job folder without birth times", [](const testsupport::TempHome&, QTemporaryDir&) {}, Kept::Fixed, true},
        {"two splits at once", [](const testsupport::TempHome&, QTemporaryDir&) {}, Kept::Key, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TempHome home;
        QTemporaryDir spare;
        c.lay(home, spare);
        const testsupport::SharedFolder shared(0777);
        std::unique_ptr<testsupport::SecondMount> mount;
        QTemporaryDir mount_parent;
        QString at = shared.path();
        if (c.fuse) {
            at = mount_parent.filePath("share");
            mount = std::make_unique<testsupport::SecondMount>(shared.path(), at);
            if (std::string(mount->how()) != "bindfs") {
                ADD_FAILURE() << "no FUSE mount could be made";
                continue;
            }
        }
        if (disk && !disk->mounted()) {
            // No small file system to fill: the key is made as ever.
            disk.reset();
            qunsetenv("XDG_STATE_HOME");
            continue;
        }
        const QString in = at + "/book.pdf", folder = at + "/Pages from book";
        ASSERT_TRUE(QFile::copy(input, in));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
        const auto places = [&] { return shown_beside(at).filter(QStringLiteral("<place>")); };
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(round);
            SplitChild deleting{in};
            deleting.stop_at_deletion = true;
            {
                testsupport::ChildJob job(deleting.job());
                const bool stopped = job.wait_stopped();
                if (c.kept == Kept::Fixed && round > 0) {
                    // The fixed place is taken: the split stops first.
                    EXPECT_FALSE(stopped);
                    if (stopped) job.kill();
                    else EXPECT_EQ(job.wait_exit(), 1);
                } else {
                    ASSERT_TRUE(stopped);
                    if (c.at_once) {
                        answers = {true};
                        EXPECT_TRUE(pg::split_pages(engine, in, "2", {in}, hooks()).ok);
                    }
                    job.kill();
                }
            }
            EXPECT_EQ(places().size(), 1);
            answers = {false};
            EXPECT_FALSE(pg::split_pages(engine, in, "2", {in}, hooks()).ok);
            EXPECT_EQ(places().size(), 1);
        }
        answers = {true};
        const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "2", {in}, hooks());
        if (c.kept == Kept::Key) {
            EXPECT_TRUE(r.ok) << r.messages.join("; ").toStdString();
            EXPECT_EQ(shown_beside(at), (QStringList{"Pages from book", "book.pdf"}));
        } else {
            // The split says where the copy is that it cannot judge.
            QString place;
            for (const QString& e : QDir(at).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
                if (kind_of(e, "Pages from book") == 'o') place = at + u'/' + e;
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.messages, (QStringList{"Aborting process. Unable to delete " + QFileInfo(place).fileName(),
                                               "Unable to delete " + QDir::toNativeSeparators(folder)}));
            EXPECT_EQ(folder_files(place), QStringList{"earlier.pdf"});
        }
        files::testing::set_system_home({});
        qunsetenv("XDG_STATE_HOME");
        disk.reset();
    }
}

// A folder on a file system that no longer answers (a FUSE server stopped,
// as a network share whose server is gone), where a split answered "Yes"
// was killed before: a split answered "Yes" in another folder others may
// write in ends as soon as ever. Nothing a job keeps of a folder is looked
// at but in that folder.
TEST_F(Split, AFolderWhoseFileSystemNoLongerAnswersKeepsNoSplitElsewhereWaiting) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    const testsupport::TempHome home;  // the key's state folder
    const QString input = numbered("book.pdf", "P", 4);
    const testsupport::SharedFolder gone(0777), here(0777);
    for (const testsupport::SharedFolder* s : {&gone, &here}) {
        ASSERT_TRUE(QFile::copy(input, s->file("book.pdf")));
        ASSERT_TRUE(QDir().mkpath(s->file("Pages from book")));
        ASSERT_TRUE(testsupport::write_file(s->file("Pages from book/earlier.pdf"), "kept"));
    }
    SplitChild deleting{gone.file("book.pdf")};
    deleting.stop_at_deletion = true;
    kill_at_its_point(deleting);
    ASSERT_FALSE(temporary_of(gone.path(), "Pages from book", 'o').isEmpty());
    // The folder's path now leads into a FUSE mount whose server is stopped.
    testsupport::StoppedMount mount(gone.path());
    if (!mount.mounted()) GTEST_SKIP() << "no FUSE mount can be made here";
    // The split elsewhere, in a child bound in time.
    const int exit_code = mount.run_bounded(
        [&] {
            pdf::PdfEngine engine;
            pdf_tools::JobHooks h;
            h.confirm = [](const QString&) { return true; };
            const QString in = here.file("book.pdf");
            return pg::split_pages(engine, in, "2", {in}, h).ok;
        },
        30);
    mount.end();
    EXPECT_NE(exit_code, -1) << "the split waited on the other folder's file system";
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(folder_files(here.file("Pages from book")), (QStringList{"book_1-2.pdf", "book_3-4.pdf"}));
}

// A split that runs meanwhile keeps its work: another split of the same
// input, or of another in the same folder, clears nothing while it runs,
// and it ends whole; also where the other one works through a second
// mount of the folder, as another machine on a share does.
TEST_F(Split, ASplitRunningMeanwhileKeepsItsWork) {
    for (const bool mounted : {false, true}) {
        SCOPED_TRACE(mounted ? "through a second mount" : "in the same folder");
        const QString in = numbered("book.pdf", "P", 6), other = numbered("deck.pdf", "D", 2);
        const QString folder = path("Pages from book");
        QDir(folder).removeRecursively();
        QDir(path("Pages from deck")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
        SplitChild running{in, "3"};
        running.stop_at_page = true;
        testsupport::ChildJob job(running.job());
        ASSERT_TRUE(job.wait_stopped());
        const QStringList half_done = shown_beside(dir.path());
        EXPECT_EQ(half_done, (QStringList{"<staged>", "Pages from book", "book.pdf", "deck.pdf"}));

        QTemporaryDir share_parent;
        std::unique_ptr<testsupport::SecondMount> share;
        QString there = dir.path();
        if (mounted) {
            there = share_parent.filePath("share");
            share = std::make_unique<testsupport::SecondMount>(dir.path(), there);
        }
        answers = {true};
        ASSERT_TRUE(pg::split_pages(engine, there + "/deck.pdf", "1", {there + "/deck.pdf"}, hooks()).ok);
        ASSERT_TRUE(pg::split_pages(engine, there + "/book.pdf", "2", {there + "/book.pdf"}, hooks()).ok);
        EXPECT_EQ(folder_files(folder), (QStringList{"book_1-2.pdf", "book_3-4.pdf", "book_5-6.pdf"}));
        EXPECT_EQ(shown_beside(dir.path()),
                  (QStringList{"<staged>", "Pages from book", "Pages from deck", "book.pdf", "deck.pdf"}));
        share.reset();

        job.resume();
        EXPECT_EQ(job.wait_exit(), 0);
        EXPECT_EQ(folder_files(folder), (QStringList{"book_1-3.pdf", "book_4-6.pdf"}));
        EXPECT_EQ(shown_beside(dir.path()), (QStringList{"Pages from book", "Pages from deck", "book.pdf", "deck.pdf"}));
    }
}

// An input whose name is as long as a split's folder's name may come from
// (the folder's name up to the longest a name may be): the hidden folder's
// name is cut short to fit, and the split is made.
TEST_F(Split, AnInputWithANameNearTheLongestIsSplit) {
    for (const int length : {240, 242, 244}) {
        SCOPED_TRACE(length);
        const QString base(length, u'b');
        const QString in = numbered(base + ".pdf", "P", 2);
        const QString folder = path("Pages from " + base);
        const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "1", {in}, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        EXPECT_EQ(folder_files(folder), (QStringList{base + "_1-1.pdf", base + "_2-2.pdf"}));
        EXPECT_EQ(page_labels(folder + u'/' + base + "_2-2.pdf"), QStringList{"P2"});
        // And over the split made before.
        answers = {true};
        ASSERT_TRUE(pg::split_pages(engine, in, "2", {in}, hooks()).ok);
        EXPECT_EQ(folder_files(folder), QStringList{base + "_1-2.pdf"});
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
        QDir(folder).removeRecursively();
        QFile::remove(in);
    }
}

// A split that replaces an old one keeps the old folder's mode, group and
// ACL entries, and gives its files those of the old folder's files.
TEST_F(Split, AReplacedSplitKeepsItsFoldersAccessAndItsFilesTheirs) {
    const testsupport::AclFolder acls(dir.path());
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    const mode_t mask = ::umask(022);
    answers = {true};
    ASSERT_TRUE(pg::split_pages(engine, in, "2", {in}, hooks()).ok);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    for (const QString& f : folder_files(folder)) ASSERT_EQ(::chmod(QFile::encodeName(folder + u'/' + f).constData(), 0600), 0);
    ASSERT_TRUE(testsupport::set_acl(folder, {"-m", "u:nobody:r-x"})) << "setfacl (the acl package)";
    const QString acl = testsupport::acl_text(folder), mode = testsupport::mode_and_group(folder);
    const pdf_tools::JobOutcome r = pg::split_pages(engine, in, "1", {in}, hooks());
    ::umask(mask);
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    EXPECT_EQ(folder_files(folder).size(), 4);
    EXPECT_EQ(testsupport::acl_text(folder), acl);
    EXPECT_EQ(testsupport::mode_and_group(folder), mode);
    for (const QString& f : r.outputs) EXPECT_EQ(mode_of(f), 0600u) << f.toStdString();
}

// A reverse of the input in a child process, which stops as it writes its
// first page (and is killed there, or let go on).
testsupport::ChildJob::Job reversing(const QString& in) {
    return [in](const std::function<void()>& stop) {
        pdf::PdfEngine engine;
        pdf_tools::JobHooks h;
        h.yield = testsupport::stop_at_first(stop);
        return pg::select_pages(engine, in, "r", {}, {in}, h).ok;
    };
}

// A reverse killed as it writes leaves its output's new file beside it;
// the next job on that output clears it, and none of the person's own
// hidden files of the output's name.
TEST_F(PageTool, WhatAKilledJobLeavesBesideItsOutputGoesWithTheNextJob) {
    const QString in = numbered("book.pdf", "P", 5);
    const testsupport::OwnEntries own(path("book_Reverse.pdf"));
    const auto killed_reverse = [&] {
        testsupport::ChildJob job(reversing(in));
        EXPECT_TRUE(job.wait_stopped());
        job.kill();
    };
    const auto ours = [&] {
        QStringList l;
        for (const QString& e : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            if (!own.names().contains(e)) l << (kind_of(e, "book_Reverse.pdf") == 'n' ? "<new>" : e);
        return l;
    };
    killed_reverse();
    EXPECT_EQ(ours(), (QStringList{"<new>", "book.pdf"}));

    const pdf_tools::JobOutcome r = pg::select_pages(engine, in, "r", {}, {in}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ours(), (QStringList{"book.pdf", "book_Reverse.pdf"}));
    EXPECT_EQ(page_labels(path("book_Reverse.pdf")), labels_of("P", range(5, 1)));
    EXPECT_EQ(own.state(), own.laid());
}

// What killed jobs leave in a folder another user may write in (a split's
// half-made folder, the old folder a split had moved aside, a reverse's
// new file) goes with the next job on the same output, as in the user's own
// folder: their names are bound to them. The user's own entries beside the
// outputs, marked names among them, stay as they were.
TEST_F(PageTool, WhatKilledJobsLeaveInAFolderOthersMayWriteInGoesWithTheNextJob) {
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user's rights needs root";
    const testsupport::TempHome home;  // the key's state folder
    const QString input = numbered("book.pdf", "P", 4);
    for (const mode_t mode : {mode_t(0777), mode_t(02775)}) {
        SCOPED_TRACE(mode);
        const testsupport::SharedFolder shared(mode);
        const QString in = shared.file("book.pdf"), folder = shared.file("Pages from book");
        ASSERT_TRUE(QFile::copy(input, in));
        const testsupport::OwnEntries own_split(folder), own_reverse(shared.file("book_Reverse.pdf"));
        QStringList own = own_split.names() + own_reverse.names();
        own << "elsewhere";
        const auto ours = [&] {
            QStringList l;
            for (const QString& e : QDir(shared.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                if (e.startsWith('.') && !own.contains(e)) l << e;
            return l;
        };
        for (const bool at_deletion : {false, true}) {
            SCOPED_TRACE(at_deletion ? "killed deleting the old folder" : "killed writing");
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(testsupport::write_file(folder + "/earlier.pdf", "kept"));
            SplitChild killed{in};
            killed.stop_at_page = !at_deletion;
            killed.stop_at_deletion = at_deletion;
            kill_at_its_point(killed);
            EXPECT_EQ(ours().size(), 1);
            answers = {true};
            ASSERT_TRUE(pg::split_pages(engine, in, "2", {in}, hooks()).ok);
            EXPECT_EQ(ours(), QStringList{});
        }
        {
            testsupport::ChildJob job(reversing(in));
            ASSERT_TRUE(job.wait_stopped());
            job.kill();
        }
        EXPECT_EQ(ours().size(), 1);
        ASSERT_TRUE(pg::select_pages(engine, in, "r", {}, {in}, hooks()).ok);
        EXPECT_EQ(ours(), QStringList{});
        EXPECT_EQ(own_split.state(), own_split.laid());
        EXPECT_EQ(own_reverse.state(), own_reverse.laid());
    }
}

// A reverse that runs is not disturbed by another on the same output that
// works through a second mount of the folder, as another machine does.
// In a folder that another user may write in, that user can give one of
// the user's files the name of the new file a killed job left: the next
// job on that output leaves that name alone, and the user's file stays.
TEST_F(PageTool, ANewFilesNameGivenToTheUsersFileByAnotherUserTakesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    const testsupport::SharedFolder shared(0777);
    const QString in = shared.file("book.pdf"), mine = shared.file("Important.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(in, "P", 5));
    ASSERT_TRUE(testsupport::write_file(mine, "the user's own"));
    {
        testsupport::ChildJob job(reversing(in));
        ASSERT_TRUE(job.wait_stopped());
        job.kill();
    }
    QString left;
    for (const QString& e : QDir(shared.path()).entryList(QDir::Files | QDir::Hidden))
        if (kind_of(e, "book_Reverse.pdf") == 'n') left = shared.file(e);
    ASSERT_FALSE(left.isEmpty());
    ASSERT_TRUE(testsupport::as_other_user([&] {
        return testsupport::rename_entry(left, shared.file("moved away")) && testsupport::rename_entry(mine, left);
    }));
    const pdf_tools::JobOutcome r = pg::select_pages(engine, in, "r", {}, {in}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(page_labels(shared.file("book_Reverse.pdf")), labels_of("P", range(5, 1)));
    EXPECT_EQ(testsupport::read_file(left), "the user's own");
}

TEST_F(PageTool, AJobThatRunsIsNotDisturbedByOneThroughASecondMount) {
    const QString in = numbered("book.pdf", "P", 5);
    testsupport::ChildJob running(reversing(in));
    ASSERT_TRUE(running.wait_stopped());
    QTemporaryDir share_parent;
    const testsupport::SecondMount share(dir.path(), share_parent.filePath("share"));
    SCOPED_TRACE(share.how());
    const QString there = share_parent.filePath("share/book.pdf");
    ASSERT_TRUE(pg::select_pages(engine, there, "e", {}, {there}, hooks()).ok);
    ASSERT_TRUE(pg::select_pages(engine, there, "r", {}, {there}, hooks()).ok);
    running.resume();
    EXPECT_EQ(running.wait_exit(), 0);
    EXPECT_EQ(page_labels(path("book_Reverse.pdf")), labels_of("P", range(5, 1)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"book.pdf", "book_Even.pdf", "book_Reverse.pdf"}));
}

// An old output that cannot be replaced (immutable, for real where this
// process may set the flag) stops the job before anything is written, with
// its cause; the old file stays as it was and nothing new is left beside it.
TEST_F(PageTool, AnOldOutputThatCannotGoStopsTheJobBeforeAnythingIsWritten) {
    const QString in = numbered("book.pdf", "P", 3);
    const QString out = path("book_Reverse.pdf");
    ASSERT_TRUE(testsupport::write_file(out, "the old output"));
    testsupport::InodeFlags flags(out, FS_IMMUTABLE_FL);
    if (!flags.set()) {
        // Where the flag cannot be set, the system's answer through the seam.
        ASSERT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
        refused_entry = out;
        files::set_old_output_reader(&refusing);
    }
    bool wrote = false;
    pdf_tools::JobHooks h = hooks();
    h.yield = [&] { wrote = true; };
    const pdf_tools::JobOutcome r = pg::select_pages(engine, in, "r", {}, {in}, h);
    files::set_old_output_reader(nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(r.messages, QStringList{"Unable to write book_Reverse.pdf\rI/O Error Code : " + QString::number(EPERM)});
    EXPECT_EQ(testsupport::read_file(out), "the old output");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"book.pdf", "book_Reverse.pdf"}));
    expect_engine_clear();
}

// A replaced output keeps the old one's mode, group and ACL entries; a new
// one under a default ACL gets what a person's own new file gets there.
TEST_F(PageTool, AnOutputHasTheRightsOfTheOldOneOrOfAPersonsNewFile) {
    const testsupport::AclFolder acls(dir.path());
    const QString in = numbered("book.pdf", "P", 3);
    const QString out = path("book_Reverse.pdf");
    ASSERT_TRUE(testsupport::write_file(out, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0600), 0);
    ASSERT_TRUE(testsupport::set_acl(out, {"-m", "u:nobody:rw-"})) << "setfacl (the acl package)";
    const QString acl = testsupport::acl_text(out), mode = testsupport::mode_and_group(out);
    ASSERT_TRUE(pg::select_pages(engine, in, "r", {}, {in}, hooks()).ok);
    EXPECT_EQ(page_labels(out), labels_of("P", range(3, 1)));
    EXPECT_EQ(testsupport::acl_text(out), acl);
    EXPECT_EQ(testsupport::mode_and_group(out), mode);

    ASSERT_TRUE(testsupport::set_acl(dir.path(), {"-d", "-m", "u::rwx,g::rwx,o::r-x,u:nobody:rwx"}));
    const mode_t mask = ::umask(077);
    const int fd = ::open(QFile::encodeName(path("person.pdf")).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    const bool ok = pg::select_pages(engine, in, "e", {}, {in}, hooks()).ok;
    ::umask(mask);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(testsupport::acl_text(path("book_Even.pdf")), testsupport::acl_text(path("person.pdf")));
    EXPECT_TRUE(testsupport::acl_text(path("book_Even.pdf")).contains("mask::rw-"));
    ASSERT_TRUE(testsupport::set_acl(dir.path(), {"-k"}));
}

// ---- Black-and-white and colour pages ----------------------------------------------------

TEST(SeparationPlan, PagesAndTheirBacks) {
    struct Case {
        std::vector<bool> colour;
        bool back;
        std::vector<int64_t> black, coloured;
    };
    const Case cases[] = {
        {{false, true, false, false}, true, seq({3, 4}), seq({1, 2})},
        {{false, true, false, false}, false, seq({1, 3, 4}), seq({2})},
        {{false, false, false}, true, seq({1, 2, 3}), {}},
        {{true}, true, {}, seq({1})},
        {{true}, false, {}, seq({1})},
        {{true, false}, false, seq({2}), seq({1})},
        {{true, true, false}, true, seq({3}), seq({1, 2})},
        {{}, true, {}, {}},
    };
    for (const Case& c : cases) {
        const pg::Separation s = pg::separation_plan(c.colour, c.back);
        EXPECT_EQ(s.black, c.black);
        EXPECT_EQ(s.colour, c.coloured);
    }
    EXPECT_FALSE(pg::black_and_white(QImage()));
}

// Pages of every kind an operator meets, each labelled by its number in
// black text.
std::vector<FixturePage> press_pages() {
    std::vector<FixturePage> p(9);
    for (size_t i = 0; i < p.size(); ++i) {
        p[i].label = QString("C%1").arg(i + 1);
        p[i].pattern = false;
        p[i].media = {0, 0, 300, 200};
    }
    auto grey_picture = [](int components) {
        FixturePage::Image im;
        im.width = 4;
        im.height = 1;
        im.components = components;
        for (int v : {0, 80, 160, 240})
            im.samples += std::string(static_cast<size_t>(components), static_cast<char>(v));
        return im;
    };
    // 1: black text and tints of black from 0 to 100 %.
    p[0].content = "BT /F1 12 Tf 0 0 0 1 k 20 170 Td (Black text) Tj ET\n";
    for (int t = 0; t <= 10; ++t)
        p[0].content += QString("0 0 0 %1 k %2 20 20 40 re f\n").arg(t / 10.0).arg(20 + t * 24).toStdString();
    // 2: a 2 % cyan tint.
    p[1].content = "0.02 0 0 0 k 20 20 260 60 re f\n";
    // 3: a grey picture; 4: a picture of equal red, green and blue.
    p[2].image = grey_picture(1);
    p[2].content = "q 200 0 0 50 50 20 cm /Im1 Do Q\n";
    p[3].image = grey_picture(3);
    p[3].content = "q 200 0 0 50 50 20 cm /Im1 Do Q\n";
    // 5: a thin cyan line.
    p[4].content = "1 0 0 0 K 0.25 w 20 40.3 m 280 40.3 l S\n";
    // 6: nothing but the black label.
    // 7: a colour picture.
    p[6].image = FixturePage::Image{2, 1, 3, std::string("\xff\x00\x00\x00\x00\xff", 6)};
    p[6].content = "q 100 0 0 50 50 20 cm /Im1 Do Q\n";
    // 8: a spot colour.
    p[7].spot = true;
    p[7].content = "/CS1 cs 1 scn 20 20 100 40 re f\n";
    // 9: grey in RGB and in grey.
    p[8].content = "0.5 0.5 0.5 rg 20 20 100 40 re f 0.3 g 150 20 100 40 re f\n";
    return p;
}

// The last word of each page's text: its label.
QStringList tags(const QString& file) {
    QStringList out;
    for (const QString& l : page_labels(file)) out << l.section(u' ', -1);
    return out;
}

TEST_F(PageTool, SeparationSendsEveryPageToThePressOfItsInks) {
    const QString in = fixture("leaflet.pdf", press_pages());
    struct Case {
        bool back;
        std::vector<int64_t> black, colour;
    };
    const Case cases[] = {
        // Pages 2, 5, 7 and 8 carry colour.
        {false, seq({1, 3, 4, 6, 9}), seq({2, 5, 7, 8})},
        {true, seq({3, 4, 9}), seq({1, 2, 5, 6, 7, 8})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back ? "with backs" : "single pages");
        captions.clear();
        const pdf_tools::JobOutcome r = pg::separate(engine, in, c.back, {in}, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        const QString black = path("leaflet_Black.pdf"), colour = path("leaflet_Color.pdf");
        EXPECT_EQ(r.outputs, (QStringList{black, colour}));
        EXPECT_EQ(tags(black), labels_of("C", c.black));
        EXPECT_EQ(tags(colour), labels_of("C", c.colour));
        EXPECT_TRUE(testsupport::qpdf_check(black));
        EXPECT_TRUE(testsupport::qpdf_check(colour));
        // The output pages are the input's, content and all.
        for (size_t k = 0; k < c.colour.size(); ++k)
            EXPECT_EQ(testsupport::page_content(colour, int(k + 1)), testsupport::page_content(in, int(c.colour[k])));
        EXPECT_EQ(captions, (QStringList{"Reading leaflet.pdf", "Separating Black pages in leaflet.pdf",
                                         "Separating Color pages in leaflet.pdf"}));
        expect_engine_clear();
    }
    // The bar counts the pages judged, up to all 9.
    EXPECT_EQ(maxima.mid(0, 1), QList<int64_t>{9});
    EXPECT_TRUE(steps.contains(9));
    EXPECT_GT(yields, 0);
}

TEST_F(PageTool, APageTooCostlyToRenderCountsAsColour) {
    // Page 2 draws a picture that would keep the renderer busy for minutes.
    const QString in = path("huge.pdf");
    ASSERT_TRUE(testsupport::write_file(in, testsupport::huge_picture_pdf("xobject", true)));
    const pdf_tools::JobOutcome r = pg::separate(engine, in, false, {in}, hooks());
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    EXPECT_EQ(testsupport::page_count(path("huge_Black.pdf")), 1);
    EXPECT_EQ(testsupport::page_count(path("huge_Color.pdf")), 1);
    EXPECT_EQ(testsupport::page_content(path("huge_Color.pdf"), 1), testsupport::page_content(in, 2));
}

TEST_F(PageTool, ALongInputIsJudgedInRunsAndKeepsItsOrder) {
    std::vector<int64_t> black, colour;
    const QString in = long_input(black, colour);
    const pdf_tools::JobOutcome r = pg::separate(engine, in, false, {in}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(page_labels(path("long_Black.pdf")), labels_of("L", black));
    EXPECT_EQ(page_labels(path("long_Color.pdf")), labels_of("L", colour));
    EXPECT_EQ(maxima.front(), 130);
    EXPECT_TRUE(steps.contains(130));
}

// The input is read once for the whole job: its pages are judged from the
// parse that the outputs are copied from, so a file put in its place while
// the job runs changes neither the judgement nor the outputs.
TEST_F(PageTool, TheSeparationReadsItsInputOnce) {
    std::vector<int64_t> black, colour;
    const QString in = long_input(black, colour);
    const QString grey = numbered("grey.pdf", "G", 130);
    pdf_tools::JobHooks h = hooks();
    h.caption = [&](const QString& c) {
        captions << c;
        // Once the input is read: every page now black and white.
        if (c.startsWith("Separating Black")) {
            ASSERT_TRUE(QFile::remove(in));
            ASSERT_TRUE(QFile::rename(grey, in));
        }
    };
    const pdf_tools::JobOutcome r = pg::separate(engine, in, false, {in}, h);
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    EXPECT_EQ(page_labels(path("long_Black.pdf")), labels_of("L", black));
    EXPECT_EQ(page_labels(path("long_Color.pdf")), labels_of("L", colour));
}

TEST_F(PageTool, AllBlackPagesStillReplaceAStaleColourOutput) {
    std::vector<FixturePage> grey = testsupport::numbered_pages("M", 3);
    for (FixturePage& p : grey) p.pattern = false;
    const QString mono = fixture("mono.pdf", grey);
    const QString stale = path("mono_Color.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(stale, "OLD", 2));
    const pdf_tools::JobOutcome r = pg::separate(engine, mono, true, {mono}, hooks());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(page_labels(path("mono_Black.pdf")), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(testsupport::page_count(stale), 0);
    EXPECT_TRUE(testsupport::qpdf_check(stale));
}

// A page is judged as it prints: its content and the annotations a print
// shows. A printable annotation or form field gives its colour to a page of
// black content, one printed but not shown on screen too; one not printed,
// hidden, or on a layer the file hides gives none. With backs, a sheet whose
// back's colour is an annotation goes whole to the colour press.
TEST_F(PageTool, SeparationJudgesAPageWithTheAnnotationsItPrints) {
    using A = testsupport::ColourAnnotation;
    const QString in = path("annotated.pdf");
    ASSERT_TRUE(testsupport::write_file(
        in, testsupport::colour_annotations_pdf({A::None, A::Printed, A::Field, A::NotPrinted, A::PrintedNotViewed,
                                                 A::Hidden, A::OnHiddenLayer, A::HiddenByMembership,
                                                 A::OnShownLayer})));
    struct Case {
        bool back;
        std::vector<int64_t> black, colour;
    };
    const Case cases[] = {
        {false, seq({1, 4, 6, 7, 8}), seq({2, 3, 5, 9})},
        {true, seq({7, 8}), seq({1, 2, 3, 4, 5, 6, 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back ? "with backs" : "single pages");
        const pdf_tools::JobOutcome r = pg::separate(engine, in, c.back, {in}, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        EXPECT_EQ(page_labels(path("annotated_Black.pdf")), labels_of("A", c.black));
        EXPECT_EQ(page_labels(path("annotated_Color.pdf")), labels_of("A", c.colour));
    }
}

// A page is judged by the picture Poppler renders of it as it prints, even
// where that picture is cheaper to foresee than to render. Poppler draws no
// page of more annotations than it takes on a page, and only the printed
// annotations count toward that: such a page whose every mark is an exact
// grey is black and white all the same, and one with any other mark is
// colour.
TEST_F(PageTool, SeparationJudgesACrowdedPageAsItsRenderDoes) {
    using P = testsupport::CrowdedPage;
    const std::vector<P> pages = {
        {10001, 0, 0},  // more than Poppler draws on a page, all grey
        {10000, 60, 0}, // as many printed, and green ones not printed
        {2000, 0, 1},   // one green among thousands of grey ones
        {0, 0, 0},      // black text alone
        {10001, 0, 1},  // more than Poppler draws, one of them green
    };
    const QString in = path("crowded.pdf");
    ASSERT_TRUE(testsupport::write_file(in, testsupport::crowded_pages_pdf(pages)));
    // What the full render of each page as it prints says, where Poppler
    // draws one.
    const std::vector<int64_t> black = seq({1, 2, 4}), colour = seq({3, 5});
    {
        pdf::PdfEngine e;
        ASSERT_GE(e.OpenImportFile(in), 0);
        for (int64_t p = 1; p <= static_cast<int64_t>(pages.size()); ++p) {
            const QImage shown = pdf::PdfEngine::RenderPageCopy(e.InPageCopy(p));
            // The cases are what they are meant to be: pages 1 and 5 alone
            // give no picture.
            EXPECT_EQ(shown.isNull(), p == 1 || p == 5) << p;
            if (!shown.isNull()) EXPECT_EQ(pg::black_and_white(shown), p != 3) << p;
        }
    }
    const pdf_tools::JobOutcome r = pg::separate(engine, in, false, {in}, hooks());
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    const QString black_out = path("crowded_Black.pdf"), colour_out = path("crowded_Color.pdf");
    ASSERT_TRUE(testsupport::qpdf_check(black_out));
    ASSERT_TRUE(testsupport::qpdf_check(colour_out));
    // Each output's pages, by the label their content draws.
    auto labels = [](const QString& file) {
        QPDF q;
        q.processFile(file.toStdString().c_str());
        std::vector<int64_t> out;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
            Pl_Buffer buf("content");
            page.pipeContents(&buf);
            const std::unique_ptr<Buffer> b(buf.getBuffer());
            const QString text = QString::fromLatin1(reinterpret_cast<const char*>(b->getBuffer()),
                                                     static_cast<qsizetype>(b->getSize()));
            out.push_back(QRegularExpression("\\(K(\\d+)\\)").match(text).captured(1).toLongLong());
        }
        return out;
    };
    EXPECT_EQ(labels(black_out), black);
    EXPECT_EQ(labels(colour_out), colour);
    // The bar still counts every page judged.
    EXPECT_TRUE(steps.contains(static_cast<int64_t>(pages.size())));
}

// A page whose every mark is an exact grey is known to be black and white
// without a render; every other page is judged by its render as before,
// each as Poppler's full render of the page as it prints judges it: colour
// in one appearance among a thousand grey ones, grey under blend modes,
// opacity and soft masks (whose groups may hold colour: they only mask),
// colour content covered by grey annotations, near-black content that a
// grey annotation's blend mode brightens into colour, a faint colour that
// a thousand stacked copies of one appearance make plain, colour that only
// hidden or unprinted annotations carry, content a reader splits into a
// colour operator, a colour space that a form's resources rename.
TEST_F(PageTool, SeparationForeseesOnlyWhatTheRenderWouldSay) {
    using P = testsupport::PaintedPage;
    const std::string grey_rects = "0.4 g 0 0 3 3 re f";
    const std::vector<P> pages = {
        // 1: one green among a thousand grey.
        {"", "", grey_rects, "", 1000, 4, P::Lay::Grid, "", "", "0 0.7 0 rg 0 0 3 3 re f"},
        // 2: greys through a blend mode, opacity and a soft mask.
        {"0.5 0.5 0.5 rg 30 30 80 80 re f", "", "/G0 gs /DeviceRGB cs 0.2 0.2 0.2 sc 0 0 3 3 re f",
         "/ExtGState << /G0 << /BM /Difference /ca 0.6 /CA 0.6 /SMask << /S /Luminosity /G MASK >> >> >>", 1000,
         4, P::Lay::Grid, "1 0 0 rg 0 0 200 200 re f"},
        // 3: a green square covered by an opaque grey annotation.
        {"0 0.6 0 rg 40 40 100 100 re f", "", "0.5 g 0 0 200 200 re f", "", 1, 4, P::Lay::WholePage},
        // 4: black in CMYK brightened by a grey colour dodge.
        {"0 0 0 1 k 20 20 160 120 re f", "", "/G0 gs 0.8 g 0 0 200 200 re f",
         "/ExtGState << /G0 << /BM /ColorDodge >> >>", 1, 4, P::Lay::WholePage},
        // 5: a faint green, a thousand times over one spot.
        {"", "", "/G0 gs 0 1 0 rg 0 0 3 3 re f", "/ExtGState << /G0 << /ca 0.02 >> >>", 1000, 4, P::Lay::OneSpot},
        // 6: green annotations hidden, then green ones not printed.
        {"", "", "0 0.7 0 rg 0 0 3 3 re f", "", 500, 6},
        {"", "", "0 0.7 0 rg 0 0 3 3 re f", "", 500, 0},
        // 8: red written without a space before its operator.
        {"1 0 0rg 20 20 60 60 re f", "", "", "", 0},
        // 9: a form's own colour space named /DeviceGray, an indexed green.
        {"", "", "/DeviceGray cs 1 sc 0 0 3 3 re f",
         "/ColorSpace << /DeviceGray [/Indexed /DeviceRGB 1 <00000000FF00>] >>", 200},
        // 10: forms in forms, a grey picture, a stencil.
        {"q /Fm Do Q", "/XObject << /Fm FORM >>", "", "", 0, 4, P::Lay::Grid,
         "", "0.3 g q 100 0 0 40 20 20 cm /Im Do Q 20 80 50 50 re f"},
    };
    const QString in = path("painted.pdf");
    ASSERT_TRUE(testsupport::write_file(in, testsupport::painted_pages_pdf(pages)));
    std::vector<int64_t> black, colour, foreseen;
    {
        pdf::PdfEngine e;
        ASSERT_GE(e.OpenImportFile(in), 0);
        for (int64_t p = 1; p <= static_cast<int64_t>(pages.size()); ++p) {
            (pg::black_and_white(pdf::PdfEngine::RenderPageCopy(e.InPageCopy(p))) ? black : colour).push_back(p);
            if (e.InPageGrey(p)) foreseen.push_back(p);
        }
    }
    EXPECT_EQ(black, seq({2, 3, 6, 7, 10}));
    EXPECT_EQ(colour, seq({1, 4, 5, 8, 9}));
    // Only pages of exact greys are foreseen.
    EXPECT_EQ(foreseen, seq({2, 6, 7, 10}));
    const pdf_tools::JobOutcome r = pg::separate(engine, in, false, {in}, hooks());
    ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
    const QString black_out = path("painted_Black.pdf"), colour_out = path("painted_Color.pdf");
    ASSERT_TRUE(testsupport::qpdf_check(black_out));
    ASSERT_TRUE(testsupport::qpdf_check(colour_out));
    EXPECT_EQ(tags(black_out), labels_of("P", black));
    EXPECT_EQ(tags(colour_out), labels_of("P", colour));

    // A form that asks shows what readers build for its fields, not what
    // it stores (black text): a field whose text is green, one on a green
    // ground, one of black text.
    testsupport::FormField green_text, green_ground, black_text;
    green_text.value = green_ground.value = black_text.value = "Value";
    green_text.colour = "0 0.6 0 rg";
    green_ground.extra = "/MK << /BG [0 0.6 0] >>";
    struct Form {
        testsupport::FormField field;
        bool asks, colour;
    };
    const Form forms[] = {{green_text, true, true},    {green_text, false, false}, {green_ground, true, true},
                          {green_ground, false, false}, {black_text, true, false}};
    for (const Form& f : forms) {
        SCOPED_TRACE(f.field.colour + f.field.extra + (f.asks ? " asking" : " stored"));
        const QString form = path("form.pdf");
        ASSERT_TRUE(testsupport::write_file(form, testsupport::form_pdf(std::vector<testsupport::FormField>(300, f.field), f.asks)));
        bool rendered_colour = false;
        {
            pdf::PdfEngine e;
            ASSERT_GE(e.OpenImportFile(form), 0);
            rendered_colour = !pg::black_and_white(pdf::PdfEngine::RenderPageCopy(e.InPageCopy(1)));
            // Every grey one is foreseen.
            EXPECT_EQ(e.InPageGrey(1), !f.colour);
        }
        EXPECT_EQ(rendered_colour, f.colour);
        const pdf_tools::JobOutcome out = pg::separate(engine, form, false, {form}, hooks());
        ASSERT_TRUE(out.ok) << out.messages.join("; ").toStdString();
        EXPECT_EQ(testsupport::page_count(path("form_Color.pdf")), f.colour ? 1 : 0);
        EXPECT_EQ(testsupport::page_count(path("form_Black.pdf")), f.colour ? 0 : 1);
    }
}

// A page whose annotations mostly share one appearance is foreseen as its
// render judges it, each appearance looked at once: a picture too costly to
// render, in the one appearance among them that differs or in a state an
// appearance is not in, makes the render refuse the page (colour) however
// many annotations share the grey one.
TEST_F(PageTool, AnnotationsSharingAnAppearanceAreJudgedAsTheRenderJudgesThem) {
    struct Case {
        const char* how;
        bool grey;
    };
    for (const Case& c : {Case{"grey", true}, Case{"own", false}, Case{"state", false}, Case{"shared-states", false}}) {
        SCOPED_TRACE(c.how);
        const QString in = path(QStringLiteral("shared-%1.pdf").arg(c.how));
        ASSERT_TRUE(testsupport::write_file(in, testsupport::shared_appearances_pdf(c.how)));
        {
            pdf::PdfEngine e;
            ASSERT_GE(e.OpenImportFile(in), 0);
            EXPECT_EQ(pg::black_and_white(pdf::PdfEngine::RenderPageCopy(e.InPageCopy(1))), c.grey);
            EXPECT_EQ(e.InPageGrey(1), c.grey);
        }
        const pdf_tools::JobOutcome r = pg::separate(engine, in, false, {in}, hooks());
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        EXPECT_EQ(testsupport::page_count(path(QStringLiteral("shared-%1_Black.pdf").arg(c.how))), c.grey ? 1 : 0);
        EXPECT_EQ(testsupport::page_count(path(QStringLiteral("shared-%1_Color.pdf").arg(c.how))), c.grey ? 0 : 1);
    }
}

// A form of many widgets reversed as the window asks: its objects are
// written at the end on the writer's own threads (the tool's engine has no
// pool), and the file is the same byte for byte as one written by the
// tool's thread alone.
TEST_F(PageTool, AFormOfManyWidgetsIsWrittenAsByOneThread) {
    const QString in = path("many.pdf");
    ASSERT_TRUE(testsupport::write_file(in, testsupport::one_field_many_widgets_pdf(1500, true)));
    const int own = pdf::DocWriter::own_threads();
    ASSERT_GT(own, 0);
    std::vector<QByteArray> written;
    for (const int threads : {0, own}) {
        SCOPED_TRACE(threads);
        pdf::DocWriter::set_own_threads(threads);
        const pdf_tools::JobOutcome r = pg::select_pages(engine, in, "r", {}, {in}, hooks());
        pdf::DocWriter::set_own_threads(own);
        ASSERT_TRUE(r.ok) << r.messages.join("; ").toStdString();
        const QString out = path("many" + pg::output_suffix("r"));
        EXPECT_TRUE(testsupport::qpdf_check(out));
        written.push_back(testsupport::read_file(out));
        ASSERT_TRUE(QFile::remove(out));
    }
    EXPECT_TRUE(written[0] == written[1]);
    EXPECT_EQ(pdf::DocWriter::jobs_alive(), 0);
}

}  // namespace
}  // namespace pdftools_test
