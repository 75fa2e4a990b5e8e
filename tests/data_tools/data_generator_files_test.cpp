/*
 * Runs the data tools that work on whole text files (collate, split, row wise, append, interleave,
 * line to tab, tab to line, number to tab) on small inputs and compares the bytes and the message
 * of each run. A test writes its inputs with put, calls the tool, then reads the result back with
 * get or lists the folder with items. Names such as in.txt and out.txt are reused within a test,
 * so a check belongs to the run just before it. Refusals and failed writes are checked on disk
 * too: no new output appears and what stood there stays. The last tests send bytes of two
 * encodings and input from pipes through the same tools.
 */
#include "data_tools/data_generator_engine.h"

#include "data_tools_fixture.h"
#include "platform/files/held_folder.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "support/other_user.h"
#include "support/pipes.h"

namespace {

using namespace data_tools;

// The base supplies the folder the tests work in: put writes a file there and returns its path,
// path only names one, and exists, get and items look at what a tool left.
class FileTools : public dgtest::Folder {
protected:
    // The line feed goes between records and not after the last, so records(3) is "r1\nr2\nr3" and
    // a record's number is also its place in the input. That makes the expected orders below easy
    // to follow.
    static QByteArray records(int n, const char* stem = "r") {
        QByteArray out;
        for (int i = 1; i <= n; ++i) out += (i > 1 ? "\n" : "") + QByteArray(stem) + QByteArray::number(i);
        return out;
    }
    // Rewrites in.txt on each call and leaves out.txt alone, so a refusal test can still tell
    // whether collate created it. The two sizes stay text because reading them as numbers is part
    // of what is tested.
    Result collate_run(const QByteArray& input, const QString& c, const QString& p, bool page_wise,
                       bool heading = false) {
        CollateOptions o;
        o.input = put("in.txt", input);
        o.output = path("out.txt");
        o.cards_page = c;
        o.pages_set = p;
        o.page_wise = page_wise;
        o.heading = heading;
        return collate(o);
    }
};

// The success message of the tools that write out.txt. Collate may add a warning to it after a CR,
// so the tests compare the whole text and an unexpected warning fails them too.
const QString created = "Data file out.txt created.";

// A set is c cards by p pages, and neighbours on a page lie p records apart, so each cut stack
// runs in order. With c = 3 and p = 2, r1 to r6 give the pages r1 r3 r5 and r2 r4 r6. The last set
// uses only the n pages its records need, n being the rest divided by c and rounded up: r7 and r8
// need one page, and n below p brings the warning. Unfilled cells are still written as empty ones,
// and no line end follows the last cell.
TEST_F(FileTools, CollateForCutAndStack) {
    struct Case {
        const char* name;
        QByteArray input;
        const char *c, *p;
        bool page_wise, heading;
        QByteArray expected;
        QString message;
    } cases[] = {
        {"short last set, page wise", records(8), "3", "2", true, false, "r1\tr3\tr5\nr2\tr4\tr6\nr7\tr8\t",
         created + "\rWarning : Last set has only 1 pages."},
        {"short last set, a record a line", records(8), "3", "2", false, false, "r1\nr3\nr5\nr2\nr4\nr6\nr7\nr8\n",
         created + "\rWarning : Last set has only 1 pages."},
        {"last set of full pages", records(5), "2", "3", true, false, "r1\tr4\nr2\tr5\nr3\t", created},
        {"last set of full pages, lines", records(5), "2", "3", false, false, "r1\nr4\nr2\nr5\nr3\n", created},
        {"whole sets", records(8), "2", "2", true, false, "r1\tr3\nr2\tr4\nr5\tr7\nr6\tr8", created},
        {"one by one", records(3), "1", "1", true, false, "r1\nr2\nr3", created},
        {"one by one, lines", records(3), "1", "1", false, false, "r1\nr2\nr3", created},
        {"fractions dropped", records(4), "2.5", "2.9", true, false, "r1\tr3\nr2\tr4", created},
        {"heading as read", "Name\tNo\n" + records(2), "2", "1", true, true, "Name\tNo\nr1\tr2", created},
        {"heading before the first record", "H\n" + records(2), "1", "2", false, true, "H\nr1\nr2", created},
        {"empty input, heading", "", "2", "2", true, true, "\n", created},
        {"empty input", "", "2", "2", true, false, "", created},
        {"records with tabs move whole", "a\t1\r\nb\t2\r\nc\t3\r\nd\t4\r\n", "2", "2", true, false, "a\t1\tc\t3\nb\t2\td\t4", created},
        // One set, the last: n = 4 = p, no warning; the empty cell ends page 4.
        {"unfilled cell at the end", records(7), "2", "4", false, false, "r1\nr5\nr2\nr6\nr3\nr7\nr4\n", created},
    };
    for (const Case& c : cases) {
        const Result r = collate_run(c.input, c.c, c.p, c.page_wise, c.heading);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(get("out.txt"), c.expected) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
    // A short last set of two pages, dealt card by card again.
    const Result r = collate_run(records(10), "3", "3", true);
    EXPECT_EQ(r.message, created + "\rWarning : Last set has only 1 pages.");
    EXPECT_EQ(get("out.txt"), "r1\tr4\tr7\nr2\tr5\tr8\nr3\tr6\tr9\nr10\t\t");
    // Thirteen records leave four after the first set of nine. Four at three a page need two
    // pages, so the step in the last set is 2 instead of 3: r10 and r12 share a page, then r11 and
    // r13, each page with an empty third cell.
    collate_run(records(13), "3", "3", true);
    EXPECT_EQ(get("out.txt"), "r1\tr4\tr7\nr2\tr5\tr8\nr3\tr6\tr9\nr10\tr12\t\nr11\tr13\t");
}

TEST_F(FileTools, CollateRefusesBeforeTouchingAnything) {
    struct {
        const char *c, *p, *message;
    } refusals[] = {
        {"0", "1", "Cards / Page should be at least 1."},
        {"", "1", "Cards / Page should be at least 1."},
        {"-3", "1", "Cards / Page should be at least 1."},
        {"2", "abc", "Pages / Set should be at least 1."},
        {"1001", "1000", "A set (Cards / Page x Pages / Set) can hold at most 1,000,000 records."},
    };
    // check_collate must give the same words as collate itself, so a caller can ask before
    // running. The last pair makes 1,001,000 records a set, just over the limit; text that is no
    // number is refused like zero.
    for (const auto& c : refusals) {
        EXPECT_EQ(check_collate(c.c, c.p), c.message);
        const Result r = collate_run(records(3), c.c, c.p, false);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(exists("out.txt"));
    }
    // Exactly 1,000,000 records a set is still allowed; the limit is inclusive.
    EXPECT_TRUE(check_collate("1000", "1000").isEmpty());

    CollateOptions o;
    // Input and output are one path here. The refusal has to come before the output is opened for
    // writing, or the input would be lost; the check on in.txt below proves it kept its bytes.
    o.input = o.output = put("in.txt", "a\nb");
    Result r = collate(o);
    EXPECT_EQ(r.message, "The output file must differ from the input files.");
    EXPECT_EQ(get("in.txt"), "a\nb");
    o.input = path("missing.txt");
    o.output = path("out.txt");
    r = collate(o);
    EXPECT_EQ(r.message, "Unable to read missing.txt\rNo such file or directory");
    EXPECT_FALSE(exists("out.txt"));
}

// Ten records at three a file make 3 + 3 + 3 + 1, hence four files. The heading is not counted as
// a record and is repeated at the top of each file. The folder is named after the input without
// its extension and stands beside it.
TEST_F(FileTools, SplitIntoNumberedFiles) {
    const QString in = put("cards.txt", "Name\tNo\n" + records(10));
    SplitOptions o;
    o.input = in;
    o.per_file = "3";
    o.heading = true;
    Result r = split_file(o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, "cards.txt split into 4 files.");
    EXPECT_EQ(r.files, 4);
    const QString folder = "Split Files from cards";
    EXPECT_EQ(split_folder(in), path(folder));
    EXPECT_EQ(items(folder), (QStringList{"cards_001.txt", "cards_002.txt", "cards_003.txt", "cards_004.txt"}));
    EXPECT_EQ(get(folder + "/cards_001.txt"), "Name\tNo\nr1\nr2\nr3");
    EXPECT_EQ(get(folder + "/cards_004.txt"), "Name\tNo\nr10");

    // One record a file, no heading; a whole multiple of q.
    o.per_file = "1";
    o.heading = false;
    // An input without an extension still gives parts that end in .txt.
    put("list", records(2));
    o.input = path("list");
    EXPECT_EQ(split_file(o).message, "list split into 2 files.");
    EXPECT_EQ(get("Split Files from list/list_001.txt"), "r1");
    // The fraction is dropped, as in collate: 2.7 means two records a file, so the second file
    // starts at r3.
    o.per_file = "2.7";
    put("even.txt", records(4));
    o.input = path("even.txt");
    EXPECT_TRUE(split_file(o).ok);
    EXPECT_EQ(get("Split Files from even/even_002.txt"), "r3\nr4");

    // An input of a heading alone: the folder, no file.
    put("head.txt", "H\n");
    o.input = path("head.txt");
    o.heading = true;
    r = split_file(o);
    EXPECT_EQ(r.message, "head.txt split into 0 files.");
    EXPECT_TRUE(exists("Split Files from head"));
    EXPECT_TRUE(items("Split Files from head").isEmpty());

    // The thousandth file.
    put("many.txt", records(1000));
    o.input = path("many.txt");
    o.per_file = "1";
    o.heading = false;
    EXPECT_EQ(split_file(o).message, "many.txt split into 1000 files.");
    EXPECT_EQ(get("Split Files from many/many_999.txt"), "r999");
    EXPECT_EQ(get("Split Files from many/many_1000.txt"), "r1000");
}

// With include_start a part is named by the first field of its first record. A name already used
// in this split gets a suffix, so the second 501 becomes jobs_501_2.txt. A field that cannot serve
// in a file name, here one with a slash and one of 300 letters, falls back to the part's running
// number: these are the fourth and fifth parts, hence 004 and 005. The field ".." is kept, since
// between "jobs_" and ".txt" it is an ordinary name.
TEST_F(FileTools, SplitNamedByStartNumberNeverReplacesAFile) {
    SplitOptions o;
    o.include_start = true;
    o.per_file = "3";
    o.input = put("jobs.txt",
                  "501\ta\n502\tb\n503\tc\n504\td\n505\n506\n"
                  "501\tagain\nx\ny\n"
                  "a/b\tc\n1\n2\n"
                  + QByteArray(300, 'L') + "\t\n3\n4\n"
                  + "..\n5\n6\n");
    const Result r = split_file(o);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "jobs.txt split into 6 files.");
    EXPECT_EQ(items("Split Files from jobs"),
              (QStringList{"jobs_...txt", "jobs_004.txt", "jobs_005.txt", "jobs_501.txt", "jobs_501_2.txt",
                           "jobs_504.txt"}));
    EXPECT_EQ(get("Split Files from jobs/jobs_501.txt"), "501\ta\n502\tb\n503\tc");
    EXPECT_EQ(get("Split Files from jobs/jobs_501_2.txt"), "501\tagain\nx\ny");
    EXPECT_EQ(get("Split Files from jobs/jobs_004.txt"), "a/b\tc\n1\n2");
    EXPECT_TRUE(get("Split Files from jobs/jobs_005.txt").startsWith("LLL"));
    EXPECT_FALSE(exists("a"));  // nothing outside the folder
}

// A file of the split that cannot be written stops the split with its
// name; nothing of it is left, under the folder's name or beside it.
TEST_F(FileTools, ASplitFileThatCannotBeWrittenStopsTheSplit) {
    SplitOptions o;
    // Only the third record is longer than the limit of 4096 bytes set below, so two parts are
    // written before the failure. The result must still report no files, and the folder must hold
    // the input alone.
    o.input = put("big.txt", "r1\nr2\n" + QByteArray(8192, 'x') + "\nr4");
    o.per_file = "1";
    o.heading = false;
    Result r;
    {
        // The inner block ends the life of the limit before the results are examined.
        dgtest::FileSizeLimit limit(4096);
        r = split_file(o);
    }
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to write big_003.txt");
    EXPECT_EQ(r.files, 0);
    EXPECT_EQ(items(), QStringList{"big.txt"});
}

// A folder that comes to the split's free name while the split runs is no
// one's to replace: the split stops, and that folder stays as it came.
TEST_F(FileTools, AFolderMadeMeanwhileAtTheNameIsNotReplaced) {
    SplitOptions o;
    o.input = put("late.txt", records(9000));
    o.per_file = "1000";
    // The function passed as second argument is called while the split is at work. It puts a
    // folder with a file at the final name, which was free when the split began, so the clash can
    // only be noticed when the finished parts are to take that name.
    const Result r = split_file(o, [&] { put("Split Files from late/theirs.txt", "made meanwhile"); });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to write Split Files from late");
    EXPECT_EQ(items("Split Files from late"), QStringList{"theirs.txt"});
    EXPECT_EQ(get("Split Files from late/theirs.txt"), "made meanwhile");
    EXPECT_EQ(items(), (QStringList{"Split Files from late", "late.txt"}));
}

// In a folder another user may write in, that user acting at every step
// of a split answered "yes" to replacing the earlier split (after the
// window asked, after the answer, as the hidden folder appears, between
// its files, before and after each rename, as the old folder is deleted),
// with every move their rights allow, with and without name exchange, all
// may write or a group: nothing of the user's but the earlier split loses
// or gains anything, and the earlier split goes only where the split says
// it replaced it.
TEST_F(FileTools, TheOtherUserAtEveryStepTakesNothingOfTheUsers) {
    const testsupport::TempHome home;  // the key's state folder
    // Taking on another user's identity needs root, so an ordinary run skips this test instead of
    // failing it.
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    dialogs::ScriptedDialogs dialogs;  // what the deletion shows
    // The lambda is one complete job: it lays the input, answers the question, splits and reports
    // how it ended. Four records at two a file give exactly the two names listed here.
    testsupport::every_move_at_every_step(
        "Split Files from x", {"x_001.txt", "x_002.txt"}, [&](const testsupport::SharedJob& laid) {
            SplitOptions o;
            o.input = laid.file("x.txt");
            EXPECT_TRUE(testsupport::write_file(o.input, records(4)));
            o.per_file = "2";
            // As the window does: the question is about what stands there
            // when it is asked; the split runs once it is answered.
            o.agreed = files::entry_id(split_folder(o.input));
            o.replace = true;
            o.remove_old = [](const files::FoundEntry& old) { return Module1::del_folder(old); };
            files::watch_step("answered");
            const Result r = split_file(o);
            // Shown dialogs, notes and the final message are joined, so the claims of the split
            // can be compared with what is on the disk. The dialogs are then cleared, or the next
            // run of the lambda would report these messages again.
            testsupport::FolderJobEnd end{r.ok, false, dialogs.messages() + r.notes + QStringList{r.message}};
            dialogs.clear();
            for (const QString& n : r.notes)
                if (n.startsWith("Unable to delete ")) end.left = true;
            return end;
        });
}

TEST_F(FileTools, SplitRefusals) {
    for (const char* q : {"0", "", "-1", "abc"}) {
        SplitOptions o;
        o.input = put("in.txt", "a\nb");
        o.per_file = q;
        const Result r = split_file(o);
        EXPECT_EQ(r.message, "Cards / File should be at least 1.");
        EXPECT_EQ(check_split(q), "Cards / File should be at least 1.");
        EXPECT_FALSE(exists("Split Files from in"));
    }
    SplitOptions o;
    o.input = path("missing.txt");
    EXPECT_EQ(split_file(o).message, "Unable to read missing.txt\rNo such file or directory");
    EXPECT_FALSE(exists("Split Files from missing"));

    // Something at the folder's name that the split was not let replace:
    // it stays, and nothing is written.
    o.input = put("in.txt", "a\nb");
    put("Split Files from in/mine.txt", "kept");
    const Result r = split_file(o);
    EXPECT_FALSE(r.ok);
    // An occupied name without leave to replace counts as cancelled: ok is false but the message
    // is empty, unlike the refusals above, which explain themselves.
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(items("Split Files from in"), QStringList{"mine.txt"});
    EXPECT_EQ(items(), (QStringList{"Split Files from in", "in.txt"}));
}

// Both tools take line k of each input on pass k and go on until the longest input ends; a shorter
// one then supplies empty cells, as in "a3\t". A final line end starts no further line. For
// row_wise the separator is trimmed first, and an empty one means TAB.
TEST_F(FileTools, RowWiseAndInterleave) {
    const QString a = put("a.txt", "a1\na2\na3\n");
    const QString b = put("b.txt", "b1\r\nb2");
    const QString out = path("out.txt");
    struct Case {
        const char* name;
        QStringList inputs;
        const char* csv;
        QByteArray expected;
    } cases[] = {
        {"tab", {a, b}, "", "a1\tb1\na2\tb2\na3\t"},
        {"other order", {b, a}, "", "b1\ta1\nb2\ta2\n\ta3"},
        {"semicolon", {a, b}, ";", "a1;b1\na2;b2\na3;"},
        {"blanks mean tab", {a, b}, "   ", "a1\tb1\na2\tb2\na3\t"},
        {"trimmed separator", {a, b}, ", ", "a1,b1\na2,b2\na3,"},
        {"longer separator", {a, b}, ";;", "a1;;b1\na2;;b2\na3;;"},
        {"one file", {put("gaps.txt", "x\n \ny\n")}, "", "x\ny"},
    };
    for (const Case& c : cases) {
        const Result r = row_wise(c.inputs, out, c.csv);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.message, created) << c.name;
        EXPECT_EQ(get("out.txt"), c.expected) << c.name;
    }
    // Blank passes: left out with TAB, bare separators with a comma; the
    // inputs stay in step.
    const QString x = put("x.txt", "x\n\ny"), p = put("p.txt", "p\n\nq");
    row_wise({x, p}, out, "");
    EXPECT_EQ(get("out.txt"), "x\tp\ny\tq");
    row_wise({x, p}, out, ",");
    EXPECT_EQ(get("out.txt"), "x,p\n,\ny,q");
    EXPECT_TRUE(row_wise({put("e1.txt", ""), put("e2.txt", "")}, out, "").ok);
    EXPECT_EQ(get("out.txt"), "");

