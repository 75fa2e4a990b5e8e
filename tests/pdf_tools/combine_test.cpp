// The combine window: its controls, the file list, the option interlocks
// and the job driver, driven through the controls with the dialogs scripted.

#include "pdf_tools/combine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

#include "controls/measure.h"
#include "controls/page_list.h"
#include "pdf_tools_fixture.h"
#include "tool_window_fixture.h"
#include "support/captions.h"
#include "support/tab_keys.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/open_document.h"

namespace pdftools_test {
namespace {

namespace cmb = pdf_tools::combine;

class CombineWindow : public ToolTest {
protected:
    void SetUp() override {
        Module1::pdfo = std::make_shared<pdf::PdfEngine>();
        Module1::run_mode.clear();
        Module1::view_imposed = false;
        Module1::pref_unit = "mm";
        Module1::files.clear();
        Module1::set_document_opener([this](const QString& f) {
            opened << f;
            messages_before_open = static_cast<int>(dialogs.messages().size());
        });
    }
    void TearDown() override {
        window.reset();
        Module1::set_document_opener({});
        Module1::pdfo.reset();
        Module1::run_mode.clear();
        Module1::view_imposed = false;
        Module1::files.clear();
        Module1::openwindows.clear();
    }
    combine& open() {
        window = std::make_unique<combine>();
        return *window;
    }
    // Files dropped on the list, as a drop hands them over.
    void drop(const QStringList& files) { window->file_list_DropObject(files); }
    // n rows of files that need not exist.
    void rows(int n) {
        QStringList f;
        for (int i = 0; i < n; ++i) f << path(QString("row%1.pdf").arg(i));
        drop(f);
    }
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < window->file_list()->rowCount(); ++r) out << window->file_list()->item(r, 0)->text();
        return out;
    }
    // Removes rows from the top until n are left.
    void keep_rows(int n) {
        while (window->file_list()->rowCount() > n) {
            window->file_list_CellClick(0, 0);
            window->PushButton1()->click();
        }
    }
    bool bold(int row) const { return window->file_list()->item(row, 0)->font().bold(); }

    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<combine> window;
    QStringList opened;
    int messages_before_open = -1;
};

// ---- The window as it opens ----------------------------------------------------

