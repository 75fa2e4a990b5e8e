#include "preferences/defaults.h"

#include "app/file_types.h"
#include "controls/color_box.h"
#include "controls/color_picker.h"
#include "controls/measure.h"
#include "settings/colour_list.h"
#include "settings/defaults_file.h"
#include "settings/mysql_password.h"
#include "settings/set_records.h"
#include "settings/text_files.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/scan_defaults.h"
#include "shared/units.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The filter of the export and import dialogs: the plain-text file type.
QString text_filter() { return app::FileTypes1::Text().qt_filter(); }

double number_of(const QLineEdit* field) { return Module1::read_number(field->text()); }

int slider_position(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), 0.0, 100.0));
}

QSlider* make_slider(QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(0, 100);
    s->setSingleStep(1);
    s->setPageStep(20);
    s->setTracking(true);
    return s;
}

QLineEdit* make_percent(QWidget* parent)
{
    auto* f = new QLineEdit(QStringLiteral("0"), parent);
    f->setAlignment(Qt::AlignRight);
    return f;
}

QListWidget* make_name_list(const QString& heading, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setToolTip(heading);
    return l;
}

// Selects the first row whose text equals text (letter case ignored), else
// the first row.
int row_or_first(const QComboBox* menu, const QString& text)
{
    for (int i = 0; i < menu->count(); ++i)
        if (menu->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return menu->count() > 0 ? 0 : -1;
}

// Fills a popup with rows and selects one as a choice would: the change
// handling runs once for the selected row.
void fill_menu(QComboBox* menu, const QStringList& rows, const QString& selected)
{
    {
        const QSignalBlocker block(menu);
        menu->clear();
        menu->addItems(rows);
        menu->setCurrentIndex(-1);
    }
    menu->setCurrentIndex(row_or_first(menu, selected));
}

}  // namespace

defaults::defaults(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("DEFAULTS"));
    tabs_ = new QTabWidget(this);
    tabs_->addTab(build_defaults_tab(), QStringLiteral("DEFAULTS"));
    tabs_->addTab(build_colors_tab(), QStringLiteral("CUSTOM COLORS"));
    tabs_->addTab(build_sql_tab(), QStringLiteral("SQL SERVER"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);

    connect(save_button_, &QPushButton::clicked, this, &defaults::save_button_Action);
    connect(add_button_, &QPushButton::clicked, this, &defaults::add_button_Action);
    connect(clear_button_, &QPushButton::clicked, this, &defaults::clear_button_Action);
    connect(export_button_, &QPushButton::clicked, this, &defaults::export_button_Action);
    connect(import_button_, &QPushButton::clicked, this, &defaults::import_button_Action);
    connect(font_menu_, &QComboBox::currentIndexChanged, this, &defaults::font_menu_Change);
    connect(style_menu_, &QComboBox::currentIndexChanged, this, &defaults::style_menu_Change);
    connect(font_size_, &QLineEdit::textChanged, this, &defaults::font_size_TextChange);
    connect(sql_host_, &QLineEdit::textChanged, this, &defaults::sql_host_TextChange);
    connect(sql_port_, &QLineEdit::textChanged, this, &defaults::sql_port_TextChange);
    connect(sql_db_, &QLineEdit::textChanged, this, &defaults::sql_db_TextChange);
    connect(sql_user_, &QLineEdit::textChanged, this, &defaults::sql_user_TextChange);
    connect(sql_pass_, &QLineEdit::textChanged, this, &defaults::sql_pass_TextChange);

    connect(cyan_, &QLineEdit::textChanged, this, &defaults::cyan_TextChange);
    connect(magenta_, &QLineEdit::textChanged, this, &defaults::magenta_TextChange);
    connect(yellow_, &QLineEdit::textChanged, this, &defaults::yellow_TextChange);
    connect(black_, &QLineEdit::textChanged, this, &defaults::black_TextChange);
    connect(cyan_slider_, &QSlider::valueChanged, this, &defaults::cyan_slider_ValueChanged);
    connect(magenta_slider_, &QSlider::valueChanged, this, &defaults::magenta_slider_ValueChanged);
    connect(yellow_slider_, &QSlider::valueChanged, this, &defaults::yellow_slider_ValueChanged);
    connect(black_slider_, &QSlider::valueChanged, this, &defaults::black_slider_ValueChanged);
    for (QLineEdit* f : {cyan_, magenta_, yellow_, black_})
        f->installEventFilter(this);
    connect(sname_, &QLineEdit::textChanged, this, &defaults::sname_TextChange);
    connect(spot_box_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { spot_box_CellClick(row, column, 0, 0); });
    connect(PushButton1_, &QPushButton::clicked, this, &defaults::PushButton1_Action);
    connect(PushButton2_, &QPushButton::clicked, this, &defaults::PushButton2_Action);
    connect(PushButton3_, &QPushButton::clicked, this, &defaults::PushButton3_Action);

    Event_Open();
}