    // Interleave joins with CR.
    const QString one = put("one.txt", "b1");
    interleave({a, one}, out);
    EXPECT_EQ(get("out.txt"), "a1\rb1\na2\r\na3\r");
    interleave({put("gaps.txt", "x\n \ny")}, out);
    EXPECT_EQ(get("out.txt"), "x\ny");
    interleave({x, p}, out);
    EXPECT_EQ(get("out.txt"), "x\rp\ny\rq");
    // Only a pass that is blank in all inputs is left out. Here x.txt has nothing on its second
    // line but full.txt has 2, so the row "\r2" is kept.
    interleave({x, put("full.txt", "1\n2\n3")}, out);
    EXPECT_EQ(get("out.txt"), "x\r1\n\r2\ny\r3");
}

// One line feed goes between two files whatever the first ends with, so "x\n" and "y\n" give an
// empty line between them and an empty first file gives a leading one. Line ends inside the files
// are copied, not converted.
TEST_F(FileTools, AppendFiles) {
    const QString out = path("out.txt");
    struct Case {
        const char* name;
        QByteArray first, second;
        QByteArray expected;
    } cases[] = {
        {"no final line ends", "x1\nx2", "y1\r\ny2", "x1\nx2\ny1\r\ny2"},
        {"first ends with a line end", "x\n", "y\n", "x\n\ny\n"},
        {"first empty", "", "y", "\ny"},
    };
    for (const Case& c : cases) {
        const Result r = append_files({put("1.txt", c.first), put("2.txt", c.second)}, out);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.message, created) << c.name;
        EXPECT_EQ(get("out.txt"), c.expected) << c.name;
    }
    QByteArray big;
    for (int i = 0; i < 200000; ++i) big += "line " + QByteArray::number(i) + "\r\n";
    // The old content must vanish: the tool appends its inputs to each other, not to an output
    // that already exists.
    put("out.txt", "replaced, not extended");
    EXPECT_TRUE(append_files({put("big.txt", big)}, out).ok);
    EXPECT_EQ(get("out.txt"), big);  // one file: an exact copy
}

