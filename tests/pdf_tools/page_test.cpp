// The page tools window: its controls, the option switching and its
// shortcuts, drags and drops, and the job driver with its messages, driven
// through the controls with the dialogs scripted.

#include "pdf_tools/page.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "controls/type_size.h"
#include "help/help_window.h"
#include "shared/helpers.h"
#include "support/captions.h"
#include "tool_window_fixture.h"

namespace pdftools_test {
namespace {

using testsupport::page_labels;

// Each test opens a window, picks an option through its radio button, puts PDF files into the
// shared list Module1::files and starts the job by a click, a drop or a direct call of
// do_action(). The run reads that list and puts an output in its input's place where the operation
// gives a single file, so a test that runs twice has to mind what the list then holds. Results are
// read from three sides: the messages the scripted dialogs collected, the files on disk with their
// page labels, and the controls. Module1's run mode, wait and view switches are shared state too,
// and are set before the window opens.
class PageWindow : public ToolWindowTest<page> {
protected:
    // Goes through the button's click, so the window's own switching code runs. It acts on the
    // fixture's window, so open() has to come first.
    void choose(int index) { window->even_odd(index)->click(); }
    // sendEvent() delivers at once, so the field's text can be checked as soon as this returns.
    void type(QLineEdit* field, const QString& key) {
        field->setFocus();
        // The key code is 0 and the character travels only as the event's text, so what the field
        // does with a letter cannot depend on a key code here.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
        QApplication::sendEvent(field, &release);
    }
};

// ---- The window as it opens -------------------------------------------------------

TEST_F(PageWindow, OpensWithOptionOneSelectedAndItsControlsAtTheirPlaces) {
    page& w = open();
    expect_tool_frame(w, "Document Pages");
    EXPECT_EQ(w.TabPanel1()->count(), 1);
    EXPECT_EQ(w.TabPanel1()->tabText(0), "DOCUMENT PAGES");
    EXPECT_EQ(w.TabPanel1()->geometry(), QRect(50, 29, 800, 525));
    EXPECT_EQ(w.action_button()->text(), "Extract PDF");
    EXPECT_EQ(w.action_button()->geometry(), QRect(252, 372, 396, 78));
    EXPECT_EQ(w.action_button()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.progress()->parentWidget(), w.action_button());
    // The bar's geometry is relative to the button that holds it, so the button's position is
    // added before comparing: inside the button it lies at 11,53, and 252+11 by 372+53 gives
    // 263,425.
    EXPECT_EQ(w.progress()->geometry().translated(w.action_button()->pos()), QRect(263, 425, 374, 20));
    // isHidden() tells whether the control itself was hidden, whatever the state of its window.
    // isVisible() would be false for every control of a window not yet shown.
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_FALSE(w.pdf_file()->isEnabled());
    EXPECT_TRUE(w.pdf_file()->text().isEmpty());
    // 11 points (a pixel each, as in every window), or smaller when the
    // text needs it to be read whole.
    EXPECT_LE(w.Label11()->font().pixelSize(), 11);
    EXPECT_GE(w.Label11()->font().pixelSize(), controls::kSmallestType);
    EXPECT_LE(QFontMetricsF(w.Label11()->font()).horizontalAdvance(w.Label11()->text()), w.Label11()->width());
    EXPECT_EQ(w.Label13()->font().pixelSize(), 10);
    // Option 6 puts a much longer hint into the same label. It has to fit the width, and going
    // back to option 0 has to restore the 10 pixel type, so no reduced size is left behind for the
    // short hint.
    w.even_odd(6)->click();
    EXPECT_LE(QFontMetricsF(w.Label13()->font()).horizontalAdvance(w.Label13()->text()), w.Label13()->width());
    w.even_odd(0)->click();
    EXPECT_EQ(w.Label13()->font().pixelSize(), 10);
    EXPECT_EQ(w.Label13()->text(), "e.g. 1,5-7,10");
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_TRUE(w.script_button()->isHidden());
    EXPECT_EQ(w.help_button()->geometry(), QRect(785, 19, 50, 20));
    // The index is the option number, not the order on the window: option 0 stands at the left of
    // the second row, under option 1, and options 7 and 8 stand far below the others.
    const std::pair<int, QRect> radios[] = {
        {0, {271, 195, 100, 20}}, {1, {271, 160, 92, 20}},  {2, {386, 160, 91, 20}},
        {3, {603, 160, 117, 20}}, {4, {498, 160, 85, 20}},  {5, {386, 195, 100, 20}},
        {6, {498, 195, 128, 20}}, {7, {641, 484, 119, 20}}, {8, {406, 519, 225, 20}},
    };
    for (auto [i, at] : radios) {
        EXPECT_EQ(w.even_odd(i)->geometry(), at) << i;
        EXPECT_EQ(w.even_odd(i)->isChecked(), i == 0) << i;
    }
    // One "&" shows in the last caption.
    EXPECT_TRUE(testsupport::window_captions(&w).contains("Separate B&W and Color Pages"));
    // Option 0: the page list with its hint and "Include Back".
    EXPECT_EQ(w.ex_index, 0);
    EXPECT_FALSE(w.ex_pages()->isHidden());
    EXPECT_FALSE(w.back()->isHidden());
    EXPECT_FALSE(w.back()->isChecked());
    EXPECT_TRUE(w.last_page()->isHidden());
    EXPECT_TRUE(w.inter_pages()->isHidden());
    EXPECT_TRUE(w.sec_label()->isHidden());
    EXPECT_EQ(w.cfn, 0);
    EXPECT_TRUE(w.pdf_in.isEmpty());
    EXPECT_TRUE(w.pdf_out.isEmpty());
}

// The three options give different sets of controls: 0 shows the page list with "Include Back", 6
// the page list with the long split hint, and 8 "Include Back" without the page list.
TEST_F(PageWindow, ShownControlsDoNotOverlapAndStayInsideTheWindow) {
    page& w = open();
    for (int option : {0, 6, 8}) {
        choose(option);
        expect_no_overlaps(w, w.TabPanel1(), "option " + std::to_string(option) + ": ");
    }
}

// Option 4 itself writes "2" into the sections field, so "3" is put in afterwards: only a value
// that differs from the starting one can show that the second opening did not take it over.
TEST_F(PageWindow, ANewOpeningStartsFromTheDesignState) {
    open();
    choose(4);
    window->inter_pages()->setText("3");
    window->ex_index = 4;
    page& w = open();
    EXPECT_EQ(w.ex_index, 0);
    EXPECT_TRUE(w.even_odd(0)->isChecked());
    EXPECT_EQ(w.inter_pages()->text(), "2");
}

// ---- Option switching -------------------------------------------------------------

TEST_F(PageWindow, EachOptionShowsTheFieldsItNeeds) {
    struct Case {
        int index;
        bool pages;
        QString hint;
        bool back, back_checked, sections;
        // Empty means that the option leaves the sections field alone, so the "9" put in before
        // the choice must still be there.
        QString inter;
        bool last_page;
    };
    const Case cases[] = {
        {0, true, "e.g. 1,5-7,10", true, false, false, "", false},
        {5, true, "e.g. 1,5-7,10", true, false, false, "", false},
        {6, true, page::split_hint(), false, false, false, "", false},
        {4, false, "", false, false, true, "2", true},
        {7, false, "", false, false, true, "1", false},
        {1, false, "", false, false, false, "1", false},
        {2, false, "", false, false, false, "1", false},
        {3, false, "", false, false, false, "1", false},
        {8, false, "", true, true, false, "", false},
    };
    page& w = open();
    for (const Case& c : cases) {
        // The loop first moves to option 3, or to option 2 when 3 is the one under test, so that
        // each choice is a real change of the selection.
        SCOPED_TRACE(c.index);
        // Selecting the button already selected changes nothing.
        choose(c.index == 3 ? 2 : 3);
        // These marks are set after moving away, so whatever happens to them is the work of the
        // option under test. "1-3" has to be cleared by every option, while "9" becomes "2" under
        // option 4, "1" under 1, 2, 3 and 7, and stays under 0, 5, 6 and 8.
        w.ex_pages()->setText("1-3");
        w.inter_pages()->setText("9");
        choose(c.index);
        EXPECT_EQ(w.ex_index, c.index);
        EXPECT_EQ(!w.ex_pages()->isHidden(), c.pages);
        EXPECT_TRUE(w.ex_pages()->text().isEmpty());
        EXPECT_EQ(!w.Label13()->isHidden(), c.pages);
        EXPECT_EQ(w.Label13()->text(), c.hint);
        EXPECT_EQ(!w.back()->isHidden(), c.back);
        // The tick is compared only where the box is shown. Option 8 is the one that ticks it by
        // itself.
        if (c.back) EXPECT_EQ(w.back()->isChecked(), c.back_checked);
        EXPECT_EQ(!w.sec_label()->isHidden(), c.sections);
        EXPECT_EQ(!w.inter_pages()->isHidden(), c.sections);
        EXPECT_EQ(w.sec_label()->text(), "Sections");
        EXPECT_EQ(w.inter_pages()->text(), c.inter.isEmpty() ? "9" : c.inter);
        EXPECT_EQ(!w.last_page()->isHidden(), c.last_page);
        EXPECT_FALSE(w.last_page()->isChecked());
        for (int i = 0; i < 9; ++i) EXPECT_EQ(w.even_odd(i)->isChecked(), i == c.index);
    }
    // The table above compares the label with split_hint() itself, so the wording is pinned down
    // only here.
    EXPECT_EQ(page::split_hint(),
              "30 (Split into 30 page files) or 1-20,35-60,70-80 to split into three files, S2 to split as odd and "
              "even, Sn to split into n sections, PL for Portrait and Landscale");
}

// "Last Page" locks the sections field, so every way of leaving it has to unlock the field again;
// otherwise the next option would show a field that takes no input.
TEST_F(PageWindow, LastPageAndIncludeBackInterlock) {
    page& w = open();
    choose(4);
    EXPECT_EQ(w.inter_pages()->text(), "2");
    w.last_page()->click();
    EXPECT_FALSE(w.inter_pages()->isEnabled());
    choose(7);
    EXPECT_EQ(w.inter_pages()->text(), "1");
    EXPECT_TRUE(w.inter_pages()->isEnabled());
    EXPECT_FALSE(w.last_page()->isChecked());
    // "Include Back" unticks "Last Page" (which is shown only for Interleave).
    choose(4);
    // setChecked() emits no clicked signal, so the interlock has to follow the change of state and
    // not just the operator's click. It also works on "Include Back" while that box is hidden, as
    // it is under option 4.
    w.last_page()->setChecked(true);
    w.back()->setChecked(true);
    EXPECT_FALSE(w.last_page()->isChecked());
    EXPECT_TRUE(w.inter_pages()->isEnabled());
    choose(8);
    // The tick that option 8 sets must not stay on when option 5 shows the same box: there it
    // starts unticked.
    EXPECT_TRUE(w.back()->isChecked());
    choose(5);
    EXPECT_FALSE(w.back()->isChecked());
    EXPECT_EQ(w.Label13()->text(), "e.g. 1,5-7,10");
}

TEST_F(PageWindow, LettersInThePageFieldTypeItsCodes) {
    page& w = open();
    // The window has to be visible, since a control in a hidden window does not really receive the
    // focus.
    w.show();
    struct Case {
        QString key;
        QString text;
    };
    // Either letter of a code, in either case, gives the whole code: "e" and "O" both make "O,E",
    // "l" and "P" both make "PL". The field is cleared each time, so nothing is added to an
    // earlier code.
    for (const Case& c : {Case{"e", "O,E"}, Case{"O", "O,E"}, Case{"l", "PL"}, Case{"P", "PL"}}) {
        w.ex_pages()->clear();
        type(w.ex_pages(), c.key);
        EXPECT_EQ(w.ex_pages()->text(), c.text) << c.key.toStdString();
    }
    w.ex_pages()->clear();
    // Digits, commas and hyphens go in as typed, so a list can be mixed from keys without any of
    // them being turned into a code.
    for (const QString& key : {"1", ",", "5", "-", "7"}) type(w.ex_pages(), key);
    EXPECT_EQ(w.ex_pages()->text(), "1,5-7");
    // The whole text is selected when the field gets the focus.
    w.action_button()->setFocus();
    // The focus was moved to the button first, because a field that already holds it gets no new
    // focus event and would select nothing. The short wait lets the selection come after the focus
    // event.
    w.ex_pages()->setFocus();
    settle(20);
    EXPECT_EQ(w.ex_pages()->selectedText(), "1,5-7");
}

// ---- Files --------------------------------------------------------------------------

TEST_F(PageWindow, DragsColourTheCaptionAndADropRunsItsFiles) {
    // The first file of the drag decides the colour: a PDF first gives green, even with a text
    // file behind it and with its ending in capitals, and a text file first gives red. Both drags
    // are accepted all the same, and leaving restores black.
    page& w = open();
    const QString a = numbered("a.pdf", "A", 2), b = numbered("B.PDF", "B", 2), c = numbered("c.pdf", "C", 2);
    const QString note = path("note.txt");
    ASSERT_TRUE(testsupport::write_file(note, "x"));
    EXPECT_TRUE(drag_enter(w.action_button(), {b, note}));
    EXPECT_EQ(pdf_tools::caption_colour(w.action_button()), QColor(0, 255, 0));
    drag_leave(w.action_button());
    EXPECT_EQ(pdf_tools::caption_colour(w.action_button()), QColor(0, 0, 0));
    EXPECT_TRUE(drag_enter(w.action_button(), {note, a}));
    EXPECT_EQ(pdf_tools::caption_colour(w.action_button()), QColor(255, 0, 0));
    drag_leave(w.action_button());

    choose(1);
    // An entry from before the drop. The drop replaces the list instead of adding to it, so no
    // message may name this file.
    Module1::files = {path("earlier.pdf")};
    // The PDFs run in the order they were dropped, B.PDF before a.pdf, and the text file among
    // them is left out without a message.
    drop_on(w.action_button(), {b, a, note, c});
    EXPECT_EQ(pdf_tools::caption_colour(w.action_button()), QColor(0, 0, 0));
    EXPECT_EQ(dialogs.messages(), (QStringList{"B.PDF created with even pages.", "a.pdf created with even pages.",
                                               "c.pdf created with even pages."}));
    // The outputs took the inputs' places.
    EXPECT_EQ(Module1::files, (QStringList{path("B_Even.pdf"), path("a_Even.pdf"), path("c_Even.pdf")}));
    // Of the two pages B1 and B2 only the second is even.
    EXPECT_EQ(page_labels(path("B_Even.pdf")), QStringList{"B2"});
    // Every message came while the job ran, its inputs locked.
    EXPECT_EQ(dialogs.running_at_message, (QList<bool>{true, true, true}));
    // Option 1 hides the page field, so for this field being hidden is as good as being enabled
    // again.
    EXPECT_TRUE(w.ex_pages()->isEnabled() || w.ex_pages()->isHidden());
    EXPECT_TRUE(w.even_odd(0)->isEnabled());
    EXPECT_EQ(w.action_button()->text(), "Extract PDF");
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_TRUE(w.pdf_file()->text().isEmpty());
}

TEST_F(PageWindow, TheDialogChoosesFilesAndACancelKeepsTheList) {
    page& w = open();
    Module1::files = {path("earlier.pdf")};
    // No answer is scripted yet, so the dialog counts as cancelled. It must be the only thing
    // shown: the file already in the list is neither run nor dropped.
    w.action_button()->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, dialogs::Shown::OpenFiles);
    EXPECT_EQ(dialogs.shown()[0].text, "Select PDF files to insert blank pages");
    EXPECT_EQ(Module1::files, QStringList{path("earlier.pdf")});
    const QString a = numbered("a.pdf", "A", 3);
    dialogs.answer_files({a});
    // The pages come out in the order of the list, not in that of the document: "3,1" gives A3 and
    // then A1.
    w.ex_pages()->setText("3,1");
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"a.pdf created with selected pages."});
    EXPECT_EQ(page_labels(path("a_Selected.pdf")), (QStringList{"A3", "A1"}));
}

