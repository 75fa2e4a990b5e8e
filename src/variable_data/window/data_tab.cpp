// The "SELECT / VIEW DATA" tab of the variable-data window: the record list
// with its view, in-place correction, update and save, the sort on key
// fields, the "SQL" button and the data file's path label, the constants
// list, "Read text from file", the field markers and the quantity fields.
//
// The records in memory (filedata, head) change here only on the GUI
// thread; a production run works on its own copy taken by load_memory, and
// the tabs are disabled while it runs.

#include "variable_data/window/variable_data.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>

#include <cmath>

#include "controls/caption_colour.h"
#include "data_tools/get_sql.h"
#include "platform/files/safe_file.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/units.h"
#include "shared/words.h"
#include "variable_data/editor/data_records.h"
#include "variable_data/job/data_reader.h"
#include "variable_data/window/cell_hooks.h"

namespace {

// The chosen caption goes to encodings::from_name in reat_text_Action, so each entry must be a
// name that function knows. The first one is the preset.
const QStringList encoding_rows = {"UTF8", "UTF16", "ASCII", "MacRoman", "WindowsLatin1"};

// The record number a text names: its leading number with the fraction
// dropped; 0 when it names none.
qint64 record_number(const QString& text) {
    const double v = std::trunc(Module1::read_number(text));
    // The bound keeps the cast inside the 64-bit range; NaN fails the comparison as well and gives
    // 0. "12.7" names record 12.
    return std::fabs(v) < 9.0e18 ? qint64(v) : 0;
}

// The wait cursor while a pass over every record runs on the GUI thread.
struct WaitCursor {
    // Qt stacks override cursors, so each one set must be restored once. Tying that to a scope
    // covers the early returns, such as a failed save.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// ---- Controls ------------------------------------------------------------------

void variable_data::build_data_tab() {
    // Takes the page from data_button_, so that button and the other controls placed below but not
    // created here must exist before this runs.
    QWidget* page = data_button_->parentWidget();
    const auto label = [page](const char* name, const QString& text, Qt::Alignment align = Qt::AlignRight) {
        auto* l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    const auto button = [page](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    Label57_ = label("Label57", QStringLiteral("Data Rows"));
    encoding_label_ = label("encoding_label", QStringLiteral("Encoding"));
    Label41_ = label("Label41", QStringLiteral("Group by*Field"));
    Label56_ = label("Label56", QStringLiteral("Field Separator"));
    PushButton11_ = button("PushButton11", QStringLiteral("C"));
    PushButton10_ = button("PushButton10", QStringLiteral("-"));
    PushButton9_ = button("PushButton9", QStringLiteral("+"));
    read_file_encoding_ = make_popup(page, "read_file_encoding", encoding_rows);
    read_file_encoding_->setCurrentIndex(0);
    reat_text_ = button("reat_text", QStringLiteral("Read text from file"));
    Label48_ = label("Label48", QStringLiteral("konstants"), Qt::AlignLeft);
    Label53_ = label("Label53", QStringLiteral("Variable Marker"));
    Label54_ = label("Label54", QStringLiteral("End"));
    Label55_ = label("Label55", QStringLiteral("Missing Glyph"));
    Label61_ = label("Label61", QStringLiteral("Row Number : "));
    Label62_ = label("Label62", QStringLiteral("Text Separator"));
    edit_button_ = button("edit_button", QStringLiteral("EDIT"));
    // Black is the "off" state of editing, not just a look: edit_mode reads this colour back.
    controls::set_caption_colour(edit_button_, QColor(0, 0, 0));
    BevelButton1_ = button("BevelButton1", QStringLiteral("UPDATE"));
    save_button_ = button("save_button", QStringLiteral("SAVE"));
    field_label_ = label("field_label", QStringLiteral("Qty Field"));
    multiples_label_ = label("multiples_label", QStringLiteral("Multiples of"));
    sort_button_ = button("sort_button", QStringLiteral("Sort"));
    PushButton12_ = button("PushButton12", QStringLiteral("SQL"));
    datafile_ = label("datafile", QStringLiteral("Data File"));

    // The shown controls, at their places (window coordinates).
    place(encoding_label_, 70, 73, 65, 20);
    place(in_file_encoding_, 140, 73, 120, 20);
    place(PushButton12_, 70, 98, 65, 20);
    place(data_button_, 140, 98, 120, 20);
    place(Label57_, 480, 98, 78, 20);
    place(view_rows_, 563, 98, 173, 22);
    place(view_data_button_, 748, 98, 80, 20);
    place(datafile_, 70, 123, 62, 20);
    place(datafile_name_, 140, 123, 307, 22);
    place(data_list_, 70, 147, 760, 202);
    place(Label61_, 60, 361, 95, 22);
    place(row_number_, 160, 361, 80, 22);
    // The controls that are never shown keep their places all the same.
    place(Label56_, 290, 73, 102, 20);
    place(field_sep_, 397, 73, 50, 22);
    place(Label62_, 455, 74, 104, 20);
    place(text_sep_, 564, 74, 50, 22);
    place(sort_fields_, 656, 73, 80, 22);
    place(sort_button_, 748, 74, 80, 20);
    place(Label41_, 290, 98, 102, 20);
    place(group_, 397, 97, 50, 22);
    place(edit_button_, 260, 361, 60, 22);
    place(BevelButton1_, 330, 361, 60, 22);
    place(save_button_, 400, 361, 60, 22);
    place(field_label_, 505, 361, 70, 22);
    place(qty_field_name_, 579, 361, 105, 22);
    place(multiples_label_, 688, 361, 84, 22);
    place(multiples_, 776, 361, 54, 22);
    place(Label48_, 70, 383, 120, 20);
    place(konstants_, 70, 407, 455, 108);
    place(PushButton9_, 532, 421, 40, 20);
    place(PushButton10_, 532, 453, 40, 20);
    place(PushButton11_, 532, 485, 40, 20);
    place(Label53_, 600, 411, 110, 22);
    place(var_start_, 714, 411, 40, 22);
    place(Label54_, 756, 411, 30, 22);
    place(var_end_, 790, 411, 40, 22);
    place(ignore_linebreak_, 600, 441, 150, 20);
    place(Label55_, 600, 468, 110, 22);
    place(missing_glyph_, 714, 468, 40, 22);
    place(reat_text_, 70, 523, 135, 20);
    place(read_file_encoding_, 213, 522, 120, 20);

    for (QLineEdit* f : std::initializer_list<QLineEdit*>{group_, field_sep_, text_sep_, row_number_, var_start_, var_end_})
        f->setAlignment(Qt::AlignRight);
    sort_fields_->setToolTip(QStringLiteral("1;2"));
    // Hidden, but still in use: the file readers take the group and separator texts from these
    // fields, and the marker and constant handlers work on them. They must be created and keep
    // their values even though nobody sees them.
    for (QWidget* w : std::initializer_list<QWidget*>{
             group_, Label41_, field_sep_, Label56_, PushButton11_, PushButton10_, PushButton9_,
             read_file_encoding_, reat_text_, konstants_, Label48_, Label53_, var_start_, Label54_, var_end_,
             ignore_linebreak_, missing_glyph_, Label55_, text_sep_, Label62_, edit_button_, BevelButton1_,
             save_button_, qty_field_name_, field_label_, multiples_, multiples_label_, sort_button_, sort_fields_})
        w->setVisible(false);

    // The record list: a heading row with a single blank heading, and the
    // thin cell ruling of the window's lists.
    data_list_->horizontalHeader()->setVisible(true);
    data_list_->setColumnWidth(0, 100);
    // The list does not take ownership of its delegate, so the list is also passed as its parent.
    // With no function for typing, an edited text reaches the list only when the editor commits.
    data_list_->setItemDelegate(new vd::window::CellDelegate(
        data_list_, nullptr, [this](QPainter& g, const QRect& cell, int row, int column) {
            data_list_CellBackgroundPaint(g, cell, row, column);
        }));

    // The constants: two columns, the first 80 wide, opened for typing only
    // by a click.
    konstants_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    konstants_->setShowGrid(false);
    konstants_->setColumnWidth(0, 80);
    konstants_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The second column takes whatever width the first leaves, so nothing lies outside the view
    // and the horizontal scroll bar can stay off.
    konstants_->horizontalHeader()->setStretchLastSection(true);
    konstants_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    konstants_->setItemDelegate(new vd::window::CellDelegate(
        konstants_, nullptr, [this](QPainter& g, const QRect& cell, int row, int column) {
            konstants_CellBackgroundPaint(g, cell, row, column);
        }));
}

// Must run after build_data_tab, which creates several of the buttons and labels connected here.
void variable_data::connect_data_tab() {
    using vd::window::EventHook;
    connect(data_list_, &QTableView::clicked, this, [this](const QModelIndex& at) {
        // The list's own handling after the handler: the clicked row becomes
        // the selected one.
        if (!data_list_CellClick(at.row(), at.column(), 0, 0)) data_list_->select_row(at.row());
    });
    connect(row_number_, &QLineEdit::textChanged, this, [this] { row_number_TextChange(); });
    connect(edit_button_, &QPushButton::clicked, this, [this] { edit_button_Action(); });
    connect(BevelButton1_, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(save_button_, &QPushButton::clicked, this, [this] { save_button_Action(); });
    connect(sort_button_, &QPushButton::clicked, this, [this] { sort_button_Action(); });
    connect(PushButton12_, &QPushButton::clicked, this, [this] { PushButton12_Action(); });
    // A label has no clicked signal, so the press is caught with an event hook.
    EventHook::install(datafile_, QEvent::MouseButtonPress, [this] { datafile_MouseDown(0, 0); });
    connect(PushButton9_, &QPushButton::clicked, this, [this] { PushButton9_Action(); });
    connect(PushButton10_, &QPushButton::clicked, this, [this] { PushButton10_Action(); });
    connect(PushButton11_, &QPushButton::clicked, this, [this] { PushButton11_Action(); });
    // cellClicked also reports cells that hold no item yet, which konstants_CellClick relies on to
    // create one.
    connect(konstants_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { konstants_CellClick(row, column, 0, 0); });
    connect(reat_text_, &QPushButton::clicked, this, [this] { reat_text_Action(); });
    // Every edit of a marker's text changes its selection: the text change
    // stands for it.
    connect(var_start_, &QLineEdit::textChanged, this, [this] { var_start_SelChange(); });
    connect(var_end_, &QLineEdit::textChanged, this, [this] { var_end_SelChange(); });
    EventHook::install(qty_field_name_, QEvent::FocusIn, [this] { qty_field_name_GotFocus(); });
    EventHook::install(multiples_, QEvent::FocusIn, [this] { multiples_GotFocus(); });
}

// ---- Record list -------------------------------------------------------------------

void variable_data::view_data_button_Action() {
    if (filedata.isEmpty()) {
        view_rows_->setText(QString());
        return;
    }
    const WaitCursor wait;
    drow.clear();
    // If a number was shown, blanking it runs row_number_TextChange, which drops the selection
    // left from the previous list.
    row_number_->setText(QString());
    data_list_->horizontalHeader()->setVisible(true);

    // One column per field name of the popup (its first row is a prompt).
    const int n = std::clamp(field_names_->count() - 1, 0, 256);
    QStringList headings;
    // value() returns an empty heading past the end of head, where at() would fail; head can be
    // shorter than the popup, for example after a failed reading has cleared it.
    for (int c = 0; c < n; ++c) headings << head.value(c);
    const qint64 count = filedata.size();
    // drow maps list rows to record numbers counted from 1: if the list starts with record 5,
    // drow[0] is 5 and the record is filedata[4]. The click, typing and painting of the list
    // depend on drow matching what show() was given.
    drow = vd::editor::listed_records(view_rows_->pages(count), count);
    data_list_->records()->show(filedata, drow, headings);
    data_list_->horizontalHeader()->setDefaultSectionSize(100);
    for (int c = 0; c < n; ++c) data_list_->setColumnWidth(c, 100);
}

// Remembers the clicked row in data_row for a later update and shows its record number. The result
// is false in all cases, which tells the caller to select the row itself.
bool variable_data::data_list_CellClick(int row, int column, int, int) {
    if (row < 0 || row >= drow.size()) return false;
    data_row = row;
    // Setting the text runs row_number_TextChange at once. That looks up the first list row with
    // this number; the caller's own selection afterwards settles on the row that was clicked.
    row_number_->setText(QString::number(drow.at(row)));
    if (edit_mode()) data_list_->edit_cell(row, column);
    return false;
}

bool variable_data::data_list_CellBackgroundPaint(QPainter& g, const QRect& cell, int, int) {
    vd::window::cell_borders(g, cell);
    return false;
}

// The text names a record, not a list row: with records 4, 5 and 9 listed, typing 9 selects list
// row 2, while 7 selects nothing. data_row is left alone, so typing a number does not change which
// row an update takes its cells from.
void variable_data::row_number_TextChange() {
    const qint64 r = record_number(row_number_->text());
    const qsizetype i = drow.indexOf(r);
    data_list_->select_row(r >= 1 && i >= 0 ? int(i) : -1);
}

// The caption colour is the only store of this mode, so recolouring the button elsewhere would
// switch editing on or off.
bool variable_data::edit_mode() const {
    return controls::caption_colour(edit_button_) == QColor(255, 0, 0);
}

void variable_data::edit_button_Action() {
    controls::set_caption_colour(edit_button_, edit_mode() ? QColor(0, 0, 0) : QColor(255, 0, 0));
}

// The cells come from the last clicked row, the target from the row number field. Clicking record
// 4, typing 9 and confirming therefore writes the cells of record 4 into record 9; the question
// names the target.
void variable_data::BevelButton1_Action() {
    const QString number = row_number_->text();
    // Only a clicked row goes into a record that exists.
    if (data_row < 0 || data_row >= data_list_->rowCount()) {
        dialogs::seam().message(QStringLiteral("Please click the row to update in the data list."));
        return;
    }
    const qint64 r = record_number(number);
    // Record numbers run from 1 to the size of filedata. This check is what keeps the index r - 1
    // valid below.
    if (r < 1 || r > filedata.size()) {
        dialogs::seam().message(QStringLiteral("Row Number ") + number + QStringLiteral(" names no record."));
        return;
    }
    if (!Module1::confirm(QStringLiteral("Update Row ") + number + QStringLiteral(" ?"))) return;
    QStringList cells;
    for (int c = 0; c < data_list_->columnCount(); ++c) cells << data_list_->cell(data_row, c);
    // Changes the record in memory only; it reaches a file when save_button_Action writes one. The
    // cells hold just the listed columns, so the old record is passed along with them.
    filedata[r - 1] = vd::editor::updated_record(cells, filedata.at(r - 1));
}

void variable_data::save_button_Action() {
    const QString path = dialogs::seam().save_file(QStringLiteral("Save"), QStringLiteral("Untitled.txt"), text_filter());
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    // The records go to a new file; the data file they were read from stays
    // as it is.
    if (!data_file.isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(data_file).absoluteFilePath()) {
        dialogs::seam().message(name + QStringLiteral(" is the data file in use. Please save the records under another name."));
        return;
    }
    const WaitCursor wait;
    // Written whole to a temporary file that then takes the chosen name.
    files::SafeFile file(path);
    if (!file.open()) {
        dialogs::seam().message(Module1::io_error(QStringLiteral("Unable to create "), path, file.error_code()));
        return;
    }
    // The field names form the first line, joined by tabs, and the line is written even when head
    // is empty. The output is UTF-8 whatever encoding the data file was read in.
    QByteArray block = head.join(QLatin1Char('\t')).toUtf8();
    block += '\n';
    for (qsizetype r = 0; r < filedata.size(); ++r) {
        // The line break goes before each record except the first, so the file ends with the last
        // record and has no closing line break. A reader that counts breaks would otherwise see an
        // extra, empty record.
        if (r > 0) block += '\n';
        block += vd::editor::saved_record(filedata.at(r)).toUtf8();
        // Written in blocks of about 1 MiB, so the whole text is never held in memory a second
        // time. A block may exceed that by the length of its last record.
        if (block.size() >= (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    // Writes what is left below the block size, which for a small file is everything. Success is
    // reported only after commit() has returned true.
    file.write(block);
    if (!file.commit()) {
        dialogs::seam().message(Module1::io_error(QStringLiteral("Unable to save "), path, file.error_code()));
        return;
    }
    dialogs::seam().message(name + QStringLiteral(" created."));
}

void variable_data::sort_button_Action() {
    {
        // The inner scope gives the normal cursor back before the list is rebuilt;
        // view_data_button_Action sets its own.
        const WaitCursor wait;
        vd::editor::sort_records(filedata, sort_fields_->text());
        head.append(QStringLiteral("sort_column"));
    }
    // Sorting moves records to new positions, and a record's number is its position, so the old
    // range and drow no longer fit. The range is set to all records first, because the view is
    // built from that text.
    view_rows_->setText(QStringLiteral("1-") + QString::number(filedata.size()));
    view_data_button_->click();
}

// ---- Data file ---------------------------------------------------------------------

void variable_data::PushButton12_Action() { get_sql::show_modal(this); }

bool variable_data::datafile_MouseDown(int, int) {
    // The name field shows only the file name, so this is where the operator can see the full
    // path; without a data file the press does nothing.
    if (!data_file.isEmpty())
        dialogs::seam().message(QStringLiteral("Data File Path :") + QLatin1Char('\r') +
                                QDir::toNativeSeparators(QFileInfo(data_file).absoluteFilePath()));
    return false;
}

// ---- Constants -----------------------------------------------------------------------

void variable_data::PushButton9_Action() {
    // Inserting at the row count appends the row. insertRow leaves its cells without items, and
    // editItem needs one, so both are created before the editor opens. ccrow is not set here, so
    // the remove button does not yet point at the new row.
    const int r = konstants_->rowCount();
    konstants_->insertRow(r);
    konstants_->setItem(r, 0, new QTableWidgetItem);
    konstants_->setItem(r, 1, new QTableWidgetItem);
    konstants_->setCurrentCell(r, 0);
    konstants_->editItem(konstants_->item(r, 0));
}

void variable_data::PushButton10_Action() {
    // ccrow keeps its value after a removal, so the next press takes the row that moved up. With
    // rows A, B, C and B clicked, two presses remove B and then C; a third finds row 1 gone and
    // does nothing.
    if (ccrow >= 0 && ccrow < konstants_->rowCount()) konstants_->removeRow(int(ccrow));
}

void variable_data::PushButton11_Action() { konstants_->setRowCount(0); }

bool variable_data::konstants_CellClick(int row, int column, int, int) {
    if (row < 0 || row >= konstants_->rowCount()) return false;
    ccrow = row;
    QTableWidgetItem* item = konstants_->item(row, column);
    // A cell that never got an item returns null here, and editItem could not open it.
    if (!item) {
        item = new QTableWidgetItem;
        konstants_->setItem(row, column, item);
    }
    konstants_->editItem(item);
    return false;
}

bool variable_data::konstants_CellBackgroundPaint(QPainter& g, const QRect& cell, int, int) {
    vd::window::cell_borders(g, cell);
    return false;
}

// ---- Text import -----------------------------------------------------------------------

void variable_data::reat_text_Action() {
    const QString path = dialogs::seam().open_file(QStringLiteral("Read text from file"), text_filter());
    if (path.isEmpty()) return;
    encodings::ReadFault fault;
    std::optional<vdjob::LineSource> source =
        vdjob::LineSource::open(path, encodings::from_name(read_file_encoding_->currentText()), &fault);
    if (!source) {
        dialogs::seam().message(Module1::read_refusal(path, fault));
        return;
    }
    // Only the first line of the file is used. The fault is tested after this read, because a file
    // that opened can still fail while being read.
    const QString line = vdjob::drop_bom(source->read_line());
    if (source->fault()) {
        dialogs::seam().message(Module1::read_refusal(path, source->fault()));
        return;
    }
    // Column 7 is the text column, the same index that check_data reads from a row. If crow is no
    // longer a row of the list, the text is dropped.
    if (crow >= 0 && crow < variable_box_->rowCount()) set_cell(int(crow), 7, line);
}

// ---- Field markers and quantity ----------------------------------------------------------

void variable_data::var_start_SelChange() {
    // The end marker mirrors the start: "#{" is reversed to "{#" and becomes "}#". Only round,
    // curly and square brackets are turned, so other characters such as "<" just change places.
    QString end = Module1::reverse_text(var_start_->text());
    end.replace(QLatin1Char('('), QLatin1Char(')'));
    end.replace(QLatin1Char('{'), QLatin1Char('}'));
    end.replace(QLatin1Char('['), QLatin1Char(']'));
    // This runs var_end_SelChange if the text changes, while v_start still holds the old marker.
    // Both values and the sample label are therefore set again below, once the two fields agree.
    var_end_->setText(end);
    // The end field's own rules may have rewritten what it was given.
    v_start = var_start_->text();
    v_end = var_end_->text();
    text_label_->setText(QStringLiteral("ABC ") + v_start + QStringLiteral("Var. Field") + v_end);
}

// Sets only the end marker, so it can differ from the mirrored one; the next change of the start
// marker replaces it.
void variable_data::var_end_SelChange() {
    v_end = var_end_->text();
    text_label_->setText(QStringLiteral("ABC ") + v_start + QStringLiteral("Var. Field") + v_end);
}

// Runs from the focus hook, before the field has handled the event, so the immediate selection
// alone might not last; select_all repeats it later.
void variable_data::qty_field_name_GotFocus() { vd::window::select_all(qty_field_name_); }

void variable_data::multiples_GotFocus() { vd::window::select_all(multiples_); }