TEST_F(FileTools, CombiningRefusesAnOutputAmongTheInputs) {
    const QString a = put("a.txt", "a"), b = put("b.txt", "b");
    // The unary plus turns each lambda into a plain function pointer. Without it the three lambdas
    // would have three different types and could not stand in one list.
    for (auto* tool : {+[](const QStringList& i, const QString& o) { return row_wise(i, o, ""); },
                       +[](const QStringList& i, const QString& o) { return append_files(i, o); },
                       +[](const QStringList& i, const QString& o) { return interleave(i, o); }}) {
        const Result r = tool({a, b}, b);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "The output file must differ from the input files.");
        EXPECT_EQ(get("b.txt"), "b");
        const Result missing = tool({a, path("gone.txt")}, path("out.txt"));
        EXPECT_EQ(missing.message, "Unable to read gone.txt\rNo such file or directory");
        EXPECT_FALSE(exists("out.txt"));
    }
    // A failing write leaves the old output whole.
    put("out.txt", "old output");
    // One input of 3 MiB fits under the limit of 4 MiB, but a row of two of them does not. The
    // input and the old output are written before the limit is set, so the only write that can
    // fail is the tool's.
    QByteArray big(3 << 20, 'q');
    const QString c = put("c.txt", big);
    dgtest::FileSizeLimit limit(4 << 20);
    const Result r = row_wise({c, c}, path("out.txt"), "");
    EXPECT_EQ(r.message, "Unable to write out.txt");
    EXPECT_EQ(get("out.txt"), "old output");
}