// ---- The job driver -------------------------------------------------------------------

TEST_F(PageWindow, AFailingFileIsReportedAndTheNextOnesStillRun) {
    page& w = open();
    const QString a = numbered("a.pdf", "A", 4), bad = broken("bad.pdf", testsupport::Broken::NotPdf),
                  c = numbered("c.pdf", "C", 2);
    choose(0);
    // One list for all files: pages 3-4 exist in the four pages of a.pdf but not in the two of
    // c.pdf. The file that cannot be read gives one message, while the bad range gives its reason
    // first and then the file's name.
    w.ex_pages()->setText("3-4");
    Module1::files = {a, bad, c};
    // do_action() works on the list as it stands, without a file dialog.
    w.do_action();
    EXPECT_EQ(dialogs.messages(), (QStringList{"a.pdf created with selected pages.", "Unable to select pages in bad.pdf",
                                               "Invalid page numbers.", "Unable to select pages in c.pdf"}));
    EXPECT_EQ(page_labels(path("a_Selected.pdf")), (QStringList{"A3", "A4"}));
    EXPECT_FALSE(QFileInfo::exists(path("c_Selected.pdf")));
    EXPECT_FALSE(QFileInfo::exists(path("bad_Selected.pdf")));
    // A refused file keeps its place in the list; the run ends at rest.
    EXPECT_EQ(Module1::files, (QStringList{path("a_Selected.pdf"), bad, c}));
    EXPECT_EQ(w.action_button()->text(), "Extract PDF");
    EXPECT_TRUE(w.progress()->isHidden());
}

