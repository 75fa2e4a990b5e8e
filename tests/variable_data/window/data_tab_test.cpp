// The data tab: its controls, the record list (view, clicks, in-place edits,
// row numbers), UPDATE, SAVE and the sort, records that read back the same,
// the constants, "Read text from file", the field markers, the quantity
// fields, the path label and "SQL", and constants and markers reaching a run.

#include "data_tools/get_sql.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>

#include "platform/pdf/pdf_engine.h"
#include "shared/encodings.h"
#include "support/file_changes.h"
#include "support/pipes.h"
#include "support/qstring_print.h"
#include "support/tab_keys.h"

namespace {

// Drives the window the way a user would: a helper sets fields, gives the coming dialogs their
// answers, then starts the action that opens them. The answers have to be in place first, because
// the action asks while it runs. With no answer given, a file dialog counts as cancelled, which
// several tests rely on.
class DataTabTest : public WindowTest {
protected:
    // Reads a data file through the data button.
    void read(const QString& name, const QByteArray& bytes, bool heading, const QString& group = "1") {
        const QString file = path(name);
        // ASSERT_TRUE leaves only this helper when it fails; the calling test runs on, so its own
        // checks must still hold without the file.
        ASSERT_TRUE(testsupport::write_file(file, bytes));
        window->group()->setText(group);
        dialogs->answer_file(file);
        // The answer to whether the first line is a heading: true puts that line into head, false
        // keeps it as a record.
        dialogs->answer_yes_no(heading);
        window->data_button_Action();
    }
    // Ten records of three fields, with a heading.
    void ten_records() {
        QByteArray text = "Id\tName\tCity\n";
        // arg() replaces every %1 at once, so i = 3 gives "3\tname3\tcity3". A cell's text
        // therefore names both its record and its column.
        for (int i = 1; i <= 10; ++i) text += QStringLiteral("%1\tname%1\tcity%1\n").arg(i).toUtf8();
        read("ten.txt", text, true);
    }
    void view(const QString& rows) {
        window->view_rows()->setText(rows);
        window->view_data_button()->click();
    }
    // As long as the list has columns, so comparing it with a QStringList checks the column count
    // along with the texts.
    QStringList list_row(int row) {
        QStringList cells;
        for (int c = 0; c < window->data_list()->columnCount(); ++c) cells << window->data_list()->cell(row, c);
        return cells;
    }
    void click(int row, int column) {
        // Emits the signal itself instead of sending a mouse event, so the row need not be on
        // screen and the view does not select it by its own mouse handling. What is selected
        // afterwards is the work of the window's handler.
        emit window->data_list()->clicked(window->data_list()->model()->index(row, column));
    }
    QLineEdit* open_editor(QAbstractItemView* list) {
        // Item views keep their editors as children of the viewport, and a closed one is hidden
        // first and deleted later, so hidden ones are passed over. isVisible() would not do: it is
        // false for every child while the window has not been shown.
        for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden()) return e;
        return nullptr;
    }
    // Replaces the editor's text and ends the edit with Return. The editor must not be null, and
    // the pointer is not to be used afterwards, as the edit closes it; ask open_editor() again.
    void type_and_commit(QLineEdit* editor, const QString& text) {
        editor->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        // Qt's item delegates commit and close through a queued call after Return. Without this
        // the cell would still hold its old text and the editor would still be open.
        QApplication::processEvents();
    }
    // Leaves the message that SAVE shows in dialogs, so a test that compares messages clears them
    // around this call.
    QString saved(const QString& name = "out.txt") {
        dialogs->answer_file(path(name));
        window->save_button()->click();
        return QString::fromUtf8(testsupport::read_file(path(name)));
    }
    void add_constant(const QString& name, const QString& value) {
        window->PushButton9()->click();
        // The button adds its row at the end and opens an editor on the name. The texts are put
        // straight into the row's items, so the editor is left aside.
        const int r = window->konstants()->rowCount() - 1;
        window->konstants()->item(r, 0)->setText(name);
        window->konstants()->item(r, 1)->setText(value);
    }
    QStringList constant_names() {
        QStringList names;
        for (int r = 0; r < window->konstants()->rowCount(); ++r) names << window->konstants()->item(r, 0)->text();
        return names;
    }
};

// ---- Controls -----------------------------------------------------------------------

