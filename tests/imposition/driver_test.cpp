// The job driver: a fresh PDF engine, the checks of the sheet settings, one
// writer per file, the summary, the reset of the button, the outputs of a
// batch that fails part-way, and the run modes.

#include <QFile>
#include <QFileInfo>

#include "impose_fixture.h"
#include "imposition/layout.h"
#include "support/hostile_pdfs.h"

using namespace imptest;

namespace {

// Runs whole jobs through do_action and judges them by the return value, the files on disk, the
// dialogs and the calls the host recorded.
class DriverTest : public ImposeTest {
protected:
    // The base set-up comes first, so that the two switches set here have the last word. A test
    // that needs cut marks turns them on itself.
    void SetUp() override
    {
        ImposeTest::SetUp();
        job.auto_rotate = false;
        job.cut_marks = false;
    }
    // Writes a PDF of A6 pages under the test's own path and returns its full name. The default of
    // two pages is even, which work and turn requires. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    QString input(const QString& name, int pages = 2)
    {
        const QString p = path(name);
        EXPECT_TRUE(make_input(p, a6_pages(pages)));
        return p;
    }
    // The driver takes its inputs from Module1::files, not from an argument, so the list has to be
    // set before the call.
    bool run(const QStringList& files)
    {
        Module1::files = files;
        return imposition::do_action(job, st, host);
    }
};

// The sizes and counts are text, as they would be typed, so that blank and "Auto" entries can be
// tried as well as numbers.
struct SheetCheck {
    bool auto_size;
    const char *sh_wd, *sh_ht, *prt_wd, *prt_ht, *rows, *columns;
    const char* message;  // "" when the job runs
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from DriverTest.
class SheetChecks : public DriverTest, public ::testing::WithParamInterface<SheetCheck> {};

TEST_P(SheetChecks, RefuseBeforeAnyWriter)
{
    const SheetCheck& c = GetParam();
    job.auto_size = c.auto_size;
    job.sh_wd = QString::fromLatin1(c.sh_wd);
    job.sh_ht = QString::fromLatin1(c.sh_ht);
    job.prt_wd = QString::fromLatin1(c.prt_wd);
    job.prt_ht = QString::fromLatin1(c.prt_ht);
    job.rows = QString::fromLatin1(c.rows);
    job.columns = QString::fromLatin1(c.columns);
    const QString in = input(QStringLiteral("cards.pdf"));
    const auto before = Module1::pdfo;
    const bool ok = run({in});
    EXPECT_NE(Module1::pdfo, before);  // replaced before any check
    const QString message = QString::fromLatin1(c.message);
    // An empty expected message means success. The return value and the presence of the output
    // must both agree with it.
    EXPECT_EQ(ok, message.isEmpty());
    EXPECT_EQ(QFileInfo::exists(path(QStringLiteral("cards_ups.pdf"))), message.isEmpty());
    if (!message.isEmpty()) {
        EXPECT_EQ(dialogs.messages(), QStringList{message});
        EXPECT_TRUE(host.captions.isEmpty());  // the button stays as it was
    }
}

// A print area as large as the sheet is accepted, but one unit more in either direction (321 on
// 320, 476 on 475) is refused. A "0" or "Auto" size counts as not specified. With auto size the
// blank sizes are fine, but rows and columns must both be given.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetChecks,
    ::testing::Values(SheetCheck{false, "320", "475", "320", "475", "", "", ""},
                      SheetCheck{false, "320", "475", "321", "450", "", "", "Improper Print area"},
                      SheetCheck{false, "320", "475", "315", "476", "", "", "Improper Print area"},
                      SheetCheck{false, "320", "475", "315", "0", "", "",
                                 "Please specify Sheet size and Print area"},
                      SheetCheck{false, "Auto", "475", "315", "450", "", "",
                                 "Please specify Sheet size and Print area"},
                      SheetCheck{true, "", "", "", "", "2", "3", ""},
                      SheetCheck{true, "", "", "", "", "2", "",
                                 "Auto Page Size requires both rows and columns to be specified."}));

TEST_F(DriverTest, SummaryForOneFile)
{
    // In points an A6 page is about 298 by 420, so 3 columns and 4 rows take about 893 by 1678 and
    // fit the 1200 by 1800 sheet.
    job.pref_unit = QStringLiteral("pt");
    job.sh_wd = job.prt_wd = QStringLiteral("1200");
    job.sh_ht = job.prt_ht = QStringLiteral("1800");
    job.columns = QStringLiteral("3");
    job.rows = QStringLiteral("4");
    ASSERT_TRUE(run({input(QStringLiteral("cards.pdf"))}));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("cards_ups.pdf file created with 3 columns and 4 rows.")});
    EXPECT_EQ(host.captions.back(), QStringLiteral("Impose Pages"));
    EXPECT_GE(host.blacks, 1);
    EXPECT_FALSE(host.visible);
    EXPECT_EQ(host.pdf_files.back(), QString());  // emptied at the end
    EXPECT_TRUE(host.pdf_files.contains(QStringLiteral("cards.pdf")));
    EXPECT_TRUE(host.opened.isEmpty());

    dialogs.clear();
    job.mixed = true;
    // With both counts blank the layout is left to the driver.
    job.columns = job.rows = QString();
    // Four upright rows leave about 322 of the 2000 points, enough for a card on its side, which
    // is about 298 high. The 1800 used above would leave only about 122.
    job.sh_ht = job.prt_ht = QStringLiteral("2000");  // room for a row of turned cells
    ASSERT_TRUE(run({path(QStringLiteral("cards.pdf"))}));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("cards_ups.pdf file created with %1 cards.").arg(st.total)});
    // A total above columns times rows shows that turned cells were added to the upright grid,
    // which is why this summary gives a number of cards.
    EXPECT_GT(st.total, st.ocol * st.orow);
}

