/*
 * Runs the card window: the user binds card fields in a table, and a generate button hands those
 * bindings to the engine. Data File opens a reader, kept in fin, and lists the columns of its
 * first line; ADD copies the chosen column into the row last clicked, held in crow. A row with an
 * empty ID stands for the fixed text in its description. Both generate buttons end in generate(),
 * which takes a copy of the table and lets cards::write_cards read fin and fill atext. While that
 * runs, running_ is set and a close is held until it has ended.
 */
#include "data_tools/vcard.h"

#include "data_tools/line_reader.h"
#include "data_tools/output_file.h"
#include "data_tools/window_parts.h"
#include "platform/files/safe_file.h"
#include "services/app_object.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/text_fields.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using data_tools::make_button;
using data_tools::make_check;
using data_tools::make_label;
namespace cards = data_tools::cards;

namespace {

enum Column { name_column = 0, id_column = 1, description_column = 2 };


}  // namespace

// ---- Construction ---------------------------------------------------------------

vcard::vcard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vcard"));
    setWindowTitle(QStringLiteral("VISITING CARD FORMAT"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(900, 600);
    // The order matters: Event_Open() clicks NEW, which needs the controls built and their
    // handlers connected.
    create_controls();
    connect_handlers();
    Event_Open();
}

// Defined here, where LineReader is a complete type, as the unique_ptr in fin needs to delete it.
vcard::~vcard() = default;

QTableWidget* vcard::vcard_list() const { return vcard_; }

void vcard::create_controls() {
    // In creation order. The controls of the tab panel are the window's
    // children, placed over the panel in window coordinates.
    TabPanel1_ = new QTabWidget(this);
    TabPanel1_->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1_->setGeometry(46, 20, 800, 525);
    TabPanel1_->addTab(new QWidget(TabPanel1_), QStringLiteral("VISITING CARD FORMAT"));
    TabPanel1_->setFocusPolicy(Qt::NoFocus);
    QWidget* w = this;
    // A new child goes on top of its siblings, so the controls made from here on lie above the
    // panel.
    Canvas1_ = new QLabel(w);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setGeometry(776, 58, 50, 50);
    Canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1_->setScaledContents(true);
    Canvas1_->setFocusPolicy(Qt::NoFocus);
    PushButton1_ = make_button(w, "PushButton1", "Generate VCARD", {234, 467, 200, 20});
    PushButton2_ = make_button(w, "PushButton2", "Data File", {267, 138, 80, 20});
    add_button_ = make_button(w, "add_button", "ADD", {671, 198, 80, 20});
    clear_button_ = make_button(w, "clear_button", "CLEAR", {671, 230, 80, 20});
    load_button_ = make_button(w, "load_button", "LOAD", {668, 404, 80, 20});
    save_button_ = make_button(w, "save_button", "SAVE", {752, 404, 80, 20});
    new_button_ = make_button(w, "new_button", "NEW", {326, 105, 239, 20});
    field_names_ = new QComboBox(w);
    field_names_->setObjectName(QStringLiteral("field_names"));
    field_names_->setGeometry(359, 137, 267, 20);
    PushButton3_ = make_button(w, "PushButton3", "Generate VCARD Text", {459, 467, 200, 20});
    single_file_ = make_check(w, "single_file", "Single File", {407, 436, 100, 20});

    vcard_ = new data_tools::CellTable(0, 3, w);
    vcard_->setObjectName(QStringLiteral("vcard"));
    vcard_->setItemDelegate(new Module1::ShownPartDelegate(vcard_));
    vcard_->setGeometry(234, 169, 425, 258);
    vcard_->setHorizontalHeaderLabels(
        {QStringLiteral("Field Name"), QStringLiteral("Field ID"), QStringLiteral("Field Description")});
    vcard_->verticalHeader()->setVisible(false);
    vcard_->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* heading = vcard_->horizontalHeader();
    heading->setSectionResizeMode(name_column, QHeaderView::Fixed);
    heading->setSectionResizeMode(id_column, QHeaderView::Fixed);
    heading->setSectionResizeMode(description_column, QHeaderView::Stretch);
    heading->setSectionsMovable(false);
    // A heading click does nothing: the rows keep the order the card needs.
    heading->setSectionsClickable(false);
    vcard_->setColumnWidth(name_column, 125);
    vcard_->setColumnWidth(id_column, 80);
    vcard_->setSelectionMode(QAbstractItemView::SingleSelection);
    vcard_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vcard_->setShowGrid(true);
    vcard_->setGridStyle(Qt::SolidLine);
    vcard_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vcard_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // table() passes rows to the engine by position, so a sorted or dragged row would bind the
    // wrong card field.
    vcard_->setSortingEnabled(false);
    vcard_->setDragEnabled(false);
    vcard_->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Cells open for editing only through a click on a fixed-text row.
    vcard_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Label1_ = make_label(w, "Label1", "TEMPLATE", {698, 372, 100, 20}, Qt::AlignHCenter);
    Label1_->setAttribute(Qt::WA_TranslucentBackground);

    QWidget* order[] = {PushButton1_, vcard_,       PushButton2_, add_button_,
                        clear_button_, load_button_, save_button_, new_button_,
                        field_names_, PushButton3_,  single_file_};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void vcard::connect_handlers() {
    // Attached after the design values, so building the window runs none.
    connect(PushButton1_, &QPushButton::clicked, this, &vcard::PushButton1_Action);
    connect(PushButton2_, &QPushButton::clicked, this, &vcard::PushButton2_Action);
    connect(add_button_, &QPushButton::clicked, this, &vcard::add_button_Action);
    connect(clear_button_, &QPushButton::clicked, this, &vcard::clear_button_Action);
    connect(load_button_, &QPushButton::clicked, this, &vcard::load_button_Action);
    connect(save_button_, &QPushButton::clicked, this, &vcard::save_button_Action);
    connect(new_button_, &QPushButton::clicked, this, &vcard::new_button_Action);
    connect(PushButton3_, &QPushButton::clicked, this, &vcard::PushButton3_Action);
    connect(vcard_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { vcard_CellClick(row, column, 0, 0); });
}

// ---- Window events --------------------------------------------------------------

void vcard::Event_Open() {
    do_variant();
    // The table is empty, so NEW asks nothing.
    new_button_->click();
}

void vcard::Event_Close() {
    app::remove_open_window(QStringLiteral("vcard"));
}

// While running_ is set, hold() takes the event and Event_Close() is left out; generate() releases
// the held close after its run.
void vcard::closeEvent(QCloseEvent* event) {
    // A run lets the window paint, and the window manager's close (no user
    // input) comes in then: the window closes when the run has ended.
    if (held_close_.hold(event, running_)) return;
    Event_Close();
    event->accept();
}

void vcard::do_variant() { Canvas1_->setPixmap(app::KelvorySmall()); }

// ---- The field table ------------------------------------------------------------

QString vcard::cell(int row, int column) const {
    const QTableWidgetItem* item = vcard_->item(row, column);
    return item ? item->text() : QString();
}

void vcard::set_cell(int row, int column, const QString& text) {
    // A row outside the table is passed over, so ADD and CLEAR do nothing when crow points at no
    // row.
    if (row < 0 || row >= vcard_->rowCount()) return;
    if (QTableWidgetItem* item = vcard_->item(row, column)) item->setText(text);
}

// Rebuilds the table with one unbound row per card field. Every cell gets an item here, because
// set_cell() changes existing items and makes none. An open editor is committed first, while its
// row still exists.
void vcard::new_vcard() {
    vcard_->commit_edit();
    vcard_->setRowCount(0);
    for (const QString& name : cards::field_names()) {
        const int row = vcard_->rowCount();
        vcard_->insertRow(row);
        for (int column : {name_column, id_column, description_column}) {
            auto* item = new QTableWidgetItem(column == name_column ? name : QString());
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only descriptions can be typed in; IDs change through ADD, CLEAR, LOAD and NEW.
            if (column == description_column) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            vcard_->setItem(row, column, item);
        }
    }
}

cards::Table vcard::table() const {
    // Text still being typed belongs to the bindings, so the editor is committed before the cells
    // are read.
    vcard_->commit_edit();
    cards::Table t;
    for (int row = 0; row < cards::row_count && row < vcard_->rowCount(); ++row)
        t[row] = {cell(row, id_column), cell(row, description_column)};
    return t;
}

QByteArray vcard::get_value(qint64 row) const {
    // Tested as a 64-bit number before the casts below narrow it to int.
    if (row < 0 || row >= vcard_->rowCount()) return {};
    vcard_->commit_edit();
    return cards::get_value({cell(int(row), id_column), cell(int(row), description_column)}, atext);
}

// Makes the clicked row the target of ADD and CLEAR. With an empty ID the description is opened
// for editing, whichever column was clicked; a row that has an ID just becomes the target.
bool vcard::vcard_CellClick(qint64 row, qint64 column, qint64 x, qint64 y) {
    crow = row;
    if (row >= 0 && row < vcard_->rowCount() && cell(int(row), id_column).isEmpty()) {
        vcard_->commit_edit();
        vcard_->editItem(vcard_->item(int(row), description_column));
    }
    return false;
}

// ---- Data File, ADD, CLEAR, NEW -------------------------------------------------

void vcard::PushButton2_Action() {
    const QString path = dialogs::seam().open_file(QString(), data_tools::text_filter());
    if (path.isEmpty()) return;
    // The reader stays local until the last step, so a file whose first line cannot be read leaves
    // the earlier file and its names in use.
    auto reader = std::make_unique<data_tools::LineReader>();
    QByteArray first;
    // The result of next() is dropped: failed() alone decides, so a plain end of file is not
    // reported as an error.
    if (!cards::open_data(*reader, path) || (reader->next(&first), reader->failed())) {
        dialogs::seam().message(data_tools::unable_to_read(*reader));
        return;
    }
    field_names_->clear();
    head = false;
    if (Module1::confirm(QStringLiteral("Is this a heading ?") + QChar(13) + Module1::shown_part(QByteArrayView(first))))
        head = true;
    // Splitting an empty line would still give one empty name; the test keeps the list empty
    // instead.
    if (!first.isEmpty())
        for (const QByteArray& item : first.split('\t')) {
            // A name of megabytes is shown by its start (the popup paints its
            // current name at every repaint); ADD takes it whole.
            const QString name = QString::fromUtf8(item);
            field_names_->addItem(Module1::shown_part(name), name);
        }
    field_names_->setCurrentIndex(field_names_->count() > 0 ? 0 : -1);
    // Without a heading the first line is the first record (held as it was
    // read: a pipe cannot be read again).
    if (!head && !reader->rewind()) {
        dialogs::seam().message(data_tools::unable_to_read(*reader));
        return;
    }
    // With a heading the reader now stands at the second line, without one at the first. Assigning
    // it drops the earlier reader.
    fin = std::move(reader);
}

void vcard::add_button_Action() {
    // The names were added in the order of the line's fields, so the list index is the field's
    // number from 0: the third name gives ID "2", which the engine reads as atext[2]. With an
    // empty list the index is -1 and the ID becomes "-1", which names no field.
    const int at = field_names_->currentIndex();
    set_cell(int(crow), id_column, QString::number(at));
    set_cell(int(crow), description_column, at >= 0 ? field_names_->currentData().toString() : QString());
}

void vcard::clear_button_Action() {
    // Committed first, so that text from an open editor cannot return to the cell after it is
    // cleared.
    vcard_->commit_edit();
    set_cell(int(crow), id_column, QString());
    set_cell(int(crow), description_column, QString());
}

void vcard::new_button_Action() {
    bool bound = false;
    // Only an ID counts as bound: rows with nothing but a fixed text do not bring up the question.
    for (int row = 0; row < vcard_->rowCount() && !bound; ++row) bound = !cell(row, id_column).isEmpty();
    if (bound && !Module1::confirm(QStringLiteral("Clear existing data ?"))) return;
    field_names_->clear();
    // IDs are field numbers of this file, so file, name list and bindings are dropped together.
    fin.reset();
    new_vcard();
}

// ---- The vCard template ------------------------------------------------------------

void vcard::save_button_Action() {
    if (!Module1::confirm(QStringLiteral("Save the current value table ?"))) return;
    const cards::Table t = table();
    // A "," or "|" in a cell would come back as other rows' cells.
    if (const int row = cards::row_a_template_cannot_keep(t); row >= 0) {
        dialogs::seam().message(cards::template_refusal(row));
        return;
    }
    const QString path = dialogs::seam().save_file(QString(), QStringLiteral("template.txt"),
                                                   data_tools::text_filter());
    if (path.isEmpty()) return;
    files::SafeFile out(path);
    if (out.open()) {
        out.write(cards::template_line(t));
        out.put('\n');
    }
    // One test covers a failed open() and a failed write; error_message() tells the two apart.
    if (!out.commit()) {
        dialogs::seam().message(data_tools::error_message(out));
        return;
    }
    dialogs::seam().message(QStringLiteral("Template saved."));
}

void vcard::load_button_Action() {
    const QString path = dialogs::seam().open_file(QString(), data_tools::text_filter());
    if (path.isEmpty()) return;
    data_tools::LineReader reader;
    QByteArray line;
    if (!reader.open(path) || (reader.next(&line), reader.failed())) {
        dialogs::seam().message(data_tools::unable_to_read(reader));
        return;
    }
    reader.close();
    vcard_->commit_edit();
    const std::vector<cards::Binding> items = cards::parse_template(line);
    // Items fill rows by position; a shorter template leaves the rows after its last item as they
    // were.
    for (size_t i = 0; i < items.size(); ++i) {
        set_cell(int(i), id_column, items[i].id);
        set_cell(int(i), description_column, items[i].description);
    }
    dialogs::seam().message(QStringLiteral("Template Loaded."));
}

// ---- Generating ------------------------------------------------------------------------

void vcard::PushButton1_Action() { c_vcard(); }

void vcard::PushButton3_Action() { t_card(); }

void vcard::c_vcard() { generate(cards::Form::Card); }

void vcard::t_card() { generate(cards::Form::TextLine); }

// Asks for a name, packs the choices into a Job and runs the engine. For "/tmp/address" the folder
// is "/tmp" and the name "address", from which the engine makes "address.txt", or
// "address_001.txt" and so on.
void vcard::generate(cards::Form form) {
    const QString path = dialogs::seam().save_file(QString(), QStringLiteral("address"),
                                                   data_tools::text_filter());
    if (path.isEmpty()) return;
    const QFileInfo chosen(path);
    cards::Job job;
    job.folder = chosen.absolutePath();
    job.name = chosen.fileName();
    job.single_file = single_file_->isChecked();
    job.form = form;
    // Taken before the run starts, so the whole run works from one set of bindings.
    const cards::Table t = table();
    data_tools::Result r;
    {
        data_tools::Busy busy(this, &running_);
        // fin may be null: the engine then writes one card from the fixed texts. atext is the
        // window's own list, so get_value() can look at the last record read.
        r = cards::write_cards(job, t, fin.get(), &atext, data_tools::paint_now_and_then());
    }
    if (!r.message.isEmpty()) dialogs::seam().message(r.message);
    // Comes last, since a held close may now go through; the braces above have already ended Busy.
    held_close_.release(this);
}