// On each page of the window the Tab key moves the focus through the
// controls in their order, over the page's tables with their rows as over
// any control, and back with Shift+Tab.
TEST_F(DataTabTest, TabMovesThroughEveryPagesControlsOverItsTables) {
    // Gives a table two full rows, so that a Tab key that went from cell to cell would have cells
    // to stop at and the test would notice.
    const auto fill = [](QTableWidget* list) {
        list->setRowCount(2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < list->columnCount(); ++c) list->setItem(r, c, new QTableWidgetItem(QStringLiteral("1")));
    };
    add_row(*window, {"Text", "1", "2", "", "", "", "", "x"});
    add_row(*window, {"Text", "3", "4", "", "", "", "", "y"});
    fill(window->gradient_box());
    fill(window->konstants());
    ten_records();
    view("1-10");
    // Were the list empty, passing over it with Tab would prove nothing about its rows.
    ASSERT_EQ(window->data_list()->rowCount(), 10);
    // Qt moves the focus only to visible widgets, so this test has to show the window.
    window->show();
    // Each page's tables, the page taken from the first; the ones the page
    // shows (the window shows neither the gradient stops nor the
    // constants, nor the page's angles on PRINT LAYOUT) are in the round.
    const QList<QList<QWidget*>> pages = {
        {window->variable_box(), window->gradient_box()},
        {window->data_list(), window->konstants()},
    };
    for (const QList<QWidget*>& tables : pages) {
        // The first table's parent is the tab page itself, so indexOf() finds its number. The page
        // must be made current before takes_tab() is asked, because widgets on the other pages are
        // not visible.
        const int page = window->TabPanel1()->indexOf(tables.front()->parentWidget());
        SCOPED_TRACE(window->TabPanel1()->tabText(page).toStdString());
        window->TabPanel1()->setCurrentIndex(page);
        QList<QWidget*> shown;
        for (QWidget* t : tables)
            if (testsupport::takes_tab(t)) shown << t;
        // The round starts at the page's first table, so that one has to take part. The emptiness
        // test comes first because front() may not be called on an empty list.
        ASSERT_TRUE(!shown.isEmpty() && shown.front() == tables.front());
        testsupport::expect_tab_rounds(shown.front(), shown);
    }
}

TEST_F(DataTabTest, ControlsAtCreation) {
    record_list* list = window->data_list();
    // Before a file is read the list has a single column with an empty heading, not zero columns,
    // and its header stays visible.
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_EQ(list->heading(0), "");
    EXPECT_FALSE(list->horizontalHeader()->isHidden());
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(window->konstants()->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(window->konstants()->horizontalHeaderItem(1)->text(), "Value");
    EXPECT_EQ(window->konstants()->rowCount(), 0);
    EXPECT_EQ(window->datafile_name()->text(), "None");
    EXPECT_TRUE(window->datafile_name()->isReadOnly());
    EXPECT_FALSE(window->text_sep()->isEnabled());
    EXPECT_EQ(window->group()->toolTip(), "3*1");
    EXPECT_EQ(window->sort_fields()->toolTip(), "1;2");
    EXPECT_EQ(window->read_file_encoding()->currentText(), "UTF8");
    EXPECT_EQ(window->read_file_encoding()->count(), 5);
    EXPECT_EQ(window->var_start()->text(), "[");
    EXPECT_EQ(window->var_end()->text(), "]");
    EXPECT_EQ(window->multiples()->text(), "1");
    EXPECT_EQ(window->edit_button()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    // What the tab shows; the rest is created hidden.
    for (QWidget* w : std::initializer_list<QWidget*>{
             window->encoding_label(), window->in_file_encoding(), window->PushButton12(), window->data_button(),
             window->datafile(), window->datafile_name(), window->Label57(), window->view_rows(),
             window->view_data_button(), list, window->Label61(), window->row_number()})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    // isHidden() tells whether the control itself was hidden, which works although this test never
    // shows the window. Hidden buttons still answer click(), and the other tests use SAVE, UPDATE
    // and the sort that way.
    for (QWidget* w : std::initializer_list<QWidget*>{
             window->group(), window->Label41(), window->field_sep(), window->Label56(), window->PushButton9(),
             window->PushButton10(), window->PushButton11(), window->read_file_encoding(), window->reat_text(),
             window->konstants(), window->Label48(), window->Label53(), window->var_start(), window->Label54(),
             window->var_end(), window->ignore_linebreak(), window->missing_glyph(), window->Label55(),
             window->text_sep(), window->Label62(), window->edit_button(), window->BevelButton1(),
             window->save_button(), window->qty_field_name(), window->field_label(), window->multiples(),
             window->multiples_label(), window->sort_button(), window->sort_fields()})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(window->PushButton12()->text(), "SQL");
    EXPECT_EQ(window->datafile()->text(), "Data File");
    EXPECT_EQ(window->Label61()->text(), "Row Number : ");
}

TEST_F(DataTabTest, SqlShowsTheMySqlExportModallyAndThePathLabelShowsTheFile) {
    // The export window is open only while the answer function runs, so the comparison is made in
    // there and its result carried out in this flag.
    bool export_open = false;
    dialogs->answer_window([&](QDialog& d) {
        export_open = get_sql::open_window() == &d;
        return QDialog::Rejected;
    });
    window->PushButton12()->click();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].kind, dialogs::Shown::Window);
    EXPECT_EQ(dialogs->shown()[0].text, "SQL to TSV");
    EXPECT_TRUE(export_open);
    // Once the dialog has ended, open_window() must be null again and not point to the closed
    // window.
    EXPECT_EQ(get_sql::open_window(), nullptr);
    dialogs->clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // No data file has been read yet, so a press on the label shows nothing. The same event object
    // is sent again below, as sendEvent() does not take ownership.
    QApplication::sendEvent(window->datafile(), &press);
    EXPECT_TRUE(dialogs->shown().empty());
    ten_records();
    // Reading the file went through dialogs of its own; only what the label shows is to be
    // compared.
    dialogs->clear();
    QApplication::sendEvent(window->datafile(), &press);
    EXPECT_EQ(dialogs->messages(),
              QStringList{"Data File Path :\r" + QDir::toNativeSeparators(QFileInfo(path("ten.txt")).absoluteFilePath())});
}

// ---- View ----------------------------------------------------------------------------------