QWidget* defaults::build_defaults_tab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);

    auto* form = new QFormLayout;
    set_name_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Name"), set_name_);

    pl_wd_ = new QLineEdit(page);
    pl_ht_ = new QLineEdit(page);
    auto* plate = new QHBoxLayout;
    plate->addWidget(pl_wd_);
    plate->addWidget(pl_ht_);
    form->addRow(QStringLiteral("Plate Size"), plate);
    pl_o_ = new QLineEdit(page);
    pl_g_ = new QLineEdit(page);
    auto* og = new QHBoxLayout;
    og->addWidget(pl_o_);
    og->addWidget(pl_g_);
    form->addRow(QStringLiteral("Offset / Gripper"), og);

    sh_wd_ = new measure(page);
    sh_ht_ = new measure(page);
    auto* sheet = new QHBoxLayout;
    sheet->addWidget(sh_wd_);
    sheet->addWidget(sh_ht_);
    form->addRow(QStringLiteral("Sheet Size"), sheet);
    prt_wd_ = new measure(page);
    prt_ht_ = new measure(page);
    auto* print = new QHBoxLayout;
    print->addWidget(prt_wd_);
    print->addWidget(prt_ht_);
    form->addRow(QStringLiteral("Print Size"), print);
    bleed_ = new measure(page);
    form->addRow(QStringLiteral("Bleed"), bleed_);
    bleed_length_ = new measure(page);
    bleed_offset_ = new measure_n(page);
    auto* marks = new QHBoxLayout;
    marks->addWidget(bleed_length_);
    marks->addWidget(bleed_offset_);
    form->addRow(QStringLiteral("Cut Mark Length"), marks);
    cut_color_picker_ = new color_picker(page);
    form->addRow(QStringLiteral("Cut Mark Color"), cut_color_picker_);
    grid->addLayout(form, 0, 0);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Paper Size"), page), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Plate Size"), page), 0, 1);
    paper_names_ = make_name_list(QStringLiteral("Paper Size"), page);
    plate_names_ = make_name_list(QStringLiteral("Plate Size"), page);
    lists->addWidget(paper_names_, 1, 0);
    lists->addWidget(plate_names_, 1, 1);
    // The holder of the arrows that move a set in its list; its state follows
    // the unsaved changes.
    UpDownArrows1_ = new QWidget(page);
    UpDownArrows1_->setMinimumSize(16, 32);
    lists->addWidget(UpDownArrows1_, 1, 2);
    grid->addLayout(lists, 0, 1);

    auto* font = new QFormLayout;
    font_menu_ = new QComboBox(page);
    style_menu_ = new QComboBox(page);
    font_size_ = new QLineEdit(page);
    auto* font_row = new QHBoxLayout;
    font_row->addWidget(font_menu_);
    font_row->addWidget(style_menu_);
    font_row->addWidget(font_size_);
    font->addRow(QStringLiteral("Default Font"), font_row);
    grid->addLayout(font, 1, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    add_button_ = new QPushButton(QStringLiteral("Add/Update Setting"), page);
    clear_button_ = new QPushButton(QStringLiteral("Clear Defaults"), page);
    save_button_ = new QPushButton(QStringLiteral("Save Defaults"), page);
    export_button_ = new QPushButton(QStringLiteral("Export Defaults"), page);
    import_button_ = new QPushButton(QStringLiteral("Import Defaults"), page);
    for (QPushButton* b : {add_button_, clear_button_, save_button_, export_button_, import_button_})
        buttons->addWidget(b);
    grid->addLayout(buttons, 2, 0, 1, 2);
    return page;
}