TEST_F(DriverTest, ThreeFilesOneSummaryAndTheLastOpened)
{
    Module1::view_imposed = true;
    const QStringList files{input(QStringLiteral("a.pdf")), input(QStringLiteral("b.pdf")),
                            input(QStringLiteral("c.pdf"))};
    ASSERT_TRUE(run(files));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("3 files imposed.")});
    // Only the last output is opened, not one for each file.
    EXPECT_EQ(host.opened, QStringList{path(QStringLiteral("c_ups.pdf"))});
    for (const char* out : {"a_ups.pdf", "b_ups.pdf", "c_ups.pdf"})
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromLatin1(out)))) << out;
    EXPECT_EQ(Module1::files, files);  // interactive: the list is left alone
}

TEST_F(DriverTest, AFailingFileEndsTheBatchAndKeepsEarlierOutputs)
{
    job.turn = true;
    job.tumble = true;  // work and turn wins
    Module1::view_imposed = true;
    // Three pages make b.pdf the odd one out; a.pdf and c.pdf have two. The batch therefore fails
    // in the middle, with one file done and one not yet started.
    const QString a = input(QStringLiteral("a.pdf")), b = input(QStringLiteral("b.pdf"), 3),
                  c = input(QStringLiteral("c.pdf"));
    EXPECT_FALSE(run({a, b, c}));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Page count is not even.")});
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a_ups.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("b_ups.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("c_ups.pdf"))));
    EXPECT_EQ(host.captions.back(), QStringLiteral("Impose Pages"));
    EXPECT_TRUE(host.captions.contains(QStringLiteral("Writing PDF.")));  // work and turn's caption
    EXPECT_FALSE(host.visible);
    // After a failure the name of the file that failed stays on show, whereas a successful run
    // empties it.
    EXPECT_EQ(host.pdf_files.back(), QStringLiteral("b.pdf"));
    // Viewing is on and a_ups.pdf exists, yet a batch that fails opens nothing.
    EXPECT_TRUE(host.opened.isEmpty());
}

// A file with a page that cannot be placed is no imposed file: the writer's
// message, no summary, no output.
TEST_F(DriverTest, AFileWithAPageThatCannotBePlacedGetsNoSummary)
{
    const QString bad = path(QStringLiteral("bad.pdf"));
    // The fault is on the third page, so the pages before it are no reason to leave a partial
    // output behind.
    ASSERT_TRUE(testsupport::write_file(bad, testsupport::bad_page_pdf(3, 3, testsupport::BadPage::Undecodable)));
    Module1::view_imposed = true;
    EXPECT_FALSE(run({bad}));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to read page 3 of bad.pdf")});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("bad_ups.pdf"))));
    EXPECT_TRUE(host.opened.isEmpty());
    // The button is put back here, unlike after a refused sheet setting, where its caption was
    // never changed.
    EXPECT_EQ(host.captions.back(), QStringLiteral("Impose Pages"));
}

TEST_F(DriverTest, AMissingInputIsNamed)
{
    const QString a = input(QStringLiteral("a.pdf"));
    // The missing file stands in the middle: a.pdf is still imposed, so a missing input is noticed
    // only when its turn comes, and c.pdf is never reached.
    EXPECT_FALSE(run({a, path(QStringLiteral("gone.pdf")), input(QStringLiteral("c.pdf"))}));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("gone.pdf not found.")});
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a_ups.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("c_ups.pdf"))));
}