TEST_F(CombineWindow, OpensWithItsDesignStateAndControlsAtTheirPlaces) {
    combine& w = open();
    expect_tool_frame(w, "Combine PDF");
    EXPECT_EQ(w.TabPanel1()->count(), 1);
    EXPECT_EQ(w.TabPanel1()->tabText(0), "COMBINE PDF");
    EXPECT_EQ(w.TabPanel1()->geometry(), QRect(50, 23, 800, 525));
    EXPECT_EQ(w.action_button()->text(), "Combine PDF");
    EXPECT_EQ(w.action_button()->size(), QSize(396, 78));
    EXPECT_EQ(w.action_button()->x(), (900 - 396) / 2);
    EXPECT_EQ(w.progress()->parentWidget(), w.action_button());
    EXPECT_EQ(w.progress()->geometry(), QRect(11, 49, 374, 20));
    EXPECT_EQ(w.progress()->maximum(), 100);
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_TRUE(w.script_button()->isHidden());
    EXPECT_TRUE(w.constant()->isHidden());
    EXPECT_FALSE(w.multiples()->isEnabled());
    EXPECT_EQ(w.multiples()->width(), 31);
    EXPECT_EQ(w.scale_factor()->text(), "100");
    EXPECT_EQ(w.align()->currentText(), "Left Bottom");
    EXPECT_EQ(w.align()->count(), 9);
    EXPECT_EQ(w.top_bottom()->currentText(), "as Foreground");
    EXPECT_EQ(w.file_list()->size(), QSize(500, 114));
    EXPECT_EQ(w.file_list()->columnCount(), 2);
    EXPECT_EQ(w.file_list()->columnWidth(0), 482);
    EXPECT_EQ(w.file_list()->horizontalHeaderItem(0)->text(), "Files to combine");
    EXPECT_EQ(w.file_list()->rowCount(), 0);
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_EQ(w.Canvas1()->size(), QSize(50, 50));
    EXPECT_TRUE(w.name_sort()->font().bold());
    // The design's 10- and 11-point type, one pixel to a point as in every
    // window.
    EXPECT_EQ(w.Label2()->font().pixelSize(), 10);
    EXPECT_EQ(w.Label13()->font().pixelSize(), 10);
    EXPECT_EQ(w.alternate()->font().pixelSize(), 11);
    EXPECT_EQ(w.reverse()->font().pixelSize(), 11);
    EXPECT_EQ(w.Label8()->font().pixelSize(), 11);
    for (QCheckBox* b : {w.constant(), w.add_blank(), w.odd_even(), w.last_pdf(), w.join_hor(), w.join_ver(),
                         w.left_side(), w.top_side(), w.right_side(), w.bottom_side(), w.last_insert(),
                         w.last_replace(), w.place(), w.name_sort(), w.alternate(), w.reverse()})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    const std::pair<QWidget*, const char*> captions[] = {
        {w.add_blank(), "Add blanks to PDFs to make page count in multiples of"},
        {w.odd_even(), "Interleave Files"},
        {w.last_pdf(), "Combine each PDF with last PDF"},
        {w.Label3(), "Join Last PDF on"},
        {w.join_hor(), "Join PDFs Hor."},
        {w.last_insert(), "Insert Second PDF after page"},
        {w.last_replace(), "Replace pages"},
        {w.Label1(), "with Second PDF"},
        {w.Label2(), "e.g. 5 or 10-15"},
        {w.place(), "Place last PDF at"},
        {w.Label9(), "In pages"},
        {w.Label13(), "e.g. 1,5-7,10"},
        {w.PushButton4(), "Select files to combine"},
        {w.PushButton5(), "C"},
        {w.help_button(), "HELP"},
    };
    for (auto [c, text] : captions) {
        QString shown;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) shown = b->text();
        if (auto* l = qobject_cast<QLabel*>(c)) shown = l->text();
        EXPECT_EQ(shown, text);
    }
}

// The Tab key moves the focus through the window's controls in their
// order, over the file list with its rows as over any control, and back
// with Shift+Tab.
TEST_F(CombineWindow, TabMovesThroughEveryControlOverTheFileList) {
    combine& w = open();
    rows(3);
    w.show();
    testsupport::expect_tab_rounds(w.file_list(), {w.file_list()});
}

TEST_F(CombineWindow, ControlsDoNotOverlapAndStayInsideTheWindow) {
    combine& w = open();
    expect_no_overlaps(w, w.TabPanel1());
}

TEST_F(CombineWindow, TheTimerFiresOnceAndDoesNothingInTheInteractiveMode) {
    combine& w = open();
    rows(2);
    EXPECT_TRUE(w.Timer1()->isSingleShot());
    EXPECT_EQ(w.Timer1()->interval(), 100);
    Module1::files = {path("x.pdf")};
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(w.file_list()->rowCount(), 2);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(CombineWindow, ClosingTakesTheWindowOffTheOpenList) {
    Module1::openwindows = {"defaults", "combine"};
    combine& w = open();
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Module1::openwindows, QStringList{"defaults"});
    // Escape closes the window the same way.
    Module1::openwindows = {"combine"};
    combine& v = open();
    v.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&v, &escape);
    EXPECT_TRUE(v.isHidden());
    EXPECT_TRUE(Module1::openwindows.isEmpty());
}

TEST_F(CombineWindow, HelpShowsTheCombineHelpWhoseCaptionsAreTheWindows) {
    Module1::openwindows = {"combine"};
    combine& w = open();
    w.show();
    EXPECT_EQ(testsupport::check_help_button(&w, w.help_button(), "combine", dialogs), QString());
}

// ---- The option interlocks ------------------------------------------------------------