QWidget* defaults::build_colors_tab()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const QString names[] = {QStringLiteral("Cyan"), QStringLiteral("Magenta"),
                             QStringLiteral("Yellow"), QStringLiteral("Black")};
    QLineEdit** fields[] = {&cyan_, &magenta_, &yellow_, &black_};
    QSlider** sliders[] = {&cyan_slider_, &magenta_slider_, &yellow_slider_, &black_slider_};
    for (int i = 0; i < 4; ++i) {
        *fields[i] = make_percent(page);
        *sliders[i] = make_slider(page);
        grid->addWidget(new QLabel(names[i], page), i, 0);
        grid->addWidget(*fields[i], i, 1);
        grid->addWidget(*sliders[i], i, 2);
    }
    color_box_ = new ColorBox(page);
    color_box_->setMinimumSize(80, 80);
    color_box_->set_fill_color(Qt::white);
    grid->addWidget(color_box_, 0, 3, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Displayed color is only indicative not accurate"), page),
                    4, 0, 1, 4);

    auto* form = new QFormLayout;
    sname_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Color Name"), sname_);
    color_type_ = new QComboBox(page);
    color_type_->addItems({QStringLiteral("Process Color"), QStringLiteral("Spot Color")});
    color_type_->setCurrentIndex(0);
    form->addRow(QStringLiteral("Color Type"), color_type_);
    grid->addLayout(form, 5, 0, 1, 4);

    spot_box_ = new QTableWidget(0, 2, page);
    spot_box_->setHorizontalHeaderLabels({QStringLiteral("Color name"), QStringLiteral("Color value")});
    spot_box_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    spot_box_->setSelectionBehavior(QAbstractItemView::SelectRows);
    spot_box_->setSelectionMode(QAbstractItemView::SingleSelection);
    spot_box_->verticalHeader()->hide();
    spot_box_->horizontalHeader()->setStretchLastSection(true);
    grid->addWidget(spot_box_, 6, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    PushButton1_ = new QPushButton(QStringLiteral("ADD / UPDATE"), page);
    PushButton2_ = new QPushButton(QStringLiteral("SAVE"), page);
    PushButton3_ = new QPushButton(QStringLiteral("-"), page);
    buttons->addWidget(PushButton1_);
    buttons->addWidget(PushButton2_);
    buttons->addWidget(PushButton3_);
    grid->addLayout(buttons, 7, 0, 1, 4);
    return page;
}

QWidget* defaults::build_sql_tab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    sql_host_ = new QLineEdit(page);
    sql_port_ = new QLineEdit(page);
    sql_db_ = new QLineEdit(page);
    sql_user_ = new QLineEdit(page);
    sql_pass_ = new QLineEdit(page);
    sql_user_->setEchoMode(QLineEdit::Password);
    sql_pass_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("MySQL Host"), sql_host_);
    form->addRow(QStringLiteral("MySQL Port"), sql_port_);
    form->addRow(QStringLiteral("Database"), sql_db_);
    form->addRow(QStringLiteral("Username"), sql_user_);
    form->addRow(QStringLiteral("Password"), sql_pass_);
    return page;
}

// ---------------------------------------------------------------------------
// Window events

void defaults::Event_Open()
{
    start_unit = Module1::pref_unit;
    read_defaults();

    fill_menu(font_menu_, Module1::fonts, Module1::default_font);
    fill_menu(style_menu_, Module1::font_types, default_style);
    if (default_size == 0)
        default_size = 10;
    font_size_->setText(Module1::number_text(default_size));

    sql_host_->setText(Module1::default_sql_host);
    sql_port_->setText(Module1::default_sql_port);
    sql_db_->setText(Module1::default_sql_db);
    sql_user_->setText(Module1::default_sql_user);
    sql_pass_->setText(Module1::default_sql_pass);

    if (QFileInfo::exists(Module1::spot_folder)) {
        QStringList lines;
        QString error;
        if (settings::read_spot_lines(Module1::spot_folder, &lines, &error)) {
            spot_box_->setRowCount(0);
            for (const QString& line : lines) {
                const settings::SpotLine spot = settings::split_spot_line(line);
                const int row = spot_box_->rowCount();
                spot_box_->insertRow(row);
                spot_box_->setItem(row, 0, new QTableWidgetItem(spot.name));
                spot_box_->setItem(row, 1, new QTableWidgetItem(spot.rest));
            }
        } else {
            dialogs::seam().message(settings::unable_to_read(Module1::spot_folder, error));
        }
    }

    // Filling the controls ran their change handling; nothing is unsaved yet.
    save_button_->setEnabled(false);
}

