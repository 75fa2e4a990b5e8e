#include "data_tools/data_generator.h"

#include "data_tools/data_generator_engine.h"
#include "data_tools/line_reader.h"
#include "data_tools/output_file.h"
#include "data_tools/window_parts.h"
#include "help/help_window.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/units.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <optional>

namespace {

using data_tools::Busy;
using data_tools::Result;
using data_tools::keep_painting;
using data_tools::make_button;
using data_tools::make_check;
using data_tools::make_field;
using data_tools::make_label;
using data_tools::text_filter;

double number_of(const QLineEdit* field) { return Module1::read_number(field->text()); }

void report(const Result& r) {
    for (const QString& note : r.notes) dialogs::seam().message(note);
    if (!r.message.isEmpty()) dialogs::seam().message(r.message);
}

// A black line of one pixel between two points (upright or across).
QFrame* make_line(QWidget* parent, const char* name, QPoint from, QPoint to) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    if (from.x() == to.x())
        f->setGeometry(from.x(), std::min(from.y(), to.y()), 1, std::abs(to.y() - from.y()) + 1);
    else
        f->setGeometry(std::min(from.x(), to.x()), from.y(), std::abs(to.x() - from.x()) + 1, 1);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::black);
    f->setPalette(p);
    f->setFocusPolicy(Qt::NoFocus);
    return f;
}

}  // namespace

// ---- Construction ---------------------------------------------------------------

