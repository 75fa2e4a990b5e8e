// Recording and replaying whole scripts: the file and the modes, a script
// of two steps, a replay without inputs or paused for the operator, a
// script that names no replaying window, and what a missing stream does.

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>

#include "pdf_tools/blank_page.h"
#include "pdf_tools/page.h"
#include "script_fixture.h"

using namespace scriptstest;

namespace {

class Driver : public ScriptTest {};

}  // namespace

TEST_F(Driver, ARecordingHoldsTheStepsOfItsRunsAndEndsInteractive) {
    scripts::Recorder recorder;
    ASSERT_TRUE(recorder.start(script()));
    EXPECT_EQ(Module1::run_mode, "n");
    ASSERT_TRUE(Module1::script_file_out);
    // A second recording or a replay cannot start meanwhile.
    scripts::Recorder second;
    QString error;
    EXPECT_FALSE(second.start(home.file("other.sts"), &error));
    EXPECT_EQ(error, "A tool script is being recorded or replayed already.");
    scripts::Player p;
    EXPECT_FALSE(p.start(script(), {}, &error));
    EXPECT_EQ(Module1::run_mode, "n");

    // Nothing is on the disk until the recording stops: an older script of
    // that name stays whole until then.
    ASSERT_TRUE(testsupport::write_file(home.file("old.sts"), "page\nex_pages~1|\n"));
    scripts::Recorder over;
    recorder.stop();
    ASSERT_TRUE(over.start(home.file("old.sts")));
    EXPECT_EQ(testsupport::read_file(home.file("old.sts")), "page\nex_pages~1|\n");
    EXPECT_TRUE(over.stop());
    EXPECT_EQ(testsupport::read_file(home.file("old.sts")), "");
    EXPECT_TRUE(Module1::run_mode.isEmpty());
    EXPECT_FALSE(Module1::script_file_out);

    // A file that cannot be made is reported and starts nothing.
    EXPECT_FALSE(recorder.start(home.file("no/such/folder/x.sts"), &error));
    EXPECT_EQ(error, "Unable to write x.sts");
    EXPECT_TRUE(Module1::run_mode.isEmpty());
    EXPECT_FALSE(p.start(home.file("none.sts"), {}, &error));
    EXPECT_EQ(error, "Unable to read none.sts\rNo such file or directory");
    EXPECT_TRUE(Module1::run_mode.isEmpty());
}

TEST_F(Driver, TwoStepsReplayTheSecondOnTheFirstsOutput) {
    const QString in = testsupport::make_numbered_pdf(rec("in.pdf"), "p", 3) ? rec("in.pdf") : QString();
    const QStringList lines = record([&] {
        page& pg = open_tool<page>(107);
        pg.even_odd(3)->setChecked(true);  // "Reverse Pages"
        Module1::files = {in};
        pg.do_action();
        close_window(&pg);
        blank_page& bp = open_tool<blank_page>(114);
        bp.fblanks()->setText("1");
        bp.do_action();  // on the page step's output
        close_window(&bp);
    });
    EXPECT_EQ(lines, (QStringList{"page", "even_odd~0,0,0,1,0,0,0,0,0|ex_pages~|back~0|last_page~0|inter_pages~1|",
                                  "blank_page", "fblanks~1|lblanks~|ablanks~|pg_after~|vblanks~|vpage~|mblanks~"}));
    const QString recorded = rec("in_Reverse_blank.pdf");
    ASSERT_EQ(Module1::files, QStringList{recorded});
    EXPECT_EQ(testsupport::page_labels(recorded), (QStringList{"", "p3", "p2", "p1"}));

    dialogs.clear();
    const QString fresh = copy_to_replay(in);
    ASSERT_TRUE(replay({fresh}));
    EXPECT_EQ(player->steps(), 2);
    EXPECT_TRUE(dialogs.messages().isEmpty());  // a replay shows no result messages
    ASSERT_EQ(Module1::files, QStringList{rep("in_Reverse_blank.pdf")});
    expect_same_pdf(recorded, Module1::files[0]);
    EXPECT_TRUE(Module1::run_mode.isEmpty());
    EXPECT_FALSE(Module1::script_file);
    EXPECT_TRUE(Module1::openwindows.isEmpty());
}

TEST_F(Driver, WithoutInputsTheWindowTakesItsSettingsAndStaysOpen) {
    struct Case {
        const char* window;
        const char* line;
        const char* field;  // a text field the line sets
        const char* text;
        const char* caption;  // of the action button, as the window opens
    };
    const Case cases[] = {
        {"blank_page", "fblanks~2|mblanks~4", "mblanks", "4", "Add Blank Pages"},
        {"page", "even_odd~0,0,0,0,1|inter_pages~5|", "inter_pages", "5", "Extract PDF"},
        {"ups", "job_desc~Job A|rows~2|", "job_desc", "Job A", nullptr},
        {"single_copy", "no_pg~3|job_desc~Job B|", "job_desc", "Job B", nullptr},
        {"combine", "multiples~3|pages~2", "multiples", "3", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        write_script({c.window, c.line});
        start_replay({});
        settle(300);
        ASSERT_TRUE(player->playing());
        QWidget* w = player->window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), c.window);
        EXPECT_TRUE(w->isVisible());
        auto* field = w->findChild<QLineEdit*>(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), c.text);
        auto* action = w->findChild<QAbstractButton*>("action_button");
        ASSERT_NE(action, nullptr);
        EXPECT_NE(action->text(), "RESUME");
        if (c.caption) EXPECT_EQ(action->text(), c.caption);
        EXPECT_TRUE(dialogs.shown().empty());
        // The operator closes it, and the replay goes on (and ends).
        close_window(w);
        EXPECT_TRUE(wait_for([this] { return !player->playing(); }));
        EXPECT_TRUE(Module1::run_mode.isEmpty());
        EXPECT_TRUE(Module1::openwindows.isEmpty());
    }
}