bool defaults::Event_CancelClose()
{
    if (!save_button_->isEnabled())
        return false;
    return !Module1::confirm(QStringLiteral("Quit without saving changes ?"));
}

void defaults::closeEvent(QCloseEvent* event)
{
    if (Event_CancelClose())
        event->ignore();
    else
        event->accept();
}

// ---------------------------------------------------------------------------
// The DEFAULTS tab

void defaults::save_button_Action()
{
    if (!save_defaults())
        return;  // reported; the changes are still unsaved
    save_button_->setEnabled(false);
    UpDownArrows1_->setEnabled(true);
}

void defaults::add_button_Action()
{
    const QString name = set_name_->text();
    const QString problem = settings::set_name_problem(name);
    if (!problem.isEmpty()) {
        dialogs::seam().message(problem);
        return;
    }
    const bool plate = !pl_wd_->text().isEmpty();
    const QStringList& names = plate ? Module1::default_plate_name : Module1::default_group_name;
    if (settings::find_set_name(names, name) >= 0 &&
        !Module1::confirm(QStringLiteral("Replace existing ") + name + QStringLiteral(" ?"))) {
        QListWidget* list = plate ? plate_names_ : paper_names_;
        list->setCurrentRow(list->currentRow());
        return;
    }
    add_setting();
    save_button_->setEnabled(true);
    UpDownArrows1_->setEnabled(false);
}

void defaults::clear_button_Action()
{
    if (!Module1::confirm(QStringLiteral("Clear all Defaults sizes ?")))
        return;
    QString error;
    if (!settings::write_text_file(Module1::defaults_folder, QString(), &error)) {
        dialogs::seam().message(settings::unable_to_write(Module1::defaults_folder, error));
        return;
    }
    Module1::default_group_name.clear();
    Module1::default_group_val.clear();
    Module1::default_plate_name.clear();
    Module1::default_plate_val.clear();
    paper_names_->clear();
    plate_names_->clear();
    for (QLineEdit* f : {set_name_, pl_wd_, pl_ht_, pl_o_, pl_g_})
        f->clear();
    for (measure* f : {sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_, bleed_length_,
                       static_cast<measure*>(bleed_offset_)})
        f->clear();
    set_name_->setFocus();
}

void defaults::add_setting()
{
    settings::SetFields f;
    f.pl_wd = pl_wd_->text();
    f.pl_ht = pl_ht_->text();
    f.pl_o = pl_o_->text();
    f.pl_g = pl_g_->text();
    f.sh_wd = sh_wd_->text();
    f.sh_ht = sh_ht_->text();
    f.prt_wd = prt_wd_->text();
    f.prt_ht = prt_ht_->text();
    f.bleed = bleed_->text();
    f.bleed_length = bleed_length_->text();
    f.bleed_offset = bleed_offset_->text();
    f.cut_mark_color = cut_color_picker_->currentText();
    const QString name = set_name_->text();
    const settings::AddedSet added = settings::add_set(name, f, Module1::pref_unit);
    if (added.added)
        (added.plate ? plate_names_ : paper_names_)->addItem(name);
}