// A positive count fills rows with that many lines, blank ones included, and does not pad the last
// row. Text that is empty, zero or no number makes blank lines end the rows: "a\nb\n\nc\n \n\nd"
// gives the rows a b, c, an empty one and d. With -1 the whole file becomes one row, its blank
// lines kept as empty cells. The message reports the widest row.
TEST_F(FileTools, LineToTab) {
    struct Case {
        const char* name;
        QByteArray input;
        const char* v;
        QByteArray expected;
        const char* message;
    } cases[] = {
        {"rows of three", "a\nb\nc\nd\ne\nf\ng", "3", "a\tb\tc\nd\te\tf\ng", "in_tab.txt : Created with 3 rows and 3 columns."},
        {"blank lines end rows", "a\nb\n\nc\n \n\nd", "", "a\tb\nc\n\nd", "in_tab.txt : Created with 4 rows and 2 columns."},
        {"blank first line", " \nx", "0", "\nx", "in_tab.txt : Created with 2 rows and 1 columns."},
        {"blank last line", "a\n\n", "word", "a", "in_tab.txt : Created with 1 rows and 1 columns."},
        {"one row", "a\nb\n\nc", "-1", "a\tb\t\tc", "in_tab.txt : Created with 1 rows and 4 columns."},
        {"blank values count", "a\n\nb", "2", "a\t\nb", "in_tab.txt : Created with 2 rows and 2 columns."},
        {"empty input", "", "2", "", "in_tab.txt : Created with 0 rows and 0 columns."},
    };
    for (const Case& c : cases) {
        const Result r = line_to_tab(put("in.txt", c.input), c.v);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(get("in_tab.txt"), c.expected) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

// Each input line is a set, and each of its values becomes a line. Empty values are dropped unless
// blanks is on, but a set with nothing in it still writes one empty line, as in "a\n\nb". The
// separator option puts an empty line between sets, none after the last. The maximum counts lines
// written, not cells: "\tx\ty" has three cells and counts 2.
TEST_F(FileTools, TabToLine) {
    struct Case {
        const char* name;
        QByteArray input;
        bool blanks, separator;
        QByteArray expected;
        const char* message;
    } cases[] = {
        {"values one a line", "a\tb\tc\nd\t\tf", false, false, "a\nb\nc\nd\nf",
         "in_line.txt : Created with 2 sets of data.\rMaximum lines : 3"},
        {"line separator", "a\tb\tc\nd\t\tf", false, true, "a\nb\nc\n\nd\nf",
         "in_line.txt : Created with 2 sets of data.\rMaximum lines : 3"},
        {"blanks", "a\tb\tc\nd\t\tf", true, false, "a\nb\nc\nd\n\nf",
         "in_line.txt : Created with 2 sets of data.\rMaximum lines : 3"},
        {"a blank set", "a\n\t \nb", false, false, "a\n\nb", "in_line.txt : Created with 3 sets of data.\rMaximum lines : 1"},
        {"blank first value", "\tx\ty", false, false, "x\ny", "in_line.txt : Created with 1 sets of data.\rMaximum lines : 2"},
        {"empty input", "", false, false, "", "in_line.txt : Created with 0 sets of data.\rMaximum lines : 1"},
    };
    for (const Case& c : cases) {
        const Result r = tab_to_line(put("in.txt", c.input), c.blanks, c.separator);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(get("in_line.txt"), c.expected) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
}

// The whole line stays as first column and its characters follow, so "1205" makes five columns.
// Rows are not padded to the widest one, which the message reports. A line with no characters is
// still a row of one column.
TEST_F(FileTools, NumberToTab) {
    Result r = number_to_tab(put("serials.txt", "1205\n77"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(get("serials_tab.txt"), "1205\t1\t2\t0\t5\n77\t7\t7");
    EXPECT_EQ(r.message, "serials_tab.txt : Created with 2 rows and 5 columns.");
    // The literal is broken before the 1 because a hex escape takes in all hex digits that follow
    // it. The two bytes of the accented letter must come out as one cell, which makes three
    // columns with the whole line and the digit. The output name keeps only what precedes the
    // first dot.
    r = number_to_tab(put("a.b.txt", "\xC3\xA9" "1\n"));
    EXPECT_EQ(get("a_tab.txt"), "\xC3\xA9" "1\t\xC3\xA9\t1");
    EXPECT_EQ(r.message, "a_tab.txt : Created with 1 rows and 3 columns.");
    r = number_to_tab(put("e.txt", "\n\n"));
    EXPECT_EQ(get("e_tab.txt"), "\n");
    EXPECT_EQ(r.message, "e_tab.txt : Created with 2 rows and 1 columns.");
    r = number_to_tab(put("none.txt", ""));
    EXPECT_EQ(r.message, "none_tab.txt : Created with 0 rows and 0 columns.");
    EXPECT_EQ(number_to_tab(path("gone.txt")).message, "Unable to read gone.txt\rNo such file or directory");
}


// Files of UTF-8 (with its mark and CR LF) and of a single-byte encoding
// (Windows Latin 1, LF and CR) go through every file tool as their bytes
// stand: every byte of a line reaches the output unchanged, and the mark,
// no part of the text, none.
TEST_F(FileTools, Utf8AndSingleByteFilesPassByteForByte) {
    const QByteArray tamil = "\xe0\xae\x85\xe0\xae\xa9\xe0\xaf\x8d";
    const QByteArray bom = "\xEF\xBB\xBF";
    const QString a = put("a.txt", bom + "Name\tCity\r\n" + tamil + "\tChennai\r\nJos\xC3\xA9\tMadurai\r\n");
    // LF ends the first line and a lone CR the second, so this text has three lines. Its bytes
    // above 0x7F are not valid UTF-8, so a tool that decoded and encoded them as such would change
    // them.
    const QString b = put("b.txt", "Jos\xE9\tK\xF6ln\n\xA3" "5\rx\ty");
    const QString out = path("out.txt");

    CollateOptions c;
    c.input = a;
    c.output = out;
    c.cards_page = "2";
    c.page_wise = true;
    c.heading = true;
    EXPECT_EQ(collate(c).message, created);
    EXPECT_EQ(get("out.txt"), "Name\tCity\n" + tamil + "\tChennai\tJos\xC3\xA9\tMadurai");

    // The number of records a file is left at its default; two files from two records show it to
    // be one.
    SplitOptions s;
    s.input = a;
    s.heading = true;
    EXPECT_EQ(split_file(s).message, "a.txt split into 2 files.");
    EXPECT_EQ(get("Split Files from a/a_001.txt"), "Name\tCity\n" + tamil + "\tChennai");
    EXPECT_EQ(get("Split Files from a/a_002.txt"), "Name\tCity\nJos\xC3\xA9\tMadurai");

    EXPECT_TRUE(row_wise({a, b}, out, "").ok);
    EXPECT_EQ(get("out.txt"), "Name\tCity\tJos\xE9\tK\xF6ln\n" + tamil + "\tChennai\t\xA3" "5\n"
                                    "Jos\xC3\xA9\tMadurai\tx\ty");
    EXPECT_TRUE(interleave({b, a}, out).ok);
    EXPECT_EQ(get("out.txt"), "Jos\xE9\tK\xF6ln\rName\tCity\n\xA3" "5\r" + tamil + "\tChennai\n"
                              "x\ty\rJos\xC3\xA9\tMadurai");
    EXPECT_TRUE(append_files({a, b}, out).ok);
    // Append drops the mark but keeps the CR LF of the first file, while the tools above end their
    // rows with LF.
    EXPECT_EQ(get("out.txt"), get("a.txt").mid(bom.size()) + "\n" + get("b.txt"));

    // Lines are moved whole, so the tabs inside them do not count as columns: two lines a row are
    // reported as 2 columns although the first row holds four fields.
    EXPECT_EQ(line_to_tab(a, "2").message, "a_tab.txt : Created with 2 rows and 2 columns.");
    EXPECT_EQ(get("a_tab.txt"), "Name\tCity\t" + tamil + "\tChennai\nJos\xC3\xA9\tMadurai");
    EXPECT_EQ(tab_to_line(b, false, false).message, "b_line.txt : Created with 3 sets of data.\rMaximum lines : 2");
    EXPECT_EQ(get("b_line.txt"), "Jos\xE9\nK\xF6ln\n\xA3" "5\nx\ny");
    // The first line has nine characters, its TAB among them, and with the whole line in front
    // that makes 10 columns. The TAB written as a cell of its own between two separators gives the
    // three tabs in a row. Each single-byte letter is one cell.
    EXPECT_EQ(number_to_tab(b).message, "b_tab.txt : Created with 3 rows and 10 columns.");
    EXPECT_EQ(get("b_tab.txt"), "Jos\xE9\tK\xF6ln\tJ\to\ts\t\xE9\t\t\tK\t\xF6\tl\tn\n"
                                "\xA3" "5\xA3\t5\n"
                                "x\ty\tx\t\t\ty");
}

// Inputs that are pipes (/dev/stdin from a pipe, a FIFO another program
// feeds) give every tool that reads them the output of the same text in a
// file, a UTF-8 mark no part of it; nothing of them is sought or read twice.
TEST_F(FileTools, PipesAreReadAsTheyCome) {
    using testsupport::FedPipe;
    const QByteArray text = "Name\tCity\r\nAnn\tRome\r\nBob\tOslo";
    const QByteArray marked = "\xEF\xBB\xBF" + text;
    const QString other = put("other.txt", "a\nb\nc");
    const QString out = path("out.txt");
    const struct {
        const char* name;
        std::function<Result(const QString& input)> run;
    } tools[] = {
        {"row wise", [&](const QString& in) { return row_wise({other, in}, out, ""); }},
        {"append", [&](const QString& in) { return append_files({in, other}, out); }},
        {"interleave", [&](const QString& in) { return interleave({other, in}, out); }},
        {"collate", [&](const QString& in) {
             CollateOptions o;
             o.input = in;
             o.output = out;
             o.cards_page = "2";
             o.heading = true;
             return collate(o);
         }},
    };
    for (const auto& t : tools) {
        // The same text is first read from an ordinary file without the mark; that output is the
        // standard for both kinds of pipe. If this run failed there would be nothing to compare
        // with, hence the assertion that stops the test.
        const Result from_file = t.run(put("in.txt", text));
        ASSERT_TRUE(from_file.ok) << t.name;
        const QByteArray expected = get("out.txt");
        for (FedPipe::Kind kind : {FedPipe::Kind::Named, FedPipe::Kind::Anonymous}) {
            SCOPED_TRACE(std::string(t.name) + ", " + testsupport::name_of(kind));
            // Removed before the pipe is read, so output left by an earlier run cannot pass for
            // the result of this one.
            QFile::remove(out);
            // The text is fed in two pieces, cut after the second of the mark's three bytes. A
            // reader that looked for the mark in the first piece alone would miss it and let it
            // into the output.
            FedPipe pipe(kind, dir_.path(), QList<QByteArray>{marked.left(2), marked.mid(2)});
            const Result r = t.run(pipe.path());
            EXPECT_TRUE(r.ok) << r.message.toStdString();
            EXPECT_EQ(r.records, from_file.records);
            EXPECT_EQ(get("out.txt"), expected);
        }
    }
}

}  // namespace