TEST_F(DataTabTest, ViewListsTheRecordsTheRowsTextNames) {
    ten_records();
    // Reading sets the rows text to the whole range, here 1-10, but leaves the listing to View.
    EXPECT_EQ(window->view_rows()->text(), "1-10");
    EXPECT_EQ(window->data_list()->rowCount(), 0);  // reading does not fill the list
    // Rows texts with the 1-based records they list. An empty text means all records, "8-6" counts
    // down, "3,3" lists a record twice, and numbers outside 1 to 10 drop out: "2,99" leaves 2. In
    // "0,1-" the 0 drops out and the open "1-" gives record 1 alone.
    const struct {
        const char* rows;
        QList<qint64> drow;
    } cases[] = {
        {"1-10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"All", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  {"Odd", {1, 3, 5, 7, 9}},
        {"8-6", {8, 7, 6}},                        {"2,99", {2}},
        {"3,3", {3, 3}},                           {"0,1-", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        view(c.rows);
        // drow maps list rows to records: row i shows record drow[i], which is filedata.at(drow[i]
        // - 1). For "8-6", row 0 shows record 8.
        EXPECT_EQ(window->drow, c.drow);
        ASSERT_EQ(window->data_list()->rowCount(), c.drow.size());
        for (int i = 0; i < c.drow.size(); ++i) {
            const QString n = QString::number(c.drow[i]);
            EXPECT_EQ(list_row(i), (QStringList{n, "name" + n, "city" + n}));
        }
    }
    EXPECT_EQ(window->data_list()->columnCount(), 3);
    EXPECT_EQ(window->data_list()->heading(1), "Name");
    EXPECT_EQ(window->data_list()->columnWidth(2), 100);
    EXPECT_FALSE(window->data_list()->horizontalHeader()->isHidden());
}

TEST_F(DataTabTest, ViewWithNoRecordsEmptiesTheRowsTextAndKeepsTheList) {
    ten_records();
    view("1-2");
    // Empties the records behind the window's back, so the two rows listed before are still there
    // when View runs.
    window->filedata.clear();
    window->view_rows()->setText("1-5");
    window->view_data_button()->click();
    EXPECT_EQ(window->view_rows()->text(), "");
    EXPECT_EQ(window->data_list()->rowCount(), 2);
}

TEST_F(DataTabTest, ShortRecordsAndTheColumnLimit) {
    // A record shorter than the list leaves its cells empty; at most 256
    // columns are shown.
    QByteArray wide;
    // Three hundred fields holding their own numbers, with tabs between and a line end after the
    // last. Column 255, the last one shown, must therefore read "256".
    for (int f = 1; f <= 300; ++f) wide += QByteArray::number(f) + (f < 300 ? "\t" : "\n");
    wide += "a\tb\n";
    read("wide.txt", wide, false);
    view("");
    EXPECT_EQ(window->data_list()->columnCount(), 256);
    EXPECT_EQ(window->data_list()->cell(0, 255), "256");
    EXPECT_EQ(window->data_list()->cell(1, 1), "b");
    EXPECT_EQ(window->data_list()->cell(1, 2), "");
}

// A field or a heading of megabytes is shown by its first characters and an
// ellipsis (laying it out whole held up every paint of the list for
// seconds); the cell's text for editing and UPDATE take it whole.
TEST_F(DataTabTest, ALongFieldIsShownByItsStartAndUpdatedWhole) {
    const QString field(2000000, QLatin1Char('x'));
    // Twice the 500 characters shown, so the heading is cut as well as the field.
    const QString name(1000, QLatin1Char('N'));
    read("long.txt", (name + "\tCity\n" + field + "\tParis\n").toLatin1(), true);
    view("");
    const QAbstractItemModel* model = window->data_list()->model();
    const QString cut = QString(500, QLatin1Char('x')) + QChar(0x2026);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), cut);
    EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), "Paris");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString(500, QLatin1Char('N')) + QChar(0x2026));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "City");
    // The display role gives the shortened text, the edit role the whole one. Editing and UPDATE
    // must use the second, or a long field would be cut to 500 characters and an ellipsis when
    // stored.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::EditRole).toString(), field);

    // The click gives UPDATE both things it needs: the list row to take, and through the row
    // number field the record to store it in. Edit mode is off, so no editor opens.
    click(0, 0);
    dialogs->answer_yes_no(true);
    window->BevelButton1()->click();
    EXPECT_EQ(window->filedata, QStringList({field + "\tParis"}));
}

