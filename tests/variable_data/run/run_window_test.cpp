// The production run through the variable-data window: the checks of the
// job start, the settings snapshot, the action button, the timer's report,
// one run at a time and closing the window during a run.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableWidgetItem>
#include <QThread>

#include "run_fixture.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "variable_data/window/variable_data.h"

using namespace runtest;

namespace {

// Each test gets its own temporary home, scripted dialogs and window, but the Module1 values and
// the wait flag are shared by the whole process, so SetUp resets them; a template list or run mode
// left by one test would otherwise reach the next.
class RunWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Module1::run_mode.clear();
        Module1::files.clear();
        Module1::pref_unit = QStringLiteral("mm");
        Module1::spot_folder = home.file(QStringLiteral("spot.txt"));
        variable_data::wait_flag() = false;
        // The dialogs are in place before the window is created and are released after it in
        // TearDown, so the window never outlives the object that answers its questions.
        dialogs = std::make_unique<dialogs::ScriptedDialogs>();
        window.reset(variable_data::create());
        folder = home.path() + QStringLiteral("/job");
        QDir().mkpath(folder);
        tpl = folder + QStringLiteral("/flyer.pdf");
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // works on a template that could not be written.
        ASSERT_TRUE(make_template(tpl, {QSizeF(50 * kMm, 30 * kMm)}));
        window->use_as_template()->setChecked(true);
        window->place_template()->setChecked(true);
        window->pg_no()->setText(QStringLiteral("1"));
    }
    void TearDown() override
    {
        window.reset();
        dialogs.reset();
        Module1::files.clear();
    }

    // The row count is read before the insert, so it is the index of the new last row. The table
    // takes ownership of the items; columns beyond the given cells get no item.
    void add_row(const QStringList& cells)
    {
        const int r = window->variable_box()->rowCount();
        window->variable_box()->insertRow(r);
        for (int c = 0; c < cells.size(); ++c) window->variable_box()->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    void add_item(list_box* list, const QStringList& cells)
    {
        const int r = list->rowCount();
        list->insertRow(r);
        for (int c = 0; c < cells.size(); ++c) list->setItem(r, c, new QTableWidgetItem(cells[c]));
    }

    // Starts a run on the template and lets the timer report its end.
    void run_to_end()
    {
        Module1::files = {tpl};
        window->do_action();
        // A failed ASSERT leaves only this helper, not the test that called it; the caller's own
        // expectations still run afterwards.
        ASSERT_TRUE(window->wait_for_run(60000));
        // The timer's handler is called by hand, since the tests run no event loop of their own.
        // The end message is expected in the dialogs only after this call, so it must follow the
        // wait.
        window->thread_timer_Action();
    }

    // Members are destroyed in reverse order, so the temporary folder, declared first, outlasts
    // the window and dialogs that may still use files in it.
    testsupport::TempHome home;
    std::unique_ptr<dialogs::ScriptedDialogs> dialogs;
    std::unique_ptr<variable_data> window;
    QString folder, tpl;
};

}  // namespace

TEST_F(RunWindowTest, ARunWithoutErrorsReportsTheOutputAndDeletesTheErrorFile)
{
    window->pg_qty()->setText(QStringLiteral("3"));
    add_row(text_row(QStringLiteral("Hello")));
    run_to_end();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("flyer_variable.pdf created.")});
    // page_words yields one entry per page, so its size checks that the three cards became three
    // pages.
    EXPECT_EQ(page_words(folder + QStringLiteral("/flyer_variable.pdf")).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/error.txt")));
    EXPECT_FALSE(window->progress()->isVisible());
    EXPECT_FALSE(window->thread_timer()->isActive());
    EXPECT_EQ(window->cv, 0);
    EXPECT_TRUE(window->TabPanel1()->isEnabled());
}