TEST_F(PageWindow, EveryOperationReportsInItsOwnWords) {
    struct Case {
        int option;
        const char* list;
        // Empty leaves the value that choosing the option wrote into the field.
        const char* sections;
        QString message;
        const char* output;
    };
    // With "2" the split cuts the four pages into files of two, so the first is report_1-2.pdf in
    // the folder named after the input.
    const Case cases[] = {
        {0, "1", "", "report.pdf created with selected pages.", "report_Selected.pdf"},
        {1, "", "", "report.pdf created with even pages.", "report_Even.pdf"},
        {2, "", "", "report.pdf created with odd pages.", "report_Odd.pdf"},
        {3, "", "", "report.pdf created with pages in reverse order.", "report_Reverse.pdf"},
        {4, "", "2", "report.pdf created with interleaved pages.", "report_Interleave.pdf"},
        {5, "1", "", "report.pdf created with pages deleted.", "report_Deleted.pdf"},
        {6, "2", "", "report.pdf split and saved as separated PDFs in a folder named 'Pages from report'",
         "Pages from report/report_1-2.pdf"},
        {7, "", "2", "report.pdf created with re-ordered pages.", "report_Calendar.pdf"},
        {8, "", "", "report.pdf separated into B&W and Color pages.", "report_Color.pdf"},
    };
    page& w = open();
    const QString in = numbered("report.pdf", "R", 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        dialogs.clear();
        choose(c.option);
        // This has to follow choose(), which clears the page list and may reset the sections.
        w.ex_pages()->setText(c.list);
        if (*c.sections) w.inter_pages()->setText(c.sections);
        // Filled again for each option, because most runs leave their output in the input's place
        // and the next option would then work on that output.
        Module1::files = {in};
        w.do_action();
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
        EXPECT_TRUE(QFileInfo::exists(path(c.output)));
    }
    // Failures name the file after the operation's own message.
    const std::pair<int, QString> failures[] = {
        {1, "Unable to extract Even pages in bad.pdf"},
        {2, "Unable to extract Odd pages in bad.pdf"},
        {3, "Unable to reverse pages in bad.pdf"},
        {4, "Unable to interleave pages in bad.pdf"},
        {5, "Unable to delete pages in bad.pdf"},
        {6, "Unable to split pages in bad.pdf"},
        {7, "Unable to re-order pages in calendar format in bad.pdf"},
        {8, "Unable to  separate B&W and Color pages in bad.pdf"},
    };
    const QString bad = broken("bad.pdf", testsupport::Broken::Truncated);
    // Choosing an option empties the page list, so options 5 and 6 run without one. Still just the
    // message about the file is expected.
    for (const auto& [option, message] : failures) {
        dialogs.clear();
        choose(option);
        Module1::files = {bad};
        w.do_action();
        EXPECT_EQ(dialogs.messages(), QStringList{message});
    }
}