// A field longer than a line field holds by default comes back whole from
// the in-place editor: opened on it, ended with Return, then UPDATE.
TEST_F(DataTabTest, ALongFieldEditedInPlaceIsUpdatedWhole) {
    // QLineEdit holds 32767 characters unless told otherwise; this text has 40003. The "end" at
    // its tail would be the first thing lost to a cut.
    const QString field = QString(40000, QLatin1Char('x')) + QStringLiteral("end");
    read("long.txt", ("Name\tCity\n" + field + "\tParis\n").toLatin1(), true);
    view("");
    window->edit_button()->click();
    click(0, 0);
    QLineEdit* editor = open_editor(window->data_list());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().size(), field.size());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    QApplication::processEvents();
    EXPECT_EQ(open_editor(window->data_list()), nullptr);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 40003 characters.
    EXPECT_TRUE(window->data_list()->cell(0, 0) == field);
    // Typing onto its end keeps the rest.
    click(0, 0);
    editor = open_editor(window->data_list());
    ASSERT_NE(editor, nullptr);
    // Moves the cursor to the end without selecting. insert() replaces any selected text, so a
    // selection left from opening the editor would cost the whole field.
    editor->end(false);
    editor->insert(QStringLiteral("!"));
    QApplication::sendEvent(editor, &press);
    QApplication::processEvents();
    window->row_number()->setText("1");
    dialogs->answer_yes_no(true);
    window->BevelButton1()->click();
    ASSERT_EQ(window->filedata.size(), 1);
    // The 7 are the "!" typed, the tab and the five letters of "Paris", so 40003 becomes 40010.
    EXPECT_EQ(window->filedata.at(0).size(), field.size() + 7);
    EXPECT_TRUE(window->filedata.at(0) == field + "!\tParis");
}

// ---- Clicks, editing and row numbers ---------------------------------------------------

TEST_F(DataTabTest, ClicksSetTheRowNumberAndOpenTheEditorInEditMode) {
    ten_records();
    // Rows 0 and 1 both show record 3 and row 2 shows record 5, so list row and record number
    // differ everywhere in this test.
    view("3,3,5");
    const qint64 crow = window->crow;
    // Typing 3 into the row number field would select row 0, the first that shows record 3. A
    // click puts the same number there but must keep row 1 selected.
    click(1, 1);
    EXPECT_EQ(window->row_number()->text(), "3");
    EXPECT_EQ(window->data_list()->selected_row(), 1);  // the clicked copy, not the first
    EXPECT_EQ(open_editor(window->data_list()), nullptr);
    EXPECT_EQ(window->crow, crow);  // the data tab never changes crow

    // The button switches edit mode on and off, and its red text is the sign that the mode is on.
    // Only in this mode does a click open an editor.
    window->edit_button()->click();
    EXPECT_EQ(window->edit_button()->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    click(2, 2);
    QLineEdit* editor = open_editor(window->data_list());
    ASSERT_NE(editor, nullptr);
    type_and_commit(editor, "Lyon");
    EXPECT_EQ(window->data_list()->cell(2, 2), "Lyon");
    EXPECT_EQ(window->filedata.at(4), "5\tname5\tcity5");  // only the list changed
    // Tab ends the typing too, and opens no cell of the next row, which
    // UPDATE would not take.
    click(1, 2);
    editor = open_editor(window->data_list());
    ASSERT_NE(editor, nullptr);
    editor->setText("Nice");
    // Qt's views answer Tab in an editor by opening the next cell. From the last column that would
    // be in row 2, while data_row, which UPDATE reads, would still say 1.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(editor, &tab);
    QApplication::processEvents();
    EXPECT_EQ(open_editor(window->data_list()), nullptr);
    EXPECT_EQ(window->data_list()->cell(1, 2), "Nice");
    EXPECT_EQ(window->data_row, 1);
    window->edit_button()->click();
    EXPECT_EQ(window->edit_button()->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    click(0, 0);
    EXPECT_EQ(open_editor(window->data_list()), nullptr);
}

TEST_F(DataTabTest, TypedRowNumbersSelectTheFirstRowShowingThatRecord) {
    ten_records();
    // Row 0 shows record 4, rows 1 and 2 show record 3, so a typed 3 has to choose row 1.
    view("4,3,3");
    window->row_number()->setText("3");
    EXPECT_EQ(window->data_list()->selected_row(), 1);
    // The fraction is dropped, not rounded: 3.9 still means record 3.
    window->row_number()->setText("3.9");
    EXPECT_EQ(window->data_list()->selected_row(), 1);
    // Record 7 exists but is not listed, so the selection is cleared and does not stay on the
    // former row.
    window->row_number()->setText("7");
    EXPECT_EQ(window->data_list()->selected_row(), -1);
    window->row_number()->setText("4");
    EXPECT_EQ(window->data_list()->selected_row(), 0);
    EXPECT_EQ(window->data_row, -1);  // typing is not a click
}

// ---- UPDATE --------------------------------------------------------------------------------

TEST_F(DataTabTest, UpdateStoresTheClickedRowInTheTypedRecord) {
    ten_records();
    view("5");
    window->edit_button()->click();
    click(0, 1);
    // Records hold square brackets as double parentheses, so "[x]" typed into the list becomes
    // "((x))" in filedata. SAVE turns them back.
    type_and_commit(open_editor(window->data_list()), "Eve [x]");
    dialogs->clear();
    dialogs->answer_yes_no(true);
    window->BevelButton1()->click();
    EXPECT_EQ(dialogs->questions(), QStringList{"Update Row 5 ?"});
    EXPECT_EQ(window->filedata.at(4), "5\tEve ((x))\tcity5");
    // UPDATE replaces a record and adds none.
    EXPECT_EQ(window->datacount, 10);

    // The typed number chooses the record the clicked row's cells go to.
    window->row_number()->setText("2");
    dialogs->answer_yes_no(true);
    window->BevelButton1()->click();
    // The whole listed row is stored, its Id included, and not only the edited cell: record 2 now
    // begins with 5.
    EXPECT_EQ(window->filedata.at(1), "5\tEve ((x))\tcity5");

    // "No" changes nothing.
    window->row_number()->setText("3");
    dialogs->answer_yes_no(false);
    window->BevelButton1()->click();
    EXPECT_EQ(window->filedata.at(2), "3\tname3\tcity3");
}

TEST_F(DataTabTest, UpdateNamingNoRecordOrWithNoClickedRowChangesNothing) {
    ten_records();
    dialogs->clear();
    const QStringList before = window->filedata;
    view("1-3");
    window->BevelButton1()->click();  // no row clicked yet
    click(0, 0);
    // No number, zero, one past the ten records, a word and a negative number. Each gives one
    // message and no question; with the one for the missing click that makes six, and the one for
    // "0" is third.
    for (const char* number : {"", "0", "11", "x", "-1"}) {
        window->row_number()->setText(number);
        window->BevelButton1()->click();
    }
    EXPECT_TRUE(dialogs->questions().isEmpty());
    EXPECT_EQ(dialogs->messages().size(), 6);
    EXPECT_EQ(dialogs->messages().first(), "Please click the row to update in the data list.");
    EXPECT_EQ(dialogs->messages().at(2), "Row Number 0 names no record.");
    EXPECT_EQ(window->filedata, before);

    // A clicked row that View has since taken away.
    window->data_row = 2;
    view("1");
    window->row_number()->setText("1");
    window->BevelButton1()->click();
    EXPECT_EQ(window->filedata, before);
}

TEST_F(DataTabTest, UpdateKeepsTheFieldsTheListDoesNotShow) {
    QByteArray wide;
    for (int f = 1; f <= 300; ++f) wide += "f" + QByteArray::number(f) + (f < 300 ? "\t" : "");
    read("wide.txt", wide, false);
    // The sort appends its key, "f1", as field 301 and lists the record again, so the row can be
    // clicked without View.
    window->sort_fields()->setText("1");
    window->sort_button()->click();
    click(0, 0);
    dialogs->answer_yes_no(true);
    window->BevelButton1()->click();
    // The list shows at most 256 columns, so fields 257 to 301 exist only in the stored record.
    // UPDATE has to join the listed cells with that rest; writing the cells alone would lose 45
    // fields.
    const QStringList fields = window->filedata.at(0).split('\t');
    ASSERT_EQ(fields.size(), 301);
    EXPECT_EQ(fields.at(299), "f300");
    EXPECT_EQ(fields.at(300), "f1");  // the sort key
}

// ---- SAVE, sort and reading back -----------------------------------------------------------

TEST_F(DataTabTest, SaveWritesTheHeadingAndTheRecords) {
    read("in.txt", "Name\tNote\nAnn\t[vip]\nBob\tx\n", true);
    dialogs->clear();
    const QString text = saved();
    // The brackets come back from their stored form, and no line end follows the last record. With
    // no records the heading keeps its line end, as the last check here shows.
    EXPECT_EQ(text, "Name\tNote\nAnn\t[vip]\nBob\tx");
    EXPECT_EQ(dialogs->messages(), QStringList{"out.txt created."});
    EXPECT_EQ(window->filedata, (QStringList{"Ann\t((vip))", "Bob\tx"}));  // memory unchanged
    // Saving does not make the new file the data file in use.
    EXPECT_EQ(QFileInfo(window->data_file).fileName(), "in.txt");

    // Cancelled: nothing written, nothing said. The dialog proposes its
    // name where the open dialogs start (the desktop folder, or the home
    // folder when there is none), not in the program's working folder.
    dialogs->clear();
    window->save_button()->click();
    EXPECT_TRUE(dialogs->messages().isEmpty());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].kind, dialogs::Shown::SaveFile);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString first = QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
    EXPECT_EQ(dialogs->shown()[0].start, QDir(first).filePath("Untitled.txt"));
    // If the proposed folder were also the working folder, the check above could not tell the two
    // apart.
    EXPECT_NE(first, QDir::currentPath());

    // No records: the heading line alone.
    window->filedata.clear();
    EXPECT_EQ(saved("empty.txt"), "Name\tNote\n");
}