data_generator::data_generator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("data_generator"));
    setWindowTitle(QStringLiteral("Data Generator"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(900, 600);
    create_controls();
    connect_handlers();
    Event_Open();
}

data_generator::~data_generator() = default;

QTableWidget* data_generator::scratch_list() const { return scratch_list_; }

void data_generator::create_controls() {
    // In creation order (which is also the order of the keyboard focus). The
    // controls of the tab panel are the window's children, placed over the
    // panel in window coordinates.
    help_button_ = make_button(this, "help_button", "HELP", {785, 20, 50, 19});
    copyright_label_ = make_label(this, "copyright_label", "", {705, 560, 141, 20});
    TabPanel1_ = new QTabWidget(this);
    TabPanel1_->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1_->setGeometry(50, 29, 800, 525);
    TabPanel1_->addTab(new QWidget(TabPanel1_), QStringLiteral("DATA GENERATOR"));
    TabPanel1_->setFocusPolicy(Qt::NoFocus);
    QWidget* w = this;
    start_num_ = make_field(w, "start_num", "1", {369, 100, 139, 22});
    Label21_ = make_label(w, "Label21", "Start Number", {259, 100, 100, 20});
    no_digits_ = make_field(w, "no_digits", "", {562, 100, 32, 22});
    Label36_ = make_label(w, "Label36", "Digits", {512, 100, 40, 20});
    num_count_ = make_field(w, "num_count", "", {369, 169, 72, 22});
    Label37_ = make_label(w, "Label37", "Count", {245, 169, 114, 20});
    cards_page_ = make_field(w, "cards_page", "1", {564, 384, 39, 22});
    Label38_ = make_label(w, "Label38", "Cards / Page", {467, 384, 85, 20});
    Pages_set_ = make_field(w, "Pages_set", "1", {692, 384, 52, 22});
    Label39_ = make_label(w, "Label39", "Pages / Set", {612, 384, 74, 20});
    num_prefix_ = make_field(w, "num_prefix", "", {369, 135, 72, 22}, true);
    Label40_ = make_label(w, "Label40", "Prefix", {298, 135, 61, 20});
    num_suffix_ = make_field(w, "num_suffix", "", {499, 136, 76, 22}, true);
    // Wide enough for "End Dt." as well, to the left of its field as before.
    Label41_ = make_label(w, "Label41", "Suffix", {443, 137, 50, 20});
    PushButton5_ = make_button(w, "PushButton5", "GENERATE DATA", {277, 282, 342, 20});
    random_numbers_ = make_check(w, "random_numbers", "Random", {458, 170, 80, 20});
    random_alpha_ = make_check(w, "random_alpha", "Random Alpha", {539, 170, 113, 20});
    unique_ = make_check(w, "unique", "Unique", {663, 170, 73, 20});
    add_column_ = make_check(w, "add_column", "Add Column", {385, 250, 100, 20});
    add_rows_ = make_check(w, "add_rows", "Add Rows", {495, 250, 100, 20});
    PushButton6_ = make_button(w, "PushButton6", "ROW WISE", {222, 454, 110, 20});
    PushButton7_ = make_button(w, "PushButton7", "APPEND FILES", {462, 454, 342, 20});
    Canvas1_ = new QLabel(w);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setGeometry(785, 60, 50, 50);
    Canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1_->setScaledContents(true);
    Canvas1_->setFocusPolicy(Qt::NoFocus);
    field_name_ = make_field(w, "field_name", "", {369, 219, 139, 22}, true);
    Label42_ = make_label(w, "Label42", "Field Name", {245, 219, 114, 20});
    PushButton8_ = make_button(w, "PushButton8", "COLLATE DATA", {462, 416, 342, 20});
    skip_ = make_field(w, "skip", "", {610, 100, 45, 22});
    Label44_ = make_label(w, "Label44", "Skip", {610, 76, 45, 20}, Qt::AlignHCenter);
    per_file_ = make_field(w, "per_file", "1", {186, 384, 72, 22});
    Label45_ = make_label(w, "Label45", "Cards / File", {102, 385, 72, 20});
    PushButton9_ = make_button(w, "PushButton9", "SPLIT FILE", {100, 416, 342, 20});
    include_start_ = make_check(w, "include_start", "Include Start Number", {279, 385, 161, 20});
    PushButton10_ = make_button(w, "PushButton10", "LINE TO TAB", {143, 492, 299, 20});
    PushButton11_ = make_button(w, "PushButton11", "TAB TO LINE", {462, 492, 226, 20});
    blanks_ = make_check(w, "blanks", "Include Blanks", {693, 478, 116, 20});
    unique_digits_ = make_check(w, "unique_digits", "Digits", {744, 170, 60, 20});
    page_wise_ = make_check(w, "page_wise", "Page Wise", {751, 385, 90, 20});
    digit_column_ = make_check(w, "digit_column", "Digits as Columns", {591, 250, 141, 20});
    add_to_data_ = make_check(w, "add_to_data", "Add to Data", {277, 250, 100, 20});
    repeat_after_ = make_field(w, "repeat_after", "", {548, 192, 72, 22});
    Label46_ = make_label(w, "Label46", "Repeat after", {453, 192, 85, 20});
    repeat_each_ = make_field(w, "repeat_each", "", {369, 192, 72, 22});
    Label47_ = make_label(w, "Label47", "Repeat each", {274, 192, 85, 20});
    PushButton12_ = make_button(w, "PushButton12", "LIST FOLDER", {278, 322, 143, 20});
    ftypes_ = make_field(w, "ftypes", "", {507, 321, 243, 22}, true);
    Label1_ = make_label(w, "Label1", "File Types", {430, 322, 70, 20});
    Line1_ = make_line(w, "Line1", {55, 365}, {845, 365});
    PushButton13_ = make_button(w, "PushButton13", "NUMBER TO TAB", {100, 524, 342, 20});
    PushButton14_ = make_button(w, "PushButton14", "SCRATCH DATA", {70, 322, 147, 20});
    num_line_ = make_field(w, "num_line", "", {100, 491, 37, 22});
    skip_after_ = make_field(w, "skip_after", "", {665, 99, 45, 22});
    Label48_ = make_label(w, "Label48", "after", {665, 76, 45, 20}, Qt::AlignHCenter);
    line_separator_ = make_check(w, "line_separator", "Line Separator", {692, 501, 116, 20});
    PushButton15_ = make_button(w, "PushButton15", "INTERLEAVE", {341, 454, 100, 20});
    Label49_ = make_label(w, "Label49", "Combine Files", {70, 454, 95, 20}, Qt::AlignLeft);
    calendar_ = make_check(w, "calendar", "Generate Calendar", {70, 101, 147, 20});

    scratch_list_ = new data_tools::CellTable(0, 2, w);
    scratch_list_->setObjectName(QStringLiteral("scratch_list"));
    scratch_list_->setGeometry(70, 132, 147, 147);
    scratch_list_->setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Quantity")});
    scratch_list_->verticalHeader()->setVisible(false);
    scratch_list_->verticalHeader()->setDefaultSectionSize(22);
    scratch_list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    scratch_list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    scratch_list_->horizontalHeader()->setSectionsMovable(false);
    scratch_list_->horizontalHeader()->setSectionsClickable(false);
    scratch_list_->setColumnWidth(0, 70);
    scratch_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    scratch_list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    scratch_list_->setGridStyle(Qt::DotLine);
    scratch_list_->setShowGrid(true);
    scratch_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scratch_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scratch_list_->setSortingEnabled(false);
    scratch_list_->setDragEnabled(false);
    scratch_list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    PushButton1_ = make_button(w, "PushButton1", "+", {221, 150, 26, 20});
    PushButton2_ = make_button(w, "PushButton2", "-", {221, 182, 26, 20});
    setcount_ = make_field(w, "setcount", "1", {146, 291, 46, 22});
    Label50_ = make_label(w, "Label50", "Sets", {94, 292, 40, 20});
    Line2_ = make_line(w, "Line2", {260, 100}, {260, 343});
    csv_ = make_field(w, "csv", "", {177, 454, 32, 22});

    // The HELP button lies above the panel's frame, where it can be clicked.
    help_button_->raise();
}

void data_generator::connect_handlers() {
    // Attached after the design values, so building the window runs none.
    connect(help_button_, &QPushButton::clicked, this, &data_generator::help_button_Action);
    connect(start_num_, &QLineEdit::textChanged, this, &data_generator::start_num_TextChange);
    connect(PushButton5_, &QPushButton::clicked, this, &data_generator::PushButton5_Action);
    connect(random_numbers_, &QCheckBox::toggled, this, &data_generator::random_numbers_Action);
    connect(random_alpha_, &QCheckBox::toggled, this, &data_generator::random_alpha_Action);
    connect(add_column_, &QCheckBox::toggled, this, &data_generator::add_column_Action);
    connect(add_rows_, &QCheckBox::toggled, this, &data_generator::add_rows_Action);
    connect(PushButton6_, &QPushButton::clicked, this, &data_generator::PushButton6_Action);
    connect(PushButton7_, &QPushButton::clicked, this, &data_generator::PushButton7_Action);
    connect(PushButton8_, &QPushButton::clicked, this, &data_generator::PushButton8_Action);
    connect(skip_, &QLineEdit::textChanged, this, &data_generator::skip_TextChange);
    connect(PushButton9_, &QPushButton::clicked, this, &data_generator::PushButton9_Action);
    connect(PushButton10_, &QPushButton::clicked, this, &data_generator::PushButton10_Action);
    connect(PushButton11_, &QPushButton::clicked, this, &data_generator::PushButton11_Action);
    connect(add_to_data_, &QCheckBox::toggled, this, &data_generator::add_to_data_Action);
    connect(repeat_after_, &QLineEdit::textChanged, this, &data_generator::repeat_after_TextChange);
    connect(repeat_each_, &QLineEdit::textChanged, this, &data_generator::repeat_each_TextChange);
    connect(PushButton12_, &QPushButton::clicked, this, &data_generator::PushButton12_Action);
    connect(PushButton13_, &QPushButton::clicked, this, &data_generator::PushButton13_Action);
    connect(PushButton14_, &QPushButton::clicked, this, &data_generator::PushButton14_Action);
    connect(PushButton15_, &QPushButton::clicked, this, &data_generator::PushButton15_Action);
    connect(calendar_, &QCheckBox::toggled, this, &data_generator::calendar_Action);
    connect(scratch_list_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { scratch_list_CellClick(row, column, 0, 0); });
    connect(PushButton1_, &QPushButton::clicked, this, &data_generator::PushButton1_Action);
    connect(PushButton2_, &QPushButton::clicked, this, &data_generator::PushButton2_Action);
}

// ---- Window events --------------------------------------------------------------

void data_generator::Event_Open() {
    copyright_label_->setText(app::copyright_notice());
    do_variant();
    start_num_->setText(QStringLiteral("1"));
    skip_->setText(QString());
    num_count_->setText(QStringLiteral("1"));
    random_numbers_->setChecked(false);
    random_alpha_->setChecked(false);
}

void data_generator::Event_Close() {
    app::remove_open_window(QStringLiteral("data_generator"));
    help::close_help(QStringLiteral("data_generator"));
}

void data_generator::closeEvent(QCloseEvent* event) {
    // A run lets the window paint, and the window manager's close (no user
    // input) comes in then: the window closes when the run has ended.
    if (held_close_.hold(event, running_)) return;
    Event_Close();
    event->accept();
}

void data_generator::do_variant() { Canvas1_->setPixmap(app::KelvorySmall()); }

// ---- Numbering options ------------------------------------------------------------

void data_generator::help_button_Action() { help::show_help(QStringLiteral("data_generator")); }

void data_generator::start_num_TextChange() {
    const QString text = start_num_->text();
    if (!text.trimmed().isEmpty())
        no_digits_->setText(QString::number(text.size()));
    else if (!random_numbers_->isChecked() && !random_alpha_->isChecked())
        no_digits_->setText(QString());
}

void data_generator::random_numbers_Action() { random_option_changed(random_numbers_, random_alpha_); }

void data_generator::random_alpha_Action() { random_option_changed(random_alpha_, random_numbers_); }

// The two random options exclude each other and skip numbering; the
// uniqueness boxes show while either is on.
void data_generator::random_option_changed(QCheckBox* box, QCheckBox* other) {
    if (box->isChecked()) {
        start_num_->setText(QString());
        skip_->setText(QStringLiteral("0"));
        skip_->setEnabled(false);
        other->setChecked(false);
        unique_->setVisible(true);
        unique_digits_->setVisible(true);
    }
    if (!random_numbers_->isChecked() && !random_alpha_->isChecked()) {
        skip_->setEnabled(true);
        unique_->setVisible(false);
        unique_digits_->setVisible(false);
    }
}

void data_generator::skip_TextChange() {
    if (number_of(skip_) != 0) {
        random_numbers_->setChecked(false);
        random_numbers_->setEnabled(false);
        random_alpha_->setChecked(false);
        random_alpha_->setEnabled(false);
        unique_->setChecked(false);
        unique_->setEnabled(false);
        cards_page_->setText(QStringLiteral("1"));
        skip_after_->setText(QStringLiteral("1"));
        skip_after_->setEnabled(true);
    } else {
        random_numbers_->setEnabled(true);
        random_alpha_->setEnabled(true);
        unique_->setEnabled(true);
        skip_after_->setText(QString());
        skip_after_->setEnabled(false);
    }
}

void data_generator::add_column_Action() { merging_mode_changed(add_column_, add_to_data_); }

void data_generator::add_rows_Action() {
    if (add_rows_->isChecked()) {
        add_to_data_->setChecked(false);
        add_column_->setChecked(false);
    }
}

void data_generator::add_to_data_Action() { merging_mode_changed(add_to_data_, add_column_); }

// Add Column and Add to Data: one add mode at a time, and Count out of use
// while the old file's lines decide it. The box's own settings come last.
void data_generator::merging_mode_changed(QCheckBox* box, QCheckBox* other) {
    if (box->isChecked()) {
        other->setChecked(false);
        add_rows_->setChecked(false);
        num_count_->setText(QString());
        num_count_->setEnabled(false);
    } else {
        num_count_->setText(QStringLiteral("1"));
        num_count_->setEnabled(true);
    }
}

void data_generator::repeat_after_TextChange() { repeat_changed(repeat_after_, repeat_each_); }

void data_generator::repeat_each_TextChange() { repeat_changed(repeat_each_, repeat_after_); }

// Repeat each and Repeat after exclude each other.
void data_generator::repeat_changed(QLineEdit* field, QLineEdit* other) {
    if (field->text().isEmpty()) {
        other->setEnabled(true);
    } else {
        other->setText(QString());
        other->setEnabled(false);
    }
}

void data_generator::calendar_Action() {
    const bool on = calendar_->isChecked();
    Label40_->setText(on ? QStringLiteral("Start Dt.") : QStringLiteral("Prefix"));
    Label41_->setText(on ? QStringLiteral("End Dt.") : QStringLiteral("Suffix"));
}

// ---- GENERATE DATA ------------------------------------------------------------------

void data_generator::PushButton5_Action() {
    if (number_of(skip_after_) > 0)
        generate_skip_data();
    else
        generate_data();
}

QString data_generator::get_number() {
    data_tools::RandomSpec spec;
    spec.fs = fs;
    spec.min_num = min_num;
    spec.max_num = max_num;
    spec.no_digits = no_digits_->text();
    spec.random_numbers = random_numbers_->isChecked();
    spec.unique_digits = unique_digits_->isChecked();
    return data_tools::get_number(spec, app::randomizer());
}

void data_generator::generate_data() { run_numbering(false); }

void data_generator::generate_skip_data() { run_numbering(true); }

void data_generator::run_numbering(bool skip_numbering) {
    data_tools::NumberingOptions o;
    o.start_num = start_num_->text();
    o.no_digits = no_digits_->text();
    o.num_count = num_count_->text();
    o.num_prefix = num_prefix_->text();
    o.num_suffix = num_suffix_->text();
    o.field_name = field_name_->text();
    o.repeat_each = repeat_each_->text();
    o.repeat_after = repeat_after_->text();
    o.skip = skip_->text();
    o.skip_after = skip_after_->text();
    o.random_numbers = random_numbers_->isChecked();
    o.random_alpha = random_alpha_->isChecked();
    o.unique = unique_->isChecked();
    o.unique_digits = unique_digits_->isChecked();
    o.digit_column = digit_column_->isChecked();
    o.calendar = calendar_->isChecked();
    o.add = add_column_->isChecked()    ? data_tools::AddMode::Column
            : add_to_data_->isChecked() ? data_tools::AddMode::ToData
            : add_rows_->isChecked()    ? data_tools::AddMode::Rows
                                        : data_tools::AddMode::None;
    // Options that cannot run are refused before the file is asked for.
    if (const QString refusal = data_tools::check_numbering(o, skip_numbering); !refusal.isEmpty()) {
        dialogs::seam().message(refusal);
        return;
    }
    const QString path = dialogs::seam().save_file(QString(), QStringLiteral("data.txt"), text_filter());
    if (path.isEmpty()) return;
    run_tool([&] {
        data_tools::NumberState state;
        const Result r = skip_numbering
                             ? data_tools::generate_skip_data(o, path, &state, keep_painting)
                             : data_tools::generate_data(o, path, app::randomizer(), &state, keep_painting);
        if (state.set_fs) fs = state.fs;
        if (state.set_bounds) {
            min_num = state.min_num;
            max_num = state.max_num;
        }
        return r;
    });
}

void data_generator::run_tool(const std::function<Result()>& tool) {
    Result r;
    {
        Busy busy(this, &running_);
        r = tool();
    }
    report(r);
    held_close_.release(this);
}

// ---- Scratch data ----------------------------------------------------------------------

bool data_generator::scratch_list_CellClick(qint64 row, qint64 column, qint64 x, qint64 y) {
    scratch_row = row;
    scratch_list_->commit_edit();
    if (QTableWidgetItem* item = scratch_list_->item(int(row), int(column))) scratch_list_->editItem(item);
    return false;
}

void data_generator::PushButton1_Action() {
    scratch_list_->commit_edit();
    const int row = scratch_list_->rowCount();
    scratch_list_->insertRow(row);
    scratch_list_->setItem(row, 0, new QTableWidgetItem);
    scratch_list_->setItem(row, 1, new QTableWidgetItem);
    scratch_list_->editItem(scratch_list_->item(row, 0));
}

void data_generator::PushButton2_Action() {
    if (scratch_row < 0 || scratch_row >= scratch_list_->rowCount()) return;
    scratch_list_->commit_edit();
    scratch_list_->removeRow(int(scratch_row));
    if (scratch_list_->rowCount() > 0) {
        const int last = scratch_list_->rowCount() - 1;
        scratch_list_->selectRow(last);
        scratch_row = last;
    }
}

void data_generator::PushButton14_Action() { generate_scratch(); }

void data_generator::generate_scratch() {
    if (const QString refusal = data_tools::check_scratch(setcount_->text()); !refusal.isEmpty()) {
        dialogs::seam().message(refusal);
        return;
    }
    const QString path = dialogs::seam().save_file(QString(), QStringLiteral("data.txt"), text_filter());
    if (path.isEmpty()) return;
    scratch_list_->commit_edit();
    std::vector<data_tools::ScratchRow> rows;
    for (int i = 0; i < scratch_list_->rowCount(); ++i) {
        auto cell = [&](int c) {
            const QTableWidgetItem* item = scratch_list_->item(i, c);
            return item ? item->text() : QString();
        };
        rows.push_back({cell(0), cell(1)});
    }
    run_tool([&] { return data_tools::generate_scratch(rows, setcount_->text(), path, app::randomizer(), keep_painting); });
}

// ---- Folder listing -------------------------------------------------------------------

void data_generator::PushButton12_Action() { list_folder(); }

void data_generator::list_folder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = dialogs::seam().select_folder(QStringLiteral("Folder Selection"), desktop,
                                                         QStringLiteral("Selec Folder"));
    if (folder.isEmpty()) return;
    const QString path = dialogs::seam().save_file(QString(), QStringLiteral("data.txt"), text_filter());
    if (path.isEmpty()) return;
    run_tool([&] { return data_tools::list_folder(folder, ftypes_->text(), path); });
}