TEST_F(CombineWindow, EachOptionDemandsItsRowCountAndUnticksTheOthers) {
    struct Case {
        const char* box;
        int rows;
        bool last_pdf_first;  // last_pdf ticked with two rows, then rows removed
        const char* refusal;  // "" when the tick is accepted
    };
    const Case cases[] = {
        {"odd_even", 1, false, "Atleast two files should be selected."},
        {"left_side", 1, false, "Atleast two files should be selected."},
        {"top_side", 1, false, "Atleast two files should be selected."},
        {"right_side", 1, false, "Atleast two files should be selected."},
        {"bottom_side", 1, false, "Atleast two files should be selected."},
        {"join_hor", 1, false, "Atleast two files should be selected."},
        {"join_ver", 1, false, "Atleast two files should be selected."},
        {"last_pdf", 1, false, "Atlease two files should be selected."},
        {"place", 1, false, "At least two files should be selected."},
        {"last_insert", 1, false, "Two files should be selected."},
        {"last_replace", 3, false, "Two files should be selected."},
        {"last_insert", 3, false, "Two files should be selected."},
        {"add_blank", 0, false, "Atleast one file should be selected."},
        {"add_blank", 1, false, ""},
        {"last_insert", 2, false, ""},
        {"last_replace", 2, false, ""},
        {"last_pdf", 3, false, ""},
        {"place", 3, false, ""},
        {"odd_even", 2, false, ""},
        {"odd_even", 0, true, ""},
        {"last_insert", 0, true, ""},
        {"last_replace", 1, true, ""},
        {"left_side", 0, true, ""},
        {"join_ver", 0, true, ""},
        {"place", 0, true, ""},
        {"add_blank", 0, true, "Atleast one file should be selected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " with " + std::to_string(c.rows) + (c.last_pdf_first ? " after last_pdf" : ""));
        combine& w = open();
        if (c.last_pdf_first) {
            rows(2);
            w.last_pdf()->click();
            ASSERT_TRUE(w.last_pdf()->isChecked());
            keep_rows(c.rows);
        } else {
            rows(c.rows);
        }
        dialogs.clear();
        auto* box = w.findChild<QCheckBox*>(c.box);
        ASSERT_TRUE(box);
        box->click();
        if (QString(c.refusal).isEmpty()) {
            EXPECT_TRUE(box->isChecked());
            EXPECT_TRUE(dialogs.messages().isEmpty());
            // At most one option box is ticked.
            for (QCheckBox* other : {w.odd_even(), w.last_pdf(), w.last_insert(), w.last_replace(), w.left_side(),
                                     w.top_side(), w.right_side(), w.bottom_side(), w.join_hor(), w.join_ver(),
                                     w.place(), w.add_blank()})
                if (other != box) EXPECT_FALSE(other->isChecked()) << other->objectName().toStdString();
        } else {
            EXPECT_FALSE(box->isChecked());
            EXPECT_EQ(dialogs.messages(), QStringList{c.refusal});
        }
        if (c.last_pdf_first && QString(c.refusal).isEmpty()) EXPECT_FALSE(w.last_pdf()->isChecked());
    }
}

TEST_F(CombineWindow, ARefusedTickLeavesTheEarlierOptionAsItWas) {
    combine& w = open();
    rows(1);
    w.add_blank()->click();
    EXPECT_EQ(w.multiples()->text(), "2");
    EXPECT_TRUE(w.multiples()->isEnabled());
    w.multiples()->setText("4");
    w.odd_even()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Atleast two files should be selected."});
    EXPECT_TRUE(w.add_blank()->isChecked());
    EXPECT_EQ(w.multiples()->text(), "4");
    // Ticking add_blank again always puts "2" in.
    w.add_blank()->click();
    EXPECT_FALSE(w.multiples()->isEnabled());
    EXPECT_TRUE(w.multiples()->text().isEmpty());
    w.add_blank()->click();
    EXPECT_EQ(w.multiples()->text(), "2");
}

TEST_F(CombineWindow, OptionFieldsAreFilledEmptiedAndDisabledWithTheirBox) {
    combine& w = open();
    rows(2);
    w.last_insert()->click();
    EXPECT_TRUE(w.after()->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.after());
    w.after()->setText("3");
    w.place()->click();
    EXPECT_FALSE(w.last_insert()->isChecked());
    EXPECT_TRUE(w.after()->text().isEmpty());
    EXPECT_FALSE(w.after()->isEnabled());
    EXPECT_EQ(w.plx()->text(), "0");
    EXPECT_EQ(w.ply()->text(), "0");
    EXPECT_EQ(w.scale_factor()->text(), "100");
    EXPECT_EQ(w.focusWidget(), w.plx());
    w.align()->setCurrentIndex(4);
    w.top_bottom()->setCurrentIndex(1);
    w.pages()->setText("1-3");
    w.place()->click();
    for (QLineEdit* f : {static_cast<QLineEdit*>(w.plx()), static_cast<QLineEdit*>(w.ply()), w.scale_factor()}) {
        EXPECT_TRUE(f->text().isEmpty());
        EXPECT_FALSE(f->isEnabled());
    }
    EXPECT_EQ(w.align()->currentText(), "Centre Centre");
    EXPECT_EQ(w.top_bottom()->currentText(), "as Background");
    EXPECT_EQ(w.pages()->text(), "1-3");
    // Ticked again after an untick: an empty, enabled field.
    w.last_insert()->click();
    EXPECT_TRUE(w.after()->isEnabled());
    EXPECT_TRUE(w.after()->text().isEmpty());
    w.last_replace()->click();
    EXPECT_FALSE(w.after()->isEnabled());
    EXPECT_TRUE(w.replace_page()->isEnabled());
    // The join boxes untick the side boxes.
    w.left_side()->click();
    w.join_hor()->click();
    EXPECT_FALSE(w.left_side()->isChecked());
    w.right_side()->click();
    w.join_ver()->click();
    EXPECT_FALSE(w.right_side()->isChecked());
    EXPECT_TRUE(w.join_ver()->isChecked());
}

TEST_F(CombineWindow, AddingFilesClearsEveryOptionButBlanksAndPlacing) {
    combine& w = open();
    rows(2);
    w.join_hor()->click();
    w.gx()->setText("5");
    w.alternate()->setChecked(true);
    w.reverse()->setChecked(true);
    drop({path("more.pdf")});
    EXPECT_FALSE(w.join_hor()->isChecked());
    EXPECT_TRUE(w.gx()->text().isEmpty());
    EXPECT_FALSE(w.alternate()->isChecked());
    EXPECT_FALSE(w.reverse()->isChecked());
    w.place()->click();
    w.plx()->setText("12");
    dialogs.answer_files({path("z.pdf")});
    w.PushButton4()->click();
    EXPECT_TRUE(w.place()->isChecked());
    EXPECT_EQ(w.plx()->text(), "12");
    w.add_blank()->click();
    w.multiples()->setText("4");
    drop({path("y.pdf")});
    EXPECT_TRUE(w.add_blank()->isChecked());
    EXPECT_EQ(w.multiples()->text(), "4");
}

TEST_F(CombineWindow, InTheReplayModeTicksChangeNothingElse) {
    Module1::run_mode = "r";
    combine& w = open();
    w.place()->click();
    w.odd_even()->click();
    EXPECT_TRUE(w.place()->isChecked());
    EXPECT_TRUE(w.odd_even()->isChecked());
    EXPECT_TRUE(w.plx()->text().isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(w.constant()->isHidden());
}

// ---- The file list ---------------------------------------------------------------

TEST_F(CombineWindow, TheDialogAddsFilesInItsOrderOrSortedByName) {
    combine& w = open();
    dialogs.answer_files({path("b.pdf"), path("a.pdf")});
    w.PushButton4()->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().front().kind, dialogs::Shown::OpenFiles);
    EXPECT_EQ(dialogs.shown().front().text, "Select PDF files to combine");
    EXPECT_EQ(names(), (QStringList{"b.pdf", "a.pdf"}));
    EXPECT_EQ(w.file_list()->item(0, 1)->text(), QDir::toNativeSeparators(path("b.pdf")));
    EXPECT_EQ(w.input_paths(), (QStringList{path("b.pdf"), path("a.pdf")}));
    // Sorting takes effect at the next addition, also a cancelled one, and
    // keeps every path beside its name.
    w.name_sort()->setChecked(true);
    EXPECT_EQ(names(), (QStringList{"b.pdf", "a.pdf"}));
    w.PushButton4()->click();
    EXPECT_EQ(names(), (QStringList{"a.pdf", "b.pdf"}));
    EXPECT_EQ(w.input_paths(), (QStringList{path("a.pdf"), path("b.pdf")}));
    // Moved rows are sorted again by the next addition.
    w.file_list_CellClick(1, 0);
    w.PushButton2()->click();
    EXPECT_EQ(names(), (QStringList{"b.pdf", "a.pdf"}));
    w.PushButton4()->click();
    EXPECT_EQ(names(), (QStringList{"a.pdf", "b.pdf"}));
}

TEST_F(CombineWindow, ADropAppendsItsFilesAndMakesTheLastTheCurrentRow) {
    combine& w = open();
    w.name_sort()->setChecked(true);
    drop({path("b.pdf")});
    dialogs.answer_files({path("a.pdf")});
    w.PushButton4()->click();
    EXPECT_EQ(names(), (QStringList{"a.pdf", "b.pdf"}));
    w.name_sort()->setChecked(false);
    drop({path("c.pdf"), path("c.pdf")});
    EXPECT_EQ(names(), (QStringList{"a.pdf", "b.pdf", "c.pdf", "c.pdf"}));
    EXPECT_EQ(w.crow, 3);
    w.PushButton3()->click();  // "v" on the last row does nothing
    EXPECT_EQ(w.crow, 3);
    w.PushButton2()->click();
    EXPECT_EQ(w.crow, 2);
    EXPECT_EQ(w.file_list()->currentRow(), 2);
}

TEST_F(CombineWindow, RowButtonsActOnTheCurrentRowOnlyWhenItExists) {
    combine& w = open();
    dialogs.answer_files({path("a.pdf"), path("b.pdf"), path("c.pdf")});
    w.PushButton4()->click();
    // Right after opening the current row is 0.
    w.PushButton1()->click();
    EXPECT_EQ(names(), (QStringList{"b.pdf", "c.pdf"}));
    w.file_list_CellClick(1, 0);
    w.PushButton1()->click();
    EXPECT_EQ(names(), QStringList{"b.pdf"});
    // The current row now names no row: "-", "^" and "v" do nothing.
    w.PushButton1()->click();
    w.PushButton2()->click();
    w.PushButton3()->click();
    EXPECT_EQ(names(), QStringList{"b.pdf"});
    w.PushButton5()->click();
    w.PushButton1()->click();
    EXPECT_EQ(w.file_list()->rowCount(), 0);
}

TEST_F(CombineWindow, ConstantMarksToggleOnlyWhileConstantIsTickedAndStayWithTheirPlace) {
    combine& w = open();
    rows(3);
    w.file_list_CellClick(0, 0);
    EXPECT_FALSE(bold(0));
    EXPECT_EQ(w.file_count, 0);
    w.constant()->setChecked(true);
    w.file_list_CellClick(1, 0);
    EXPECT_TRUE(bold(1));
    EXPECT_EQ(w.file_count, 1);
    w.file_list_CellClick(2, 0);
    w.file_list_CellClick(2, 0);
    EXPECT_FALSE(bold(2));
    EXPECT_EQ(w.file_count, 1);
    // Row 1 moves down: its mark stays in row 1.
    w.constant()->setChecked(false);
    w.file_list_CellClick(1, 0);
    EXPECT_TRUE(bold(1));
    w.PushButton3()->click();
    EXPECT_EQ(names(), (QStringList{"row0.pdf", "row2.pdf", "row1.pdf"}));
    EXPECT_TRUE(bold(1));
    EXPECT_FALSE(bold(2));
}

TEST_F(CombineWindow, ClearEmptiesTheListAndFourOptions) {
    combine& w = open();
    rows(2);
    w.last_replace()->click();
    w.replace_page()->setText("2");
    w.gx()->setText("3");
    w.alternate()->setChecked(true);
    w.PushButton5()->click();
    EXPECT_EQ(w.file_list()->rowCount(), 0);
    EXPECT_FALSE(w.last_replace()->isChecked());
    EXPECT_FALSE(w.replace_page()->isEnabled());
    EXPECT_TRUE(w.replace_page()->text().isEmpty());
    EXPECT_EQ(w.gx()->text(), "3");
    EXPECT_TRUE(w.alternate()->isChecked());
}

TEST_F(CombineWindow, DropsOnTheListAndTheActionButtonTakePdfFilesOnly) {
    combine& w = open();
    const QString a = numbered("a.pdf", "A", 1);
    const QString note = path("note.txt");
    ASSERT_TRUE(testsupport::write_file(note, "x"));
    auto send_drop = [&](QWidget* target, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop_event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop_event);
        return accepted;
    };
    EXPECT_FALSE(send_drop(w.file_list()->viewport(), {note}));
    EXPECT_TRUE(send_drop(w.action_button(), {note, a}));
    EXPECT_EQ(names(), QStringList{"a.pdf"});
    EXPECT_TRUE(send_drop(w.file_list()->viewport(), {a}));
    EXPECT_EQ(names(), (QStringList{"a.pdf", "a.pdf"}));
    // A drop starts no job.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// ---- The job driver --------------------------------------------------------------

TEST_F(CombineWindow, AConcatenationReportsItsOutputAndClearsTheWindow) {
    combine& w = open();
    drop({numbered("report.pdf", "R", 2), numbered("b.pdf", "B", 1), numbered("c.pdf", "C", 1)});
    w.add_blank()->click();
    w.multiples()->setText("3");
    w.action_button()->click();
    EXPECT_EQ(w.choice, cmb::Concatenate);
    EXPECT_EQ(dialogs.messages(), QStringList{"3 PDFs combined in report_Combined.pdf"});
    const QString out = path("report_Combined.pdf");
    EXPECT_EQ(w.pdf_out, out);
    EXPECT_EQ(Module1::files, QStringList{out});
    EXPECT_EQ(testsupport::page_labels(out), (QStringList{"R1", "R2", "", "B1", "", "", "C1", "", ""}));
    EXPECT_EQ(w.file_list()->rowCount(), 0);
    EXPECT_EQ(w.action_button()->text(), "Combine PDF");
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_TRUE(w.add_blank()->isChecked());
    EXPECT_EQ(w.multiples()->text(), "3");
    EXPECT_TRUE(opened.isEmpty());
    for (QWidget* c : {static_cast<QWidget*>(w.file_list()), static_cast<QWidget*>(w.PushButton4())})
        EXPECT_TRUE(c->isEnabled());
}

TEST_F(CombineWindow, TheViewOptionOpensThisJobsOutputAfterItsMessage) {
    Module1::view_imposed = true;
    combine& w = open();
    drop({numbered("a.pdf", "A", 1), numbered("last.pdf", "L", 1)});
    w.last_pdf()->click();
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"1 combined PDFs created."});
    EXPECT_EQ(opened, QStringList{path("a_Combined.pdf")});
    EXPECT_EQ(messages_before_open, 1);
    // A failed job views nothing, not even the earlier output.
    opened.clear();
    drop({broken("bad.pdf", testsupport::Broken::NotPdf)});
    w.action_button()->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(w.pdf_out.isEmpty());
    EXPECT_TRUE(Module1::files.isEmpty());
}