TEST_F(DataTabTest, SaveFailuresNameTheFileAndLeaveTheOldOne) {
    read("in.txt", "a\tb\n", false);
    // A folder that does not exist.
    dialogs->clear();
    dialogs->answer_file(path("missing/out.txt"));
    window->save_button()->click();
    ASSERT_EQ(dialogs->messages().size(), 1);
    // Only the start is compared, since the code and text that follow come from the system.
    EXPECT_TRUE(dialogs->messages().first().startsWith("Unable to create out.txt\rI/O Error Code : "));
    EXPECT_FALSE(QFileInfo::exists(path("missing/out.txt")));

    // The data file the records came from is not replaced.
    dialogs->clear();
    // Saving over the source is refused before anything is written, so the file keeps its bytes,
    // final line end included.
    dialogs->answer_file(path("in.txt"));
    window->save_button()->click();
    EXPECT_EQ(dialogs->messages(),
              QStringList{"in.txt is the data file in use. Please save the records under another name."});
    EXPECT_EQ(testsupport::read_file(path("in.txt")), "a\tb\n");
}

TEST_F(DataTabTest, SaveOnAFullDiskNamesTheFileAndKeepsTheOldOne) {
    read("in.txt", "Name\tNote\n", false);
    // Added straight to filedata to make a large text, close to 489,000 bytes, so that the space
    // runs out while the records are being written.
    for (int i = 0; i < 20000; ++i) window->filedata.append(QStringLiteral("A long enough name\t%1").arg(i));
    testsupport::FullDisk disk;
    const QString file = disk.file("out.txt");
    // The old file must be there before the disk is filled, as there would be no room for it
    // afterwards.
    ASSERT_TRUE(testsupport::write_file(file, "old records\n"));
    disk.fill(100);
    dialogs->clear();
    dialogs->answer_file(file);
    window->save_button()->click();
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(dialogs->messages().first().startsWith("Unable to save out.txt\rI/O Error Code : "))
        << dialogs->messages().first().toStdString();
    // The old bytes must survive the failed write, so SAVE may not empty the existing file before
    // the new text is complete.
    EXPECT_EQ(testsupport::read_file(file), QByteArray("old records\n"));
}