TEST_F(Driver, APausedReplayWaitsForTheActionButton) {
    ASSERT_TRUE(testsupport::make_numbered_pdf(rep("in.pdf"), "p", 2));
    write_script({"page", "even_odd~0,0,0,1,0,0,0,0,0|inter_pages~1|", "blank_page", "lblanks~1"});
    Module1::wait = true;
    start_replay({rep("in.pdf")});
    ASSERT_TRUE(wait_for([this] {
        auto* w = qobject_cast<page*>(player->window());
        return w && w->action_button()->text() == "RESUME";
    }));
    auto* w = qobject_cast<page*>(player->window());
    settle(150);
    // Nothing ran: the operator may still change the settings.
    EXPECT_EQ(Module1::files, QStringList{rep("in.pdf")});
    EXPECT_TRUE(w->even_odd(3)->isChecked());
    EXPECT_EQ(w->ex_index, 3);
    w->action_button()->click();  // no file dialog: the step runs on files
    EXPECT_FALSE(Module1::wait);
    // The window closed after its run; the next step runs by itself.
    ASSERT_TRUE(wait_for([this] { return !player->playing(); }));
    EXPECT_EQ(player->steps(), 2);
    EXPECT_EQ(Module1::files, QStringList{rep("in_Reverse_blank.pdf")});
    EXPECT_EQ(testsupport::page_labels(Module1::files[0]), (QStringList{"p2", "p1", ""}));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Driver, AScriptNamingNoReplayingWindowStopsWithAMessage) {
    const QPair<QStringList, QString> cases[] = {
        {{"pdf_info", "x~1"}, "The replay stopped: the script names \"pdf_info\", which is no tool window that replays a step."},
        {{"nothing"}, "The replay stopped: the script names \"nothing\", which is no tool window that replays a step."},
    };
    for (const auto& [lines, message] : cases) {
        dialogs.clear();
        write_script(lines);
        start_replay({});
        EXPECT_FALSE(player->playing());
        EXPECT_EQ(dialogs.messages(), QStringList{message});
        EXPECT_TRUE(Module1::run_mode.isEmpty());
        EXPECT_TRUE(Module1::openwindows.isEmpty());
    }
    // A window the operator has open would not read its line.
    page& open = open_tool<page>(107);
    dialogs.clear();
    write_script({"page", "inter_pages~5|"});
    start_replay({});
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"The replay stopped: the page window is open. Close it and start the replay again."});
    EXPECT_EQ(open.inter_pages()->text(), "2");
    close_window(&open);
    // Empty lines between steps and an empty script end quietly.
    dialogs.clear();
    write_script({"", ""});
    ASSERT_TRUE(replay({}));
    EXPECT_EQ(player->steps(), 0);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Driver, AMissingStreamReadsAnEmptyLineAndWritesNothing) {
    // Replay mode with no replay stream: the window opens with its own
    // settings and does not fail.
    Module1::run_mode = "r";
    {
        page w;
        EXPECT_TRUE(w.even_odd(0)->isChecked());
        EXPECT_EQ(w.inter_pages()->text(), "2");
    }
    // Recording mode with no recording stream: the run runs, nothing is
    // written and nothing fails.
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("in.pdf"), "p", 2));
    Module1::run_mode = "n";
    {
        page w;
        w.even_odd(3)->setChecked(true);
        Module1::files = {rec("in.pdf")};
        w.do_action();
        EXPECT_EQ(Module1::files, QStringList{rec("in_Reverse.pdf")});
    }
    EXPECT_FALSE(Module1::script_file_out);
}

TEST_F(Driver, InTheInteractiveModeTheTimerDoesNothing) {
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("in.pdf"), "p", 2));
    // "IMPOSE FOLD && FUSE", "COMBINE", "PAGE", "ADD BLANKS", "BLANK PDF",
    // "IMPOSE".
    for (const int index : {102, 106, 107, 114, 128, 129}) {
        SCOPED_TRACE(index);
        Module1::files = {rec("in.pdf")};
        QWidget& w = open_tool<QWidget>(index);
        auto* timer = w.findChild<QTimer*>("Timer1");
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval(), 100);
        EXPECT_TRUE(timer->isSingleShot());
        auto* script = w.findChild<QAbstractButton*>("script_button");
        ASSERT_NE(script, nullptr);
        EXPECT_TRUE(script->isHidden());
        settle(300);
        // The window stays as it opened: no run, no dialog, no output.
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(Module1::files, QStringList{rec("in.pdf")});
        EXPECT_EQ(QDir(rec()).entryList(QDir::Files), QStringList{"in.pdf"});
        EXPECT_TRUE(dialogs.shown().empty());
        close_window(&w);
    }
}