// Each file gives a message of its own, and all three name the size of the whole run, not a
// running count. A single file is reported by its name instead, as in the test of every operation.
TEST_F(PageWindow, SeparatingSeveralFilesCountsThemAll) {
    page& w = open();
    choose(8);
    Module1::files = {numbered("a.pdf", "A", 1), numbered("b.pdf", "B", 1), numbered("c.pdf", "C", 1)};
    // Copied before the run, so that a change to the shared list would show.
    const QStringList inputs = Module1::files;
    w.do_action();
    EXPECT_EQ(dialogs.messages(), QStringList(3, "3 PDFs separated into B&W and Color pages."));
    // The inputs stay in the list, and nothing is viewed.
    EXPECT_EQ(Module1::files, inputs);
}

TEST_F(PageWindow, AnExistingSplitFolderIsReplacedOnlyWhenTheOperatorAgrees) {
    page& w = open();
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A marker: as long as it exists the old folder has not been replaced.
    ASSERT_TRUE(testsupport::write_file(folder + "/old.pdf", "old"));
    choose(6);
    w.ex_pages()->setText("2");
    Module1::files = {in};
    // With no answer scripted the question counts as refused. The split then ends as a failure and
    // the folder stays as it was.
    w.do_action();
    EXPECT_EQ(dialogs.questions(), QStringList{"Over write " + QDir::toNativeSeparators(folder) + " ?"});
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to split pages in book.pdf"});
    EXPECT_TRUE(QFileInfo::exists(folder + "/old.pdf"));
    dialogs.clear();
    dialogs.answer_yes_no(true);
    // The list needs no refilling, because the refused file kept its place in it.
    w.do_action();
    EXPECT_FALSE(QFileInfo::exists(folder + "/old.pdf"));
    EXPECT_EQ(page_labels(folder + "/book_3-4.pdf"), (QStringList{"P3", "P4"}));
}