TEST_F(DataTabTest, SortButtonOrdersAllRecordsAndListsThemAgain) {
    read("s.txt", "k\tv\nb\t9\na\t10\nc\t100\n", true);
    view("1");
    // Sorts by the second field; the 0 adds nothing to the key. Keys are filled with zeros to the
    // longest value, so 9, 10 and 100 become 009, 010 and 100 and compare rightly as text.
    // Unfilled, "9" would come last.
    window->sort_fields()->setText("2,0");
    window->sort_button()->click();
    EXPECT_EQ(window->filedata, (QStringList{"b\t9\t009", "a\t10\t010", "c\t100\t100"}));
    EXPECT_EQ(window->head, (QStringList{"k", "v", "sort_column"}));
    EXPECT_EQ(window->view_rows()->text(), "1-3");
    EXPECT_EQ(window->drow, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(window->data_list()->columnCount(), 2);  // the key is not a column
    EXPECT_EQ(window->data_list()->cell(0, 0), "b");

    window->sort_fields()->setText("1");
    window->sort_button()->click();
    // A second sort adds another key and keeps the first, in the names as in the records.
    EXPECT_EQ(window->head, (QStringList{"k", "v", "sort_column", "sort_column"}));
    EXPECT_EQ(window->filedata.first(), "a\t10\t010\ta");

    // No records: the name is still added and View empties the rows text.
    window->filedata.clear();
    window->sort_button()->click();
    // Two headings from the file and one name from each of the three sorts.
    EXPECT_EQ(window->head.size(), 5);
    EXPECT_EQ(window->view_rows()->text(), "");
}

TEST_F(DataTabTest, RecordsViewedUpdatedSortedAndSavedReadBackTheSame) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool heading;
    } cases[] = {
        {"brackets", "Name\tNote\n[Ann]\t((x)) [[y]]\nBob\t]\n", true},
        {"utf8", QString::fromUtf8("Név\tVáros\nÁrvíztűrő\tTükörfúrógép\nசென்னை\t東京\n").toUtf8(), true},
        {"no heading", "b\t2\na\t1\n", false},
        {"wide", [] {
             QByteArray w;
             for (int r = 0; r < 3; ++r) {
                 for (int f = 1; f <= 270; ++f) w += "r" + QByteArray::number(r) + "f" + QByteArray::number(f) + "\t";
                 w += "end\n";
             }
             return w;
         }(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The one button both reads and clears. While a file is loaded it says "Clear Data File",
        // and that has to be clicked before the next case can be read.
        if (window->data_button()->text() == "Clear Data File") window->data_button()->click();
        read(QStringLiteral("case.txt"), c.bytes, c.heading);
        view("");
        // Stores the first row in its own record unchanged, which takes its text through the list
        // and back, brackets and fields past the column limit included.
        click(0, 0);
        dialogs->answer_yes_no(true);
        window->BevelButton1()->click();
        window->sort_fields()->setText("2;1");
        window->sort_button()->click();
        // Taken after the sort, so the added keys and their heading have to survive the file as
        // well.
        const QStringList records = window->filedata;
        const QStringList names = window->head;
        saved("back.txt");

        window->data_button()->click();  // clear
        ASSERT_TRUE(window->filedata.isEmpty());
        dialogs->answer_file(path("back.txt"));
        // Yes also for the cases read without a heading: the sort has added a name to head, so the
        // saved file starts with a heading line.
        dialogs->answer_yes_no(true);
        window->data_button()->click();
        EXPECT_EQ(window->filedata, records);
        EXPECT_EQ(window->head, names);
    }
}

// ---- Constants ------------------------------------------------------------------------------

TEST_F(DataTabTest, ConstantsAddRemoveAndClear) {
    for (const char* name : {"one", "two", "three"}) {
        window->PushButton9()->click();
        QLineEdit* editor = open_editor(window->konstants());
        ASSERT_NE(editor, nullptr) << name;
        EXPECT_EQ(window->konstants()->currentRow(), window->konstants()->rowCount() - 1);
        EXPECT_EQ(window->konstants()->currentColumn(), 0);
        type_and_commit(editor, name);
    }
    EXPECT_EQ(constant_names(), (QStringList{"one", "two", "three"}));
    // ccrow is the row last clicked, and adding rows does not move it.
    EXPECT_EQ(window->ccrow, 0);

    emit window->konstants()->cellClicked(1, 1);
    EXPECT_EQ(window->ccrow, 1);
    EXPECT_NE(open_editor(window->konstants()), nullptr);
    // ccrow stays 1 through the removals: first "two" goes, then "three", which has moved up into
    // row 1. The third click finds no row 1 and leaves "one" alone.
    window->PushButton10()->click();
    EXPECT_EQ(constant_names(), (QStringList{"one", "three"}));
    window->PushButton10()->click();
    EXPECT_EQ(constant_names(), QStringList{"one"});
    window->PushButton10()->click();
    EXPECT_EQ(constant_names(), QStringList{"one"});

    window->PushButton11()->click();
    EXPECT_EQ(window->konstants()->rowCount(), 0);
    window->PushButton10()->click();
    EXPECT_EQ(window->konstants()->rowCount(), 0);
}

TEST_F(DataTabTest, MinusWithoutAClickRemovesTheFirstRow) {
    add_constant("a", "1");
    add_constant("b", "2");
    // ccrow starts at 0, so without a click the first row goes, not the one added last.
    window->PushButton10()->click();
    EXPECT_EQ(constant_names(), QStringList{"b"});
}

// ---- Read text from file -------------------------------------------------------------------

TEST_F(DataTabTest, ReadTextPutsTheFirstLineIntoTheSelectedRow) {
    add_row(*window, {"Text", "1", "1", "", "", "", "", "old"});
    add_row(*window, {"Text", "1", "1", "", "", "", "", "keep"});
    // A line ends at \n, \r\n or a lone \r, a byte order mark is dropped, and an empty file or one
    // that begins with a line end gives an empty text. The literal is split after \xBF because the
    // f of "first" would otherwise be read as another hex digit. Unlike in data records, brackets
    // stay as they are.
    const struct {
        const char* encoding;
        QByteArray bytes;
        QString line;
    } cases[] = {
        {"UTF8", "\xEF\xBB\xBF" "first [line]\nsecond\n", "first [line]"},
        {"UTF8", "only", "only"},
        {"UTF8", "", ""},
        {"UTF8", "\r\nafter", ""},
        {"UTF16", QByteArray("\xFF\xFE", 2) + encodings::encode(QString::fromUtf8("Grüße\r\nnext"), encodings::Encoding::Utf16),
         QString::fromUtf8("Grüße")},
        {"MacRoman", encodings::encode(QString::fromUtf8("café\rx"), encodings::Encoding::MacRoman), QString::fromUtf8("café")},
        {"WindowsLatin1", encodings::encode(QString::fromUtf8("naïve €\n"), encodings::Encoding::WindowsLatin1),
         QString::fromUtf8("naïve €")},
    };
    // crow is the row the text goes to, and column 7 is where it is put.
    window->crow = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        ASSERT_TRUE(testsupport::write_file(path("t.txt"), c.bytes));
        window->read_file_encoding()->setCurrentText(c.encoding);
        dialogs->answer_file(path("t.txt"));
        window->reat_text()->click();
        EXPECT_EQ(window->cell(0, 7), c.line);
        EXPECT_EQ(window->cell(1, 7), "keep");
    }
    // Cancelled, or no field row selected: the table stays as it is.
    window->reat_text()->click();
    EXPECT_EQ(window->cell(0, 7), QString::fromUtf8("naïve €"));
    // The values just outside the two rows, 0 and 1.
    for (qint64 crow : {-1, 2}) {
        window->crow = crow;
        dialogs->answer_file(path("t.txt"));
        window->reat_text()->click();
        EXPECT_EQ(window->cell(1, 7), "keep");
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// A text file that cannot be read is refused with its cause, the row left
// as it was; a pipe is read as it comes.
TEST_F(DataTabTest, ReadTextRefusalsSayTheirCause) {
    add_row(*window, {"Text", "1", "1", "", "", "", "", "old"});
    window->crow = 0;
    QDir().mkpath(path("folder.txt"));
    // A high surrogate must be followed by a low one; here a "c" follows, so the bytes are not
    // valid UTF-16.
    const QString lone = QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("c\n");
    ASSERT_TRUE(testsupport::write_file(path("broken.txt"), testsupport::utf16(lone, false)));
    ASSERT_TRUE(testsupport::write_file(path("changed.txt"), "a line\n"));
    // Codes 2 and 21 with their texts are the POSIX errors for a missing file and for a directory.
    const struct {
        QString file;
        const char* encoding;
        QString message;
    } cases[] = {
        {path("missing.txt"), "UTF8", "Unable to open missing.txt\rI/O Error Code : 2\rNo such file or directory"},
        {path("folder.txt"), "UTF8", "Unable to open folder.txt\rI/O Error Code : 21\rIs a directory"},
        {path("broken.txt"), "UTF16", "Unable to read broken.txt\rThe file is not UTF-16 text."},
        {path("changed.txt"), "UTF8", "Unable to read changed.txt\rThe file changed while it was read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dialogs->clear();
        // Set up anew for every case, but it concerns changed.txt alone, so only the last case
        // reads a file that grows.
        testsupport::ChangeWhileRead changing(path("changed.txt"), testsupport::FileChange::Grown);
        window->read_file_encoding()->setCurrentText(c.encoding);
        dialogs->answer_file(c.file);
        window->reat_text()->click();
        EXPECT_EQ(dialogs->messages(), QStringList{c.message});
        EXPECT_EQ(window->cell(0, 7), "old");
    }
    for (testsupport::FedPipe::Kind kind : {testsupport::FedPipe::Kind::Named, testsupport::FedPipe::Kind::Anonymous}) {
        SCOPED_TRACE(testsupport::name_of(kind));
        dialogs->clear();
        // The byte order mark arrives in two pieces. It is recognised only if the pieces are
        // joined before the start of the text is examined.
        testsupport::FedPipe pipe(kind, home.path(), QList<QByteArray>{"\xEF\xBB", "\xBF" "piped\nnext"});
        window->read_file_encoding()->setCurrentText("UTF8");
        dialogs->answer_file(pipe.path());
        window->reat_text()->click();
        EXPECT_TRUE(dialogs->messages().isEmpty());
        EXPECT_EQ(window->cell(0, 7), "piped");
        // Put back so that the second kind of pipe cannot pass on the text the first one left.
        window->set_cell(0, 7, "old");
    }
}

// ---- Markers and quantity -------------------------------------------------------------------

TEST_F(DataTabTest, StartMarkerMirrorsIntoTheEndMarker) {
    // The end marker is the start marker reversed, with opening brackets turned into closing ones:
    // "{[" gives "]}" and "[#" gives "#]". Other signs stay as they are, so "<" gives "<", and a
    // bracket that already closes is not turned.
    const struct {
        const char* start;
        const char* end;
    } cases[] = {{"(", ")"}, {"[", "]"}, {"{", "}"}, {"((", "))"}, {"{[", "]}"}, {"[#", "#]"},
                 {"<", "<"}, {")", ")"},  {"{{", "}}"}, {"", ""}};
    for (const auto& c : cases) {
        window->var_start()->setText(c.start);
        EXPECT_EQ(window->var_end()->text(), c.end) << c.start;
        EXPECT_EQ(window->v_start, c.start);
        EXPECT_EQ(window->v_end, c.end);
        EXPECT_EQ(window->text_label()->text(), QStringLiteral("ABC %1Var. Field%2").arg(c.start, c.end));
    }
    window->var_start()->setText("[");
    // The mirroring goes one way: an end marker set afterwards stands and leaves the start marker
    // alone.
    window->var_end()->setText("]]");
    EXPECT_EQ(window->var_end()->text(), "]]");
    EXPECT_EQ(window->v_end, "]]");
    EXPECT_EQ(window->text_label()->text(), "ABC [Var. Field]]");

    // The markers are length fields: a number reads with two decimals once
    // the field is left.
    window->var_start()->setText("2");
    window->var_start()->Event_LostFocus();
    EXPECT_EQ(window->var_start()->text(), "2.00");
    EXPECT_EQ(window->v_start, "2.00");
}

TEST_F(DataTabTest, QuantityFieldResetsTheMultipleAndBothSelectOnFocus) {
    window->multiples()->setText("12");
    // A new quantity field name puts the multiple back to 1, so the 12 set before is gone. A
    // multiple set after the name stays.
    window->qty_field_name()->setText("Q");
    EXPECT_EQ(window->multiples()->text(), "1");
    window->multiples()->setText("5");
    window->qty_field_name_GotFocus();
    EXPECT_EQ(window->qty_field_name()->selectedText(), "Q");
    window->multiples_GotFocus();
    EXPECT_EQ(window->multiples()->selectedText(), "5");
}

// ---- A run ------------------------------------------------------------------------------------

TEST_F(DataTabTest, ConstantsAndChangedMarkersReachARun) {
    const QString tpl = path("card.pdf");
    {
        // The one-page template. The block closes the file and destroys the engine before the run
        // opens it.
        pdf::PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(tpl));
        e.Append();
        e.SetPageWidth(200);
        e.SetPageHeight(100);
        e.EndPage();
        ASSERT_TRUE(e.CloseFile());
    }
    read("people.txt", "name\tcity\nAnna\tOslo\nBert\tBern\n", true);
    // Mirroring makes the end marker "}}". With these markers "[x]" in the field below is plain
    // text and must reach the pages unchanged.
    window->var_start()->setText("{{");
    add_constant("greeting", "Hello");
    add_row(*window, {"Text", "5", "10", "L", "0", "", "", "{{greeting}} {{name}} [x]", "DejaVu Sans", "10",
                      "0 0 0 1", ""});
    window->pg_no()->setText("1");
    dialogs->clear();
    Module1::files = {tpl};
    window->do_action();
    ASSERT_TRUE(window->wait_for_run(60000));
    // Called by hand to finish the run in the window, which is where its message comes from.
    window->thread_timer_Action();
    EXPECT_EQ(dialogs->messages(), QStringList{"card_people_variable.pdf created."});
    const QString out = path("card_people_variable.pdf");
    // One page of output for each record of the data file. The constant is the same on both pages,
    // the name changes with the record.
    ASSERT_EQ(testsupport::page_count(out), 2);
    // simplified() makes one space of any run of white space, so the check does not depend on how
    // the spacing was extracted.
    EXPECT_EQ(testsupport::page_text(out, 1).simplified(), "Hello Anna [x]");
    EXPECT_EQ(testsupport::page_text(out, 2).simplified(), "Hello Bert [x]");
}

}  // namespace