TEST_F(DriverTest, AnOutputThatIsAnInputIsRefused)
{
    const QString a = input(QStringLiteral("a.pdf")), a_ups = input(QStringLiteral("a_ups.pdf"));
    // The bytes are kept because a check that the file exists would not notice it being
    // overwritten.
    const QByteArray kept = testsupport::read_file(a_ups);
    // Both orders are tried. With a_ups.pdf first, its own output a_ups_ups.pdf must not appear
    // either, so the clash has to be found before the first file is written, not when a.pdf is
    // reached.
    for (const QStringList& files : {QStringList{a, a_ups}, QStringList{a_ups, a}}) {
        dialogs.clear();
        EXPECT_FALSE(run(files));
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Unable to write a_ups.pdf: it is one of the files being imposed.")});
        EXPECT_EQ(testsupport::read_file(a_ups), kept);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a_ups_ups.pdf"))));
    }
}

TEST_F(DriverTest, TwoInputsWritingOneOutputAreRefused)
{
    // Both names end at their first ".pdf" in cards_ups.pdf.
    for (const QString& twin : {QStringLiteral("cards.pdf.pdf"), QStringLiteral("cards.PDF")}) {
        dialogs.clear();
        const QString a = input(QStringLiteral("cards.pdf")), b = input(twin);
        EXPECT_FALSE(run({a, b}));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral(
                                          "Unable to write cards_ups.pdf: two of the files being imposed would write it.")});
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cards_ups.pdf"))));
        // Only the twin goes. cards.pdf stays, as the last run below uses it by name.
        QFile::remove(b);
    }
    // The same file named twice writes its one output twice.
    dialogs.clear();
    // The refusal is for two different inputs with one output. A repeated path passes, and the
    // summary counts entries in the list, so one file named twice gives 2.
    const QString a = path(QStringLiteral("cards.pdf"));
    EXPECT_TRUE(run({a, a}));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("2 files imposed.")});
}

TEST_F(DriverTest, TooManyFoldsAreRefused)
{
    job.cut_marks = true;
    // The limit lies between the two runs: 1001 folds are refused before an output exists, 1000
    // are accepted.
    job.fold_h = QStringLiteral("1001");
    EXPECT_FALSE(run({input(QStringLiteral("a.pdf"))}));
    EXPECT_EQ(dialogs.messages(), QStringList{imposition::too_many_folds_message()});
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a_ups.pdf"))));

    dialogs.clear();
    job.fold_h = QStringLiteral("1000");
    EXPECT_TRUE(run({path(QStringLiteral("a.pdf"))}));
}

TEST_F(DriverTest, ReplayAndRecordingModes)
{
    // In mode "r" the run is silent: no summary, the window closed once, the wait flag cleared and
    // no script recorded.
    Module1::run_mode = QStringLiteral("r");
    Module1::wait = true;
    const QString a = input(QStringLiteral("a.pdf")), b = input(QStringLiteral("b.pdf"));
    ASSERT_TRUE(run({a, b}));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The input list is replaced by the outputs, in the same order, whereas an interactive run
    // leaves it alone.
    EXPECT_EQ(Module1::files, (QStringList{path(QStringLiteral("a_ups.pdf")), path(QStringLiteral("b_ups.pdf"))}));
    EXPECT_EQ(host.closes, 1);
    EXPECT_FALSE(Module1::wait);
    EXPECT_EQ(host.scripts, 0);

    // Mode "n" behaves like an interactive run with its summary and button reset, but also records
    // one script and leaves the window open.
    Module1::run_mode = QStringLiteral("n");
    // A new host starts its counters at zero; otherwise the close from the first run would still
    // be counted below.
    host = RecordingHost();
    dialogs.clear();
    ASSERT_TRUE(run({a}));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("a_ups.pdf file created with 2 columns and 3 rows.")});
    EXPECT_EQ(host.scripts, 1);
    EXPECT_EQ(host.closes, 0);
    EXPECT_EQ(host.captions.back(), QStringLiteral("Impose Pages"));
    // The mode is shared state that outlives this test, so it is cleared for the tests that
    // follow.
    Module1::run_mode.clear();
}

}  // namespace