// ---- Combining files ---------------------------------------------------------------------

void data_generator::combine(int tool) {
    const QStringList inputs =
        dialogs::seam().open_files(QStringLiteral("Select Files to combine"), text_filter());
    if (inputs.isEmpty()) return;
    // Every input must be readable before the output is asked for.
    for (const QString& in : inputs) {
        if (const QString refusal = data_tools::check_readable(in); !refusal.isEmpty()) {
            dialogs::seam().message(refusal);
            return;
        }
    }
    const QString output = dialogs::seam().save_file(QString(), QStringLiteral("datac.txt"), text_filter());
    if (output.isEmpty()) return;
    const QString csv = csv_->text();
    run_tool([&] {
        switch (tool) {
            case 0: return data_tools::row_wise(inputs, output, csv, keep_painting);
            case 1: return data_tools::append_files(inputs, output, keep_painting);
            default: return data_tools::interleave(inputs, output, keep_painting);
        }
    });
}

void data_generator::PushButton6_Action() { combine(0); }

void data_generator::PushButton7_Action() { combine(1); }

void data_generator::PushButton15_Action() { combine(2); }

// ---- Collate and split ----------------------------------------------------------------------

namespace {

// The heading question, of the input opened in `in`: its first line (as
// much of it as is shown), then "Are these field names ?"; the reader is
// left at the start again, for the tool to read (a pipe is read once).
// Unset when the input cannot be read (reported).
std::optional<bool> ask_heading(data_tools::LineReader& in, const QString& input) {
    QByteArray line;
    if (!in.open(input) || (in.next(&line), in.failed()) || !in.rewind()) {
        dialogs::seam().message(data_tools::unable_to_read(in));
        return std::nullopt;
    }
    return Module1::confirm(Module1::shown_part(QByteArrayView(line)) + QStringLiteral("\rAre these field names ?"));
}

}  // namespace