TEST_F(RunWindowTest, ARunWithErrorLinesCountsThemInItsMessage)
{
    window->pg_qty()->setText(QStringLiteral("2"));
    // One card per file splits the two cards over two outputs. The message names the first of
    // them, with the suffix _1, while the error count covers both.
    window->qty_per_file()->setText(QStringLiteral("1"));
    // The template has a single page, so asking for page 7 fails once on each card: two cards, two
    // lines. The card numbers run on across the output files.
    add_row(row(QStringLiteral("Add Pages"), QStringLiteral("7")));
    run_to_end();
    EXPECT_EQ(dialogs->messages(),
              QStringList{QStringLiteral("flyer_variable_1.pdf created with 2 errors. Please check error.txt for details.")});
    QFile f(folder + QStringLiteral("/error.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("Card 1 : Page : 7 of PDF flyer.pdf not found\nCard 2 : Page : 7 of PDF flyer.pdf not found\n"));
}

// A name that the row's font cannot show in full: each character drawn
// without a glyph is a line of the error file, counted in the run's end
// message, and the card shows the rest of the name as before. In a font
// that holds every name, the run has no errors.
TEST_F(RunWindowTest, CharactersTheFontLacksAreErrorLinesCountedInTheEndMessage)
{
    const QString data = folder + QStringLiteral("/people.txt");
    ASSERT_TRUE(testsupport::write_file(
        data, QStringLiteral("Name\tCity\nZoë 田中\tMoskva\nNguyễn Łódź\tKraków\nAnn Berg\tOslo\n").toUtf8()));
    // Both answers are queued before the button is pressed, because they are consumed while its
    // action runs.
    dialogs->answer_file(data);
    dialogs->answer_yes_no(true);
    window->data_button_Action();
    // Loading the data sets the quantity to its three records; the header line is not counted.
    ASSERT_EQ(window->pg_qty()->text(), QStringLiteral("3"));
    struct Case {
        QString font;
        QString message;
        QString errors;  // the error file; empty: none is left
        QStringList first_card;  // words of card 1
    };
    // The numbers in the error lines are decimal Unicode code points: 田 is U+7530, which is 30000,
    // 中 is 20013 and ễ is 7877. Card 1 lacks two glyphs, card 2 one and card 3 none, which makes
    // the 3 errors of the message.
    const std::vector<Case> cases = {
        {"C059", "flyer_people_variable.pdf created with 3 errors. Please check error.txt for details.",
         "Card 1 Line 1 : ASCII 30000 Glyph missing in C059\n"
         "Card 1 Line 1 : ASCII 20013 Glyph missing in C059\n"
         "Card 2 Line 1 : ASCII 7877 Glyph missing in C059\n",
         {"TPL1", "Zoë"}},
        {"WenQuanYi Micro Hei", "flyer_people_variable.pdf created.", "", {"TPL1", "Zoë", "田中"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.toStdString());
        // Messages and rows of the previous case are removed, while the data file loaded before
        // the loop stays in use for both fonts.
        dialogs->clear();
        window->variable_box()->setRowCount(0);
        QStringList name = text_row(QStringLiteral("[Name]"));
        name[8] = c.font;
        add_row(name);
        run_to_end();
        EXPECT_EQ(dialogs->messages(), QStringList{c.message});
        const QString error_file = folder + QStringLiteral("/error.txt");
        // The first case leaves an error file in the same folder, so the second one also shows
        // that a run without errors does not leave an older file behind.
        if (c.errors.isEmpty()) EXPECT_FALSE(QFileInfo::exists(error_file));
        else EXPECT_EQ(QString::fromUtf8(testsupport::read_file(error_file)), c.errors);
        const QStringList pages = page_words(folder + QStringLiteral("/flyer_people_variable.pdf"));
        ASSERT_EQ(pages.size(), 3);
        EXPECT_EQ(pages[0], c.first_card.join(QLatin1Char(' ')));
    }
}

TEST_F(RunWindowTest, AStoppedRunShowsOnlyItsMessage)
{
    window->pg_qty()->setText(QStringLiteral("0"));
    run_to_end();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Quantity not specified.")});
    EXPECT_FALSE(window->progress()->isVisible());
    EXPECT_TRUE(window->TabPanel1()->isEnabled());
}

// The first three cases concern the orientation list: with the layout on, 5 rows do not fit 2 x 3
// = 6 places and are refused, an empty list is accepted, and with the layout off the same 5 rows
// do not matter. The other four concern the set: 2 x 3 x 1 = 6, so 10 per file leaves 4 over and
// is refused, 12 passes, and a zero for the set or the columns lets the run start.
TEST_F(RunWindowTest, TheJobChecksRefuseBeforeTheSnapshot)
{
    struct Case {
        bool layout;
        QString cols, rows, orientation_rows, qty_per_file, pg_set;
        QString message;  // empty: the run starts
    };
    const std::vector<Case> cases = {
        {true, "2", "3", "5", "", "", "Imporper Orientation details"},
        {true, "2", "3", "0", "", "", ""},
        {false, "2", "3", "5", "", "", ""},
        {false, "2", "3", "0", "10", "1", "Quantity per file is not an exact multiple of Quantity per set."},
        {false, "2", "3", "0", "12", "1", ""},
        {false, "2", "3", "0", "10", "0", ""},
        {false, "0", "3", "0", "10", "1", ""},
    };
    for (const Case& c : cases) {
        dialogs->clear();
        window->layout()->setChecked(c.layout);
        window->cols()->setText(c.cols);
        window->rows()->setText(c.rows);
        window->orientation()->setRowCount(0);
        for (int i = 0; i < c.orientation_rows.toInt(); ++i) add_item(window->orientation(), {QString::number(i + 1), "0"});
        window->pg_set()->setText(c.pg_set);  // fills the quantity per file
        // Set after pg_set, whose change would otherwise overwrite the value of the case.
        window->qty_per_file()->setText(c.qty_per_file);
        // A marker that the snapshot overwrites: if it is still there after do_action, the job was
        // refused before any settings were copied.
        window->run_settings.m_pg_qty = QStringLiteral("untouched");
        Module1::files = {tpl};
        window->do_action();
        if (c.message.isEmpty()) {
            EXPECT_NE(window->run_settings.m_pg_qty, QStringLiteral("untouched"));
            // A started run has to be stopped here, or the next case would be refused because a
            // run is in progress.
            window->stop_run();
        } else {
            EXPECT_EQ(dialogs->messages(), QStringList{c.message});
            EXPECT_EQ(window->run_settings.m_pg_qty, QStringLiteral("untouched"));
            EXPECT_FALSE(window->run_active());
        }
    }
}

TEST_F(RunWindowTest, TheSnapshotCopiesTheControlsAndLists)
{
    window->pg_qty()->setText(QStringLiteral("25.7"));
    window->rm_stroke()->setText(QStringLiteral("2mm"));
    window->bleed()->setText(QStringLiteral("12.50"));
    window->layout()->setChecked(true);
    // The fraction counts: 2.5 rows x 2 columns give 5 places, and with an empty orientation list
    // the snapshot holds five zeros.
    window->rows()->setText(QStringLiteral("2.5"));
    window->cols()->setText(QStringLiteral("2"));
    // Index -1 means nothing is selected, which the snapshot stores as an empty string.
    window->reg_mark()->setCurrentIndex(-1);
    add_item(window->konstants(), {"city", "a"});
    // Names of constants are compared without regard to case, so this row replaces the first: one
    // entry remains, with the value "b".
    add_item(window->konstants(), {"CITY", "b"});
    add_row({"Text", "1", "2", "", "", "", "", " x ", "", "", "", ""});
    window->load_memory();
    const vd::run::RunSettings& s = window->run_settings;
    EXPECT_EQ(s.m_pg_qty, QStringLiteral("25.7"));
    // A number is read from the start of the text, so "2mm" gives 2, whereas the bleed below stays
    // text and keeps its trailing zero.
    EXPECT_EQ(s.m_rm_stroke, 2);
    EXPECT_EQ(s.m_bleed, QStringLiteral("12.50"));
    EXPECT_EQ(s.m_reg_mark, QString());
    EXPECT_EQ(s.m_orient, std::vector<std::int64_t>(5, 0));
    ASSERT_EQ(s.konstant.size(), 1u);
    EXPECT_EQ(*s.konstant.find(u"city"), QStringLiteral("b"));
    ASSERT_EQ(s.m_var.size(), 1u);
    EXPECT_EQ(s.m_var[0].size(), 12);
    // The blanks around a cell's text are part of its value and must not be trimmed.
    EXPECT_EQ(s.m_var[0][7], QStringLiteral(" x "));
    EXPECT_EQ(window->v_count, 0);

    window->orientation()->setRowCount(0);
    // Angles come from the second column and are cut towards zero: 90.9 becomes 90, -45.5 becomes
    // -45, and text that is no number becomes 0. The filled list sets the length, four entries
    // here, not the 5 places computed from rows and columns.
    for (const char* a : {"90", "90.9", "-45.5", "x"}) add_item(window->orientation(), {"", a});
    window->load_memory();
    EXPECT_EQ(window->run_settings.m_orient, (std::vector<std::int64_t>{90, 90, -45, 0}));
    // With the layout off the four rows are still in the list, yet the snapshot holds a single
    // zero.
    window->layout()->setChecked(false);
    window->load_memory();
    EXPECT_EQ(window->run_settings.m_orient, std::vector<std::int64_t>{0});
}

TEST_F(RunWindowTest, TheProgressBarCountsToTheQuantity)
{
    window->pg_qty()->setText(QStringLiteral("25.7"));
    Module1::files = {tpl};
    window->do_action();
    // The quantity 25.7 is cut to 25 whole cards for the bar.
    EXPECT_EQ(window->progress()->maximum(), 25);
    // isHidden is asked instead of isVisible because this test never shows the window: a child of
    // a hidden window is not visible even after its own show().
    EXPECT_FALSE(window->progress()->isHidden());
    ASSERT_TRUE(window->wait_for_run(60000));
    window->thread_timer_Action();
}

TEST_F(RunWindowTest, OneRunAtATimeWithTheInputsLocked)
{
    // The quantity is large so that the run is still at work while the checks below are made.
    window->pg_qty()->setText(QStringLiteral("2000000"));
    add_row(text_row(QStringLiteral("[$number]")));
    Module1::files = {tpl};
    window->do_action();
    ASSERT_TRUE(window->run_active());
    EXPECT_FALSE(window->TabPanel1()->isEnabled());
    EXPECT_FALSE(window->variable_box()->isEnabled());
    window->do_action();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("A production run is already in progress.")});
    // The timer follows the card in work.
    QElapsedTimer t;
    // The loop polls every 5 ms and gives up after 30 seconds, so a run that makes no progress
    // fails the test instead of hanging it.
    t.start();
    while (window->run_progress->cv.load() < 2 && t.elapsed() < 30000) QThread::msleep(5);
    window->thread_timer_Action();
    EXPECT_GE(window->progress()->value(), 1);
    window->stop_run();
    EXPECT_FALSE(window->run_active());
    EXPECT_TRUE(window->TabPanel1()->isEnabled());
    // The stopped run's files are closed and no output is left as if made.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/flyer_variable.pdf")));
    // remove returns true only if the file was there and could be deleted, so this shows that the
    // stopped run left its error file; on Windows, deleting would also fail while the file is
    // open.
    EXPECT_TRUE(QFile::remove(folder + QStringLiteral("/error.txt")));
}

TEST_F(RunWindowTest, ClosingTheWindowDuringARunStopsItFirst)
{
    window->pg_qty()->setText(QStringLiteral("2000000"));
    Module1::files = {tpl};
    // The window is shown first so that being invisible afterwards really means that it was
    // closed.
    window->show();
    window->do_action();
    ASSERT_TRUE(window->run_active());
    // close() must not return before the run has ended, since the next line checks this without
    // waiting.
    window->close();
    EXPECT_FALSE(window->run_active());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QFile::remove(folder + QStringLiteral("/error.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/flyer_variable.pdf")));
}