TEST_F(CombineWindow, AFailedJobShowsWhyThenItsMessageAndStillClearsTheWindow) {
    combine& w = open();
    const QString good = numbered("good.pdf", "G", 2);
    const QString bad = broken("bad.pdf", testsupport::Broken::Truncated);
    ASSERT_TRUE(testsupport::write_file(path("good_Join_Hor.pdf"), "earlier"));
    drop({good, bad});
    w.join_hor()->click();
    w.gx()->setText("4");
    w.action_button()->click();
    EXPECT_EQ(w.choice, cmb::JoinPages);
    EXPECT_EQ(dialogs.messages(), (QStringList{"Unable to read bad.pdf", "Unable to join PDFs"}));
    EXPECT_EQ(testsupport::read_file(path("good_Join_Hor.pdf")), "earlier");
    EXPECT_EQ(w.file_list()->rowCount(), 0);
    EXPECT_FALSE(w.join_hor()->isChecked());
    EXPECT_TRUE(w.gx()->text().isEmpty());
    EXPECT_EQ(w.action_button()->text(), "Combine PDF");
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_TRUE(Module1::files.isEmpty());
}

TEST_F(CombineWindow, AListTooShortForTheOptionStartsNoJobAndKeepsTheList) {
    struct Case {
        const char* box;  // "" for none
        int rows_then;    // rows left when the action button is pressed
        const char* message;
    };
    const Case cases[] = {
        {"", 0, "Atleast one file should be selected."},
        {"last_pdf", 1, "Atlease two files should be selected."},
        {"place", 1, "At least two files should be selected."},
        {"last_insert", 1, "Two files should be selected."},
        {"top_side", 1, "Atleast two files should be selected."},
        {"odd_even", 0, "Atleast two files should be selected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        combine& w = open();
        const QString a = numbered("a.pdf", "A", 1);
        drop({a, a});
        if (*c.box) w.findChild<QCheckBox*>(c.box)->click();
        keep_rows(c.rows_then);
        dialogs.clear();
        w.action_button()->click();
        EXPECT_EQ(dialogs.messages(), QStringList{c.message});
        EXPECT_EQ(w.file_list()->rowCount(), c.rows_then);
        EXPECT_FALSE(QFileInfo::exists(path("a_Combined.pdf")));
        EXPECT_FALSE(QFileInfo::exists(path("a_Placed.pdf")));
    }
}

TEST_F(CombineWindow, TheLastTickedBoxInTheTestOrderChoosesTheOperation) {
    combine& w = open();
    const QString a = numbered("a.pdf", "A", 1);
    const QString b = solid("b.pdf", 50, 50, kMagenta);
    drop({a, b});
    {
        // Replayed settings may leave several boxes ticked.
        const QSignalBlocker b1(w.place()), b2(w.odd_even()), b3(w.join_hor());
        w.place()->setChecked(true);
        w.odd_even()->setChecked(true);
        w.join_hor()->setChecked(true);
    }
    w.action_button()->click();
    EXPECT_EQ(w.choice, cmb::Place);
    EXPECT_EQ(dialogs.messages(), QStringList{"Placed PDF named a_Placed.pdf created."});
    drop({a, b});
    {
        const QSignalBlocker b1(w.join_hor()), b2(w.join_ver()), b3(w.last_replace());
        w.join_hor()->setChecked(true);
        w.join_ver()->setChecked(true);
        w.last_replace()->setChecked(true);
    }
    w.place()->setChecked(false);
    dialogs.clear();
    w.action_button()->click();
    EXPECT_EQ(w.choice, cmb::JoinPages);
    EXPECT_EQ(dialogs.messages(), QStringList{"Joined PDF named a_Join_Hor.pdf created."});
}

// A seam that looks at the window while the job asks its question.
class WatchingDialogs : public dialogs::ScriptedDialogs {
public:
    std::function<void()> during_question;
    bool yes_no(const QString& q) override {
        if (during_question) during_question();
        return ScriptedDialogs::yes_no(q);
    }
};

TEST_F(CombineWindow, WhileAJobRunsTheInputsAreLockedAndTheWindowStaysOpen) {
    WatchingDialogs watch;
    combine& w = open();
    drop({numbered("x.pdf", "X", 2), numbered("y.pdf", "Y", 1)});
    w.odd_even()->click();
    bool looked = false;
    watch.during_question = [&] {
        looked = true;
        EXPECT_TRUE(w.running());
        EXPECT_FALSE(w.file_list()->isEnabled());
        EXPECT_FALSE(w.PushButton4()->isEnabled());
        EXPECT_FALSE(w.odd_even()->isEnabled());
        EXPECT_TRUE(w.action_button()->isEnabled());
        EXPECT_EQ(w.action_button()->text(), "Reading PDF");
        w.show();
        EXPECT_FALSE(w.close());
        // A second press starts nothing.
        w.action_button_Action();
    };
    watch.answer_yes_no(false);
    w.action_button()->click();
    EXPECT_TRUE(looked);
    EXPECT_EQ(watch.questions(), QStringList{"Uneven page count. Repeat pages ?"});
    EXPECT_EQ(watch.messages(), QStringList{"Unable to interleave PDFs"});
    EXPECT_FALSE(QFileInfo::exists(path("x_Combined.pdf")));
    EXPECT_FALSE(w.running());
    EXPECT_TRUE(w.file_list()->isEnabled());
    EXPECT_FALSE(w.multiples()->isEnabled());  // as it was before the job
    EXPECT_EQ(w.file_list()->rowCount(), 0);
}

TEST_F(CombineWindow, EveryOperationRunsFromTheWindowWithItsFields) {
    combine& w = open();
    const QString f = numbered("f.pdf", "F", 4);
    const QString s = numbered("s.pdf", "S", 1, 60, 40);
    drop({f, s});
    w.last_insert()->click();
    w.after()->setText("2");
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages().last(), "Inserted PDF named f_Inserted.pdf created.");
    EXPECT_EQ(testsupport::page_labels(path("f_Inserted.pdf")), (QStringList{"F1", "F2", "S1", "F3", "F4"}));
    drop({f, s});
    w.last_replace()->click();
    w.replace_page()->setText("15-10");
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages().mid(dialogs.messages().size() - 2),
              (QStringList{"Invalid page numbers.", "Unable to replace pages in PDF"}));
    EXPECT_FALSE(QFileInfo::exists(path("f_Replaced.pdf")));
    drop({f, s});
    w.bottom_side()->click();
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages().last(), "Joined PDF named f_Join_bottom.pdf created.");
    EXPECT_EQ(testsupport::page_boxes(path("f_Join_bottom.pdf"), 1).media, (Box{0, 0, 200, 340}));
    drop({f, s});
    w.place()->click();
    w.pages()->setText("2-3");
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages().last(), "Placed PDF named f_Placed.pdf created.");
    EXPECT_EQ(testsupport::page_labels(path("f_Placed.pdf")), (QStringList{"F1", "F2 S1", "F3 S1", "F4"}));
}