void data_generator::PushButton8_Action() {
    data_tools::CollateOptions o;
    o.cards_page = cards_page_->text();
    o.pages_set = Pages_set_->text();
    o.page_wise = page_wise_->isChecked();
    if (const QString refusal = data_tools::check_collate(o.cards_page, o.pages_set); !refusal.isEmpty()) {
        dialogs::seam().message(refusal);
        return;
    }
    o.input = dialogs::seam().open_file(QString(), text_filter());
    if (o.input.isEmpty()) return;
    o.output = dialogs::seam().save_file(QString(), QStringLiteral("data.txt"), text_filter());
    if (o.output.isEmpty()) return;
    if (data_tools::same_file(o.input, o.output)) {
        dialogs::seam().message(data_tools::output_among_inputs_message());
        return;
    }
    data_tools::LineReader in;
    const std::optional<bool> heading = ask_heading(in, o.input);
    if (!heading) return;
    o.heading = *heading;
    run_tool([&] { return data_tools::collate(o, in, keep_painting); });
}

void data_generator::PushButton9_Action() {
    data_tools::SplitOptions o;
    o.per_file = per_file_->text();
    o.include_start = include_start_->isChecked();
    if (const QString refusal = data_tools::check_split(o.per_file); !refusal.isEmpty()) {
        dialogs::seam().message(refusal);
        return;
    }
    o.input = dialogs::seam().open_file(QString(), text_filter());
    if (o.input.isEmpty()) return;
    data_tools::LineReader in;
    const std::optional<bool> heading = ask_heading(in, o.input);
    if (!heading) return;
    o.heading = *heading;
    if (data_tools::split_folder_taken(o.input)) {
        o.agreed = files::entry_id(data_tools::split_folder(o.input));
        if (!Module1::confirm(QStringLiteral("Split Files from ") + data_tools::base_name(o.input) +
                              QStringLiteral(" Folder already exists. Overwrite ?")))
            return;
        // The old folder goes once the new split has its name; its deletion
        // says what stops it.
        o.replace = true;
        o.remove_old = [](const files::FoundEntry& old) { return Module1::del_folder(old); };
    }
    run_tool([&] { return data_tools::split_file(o, in, keep_painting); });
}

// ---- Conversions -------------------------------------------------------------------------

void data_generator::convert(const std::function<data_tools::Result(const QString&)>& tool) {
    const QString input = dialogs::seam().open_file(QString(), text_filter());
    if (input.isEmpty()) return;
    run_tool([&] { return tool(input); });
}

void data_generator::PushButton10_Action() {
    const QString num_line = num_line_->text();
    convert([&](const QString& in) { return data_tools::line_to_tab(in, num_line, keep_painting); });
}

void data_generator::PushButton11_Action() {
    const bool blanks = blanks_->isChecked(), separator = line_separator_->isChecked();
    convert([&](const QString& in) { return data_tools::tab_to_line(in, blanks, separator, keep_painting); });
}

void data_generator::PushButton13_Action() {
    convert([](const QString& in) { return data_tools::number_to_tab(in, keep_painting); });
}