TEST_F(RunWindowTest, TheActionButtonTakesItsTemplatesFromTheDialogOrADrop)
{
    int starts = 0;
    // The replaced handler counts the starts instead of running a job, so the paths used below
    // need not exist.
    window->do_action_handler = [&] { ++starts; };
    Module1::files = {QStringLiteral("old.pdf")};
    // An empty answer stands for a cancelled dialog: the earlier template list is kept and nothing
    // starts.
    dialogs->answer_files({});
    window->action_button_Action();
    EXPECT_EQ(Module1::files, QStringList{QStringLiteral("old.pdf")});
    EXPECT_EQ(starts, 0);
    dialogs->answer_files({QStringLiteral("/b.pdf"), QStringLiteral("/a.pdf")});
    window->action_button_Action();
    // The files keep the order in which the dialog gave them; they are not sorted.
    EXPECT_EQ(Module1::files, QStringList({"/b.pdf", "/a.pdf"}));
    EXPECT_EQ(starts, 1);

    // The first dropped file decides. Here it is a JPG, so the drop is refused although a PDF
    // follows; further down T.PDF comes first, its upper-case ending is accepted, and the JPG
    // after it stays in the list.
    window->action_button_DropObject({QStringLiteral("/x/pic.jpg"), QStringLiteral("/x/t.pdf")});
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Template is not a PDF file.")});
    EXPECT_EQ(starts, 1);
    window->action_button_DropObject({QStringLiteral("/x/noext")});
    EXPECT_EQ(starts, 1);
    window->action_button_DropObject({QStringLiteral("/x/T.PDF"), QStringLiteral("/x/pic.jpg")});
    EXPECT_EQ(Module1::files, QStringList({"/x/T.PDF", "/x/pic.jpg"}));
    EXPECT_EQ(starts, 2);
    window->action_button_DropObject({});
    EXPECT_EQ(starts, 2);

    // The return value is false for both kinds of file, so the caption's colour carries the
    // answer: green for a PDF, red for another type, and black again once the drag leaves.
    EXPECT_FALSE(window->action_button_DragEnter({QStringLiteral("/x/a.Pdf")}));
    EXPECT_EQ(window->action_caption_colour(), QColor(0, 255, 0));
    EXPECT_FALSE(window->action_button_DragEnter({QStringLiteral("/x/a.txt")}));
    EXPECT_EQ(window->action_caption_colour(), QColor(255, 0, 0));
    window->action_button_DragExit();
    EXPECT_EQ(window->action_caption_colour(), QColor(0, 0, 0));
}

