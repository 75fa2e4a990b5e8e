// The single-copy job driver: the checks before any file, the closing
// message for each kind of job, the button's reset after every file, the
// run modes, the view option, and the outputs that would replace an input.

#include <QDir>
#include <QFileInfo>

#include "sc_fixture.h"
#include "support/hostile_pdfs.h"

using namespace sctest;

namespace {

// Fixture for whole jobs: it narrows the base fixture's job to one page per sheet side, so a good
// input gives one output and the tests can predict the count and the message.
class ScDriverTest : public ScTest {
protected:
    void SetUp() override
    {
        // Runs first, so that the settings below stand over whatever the base leaves in the job.
        ScTest::SetUp();
        job.duplex = false;
        job.columns = job.rows = QStringLiteral("1");
        job.auto_rotate = false;
        job.auto_rotate_caption = QStringLiteral("Rotate");
    }
    QString good(const QString& name, int pages = 1)
    {
        const QString in = path(name);
        // EXPECT, not ASSERT: ASSERT can only be used in a function returning void. A failed write
        // is recorded and the path is still returned.
        EXPECT_TRUE(make_input(in, a6_pages(pages)));
        return in;
    }
    // An input the writer refuses: its pages differ in size.
    QString bad(const QString& name)
    {
        const QString in = path(name);
        // Only the width differs, the second page being as wide as it is high, and that is enough
        // for the refusal.
        EXPECT_TRUE(make_input(in, {{kA6W, kA6H, 0}, {kA6H, kA6H, 0}}));
        return in;
    }
    // Counts the captions equal to this text since the host was last replaced; other captions set
    // on the way are not counted.
    int resets() const { return static_cast<int>(host.captions.count(QStringLiteral("Impose Single Copy"))); }
};

TEST_F(ScDriverTest, TheSheetChecksComeBeforeAnyFile)
{
    const QString in = good(QStringLiteral("a.pdf"));
    struct Case {
        std::function<void(singlecopy::ScJob&)> set;
        const char* message;  // empty: the job runs
    };
    // A print area as large as the sheet passes. An automatic sheet does without a typed width but
    // needs both counts, and a count of "0" is taken as not specified.
    const Case cases[] = {
        {[](singlecopy::ScJob& j) { j.prt_ht.clear(); }, "Please specify Sheet size and Print area"},
        {[](singlecopy::ScJob& j) { j.sh_wd = QStringLiteral("abc"); }, "Please specify Sheet size and Print area"},
        {[](singlecopy::ScJob& j) { j.prt_wd = QStringLiteral("321"); }, "Improper Print area"},
        {[](singlecopy::ScJob& j) { j.prt_wd = j.sh_wd, j.prt_ht = j.sh_ht; }, ""},
        {[](singlecopy::ScJob& j) { j.auto_size = true, j.sh_wd.clear(); }, ""},
        {[](singlecopy::ScJob& j) { j.auto_size = true, j.columns = QStringLiteral("0"); },
         "Auto Page Size requires both rows and columns to be specified."},
        {[](singlecopy::ScJob& j) { j.fold_h = QStringLiteral("5000"); },
         "Too many folds: at most 1000 fold marks fit on a cell edge."},
    };
    for (const Case& c : cases) {
        // Each case changes one copy of the starting job, put back at the end of the loop, so no
        // case inherits the settings of the one before.
        const singlecopy::ScJob saved = job;
        c.set(job);
        dialogs.clear();
        // The cases that run leave this output behind; without the removal, the refused cases
        // after them would find it and fail.
        QFile::remove(path(QStringLiteral("a_single.pdf")));
        const qint64 imposed = run_job({in});
        if (*c.message) {
            EXPECT_EQ(imposed, 0) << c.message;
            EXPECT_EQ(dialogs.messages(), QStringList{QString::fromLatin1(c.message)});
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a_single.pdf")))) << c.message;
            // A refused job leaves the file list as it was given.
            EXPECT_EQ(Module1::files, QStringList{in});
        } else {
            EXPECT_EQ(imposed, 1);
            EXPECT_EQ(dialogs.messages(), QStringList{"Imposed PDF a_single.pdf created."});
        }
        job = saved;
    }
}

TEST_F(ScDriverTest, TheClosingMessageCountsTheJob)
{
    const QString a = good(QStringLiteral("a.pdf")), b = good(QStringLiteral("b.pdf")), c = good(QStringLiteral("c.pdf"));
    EXPECT_EQ(run_job({a, b, c}), 3);
    EXPECT_EQ(dialogs.messages(), QStringList{"3 files imposed for single copy."});
    EXPECT_EQ(resets(), 3);  // after every file
    // The last file name handed to the host is an empty one, also when the last input fails, as
    // checked further down.
    EXPECT_EQ(host.pdf_files.last(), QString());
    EXPECT_FALSE(host.visible);

    // Only the last imposed: it is named.
    dialogs.clear();
    const QString x = bad(QStringLiteral("x.pdf")), y = bad(QStringLiteral("y.pdf"));
    // Two inputs are refused and one is imposed, so the count is 1 and the message names the file
    // instead of counting. The refusals were shown before it, hence last().
    EXPECT_EQ(run_job({x, y, c}), 1);
    EXPECT_EQ(dialogs.messages().last(), "Imposed PDF c_single.pdf created.");

    // The last one fails: the others' results go unreported.
    dialogs.clear();
    // A fresh host starts the caption count again; otherwise resets() would include the two jobs
    // above.
    host = ScRecordingHost();
    // The return value still counts the two good files, although no closing message tells of them.
    EXPECT_EQ(run_job({a, b, x}), 2);
    EXPECT_EQ(dialogs.messages().size(), 1);  // the refusal of x.pdf only
    EXPECT_EQ(resets(), 3);
    EXPECT_EQ(host.pdf_files.last(), QString());
}

// A file with a page that cannot be placed is not imposed: the writer's
// message and no closing message.
TEST_F(ScDriverTest, AFileWithAPageThatCannotBePlacedIsNotImposed)
{
    const QString in = path(QStringLiteral("bad.pdf"));
    ASSERT_TRUE(testsupport::write_file(in, testsupport::bad_page_pdf(1, 1, testsupport::BadPage::Undecodable)));
    EXPECT_EQ(run_job({in}), 0);
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read page 1 of bad.pdf"});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("bad_single.pdf"))));
    // The button is reset for a failed file too.
    EXPECT_EQ(resets(), 1);
}

TEST_F(ScDriverTest, AStackJobReportsItsFolder)
{
    job.pages_per_stack = QStringLiteral("2");
    const QString in = good(QStringLiteral("v1.2 cards.pdf"), 3);
    // The return value counts inputs, not PDFs: three pages in stacks of two make two PDFs, but
    // one imposed file.
    EXPECT_EQ(run_job({in}), 1);
    // The folder's whole name, the dot of the input's name included.
    EXPECT_EQ(dialogs.messages(), QStringList{"Folder Variable Pages from v1.2 cards created with 2 PDFs."});
    EXPECT_EQ(st.pdf_out, path(QStringLiteral("Variable Pages from v1.2 cards/v1.2 cards_2.pdf")));
}

TEST_F(ScDriverTest, TheLastOutputIsOpenedWhenAsked)
{
    Module1::view_imposed = true;
    const QString a = good(QStringLiteral("a.pdf")), b = good(QStringLiteral("b.pdf"));
    run_job({a, b});
    // Only the job's last output is opened, not one per file.
    EXPECT_EQ(host.opened, QStringList{path(QStringLiteral("b_single.pdf"))});
}

TEST_F(ScDriverTest, ScriptRunModes)
{
    const QString a = good(QStringLiteral("a.pdf")), b = good(QStringLiteral("b.pdf"));
    Module1::run_mode = QStringLiteral("r");
    Module1::wait = true;
    EXPECT_EQ(run_job({a, b}), 2);
    EXPECT_TRUE(dialogs.messages().isEmpty());  // no closing message when replaying
    // When replaying, the outputs take the inputs' places in the list, in the same order.
    EXPECT_EQ(Module1::files, (QStringList{path(QStringLiteral("a_single.pdf")), path(QStringLiteral("b_single.pdf"))}));
    EXPECT_EQ(host.closes, 1);
    EXPECT_FALSE(Module1::wait);
    EXPECT_EQ(resets(), 0);

    Module1::run_mode = QStringLiteral("n");
    run_job({a});
    EXPECT_EQ(host.scripts, 1);
    EXPECT_EQ(dialogs.messages(), QStringList{"Imposed PDF a_single.pdf created."});
    // The run mode is not a fixture member and outlives the test, so it is cleared here.
    Module1::run_mode.clear();
}

TEST_F(ScDriverTest, AnEmptyEntryEndsTheJob)
{
    const QString a = good(QStringLiteral("a.pdf"));
    // The empty entry is not skipped: the good file after it is never reached, and nothing is
    // reported.
    EXPECT_EQ(run_job({QString(), a}), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a_single.pdf"))));
}

TEST_F(ScDriverTest, NoOutputReplacesOrDeletesAnInput)
{
    const QString a = good(QStringLiteral("a.pdf")), out = good(QStringLiteral("a_single.pdf"));
    const QByteArray before = testsupport::read_file(out);
    // One clash refuses the whole job: a_single.pdf would itself write another name, yet it is not
    // imposed either.
    EXPECT_EQ(run_job({a, out}), 0);
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to write a_single.pdf: it is one of the files being imposed."});
    EXPECT_EQ(testsupport::read_file(out), before);

    // A stack folder that holds an input.
    dialogs.clear();
    job.pages_per_stack = QStringLiteral("1");
    const QString nf = path(QStringLiteral("Variable Pages from book"));
    QDir().mkpath(nf);
    const QString book = good(QStringLiteral("book.pdf")), inside = nf + QStringLiteral("/insert.pdf");
    ASSERT_TRUE(make_input(inside, a6_pages(1)));
    EXPECT_EQ(run_job({book, inside}), 0);
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Unable to write the folder Variable Pages from book: it holds one of the files being imposed."});
    // The refusal comes without a question, so no answer could let the folder be replaced.
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(inside));
}

TEST_F(ScDriverTest, TwoInputsWritingOneOutputAreRefused)
{
    // An output ends at the name's first ".pdf", a stack folder at its last
    // extension.
    const QString a = good(QStringLiteral("a.pdf"));
    struct Case {
        bool stacks;
        const char* twin;
        const char* message;
    };
    // "a.pdf.pdf" cut at its first ".pdf" leaves "a", and so does "a.PDF", as case is ignored. For
    // stacks, "a.pdf.pdf" would keep "a.pdf" and not clash, so only "a.PDF" stands there.
    const Case cases[] = {
        {false, "a.pdf.pdf", "Unable to write a_single.pdf: two of the files being imposed would write it."},
        {false, "a.PDF", "Unable to write a_single.pdf: two of the files being imposed would write it."},
        {true, "a.PDF", "Unable to write the folder Variable Pages from a: two of the files being imposed would write it."},
    };
    for (const Case& c : cases) {
        job.pages_per_stack = c.stacks ? QStringLiteral("1") : QString();
        dialogs.clear();
        const QString b = good(QString::fromLatin1(c.twin));
        EXPECT_EQ(run_job({a, b}), 0) << c.twin;
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromLatin1(c.message)});
        // No stack folder may be left behind by a refused job.
        EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a_single.pdf"))));
        QFile::remove(b);
    }
    // The same file named twice is imposed twice.
    job.pages_per_stack.clear();
    dialogs.clear();
    // The refusal is for different files sharing an output; a repeated path passes and counts once
    // for each entry.
    EXPECT_EQ(run_job({a, a}), 2);
}

}  // namespace