bool defaults::save_defaults()
{
    const QString problem = settings::items_problem(
        {Module1::default_font, default_style, sql_host_->text(), sql_port_->text(),
         sql_db_->text(), sql_user_->text()});
    if (!problem.isEmpty()) {
        dialogs::seam().message(problem);
        return false;
    }

    Module1::default_sql_host = sql_host_->text();
    Module1::default_sql_port = sql_port_->text();
    Module1::default_sql_db = sql_db_->text();
    Module1::default_sql_user = sql_user_->text();
    Module1::default_sql_pass = sql_pass_->text();
    // The password goes to the credential store only; without one it is kept
    // for this run, and the operator is told once.
    if (!settings::store_mysql_password(Module1::default_sql_pass) &&
        settings::take_password_warning())
        dialogs::seam().message(settings::password_not_stored_message);

    const QString text = settings::defaults_file_text(
        Module1::default_font, default_style, default_size, Module1::default_sql_host,
        Module1::default_sql_port, Module1::default_sql_db, Module1::default_sql_user,
        Module1::default_group_val, Module1::default_plate_val);
    QString error;
    if (!settings::write_text_file(Module1::defaults_folder, text, &error)) {
        dialogs::seam().message(settings::unable_to_write(Module1::defaults_folder, error));
        return false;
    }
    return true;
}

void defaults::read_defaults()
{
    const QString path = Module1::defaults_folder;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Module1::default_group_name.clear();
        Module1::default_group_val.clear();
        Module1::default_plate_name.clear();
        Module1::default_plate_val.clear();
        fill_set_lists();
        return;
    }
    QString text, error;
    if (!settings::read_text_file(path, &text, &error)) {
        // The sets in memory are kept, so that a later save cannot replace
        // the file's sets with none.
        dialogs::seam().message(settings::unable_to_read(path, error));
        fill_set_lists();
        return;
    }
    const Module1::DefaultsContent content = Module1::parse_defaults_text(text);
    if (content.has_font_line) {
        Module1::default_font = content.font_family;
        default_style = content.font_style;
        default_size = Module1::read_number(content.font_size);
        Module1::default_sql_host = content.sql_host;
        Module1::default_sql_port = content.sql_port;
        Module1::default_sql_db = content.sql_db;
        Module1::default_sql_user = content.sql_user;
        if (!content.has_sql_line)
            Module1::default_sql_pass.clear();
        else if (!content.sql_pass.isEmpty())
            Module1::default_sql_pass = content.sql_pass;  // an old file; the next save moves it
        else
            Module1::default_sql_pass = settings::stored_mysql_password(Module1::default_sql_pass);
    }
    Module1::default_group_name = content.group_name;
    Module1::default_group_val = content.group_val;
    Module1::default_plate_name = content.plate_name;
    Module1::default_plate_val = content.plate_val;
    fill_set_lists();
}

void defaults::fill_set_lists()
{
    paper_names_->clear();
    paper_names_->addItems(Module1::default_group_name);
    plate_names_->clear();
    plate_names_->addItems(Module1::default_plate_name);
}

void defaults::font_menu_Change()
{
    if (font_menu_->currentIndex() < 0)
        return;
    Module1::default_font = font_menu_->currentText();
    save_button_->setEnabled(true);
}

void defaults::style_menu_Change()
{
    if (style_menu_->currentIndex() < 0)
        return;
    default_style = style_menu_->currentText();
    save_button_->setEnabled(true);
}

void defaults::font_size_TextChange()
{
    default_size = Module1::read_number(font_size_->text());
    save_button_->setEnabled(true);
}

void defaults::sql_host_TextChange() { save_button_->setEnabled(true); }
void defaults::sql_port_TextChange() { save_button_->setEnabled(true); }
void defaults::sql_db_TextChange() { save_button_->setEnabled(true); }
void defaults::sql_user_TextChange() { save_button_->setEnabled(true); }
void defaults::sql_pass_TextChange() { save_button_->setEnabled(true); }