TEST_F(RunWindowTest, DecliningTheDataQuestionStartsNoRun)
{
    // The row refers to a data field while no data file is loaded, which is what raises the
    // question.
    add_row(text_row(QStringLiteral("[name]")));
    dialogs->answer_yes_no(false);
    Module1::files = {tpl};
    window->do_action();
    EXPECT_EQ(dialogs->questions(), QStringList{QStringLiteral("Data file not selected. Proceed ?")});
    EXPECT_FALSE(window->run_active());
    EXPECT_FALSE(window->progress()->isVisible());
    EXPECT_EQ(window->job_status(), QString());
}

TEST_F(RunWindowTest, AReplayedJobFinishesItsRunBeforeTheWindowCloses)
{
    window->pg_qty()->setText(QStringLiteral("50"));
    Module1::files = {tpl};
    Module1::run_mode = QStringLiteral("r");
    window->show();
    // In this mode the call returns with the run finished and its message shown: the test neither
    // waits nor calls the timer's handler before checking.
    window->script_button_Action();
    Module1::run_mode.clear();
    EXPECT_FALSE(window->run_active());
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("flyer_variable.pdf created.")});
    EXPECT_EQ(testsupport::page_count(folder + QStringLiteral("/flyer_variable.pdf")), 50);
}

TEST_F(RunWindowTest, ARunWithoutTemplateIsRefusedWithoutWritingAFile)
{
    Module1::files.clear();
    window->do_action();
    ASSERT_TRUE(window->wait_for_run(60000));
    window->thread_timer_Action();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Select Template PDF file")});
    // Without a template there is no job folder, so a bare file name would end up in the current
    // directory; that is where a stray error file is looked for.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("error.txt"))));
}