// The old split folder goes through del_folder once the new one has its
// name. Should another user swap, just before that, a folder in it or the
// old folder itself for a link to a folder of the user's own, nothing of
// the user's goes: the deletion stops at the first file it cannot reach,
// and the old folder is reported by the hidden name it is left under.
TEST_F(PageWindow, AnOldSplitFolderSwappedForALinkTakesNothingOutsideIt) {
    page& w = open();
    const QString in = numbered("book.pdf", "P", 4);
    const QString folder = path("Pages from book");
    const char* const shape[] = {"old.pdf", "inner/a.pdf", "inner/b.pdf"};
    // Two rounds: "inner" swaps a folder inside the old split folder, and the empty string swaps
    // the old folder itself.
    for (const char* swapped : {"inner", ""}) {
        SCOPED_TRACE(*swapped ? swapped : "the old folder");
        // Clears what the earlier round left, both the folder to split into and the name the
        // swapped folder is moved to; the rename in the hook needs that name free.
        QDir(folder).removeRecursively();
        QDir(path("moved away")).removeRecursively();
        QTemporaryDir users;
        // Both trees get the same file names with different contents, so a deletion that followed
        // the link would find matching files to remove, and the contents tell whose file is left.
        for (const QString& top : {folder, users.filePath("mine")}) {
            ASSERT_TRUE(QDir().mkpath(top + "/inner"));
            for (const char* f : shape)
                ASSERT_TRUE(testsupport::write_file(top + "/" + f, top == folder ? "old split" : "the user's"));
        }
        QString old;
        QStringList listed;
        // The hook gets the hidden name the old folder has by then, and runs after the files to
        // delete were listed. It keeps a copy of that list, moves the real folder away and puts
        // the link in its place. A failing ASSERT in here ends only the hook, not the test.
        Module1::testing::set_before_delete([&](const QString& place) {
            old = place;
            listed = Module1::mf;
            const QString at = *swapped ? place + "/" + swapped : place;
            ASSERT_TRUE(QFile::rename(at, path("moved away")));
            // The first argument is what the link points to, the second the link's own name.
            ASSERT_TRUE(QFile::link(*swapped ? users.filePath("mine/") + swapped : users.filePath("mine"), at));
        });
        choose(6);
        w.ex_pages()->setText("2");
        Module1::files = {in};
        dialogs.clear();
        dialogs.answer_yes_no(true);
        w.do_action();
        // The hook holds references to this round's variables, so it has to be taken out before
        // they go.
        Module1::testing::set_before_delete({});
        for (const char* f : shape)
            EXPECT_EQ(QString(testsupport::read_file(users.filePath("mine/") + f)), "the user's") << f;
        EXPECT_EQ(page_labels(folder + "/book_3-4.pdf"), (QStringList{"P3", "P4"}));
        ASSERT_FALSE(old.isEmpty());
        const QString under = old + (*swapped ? "/inner/" : "/");
        // The order of the listed files is not assumed. The deletion should stop at the first one
        // whose path leads through the link, so that one is looked up: under inner/ in the first
        // round, anywhere in the old folder in the second.
        qsizetype first = 0;
        while (first < listed.size() && !listed[first].startsWith(under)) ++first;
        // Has to stop the test, because the next check reads the list at this index.
        ASSERT_LT(first, listed.size());
        // The file that stopped the deletion is named first, then the folder left behind. The
        // split itself still counts as done, so its usual message comes last.
        EXPECT_EQ(dialogs.messages(),
                  (QStringList{"Aborting process. Unable to delete " + QFileInfo(listed[first]).fileName(),
                               "Unable to delete " + QDir::toNativeSeparators(old),
                               "book.pdf split and saved as separated PDFs in a folder named 'Pages from book'"}));
        // Removing a link takes the link and not its target, so it goes before the rest of the old
        // folder is cleared.
        QFile::remove(*swapped ? old + "/" + swapped : old);
        QDir(old).removeRecursively();
    }
}

