// The blank-PDF window: its controls in every unit, the creation through
// the save dialog, "Size of PDF", and its tool script line written and read
// back, driven through the controls with the dialogs scripted.

#include "pdf_tools/blank_pdf.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>

#include "controls/measure.h"
#include "platform/files/old_output.h"
#include "support/inode_flags.h"
#include "help/help_window.h"
#include "support/captions.h"
#include "tool_window_fixture.h"

namespace pdftools_test {
namespace {

using testsupport::page_boxes;

// Each test drives the one window held by the base fixture in window. Calling open() again puts a
// new window there, so a reference taken from an earlier open() should not be used afterwards.
class BlankPdfWindow : public ToolWindowTest<blank_pdf> {
protected:
    // The fields after an opening in which the script line was replayed.
    blank_pdf& replayed(const QString& line) {
        script = line + "\n";
        // The run mode, the script stream and the wait flag must all be in place before open(),
        // since the window reads its line while it opens. Set afterwards, they would leave the
        // default page in the fields.
        Module1::script_file = std::make_shared<QTextStream>(&script);
        Module1::run_mode = "r";
        Module1::wait = true;  // the replayed run waits: nothing is created
        return open();
    }
    // Width, height and page count as texts, in that order, read from the window opened last. A
    // window must be open. Texts rather than numbers are compared, so "320.00" and "320" count as
    // different.
    QStringList fields() const {
        return {window->page_width()->text(), window->page_height()->text(), window->page_nos()->text()};
    }
    // The stream made in replayed() works on the address of this string and keeps no copy, so the
    // text must live as long as the stream. That is why it is a member and not a local.
    QString script;
};

// One default page, 320 x 475 mm, is expected in every unit with two decimals. In inches the width
// is 320 / 25.4 = 12.598, shown as 12.60; in points it is 320 / 25.4 x 72 = 907.087, shown as
// 907.09.
TEST_F(BlankPdfWindow, OpensWithItsDefaultPageInThePreferredUnit) {
    struct Case {
        const char* unit;
        const char* width;
        const char* height;
    };
    for (const Case& c : {Case{"mm", "320.00", "475.00"}, Case{"in", "12.60", "18.70"}, Case{"cm", "32.00", "47.50"},
                          Case{"pt", "907.09", "1346.46"}}) {
        SCOPED_TRACE(c.unit);
        // The unit is set before each opening because the fields are filled and the two unit
        // labels written as the window opens.
        Module1::pref_unit = c.unit;
        blank_pdf& w = open();
        EXPECT_EQ(fields(), (QStringList{c.width, c.height, "1"}));
        EXPECT_EQ(w.Label16()->text(), c.unit);
        EXPECT_EQ(w.Label17()->text(), c.unit);
    }
    // The window left by the loop is the one in points. The checks of captions and places below
    // hold for any unit, and the width of the unit label is measured with "mm" whatever the label
    // shows now.
    blank_pdf& w = *window;
    expect_tool_frame(w, "BLANK PDF");
    // The unit label's box reaches 2 points under "Height"; its text does not.
    EXPECT_EQ(w.Label16()->geometry(), QRect(424, 227, 32, 20));
    EXPECT_LT(w.Label16()->x() + w.Label16()->fontMetrics().horizontalAdvance("mm"), w.Label14()->x());
    EXPECT_EQ(w.TabPanel1()->tabText(0), "BLANK PDF");
    EXPECT_EQ(w.TabPanel1()->geometry(), QRect(46, 20, 800, 525));
    EXPECT_EQ(w.action_button()->text(), "Create BLANK PDF");
    EXPECT_EQ(w.action_button1()->text(), "Size of PDF");
    EXPECT_EQ(w.action_button1()->geometry(), QRect(248, 126, 396, 78));
    EXPECT_EQ(w.script_button()->text(), "OK");
    EXPECT_TRUE(w.script_button()->isHidden());
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_FALSE(w.pdf_file()->isEnabled());
    EXPECT_TRUE(w.pdf_file()->text().isEmpty());
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_EQ(w.Canvas1()->geometry(), QRect(781, 51, 50, 50));
    // In interactive use the timer fires and nothing happens.
    settle(200);
    EXPECT_TRUE(dialogs.shown().empty());
}

// The sizes are typed in inches and come out in points: 8.5 x 72 = 612 and 11 x 72 = 792. The old
// file has five pages and the new one three, so the page count shows that it was really replaced.
TEST_F(BlankPdfWindow, CreatesTheChosenFileOfBlankPages) {
    Module1::pref_unit = "in";
    Module1::view_imposed = true;
    blank_pdf& w = open();
    const QString out = path("Untitled.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(out, "OLD", 5));
    w.page_width()->setText("8.5");
    w.page_height()->setText("11");
    w.page_nos()->setText("3");
    w.pdf_file()->setText("size.pdf");
    // An entry from an earlier job and a name in the file field are laid here only so that the
    // creation can be seen to clear both.
    Module1::files = {path("earlier.pdf")};
    dialogs.answer_file(out);
    w.action_button()->click();
    // The save dialog comes first and the closing message after it, hence at least two entries.
    ASSERT_GE(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].kind, dialogs::Shown::SaveFile);
    EXPECT_EQ(dialogs.messages(), QStringList{"PDF Untitled.pdf file created."});
    EXPECT_EQ(dialogs.running_at_message, QList<bool>{false});
    ASSERT_EQ(testsupport::page_count(out), 3);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(page_boxes(out, k).media, (Box{0, 0, 612, 792}));
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_EQ(w.pdf_out, out);
    EXPECT_TRUE(Module1::files.isEmpty());
    EXPECT_TRUE(w.pdf_file()->text().isEmpty());
    EXPECT_EQ(w.action_button()->text(), "Create BLANK PDF");
    // With view_imposed set, the file just written is also the one handed over for viewing.
    EXPECT_EQ(opened, QStringList{out});
    // The window stays open for the next one.
    EXPECT_FALSE(w.isHidden() && w.testAttribute(Qt::WA_WState_ExplicitShowHide));
}

// An old file that cannot be replaced (immutable, for real where this
// process may set the flag) is refused before the pages are written, with
// its cause; it stays as it was and nothing new is left beside it.
files::OldOutput refusing_untitled(const QString& path) {
    // The real state is read first and one flag of it is overridden, so other files, and the other
    // fields of this one, are still reported as they are on disk.
    files::OldOutput o = files::read_old_output(path);
    if (QFileInfo(path).fileName() == "Untitled.pdf") o.file_immutable = true;
    return o;
}

TEST_F(BlankPdfWindow, AnOldFileThatCannotGoIsRefusedBeforeAnythingIsWritten) {
    blank_pdf& w = open();
    const QString out = path("Untitled.pdf");
    ASSERT_TRUE(testsupport::write_file(out, "the old file"));
    testsupport::InodeFlags flags(out, FS_IMMUTABLE_FL);
    if (!flags.set()) {
        // Where the flag cannot be set, the system's answer through the seam.
        ASSERT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << flags.error();
        // The reader is a setting of the whole process. It is put back right after the click,
        // before the checks, so that later tests do not meet the pretended refusal.
        files::set_old_output_reader(&refusing_untitled);
    }
    w.page_nos()->setText("3");
    dialogs.answer_file(out);
    w.action_button()->click();
    files::set_old_output_reader(nullptr);
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to write Untitled.pdf\rI/O Error Code : " + QString::number(EPERM)});
    EXPECT_EQ(testsupport::read_file(out), "the old file");
    // Hidden files are listed too, since a temporary file with a leading dot would otherwise go
    // unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Untitled.pdf"});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BlankPdfWindow, SizesAndCountsNoPdfCanHaveAreRefusedBeforeTheDialog) {
    blank_pdf& w = open();
    struct Case {
        const char* w;
        const char* h;
        const char* n;
        QString message;
    };
    // Empty text and text that is no number are refused like a size of 0 or less. 100001 is the
    // first count above the upper bound.
    const Case cases[] = {
        {"-100", "475", "1", "Please enter a page width and height above 0."},
        {"", "475", "1", "Please enter a page width and height above 0."},
        {"320", "abc", "1", "Please enter a page width and height above 0."},
        {"320", "475", "0", "Please enter a number of pages from 1 to 100000."},
        {"320", "475", "x", "Please enter a number of pages from 1 to 100000."},
        {"320", "475", "100001", "Please enter a number of pages from 1 to 100000."},
    };
    // A refused entry must leave the job list alone, which shows only if the list is not empty
    // beforehand.
    Module1::files = {path("earlier.pdf")};
    for (const Case& c : cases) {
        dialogs.clear();
        w.page_width()->setText(c.w);
        w.page_height()->setText(c.h);
        w.page_nos()->setText(c.n);
        w.action_button()->click();
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
        // One entry in all means that the message was the only dialog: the save dialog was never
        // reached.
        EXPECT_EQ(dialogs.shown().size(), 1u);
    }
    EXPECT_EQ(Module1::files, QStringList{path("earlier.pdf")});
    // A cancelled dialog writes nothing and says nothing.
    dialogs.clear();
    w.page_width()->setText("100");
    w.page_height()->setText("100");
    w.page_nos()->setText("2.9");
    w.action_button()->click();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(w.pdf_out.isEmpty());
    // Unlike a refused entry, a cancelled save dialog leaves the job list empty: the fields had
    // already been accepted when the dialog came up.
    EXPECT_TRUE(Module1::files.isEmpty());
    // 2.9 pages are two.
    dialogs.answer_file(path("two.pdf"));
    // The fields still hold the values of the cancelled attempt, so this click creates two pages
    // of 100 mm, which is 100 / 25.4 x 72 = 283.46 points.
    w.action_button()->click();
    EXPECT_EQ(testsupport::page_count(path("two.pdf")), 2);
    EXPECT_EQ(page_boxes(path("two.pdf"), 1).media, (Box{0, 0, 283.46, 283.46}));
}

TEST_F(BlankPdfWindow, SizeOfPdfTakesTheFirstPageOfTheFirstDroppedFile) {
    struct Case {
        const char* unit;
        double w, h;
        std::optional<int> rotate;
        const char* width;
        const char* height;
    };
    // The size is the one the page shows: 612 x 648 points are 8.50 x 9.00 inches, and a turn of
    // 90 or -90 swaps the two while 180 does not. In centimetres, 144 points are 2 inches, or
    // 5.08.
    const Case cases[] = {
        {"in", 612, 648, {}, "8.50", "9.00"},
        {"in", 612, 648, 90, "9.00", "8.50"},
        {"in", 612, 648, -90, "9.00", "8.50"},
        {"in", 612, 648, 180, "8.50", "9.00"},
        {"cm", 144, 216, {}, "5.08", "7.62"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        Module1::pref_unit = c.unit;
        blank_pdf& w = open();
        FixturePage first;
        first.media = {0, 0, c.w, c.h};
        first.rotate = c.rotate;
        FixturePage second;
        // The second page and the second dropped file have other sizes, so taking the wrong page
        // or the wrong file would change the fields.
        second.media = {0, 0, 1000, 1200};
        const QString a = fixture(QString("size%1.pdf").arg(n++), {first, second});
        const QString other = numbered("other.pdf", "O", 1, 50, 60);
        // The count is moved off its default of 1 to show that a drop changes the size fields
        // only.
        w.page_nos()->setText("7");
        EXPECT_TRUE(drag_enter(w.action_button1(), {a}));
        EXPECT_EQ(pdf_tools::caption_colour(w.action_button1()), QColor(0, 255, 0));
        drop_on(w.action_button1(), {a, other});
        EXPECT_EQ(pdf_tools::caption_colour(w.action_button1()), QColor(0, 0, 0));
        EXPECT_EQ(fields(), (QStringList{c.width, c.height, "7"}));
        EXPECT_EQ(w.pdf_in, a);
        EXPECT_EQ(w.pdf_file()->text(), QFileInfo(a).fileName());
        // Each box list holds one entry, for the first page alone. A box the page does not have is
        // an empty entry, not a missing one, as the crop box shows below.
        for (auto* boxes : {&w.mediabox, &w.cropbox, &w.artbox, &w.trimbox, &w.bleedbox}) EXPECT_EQ(boxes->size(), 1u);
        ASSERT_TRUE(w.mediabox[0]);
        EXPECT_DOUBLE_EQ(w.mediabox[0]->Right, c.w);
        EXPECT_FALSE(w.cropbox[0]);
        // The document read for its size must not stay open in the shared engine after the drop.
        EXPECT_EQ(Module1::pdfo->HasDocument(), false);
    }
    // A second drop replaces the size; a file that is no PDF is named and
    // leaves the fields as they were.
    blank_pdf& w = *window;
    // The last case left the unit at cm, so 72 x 144 points read as 2.54 x 5.08. The box list must
    // still have one entry: a new drop replaces the earlier reading and does not add to it.
    drop_on(w.action_button1(), {numbered("small.pdf", "S", 1, 72, 144)});
    EXPECT_EQ(fields().mid(0, 2), (QStringList{"2.54", "5.08"}));
    EXPECT_EQ(w.mediabox.size(), 1u);
    const QString bad = broken("bad.pdf", testsupport::Broken::NotPdf);
    EXPECT_TRUE(drag_enter(w.action_button1(), {bad}));
    drop_on(w.action_button1(), {bad});
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read bad.pdf"});
    EXPECT_EQ(fields().mid(0, 2), (QStringList{"2.54", "5.08"}));
}

// ---- The tool script line ---------------------------------------------------------------

TEST_F(BlankPdfWindow, ARecordedRunWritesItsScriptLine) {
    Module1::run_mode = "n";
    QString recorded;
    // The stream writes straight into recorded, which therefore has to be declared before it and
    // outlive the window's use of it.
    Module1::script_file_out = std::make_shared<QTextStream>(&recorded);
    blank_pdf& w = open();
    dialogs.answer_file(path("rec.pdf"));
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"PDF rec.pdf file created."});
    EXPECT_EQ(recorded, "blank_pdf\npage_width~320.00|page_height~475.00|page_nos~1\n");
    // In a recorded run the job list holds the file just created, whereas the interactive creation
    // above leaves it empty.
    EXPECT_EQ(Module1::files, QStringList{path("rec.pdf")});
    // Read back, it gives the same fields.
    window.reset();
    // Section 1 is the second line, the one with the fields. The first line holds only the name of
    // the tool.
    blank_pdf& again = replayed(recorded.section(u'\n', 1, 1));
    EXPECT_EQ(fields(), (QStringList{"320.00", "475.00", "1"}));
    (void)again;
}

TEST_F(BlankPdfWindow, AReplayedLineSetsTheFieldsItNames) {
    Module1::pref_unit = "mm";
    struct Case {
        const char* line;
        QStringList fields;
    };
    // Names match in any case, unknown names and a closing bar are ignored, and the last of two
    // equal names wins. A name without a tilde empties its field, text after a second tilde is
    // dropped, and a part in braces is cut out, so "1{name}2" gives 12.
    const Case cases[] = {
        {"page_width~100|page_height~200|page_nos~3", {"100", "200", "3"}},
        {"page_nos~5", {"320.00", "475.00", "5"}},
        {"PAGE_WIDTH~90|Page_Nos~2|", {"90", "475.00", "2"}},
        {"page_height|page_nos~4~x", {"320.00", "", "4"}},
        {"page_width~1{name}2|colour~red|page_nos~1|page_nos~6", {"12", "475.00", "6"}},
        {"blank_pdf", {"320.00", "475.00", "1"}},
        {"", {"320.00", "475.00", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        replayed(c.line);
        EXPECT_EQ(fields(), c.fields);
    }
}

TEST_F(BlankPdfWindow, AReplayedStepCreatesAtOnceOrWaitsForTheOperator) {
    Module1::run_mode = "r";
    QString line = "page_width~100|page_height~50|page_nos~2\n";
    Module1::script_file = std::make_shared<QTextStream>(&line);
    // The answer is queued before the window opens because the creation starts by itself once the
    // window is shown and the timer has fired; no button is clicked in this half.
    dialogs.answer_file(path("replayed.pdf"));
    blank_pdf& w = open();
    w.show();
    settle(200);
    EXPECT_TRUE(w.isHidden());
    EXPECT_EQ(testsupport::page_count(path("replayed.pdf")), 2);
    EXPECT_EQ(Module1::files, QStringList{path("replayed.pdf")});
    EXPECT_EQ(dialogs.messages(), QStringList{"PDF replayed.pdf file created."});

    dialogs.clear();
    Module1::wait = true;
    line = "page_nos~1\n";
    Module1::script_file = std::make_shared<QTextStream>(&line);
    blank_pdf& v = open();
    v.show();
    settle(200);
    // With wait set, the timer only turns the button into "RESUME". The click then creates the
    // file, hides the window as the unattended step does, and clears the flag.
    EXPECT_EQ(v.action_button()->text(), "RESUME");
    EXPECT_TRUE(dialogs.shown().empty());
    dialogs.answer_file(path("resumed.pdf"));
    v.action_button()->click();
    EXPECT_EQ(testsupport::page_count(path("resumed.pdf")), 1);
    EXPECT_TRUE(v.isHidden());
    EXPECT_FALSE(Module1::wait);
}

TEST_F(BlankPdfWindow, HelpShowsTheBlankPdfHelpAndClosingTakesTheWindowOffTheList) {
    // The name is put on the list by hand so that its removal by close() can be seen.
    Module1::openwindows = {"blank_pdf"};
    blank_pdf& w = open();
    w.show();
    EXPECT_EQ(help::help_title("blank_pdf"), "BLANK PDF - Help");
    EXPECT_EQ(testsupport::check_help_button(&w, w.help_button(), "blank_pdf", dialogs), QString());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(Module1::openwindows.isEmpty());
}

}  // namespace
}  // namespace pdftools_test