void defaults::export_button_Action()
{
    const QString path = dialogs::seam().save_file(QStringLiteral("Export Defaults"),
                                                   settings::export_default_name, text_filter());
    if (path.isEmpty())
        return;
    // The program's own settings files are never overwritten by an export.
    const auto same_file = [](const QString& a, const QString& b) {
        if (a.isEmpty() || b.isEmpty())
            return false;
        const QFileInfo fa(a), fb(b);
        const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
        const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
        return ca == cb;
    };
    if (same_file(path, Module1::defaults_folder) || same_file(path, Module1::spot_folder) ||
        same_file(path, Module1::pref_folder)) {
        dialogs::seam().message(QStringLiteral("Please choose another file: ") +
                                QFileInfo(path).fileName() +
                                QStringLiteral(" holds the settings of Kelvory."));
        return;
    }
    const QString text =
        settings::export_file_text(Module1::default_font, default_style, default_size,
                                   Module1::default_group_val, Module1::default_plate_val);
    QString error;
    if (!settings::write_text_file(path, text, &error)) {
        dialogs::seam().message(settings::unable_to_write(path, error));
        return;
    }
    dialogs::seam().message(QStringLiteral("Defaults saved as ") + QFileInfo(path).fileName());
}

void defaults::import_button_Action()
{
    const QString path =
        dialogs::seam().open_file(QStringLiteral("Import Defaults"), text_filter());
    if (path.isEmpty())
        return;
    QString text, error;
    if (!settings::read_text_file(path, &text, &error)) {
        dialogs::seam().message(settings::unable_to_read(path, error));
        return;
    }
    // A refused file changes nothing: the sets are replaced only once the
    // header has been accepted.
    const std::optional<settings::ImportedDefaults> imported = settings::parse_export_text(text);
    if (!imported) {
        dialogs::seam().message(QStringLiteral("Invalid Default File"));
        return;
    }
    if (imported->has_font_line) {
        Module1::default_font = imported->font_family;
        default_style = imported->font_style;
        default_size = imported->font_size;
    }
    Module1::default_group_name = imported->group_name;
    Module1::default_group_val = imported->group_val;
    Module1::default_plate_name = imported->plate_name;
    Module1::default_plate_val = imported->plate_val;
    fill_set_lists();
    if (imported->has_font_line)
        show_font_controls();
    save_button_->setEnabled(true);
    dialogs::seam().message(QStringLiteral("Defaults imported.\rClick the Save Defaults Button to confirm."));
}