TEST_F(PageWindow, TheViewOptionOpensOnlyASelectedOutputOfThisRun) {
    Module1::view_imposed = true;
    page& w = open();
    const QString in = numbered("v.pdf", "V", 4);
    choose(0);
    w.ex_pages()->setText("2");
    Module1::files = {in};
    w.do_action();
    // The opened list holds what was handed to the viewer: here the single output of the
    // selection, once.
    EXPECT_EQ(opened, QStringList{path("v_Selected.pdf")});
    // A split after it opens nothing, not the earlier output.
    opened.clear();
    choose(6);
    w.ex_pages()->setText("2");
    Module1::files = {in};
    w.do_action();
    EXPECT_TRUE(opened.isEmpty());
    choose(8);
    Module1::files = {in};
    w.do_action();
    EXPECT_TRUE(opened.isEmpty());
}

// The entry before the empty one is finished, the one after it is never reached, and the empty
// entry itself gives no message.
TEST_F(PageWindow, AnEmptyEntryEndsTheRun) {
    page& w = open();
    choose(1);
    const QString a = numbered("a.pdf", "A", 2), b = numbered("b.pdf", "B", 2);
    Module1::files = {a, "", b};
    w.do_action();
    EXPECT_EQ(dialogs.messages(), QStringList{"a.pdf created with even pages."});
    EXPECT_FALSE(QFileInfo::exists(path("b_Even.pdf")));
}