TEST_F(CombineWindow, TheRecordingModeShowsConstantAndNotesTheConstantRows) {
    Module1::run_mode = "n";
    combine& w = open();
    EXPECT_FALSE(w.constant()->isHidden());
    const QString a = numbered("a.pdf", "A", 1);
    drop({a, numbered("b.pdf", "B", 1)});
    w.constant()->setChecked(true);
    w.file_list_CellClick(1, 0);
    w.action_button()->click();
    EXPECT_EQ(w.file_names, (QStringList{"^^", "b.pdf^" + QDir::toNativeSeparators(path("b.pdf"))}));
}

TEST_F(CombineWindow, TheEarlierPlacementLeavesItsLastOutputInTheSharedList) {
    combine& w = open();
    drop({numbered("p1.pdf", "P", 1), numbered("p2.pdf", "Q", 2), solid("p3.pdf", 20, 20, kMagenta)});
    EXPECT_TRUE(w.do_place_old());
    EXPECT_EQ(Module1::files, QStringList{path("p2_Placed.pdf")});
    EXPECT_TRUE(bold(0));
    EXPECT_TRUE(bold(1));
    EXPECT_FALSE(bold(2));
    EXPECT_EQ(testsupport::page_count(path("p1_Placed.pdf")), 1);
    EXPECT_EQ(testsupport::page_count(path("p2_Placed.pdf")), 2);
}

}  // namespace
}  // namespace pdftools_test