// The font controls show the default font, style and size in force, without
// running their change handling.
void defaults::show_font_controls()
{
    const QSignalBlocker b1(font_menu_), b2(style_menu_), b3(font_size_);
    auto exact = [](QComboBox* menu, const QString& text) {
        for (int i = 0; i < menu->count(); ++i)
            if (menu->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    font_menu_->setCurrentIndex(exact(font_menu_, Module1::default_font));
    style_menu_->setCurrentIndex(exact(style_menu_, default_style));
    font_size_->setText(Module1::number_text(default_size));
}

// ---------------------------------------------------------------------------
// The CUSTOM COLORS tab

void defaults::field_changed(QLineEdit* field, QSlider* slider)
{
    slider->setValue(slider_position(number_of(field)));
    show_color();
}

void defaults::slider_changed(QSlider* slider, QLineEdit* field)
{
    field->setText(QString::number(slider->value()));
}

void defaults::cyan_TextChange() { field_changed(cyan_, cyan_slider_); }
void defaults::magenta_TextChange() { field_changed(magenta_, magenta_slider_); }
void defaults::yellow_TextChange() { field_changed(yellow_, yellow_slider_); }
void defaults::black_TextChange() { field_changed(black_, black_slider_); }
void defaults::cyan_GotFocus() { cyan_->selectAll(); }
void defaults::magenta_GotFocus() { magenta_->selectAll(); }
void defaults::yellow_GotFocus() { yellow_->selectAll(); }
void defaults::black_GotFocus() { black_->selectAll(); }
void defaults::cyan_slider_ValueChanged() { slider_changed(cyan_slider_, cyan_); }
void defaults::magenta_slider_ValueChanged() { slider_changed(magenta_slider_, magenta_); }
void defaults::yellow_slider_ValueChanged() { slider_changed(yellow_slider_, yellow_); }
void defaults::black_slider_ValueChanged() { slider_changed(black_slider_, black_); }

bool defaults::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        void (defaults::*handler)() = nullptr;
        if (watched == cyan_)
            handler = &defaults::cyan_GotFocus;
        else if (watched == magenta_)
            handler = &defaults::magenta_GotFocus;
        else if (watched == yellow_)
            handler = &defaults::yellow_GotFocus;
        else if (watched == black_)
            handler = &defaults::black_GotFocus;
        if (handler) {
            (this->*handler)();
            // A click that gave the focus places the insertion point right
            // after this event: select again once it is done.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, this, [this, handler, watched] {
                    if (static_cast<QWidget*>(watched)->hasFocus())
                        (this->*handler)();
                });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void defaults::sname_TextChange()
{
    for (QLineEdit* f : {cyan_, magenta_, yellow_, black_})
        f->setText(QStringLiteral("0"));
}

bool defaults::spot_box_CellClick(int row, int column, int x, int y)
{
    if (row < 0 || row >= spot_box_->rowCount())
        return false;
    crow = row;
    auto cell = [this, row](int c) {
        const QTableWidgetItem* item = spot_box_->item(row, c);
        return item ? item->text() : QString();
    };
    sname_->setText(cell(0));
    const QString rest = cell(1);
    const qsizetype dash = rest.indexOf(u'-');
    const double type = Module1::read_number(dash < 0 ? rest : rest.left(dash));
    // Row 0 is a process colour; any other type is a spot colour, as the
    // readers of the colour list take it.
    color_type_->setCurrentIndex(std::trunc(type) == 0 ? 0 : 1);
    const QStringList parts = dash < 0 ? QStringList() : rest.mid(dash + 1).split(u' ');
    QLineEdit* fields[] = {cyan_, magenta_, yellow_, black_};
    for (int i = 0; i < 4; ++i) {
        const double x100 = i < parts.size() ? Module1::read_number(parts[i]) * 100 : 0.0;
        fields[i]->setText(Module1::number_text(x100));
    }
    return false;
}

void defaults::PushButton1_Action()
{
    const double c = number_of(cyan_), m = number_of(magenta_), y = number_of(yellow_),
                 k = number_of(black_);
    const QString name = sname_->text();
    if (name.contains(u'|')) {
        dialogs::seam().message(QStringLiteral("A color name cannot contain \"|\"."));
        return;
    }
    if (settings::black_with_other_inks(c, m, y, k) && !Module1::confirm(settings::black_question))
        return;
    const QString rest = QString::number(color_type_->currentIndex() < 0 ? 0 : color_type_->currentIndex()) +
                         u'-' + settings::color_value_text(c, m, y, k);
    for (int row = 0; row < spot_box_->rowCount(); ++row) {
        const QTableWidgetItem* item = spot_box_->item(row, 0);
        if ((item ? item->text() : QString()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!Module1::confirm(QStringLiteral("Update existing values ?")))
            return;
        spot_box_->setItem(row, 1, new QTableWidgetItem(rest));
        return;
    }
    const int row = spot_box_->rowCount();
    spot_box_->insertRow(row);
    spot_box_->setItem(row, 0, new QTableWidgetItem(name));
    spot_box_->setItem(row, 1, new QTableWidgetItem(rest));
}

void defaults::PushButton2_Action()
{
    QList<settings::SpotRow> rows;
    for (int row = 0; row < spot_box_->rowCount(); ++row) {
        const QTableWidgetItem* name = spot_box_->item(row, 0);
        const QTableWidgetItem* rest = spot_box_->item(row, 1);
        rows.append({name ? name->text() : QString(), rest ? rest->text() : QString()});
    }
    QString error;
    if (!settings::write_spot_file(Module1::spot_folder, rows, &error)) {
        dialogs::seam().message(settings::unable_to_write(Module1::spot_folder, error));
        return;
    }
    dialogs::seam().message(rows.isEmpty() ? QStringLiteral("Colors cleared.")
                                           : QStringLiteral("Colors saved."));
}

void defaults::PushButton3_Action()
{
    // A row number that no longer names a row (an empty list, or the last
    // row already removed) removes nothing.
    if (crow < 0 || crow >= spot_box_->rowCount())
        return;
    spot_box_->removeRow(int(crow));
}

void defaults::show_color()
{
    color_box_->set_fill_color(settings::preview_color(number_of(cyan_), number_of(magenta_),
                                                       number_of(yellow_), number_of(black_)));
}