TEST_F(PageWindow, AReplayedStepShowsFailuresOnlyAndHandsItsOutputsOn) {
    // "r" marks a replayed step. The success of a.pdf then goes unreported, while the failure of
    // bad.pdf still has to be shown.
    Module1::run_mode = "r";
    page& w = open();
    choose(3);
    const QString a = numbered("a.pdf", "A", 2), bad = broken("bad.pdf", testsupport::Broken::NotPdf);
    Module1::files = {a, bad};
    w.do_action();
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to reverse pages in bad.pdf"});
    // The list is what the next step would work on: the output where there is one, the input where
    // the file failed.
    EXPECT_EQ(Module1::files, (QStringList{path("a_Reverse.pdf"), bad}));
    // A split hands its input on.
    choose(6);
    w.ex_pages()->setText("1");
    Module1::files = {a};
    w.do_action();
    EXPECT_EQ(Module1::files, QStringList{a});
}

TEST_F(PageWindow, TheReplayTimerRunsTheStepOrWaitsForTheOperator) {
    Module1::run_mode = "r";
    // With the wait flag set, the replay must not start the job by itself but offer it on the
    // button.
    Module1::wait = true;
    Module1::files = {numbered("w.pdf", "W", 2)};
    page& w = open();
    choose(3);
    w.show();
    // Time for the timer to fire once the window is shown.
    settle(200);
    EXPECT_EQ(w.action_button()->text(), "RESUME");
    EXPECT_TRUE(dialogs.shown().empty());
    // The operator's press runs the step on the list and closes the window.
    w.action_button()->click();
    EXPECT_EQ(page_labels(path("w_Reverse.pdf")), (QStringList{"W2", "W1"}));
    EXPECT_EQ(Module1::files, QStringList{path("w_Reverse.pdf")});
    EXPECT_TRUE(w.isHidden());
    EXPECT_FALSE(Module1::wait);
}

// ---- Help and closing ------------------------------------------------------------------

TEST_F(PageWindow, HelpShowsThePagesHelpWhoseCaptionsAreTheWindowsAndClosingClosesIt) {
    // Two names, so that closing can be seen to take out only the window's own.
    Module1::openwindows = {"combine", "page"};
    page& w = open();
    w.show();
    EXPECT_EQ(help::help_title("page"), "PAGES - Help");
    // An empty result means that the help and the window agree; any text would appear in the
    // failure.
    EXPECT_EQ(testsupport::check_help_button(&w, w.help_button(), "page", dialogs), QString());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Module1::openwindows, QStringList{"combine"});
    // The help window must not outlive the window it belongs to.
    EXPECT_EQ(help::open_help("page"), nullptr);
    // Escape closes the window the same way.
    Module1::openwindows = {"page"};
    page& v = open();
    v.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&v, &escape);
    EXPECT_TRUE(v.isHidden());
    EXPECT_TRUE(Module1::openwindows.isEmpty());
}

}  // namespace
}  // namespace pdftools_test
