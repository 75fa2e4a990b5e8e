// The blank-page window: its controls, the field interlocks and their
// cascades, drags and drops, and the job with its one report, driven
// through the controls with the dialogs scripted.

#include "pdf_tools/blank_page.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "controls/page_list.h"
#include "controls/type_size.h"
#include "help/help_window.h"
#include "support/captions.h"
#include "tool_window_fixture.h"

namespace pdftools_test {
namespace {

using testsupport::page_labels;

// The tests work on the real window through its controls. open() has to come before fields(),
// which dereferences the window.
class BlankPageWindow : public ToolWindowTest<blank_page> {
protected:
    // The texts come in the order of the rows: beginning, end, count after listed pages, page
    // list, every N count, interval, multiple. One comparison can then show a whole cascade.
    QStringList fields() const {
        blank_page& w = *window;
        return {w.fblanks()->text(), w.lblanks()->text(), w.ablanks()->text(), w.pg_after()->text(),
                w.vblanks()->text(), w.vpage()->text(),   w.mblanks()->text()};
    }
};

TEST_F(BlankPageWindow, OpensWithEmptyRowsAndItsControlsAtTheirPlaces) {
    blank_page& w = open();
    expect_tool_frame(w, "Blank Pages");
    EXPECT_EQ(w.TabPanel1()->tabText(0), "BLANK PAGES");
    EXPECT_EQ(w.action_button()->text(), "Add Blank Pages");
    EXPECT_EQ(w.action_button()->geometry(), QRect(255, 374, 396, 76));
    // The bar's position is relative to the button, so it is moved by the button's own corner
    // before comparing: 266 - 255 = 11 across and 427 - 374 = 53 down. It lies wholly inside the
    // button.
    EXPECT_EQ(w.progress()->geometry().translated(w.action_button()->pos()), QRect(266, 427, 374, 20));
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_TRUE(w.script_button()->isHidden());
    EXPECT_FALSE(w.pdf_file()->isEnabled());
    EXPECT_EQ(fields(), QStringList(7, ""));
    EXPECT_EQ(w.vlabel1()->text(), "pages after every");
    EXPECT_EQ(w.vlabel2()->text(), "pages");
    EXPECT_EQ(w.Label20()->text(), "e.g. 10,20,25,L-1");
    EXPECT_LE(w.Label20()->font().pixelSize(), 10);
    EXPECT_GE(w.Label20()->font().pixelSize(), controls::kSmallestType);
    // The type may shrink down to the smallest size allowed, but the text still has to fit the
    // label's width without being cut.
    EXPECT_LE(QFontMetricsF(w.Label20()->font()).horizontalAdvance(w.Label20()->text()), w.Label20()->width());
    // 11 points (a pixel each, as in every window), or smaller when the
    // text needs it to be read whole.
    EXPECT_LE(w.Label11()->font().pixelSize(), 11);
    EXPECT_GE(w.Label11()->font().pixelSize(), controls::kSmallestType);
    EXPECT_LE(QFontMetricsF(w.Label11()->font()).horizontalAdvance(w.Label11()->text()), w.Label11()->width());
    EXPECT_EQ(w.fblanks()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(w.pg_after()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(w.pg_after()->geometry(), QRect(552, 221, 175, 22));
    EXPECT_EQ(w.Label21()->text(), "Add blanks to make it multiples of");
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    // Keyboard focus goes down the rows.
    QList<QWidget*> order;
    // Qt's focus chain also holds widgets that Tab does not stop at, so those without tab focus,
    // disabled or hidden are passed over. The chain is a ring, so a missing field would show up as
    // a repeated or foreign widget among the seven.
    for (QWidget* f = w.fblanks(); order.size() < 7; f = f->nextInFocusChain())
        if ((f->focusPolicy() & Qt::TabFocus) && f->isEnabled() && !f->isHidden()) order << f;
    EXPECT_EQ(order, (QList<QWidget*>{w.fblanks(), w.lblanks(), w.ablanks(), w.pg_after(), w.vblanks(), w.vpage(),
                                      w.mblanks()}));
    expect_no_overlaps(w, w.TabPanel1());
}

TEST_F(BlankPageWindow, EveryNPagesExcludesTheOtherRowsAndTheLabelsFollowTheNumbers) {
    blank_page& w = open();
    w.fblanks()->setText("2");
    w.lblanks()->setText("1");
    w.ablanks()->setText("1");
    w.pg_after()->setText("3,5");
    w.mblanks()->setText("4");
    // A positive count here empties the beginning, end and listed-page rows and sets the interval
    // to 1. The multiple can be combined with it and keeps its 4.
    w.vblanks()->setText("3");
    EXPECT_EQ(fields(), (QStringList{"", "", "", "", "3", "1", "4"}));
    EXPECT_EQ(w.vlabel1()->text(), "pages after every");
    EXPECT_EQ(w.vlabel2()->text(), "page");
    // The singular goes with any positive count up to 1 that is tried here, so "0.5" reads like
    // "1".
    for (const char* v : {"1", "0.5"}) {
        w.vblanks()->setText(v);
        EXPECT_EQ(w.vlabel1()->text(), "page after every") << v;
    }
    // Every change to a positive count puts the interval back to 1.
    w.vpage()->setText("4");
    EXPECT_EQ(w.vlabel2()->text(), "pages");
    w.vblanks()->setText("12");
    EXPECT_EQ(w.vpage()->text(), "1");
    // Counts of 0 or below and letters change nothing else.
    w.vpage()->setText("4");
    // The "x" is a marker. A positive every N count would empty this field, so finding it still
    // there after each value shows that no cascade ran.
    w.fblanks()->setText("x");
    for (const char* v : {"0", "-2", "a"}) {
        w.vblanks()->setText(v);
        EXPECT_EQ(w.vpage()->text(), "4") << v;
        EXPECT_EQ(w.fblanks()->text(), "x") << v;
    }
    // Another row empties every N pages; the interval and the label stay.
    w.vblanks()->setText("3");
    w.vpage()->setText("4");
    w.fblanks()->setText("2");
    EXPECT_TRUE(w.vblanks()->text().isEmpty());
    EXPECT_EQ(w.vpage()->text(), "4");
    EXPECT_EQ(w.vlabel1()->text(), "pages after every");
    w.vblanks()->setText("3");
    w.lblanks()->setText("1");
    EXPECT_TRUE(w.vblanks()->text().isEmpty());
    // The page list goes with a count of 0 or below after listed pages.
    w.pg_after()->setText("2,4");
    w.ablanks()->setText("4");
    EXPECT_EQ(w.pg_after()->text(), "2,4");
    for (const char* v : {"0", "b"}) {
        // The list is filled again in each round because the round before emptied it. The counts
        // go from "4" to "0" to "b", so each setText is a real change, which QLineEdit needs
        // before it signals one.
        w.pg_after()->setText("2,4");
        w.ablanks()->setText(v);
        EXPECT_TRUE(w.pg_after()->text().isEmpty()) << v;
    }
    // The interval is compared as a number, not as text, so "1.0" and "01" take the singular too.
    for (const char* v : {"1", "1.0", "01"}) {
        w.vpage()->setText(v);
        EXPECT_EQ(w.vlabel2()->text(), "page") << v;
    }
    for (const char* v : {"2", "0", ""}) {
        w.vpage()->setText(v);
        EXPECT_EQ(w.vlabel2()->text(), "pages") << v;
    }
}

TEST_F(BlankPageWindow, DropsRunTheJobAndItReportsOnceForAllItsFiles) {
    Module1::view_imposed = true;
    blank_page& w = open();
    const QString a = numbered("a.pdf", "A", 2), b = numbered("b.pdf", "B", 3), c = numbered("c.pdf", "C", 1);
    EXPECT_TRUE(drag_enter(w.action_button(), {path("A.PDF")}));
    EXPECT_EQ(pdf_tools::caption_colour(w.action_button()), QColor(0, 255, 0));
    drag_leave(w.action_button());
    EXPECT_EQ(pdf_tools::caption_colour(w.action_button()), QColor(0, 0, 0));
    // The setting has to be in place before the drop, because the drop starts the job at once
    // without a further click.
    w.fblanks()->setText("1");
    drop_on(w.action_button(), {a, b, c});
    EXPECT_EQ(dialogs.messages(), QStringList{"3 files created with blank pages."});
    EXPECT_EQ(dialogs.running_at_message, QList<bool>{true});
    EXPECT_EQ(page_labels(path("b_blank.pdf")), (QStringList{"", "B1", "B2", "B3"}));
    // The list keeps the inputs; only the last output is viewed.
    EXPECT_EQ(Module1::files, (QStringList{a, b, c}));
    EXPECT_EQ(opened, QStringList{path("c_blank.pdf")});
    EXPECT_EQ(w.pdf_out, path("c_blank.pdf"));
    // The caption, the bar and the fields are back in their resting state, which the second job
    // below relies on.
    EXPECT_EQ(w.action_button()->text(), "Add Blank Pages");
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_TRUE(w.fblanks()->isEnabled());

    dialogs.clear();
    dialogs.answer_files({a});
    w.action_button()->click();
    EXPECT_EQ(dialogs.shown()[0].text, "Select PDF files to insert blank pages");
    // With a single file the report names the output instead of giving a count. The beginning
    // count from the first job is still set, so this run writes a_blank.pdf again.
    EXPECT_EQ(dialogs.messages(), QStringList{"a_blank.pdf file created with blank pages."});
    // A cancelled dialog keeps the earlier list and runs nothing.
    dialogs.clear();
    // No answer is queued after the clear, so the file dialog comes back as cancelled.
    w.action_button()->click();
    EXPECT_EQ(Module1::files, QStringList{a});
    EXPECT_EQ(dialogs.messages(), QStringList{});
}

TEST_F(BlankPageWindow, AFileThatCannotTakeTheIntervalStopsTheJob) {
    blank_page& w = open();
    // With an interval of 2, the files of 4 pages can be divided and the one of 5 cannot. The
    // third would pass by itself, so its missing output shows that the job ended at the second.
    const QString a = numbered("a.pdf", "A", 4), b = numbered("b.pdf", "B", 5), c = numbered("c.pdf", "C", 4);
    w.vblanks()->setText("1");
    w.vpage()->setText("2");
    // Filling the list and calling do_action directly goes round the file dialog and its scripted
    // answers.
    Module1::files = {a, b, c};
    w.do_action();
    EXPECT_EQ(dialogs.messages(), QStringList{"Number of pages not multiples of 2"});
    // Work done before the stop is kept: the first file's output remains, with a blank after pages
    // 2 and 4.
    EXPECT_EQ(page_labels(path("a_blank.pdf")), (QStringList{"A1", "A2", "", "A3", "A4", ""}));
    EXPECT_FALSE(QFileInfo::exists(path("b_blank.pdf")));
    EXPECT_FALSE(QFileInfo::exists(path("c_blank.pdf")));
    // An unreadable file stops it the same way, by name.
    dialogs.clear();
    Module1::files = {broken("bad.pdf", testsupport::Broken::NoPages), c};
    w.do_action();
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read bad.pdf"});
    EXPECT_FALSE(QFileInfo::exists(path("c_blank.pdf")));
    // Blank pages at the beginning empty the every-N count, and the interval
    // left beside it still has to divide the pages.
    w.vpage()->setText("4");
    // This order matters: the interval of 4 is typed first, then the beginning count empties the
    // every N count and leaves the interval alone. 6 pages divided by 4 leave 2, so the file is
    // refused.
    w.fblanks()->setText("2");
    ASSERT_TRUE(w.vblanks()->text().isEmpty());
    dialogs.clear();
    const QString six = numbered("six.pdf", "S", 6);
    Module1::files = {six};
    w.do_action();
    EXPECT_EQ(dialogs.messages(), QStringList{"Number of pages not multiples of 4"});
    EXPECT_FALSE(QFileInfo::exists(path("six_blank.pdf")));
}

TEST_F(BlankPageWindow, SettingsNoFileCanTakeAreRefusedBeforeTheDialog) {
    blank_page& w = open();
    w.vblanks()->setText("2");
    // The interval is set after the count, since a positive count puts it back to 1 and would hide
    // the 0.
    w.vpage()->setText("0");
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Please specify the interval (pages) as 1 or more"});
    // The message is the one dialog shown, so the file dialog was not opened.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    dialogs.clear();
    // Emptying the count takes the interval of 0 out of use, so the next refusal can come from the
    // multiple alone.
    w.vblanks()->clear();
    w.mblanks()->setText("250000");
    const QString a = numbered("a.pdf", "A", 1);
    drop_on(w.action_button(), {a});
    EXPECT_EQ(dialogs.messages(), QStringList{"Please enter numbers of pages up to 100000."});
    // A drop passes the same check as a click, and it is made before the dropped files enter the
    // list.
    EXPECT_TRUE(Module1::files.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("a_blank.pdf")));
}

TEST_F(BlankPageWindow, AReplayedStepHandsItsOutputsOnWithoutAReport) {
    // The run mode and the file list are set before the window opens, and the count before it is
    // shown, so that they are ready when the timer runs the step.
    Module1::run_mode = "r";
    const QString a = numbered("a.pdf", "A", 1);
    Module1::files = {a};
    blank_page& w = open();
    w.lblanks()->setText("2");
    w.show();
    settle(200);
    // The timer ran the step and the window closed.
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // In a replay the outputs replace the inputs in the list, so that the next step works on them.
    // A job started by hand leaves the inputs there.
    EXPECT_EQ(Module1::files, QStringList{path("a_blank.pdf")});
    EXPECT_EQ(page_labels(path("a_blank.pdf")), (QStringList{"A1", "", ""}));
}

TEST_F(BlankPageWindow, HelpShowsTheBlankPageHelpAndClosingClosesIt) {
    // The window's name is put in the list first, so that the check after closing can show it
    // being taken out.
    Module1::openwindows = {"blank_page"};
    blank_page& w = open();
    w.show();
    EXPECT_EQ(help::help_title("blank_page"), "BLANK PAGE - Help");
    EXPECT_EQ(testsupport::check_help_button(&w, w.help_button(), "blank_page", dialogs), QString());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    // The help window opened through the button has to be gone once its tool window closes.
    EXPECT_EQ(help::open_help("blank_page"), nullptr);
}

}  // namespace
}  // namespace pdftools_test
