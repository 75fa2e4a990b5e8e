/*
 * Builds the variable-data window, resets it to a new empty design, and holds the field-table
 * helpers and the small handlers that keep linked controls in step. create runs the constructor,
 * which makes the controls before it calls the connect methods, and then Event_Open, whose changes
 * therefore already set off the connected handlers. The table variable_box_ is the shared store of
 * the field rows; cell, set_cell, add_field_row and field_rows work on it, while crow names the
 * selected row, with -1 for none. closed lets Event_Close run once per showing, and the destructor
 * stops a production run before the controls are destroyed.
 */
#include "variable_data/window/variable_data.h"

#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/text_fields.h"
#include "shared/units.h"
#include "variable_data/run/run_thread.h"
#include "variable_data/window/cell_hooks.h"

#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include "services/app_object.h"
#include "services/tool_table.h"

// Opening takes two steps: the constructor makes and connects the controls, then Event_Open fills
// in the starting state through them. A window made with the constructor alone has no sheet
// presets, font lists or unit labels from Event_Open. With a null parent, the caller has to delete
// the window.
variable_data* variable_data::create(QWidget* parent) {
    auto* window = new variable_data(parent);
    window->Event_Open();
    return window;
}

// The owner is used twice: as QObject parent it deletes the timer, and through the weak pointer
// Window() it gives the timeout handler a reference that turns null once the window is gone.
window_timer::window_timer(variable_data* owner, const char* name) : QTimer(owner) {
    setObjectName(QLatin1String(name));
    _SetWindow(owner);
}

// The order of the build calls matters. build_controls makes TabPanel1_, its pages and
// page_origin_, which place() needs, and variable_box_, whose parent build_step_copy takes as the
// page for its own controls. The connect methods follow the build steps because they need the
// control pointers to be set. Timer1_ can fire only from an event loop, so starting it here does
// not run its handler within the constructor.
variable_data::variable_data(QWidget* parent) : QDialog(parent) {
    // Every control is made with its design-time values and place first;
    // only then are the handlers connected, so building runs none of them.
    build_frame();
    build_controls();
    build_run_controls();
    build_help_button();
    build_editor_controls();
    build_view_template();
    build_print_layout();
    build_step_copy();
    build_data_tab();
    build_setting_tab();
    connect_handlers();
    connect_editor_handlers();
    connect_print_layout();
    connect_data_tab();
    // The drop targets take files from the open event on.
    for (QWidget* target : {pdf_canvas(), static_cast<QWidget*>(pdf_view_button()),
                            static_cast<QWidget*>(template_button_), static_cast<QWidget*>(action_button_)})
        target->setAcceptDrops(false);
    // The window's timer runs once, about 100 ms after the window is built.
    Timer1_->start();
}

void variable_data::build_frame() {
    setObjectName(QStringLiteral("variable_data"));
    setWindowTitle(QStringLiteral("Variable Data"));
    // A document window of 900 x 600 that cannot be resized, with a close and
    // a minimise button and no zoom button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(900, 600);
    setSizeGripEnabled(false);

    copyright_label_ = new QLabel(this);
    copyright_label_->setObjectName(QStringLiteral("copyright_label"));
    copyright_label_->setGeometry(705, 560, 141, 20);
    copyright_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Turns window coordinates into page coordinates by taking off the page origin; the size is left
// as it is. With page_origin_ at (50, 60), a control asked for at (70, 100) lands at (20, 40) on
// its page. It gives the right place only after build_controls has set page_origin_, and only for
// a control whose parent is a tab page.
void variable_data::place(QWidget* control, int left, int top, int width, int height) const {
    control->setGeometry(left - page_origin_.x(), top - page_origin_.y(), width, height);
}

// The run is stopped first, while the members and child controls still exist; QObject deletes the
// children only after this body and the member destructors. The destructor also has to be defined
// where RunThread is a complete type, since the header only declares it and create_variable_ is a
// unique_ptr to it.
variable_data::~variable_data() { stop_run(); }

QString variable_data::text_filter() {
    return QStringLiteral(
        "Text (*.asc *.ascii *.bas *.c *.class *.cp *.cpp *.h *.hp *.hpp *.i3 *.java *.m2 *.m3 "
        "*.mak *.text *.txt)");
}

// The page owns the field, so the returned pointer is never deleted by hand. The name becomes the
// object name, by which the control can be found.
QLineEdit* variable_data::make_field(QWidget* page, const char* name, const QString& text) {
    auto* field = new QLineEdit(page);
    field->setObjectName(QLatin1String(name));
    // Loading a job settings file fills the fields with what it holds.
    Module1::keep_whole_text(field);
    field->setText(text);
    return field;
}

namespace {

// A length field of the shared kind (measure or measure_n).
template <class Field>
Field* make_length(QWidget* page, const char* name, const QString& text = {}) {
    // The concrete class is kept in the return type, so that members declared as measure* or
    // measure_n* take the result without a cast; make_field returns a plain QLineEdit*.
    auto* field = new Field(page);
    field->setObjectName(QLatin1String(name));
    Module1::keep_whole_text(field);
    field->setText(text);
    return field;
}

}  // namespace

QCheckBox* variable_data::make_check(QWidget* page, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A popup made with rows starts on row 0, because Qt selects the first entry added to an empty
// popup. One made with an empty list, such as set_names_ or font_name_, stays at index -1 until it
// is filled.
QComboBox* variable_data::make_popup(QWidget* page, const char* name, const QStringList& rows) {
    auto* popup = new QComboBox(page);
    popup->setObjectName(QLatin1String(name));
    popup->addItems(rows);
    return popup;
}

// The headings fix the number of columns, and the list starts without rows. New rows have no cell
// items until something is written, which is why cell() has to cope with a missing item.
list_box* variable_data::make_list(QWidget* page, const char* name, const QStringList& headings) {
    auto* list = new QTableWidget(0, static_cast<int>(headings.size()), page);
    list->setObjectName(QLatin1String(name));
    list->setHorizontalHeaderLabels(headings);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab moves on to the next control; the arrows move between the cells.
    list->setTabKeyNavigation(false);
    return list;
}

// The three pages are made without a parent; addTab hands them to the tab panel, which then owns
// them and the controls placed on them. The controls get no geometry here, and setting their
// starting values runs no window handler, because connect_handlers comes later.
void variable_data::build_controls() {
    TabPanel1_ = new tab_panel(this);
    TabPanel1_->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1_->setGeometry(50, 29, 800, 519);
    auto* setting = new QWidget;
    auto* data = new QWidget;
    auto* print = new QWidget;
    TabPanel1_->addTab(setting, QStringLiteral("VARIABLE SETTING"));
    TabPanel1_->addTab(data, QStringLiteral("SELECT / VIEW DATA"));
    TabPanel1_->addTab(print, QStringLiteral("PRINT LAYOUT"));
    TabPanel1_->setCurrentIndex(0);
    // The style is applied now instead of at the first showing, so that the page origin read next
    // already reflects the styled tab bar. Reading it earlier could shift the controls that
    // place() positions.
    TabPanel1_->ensurePolished();
    page_origin_ = TabPanel1_->page_origin();

    script_button_ = new QPushButton(QStringLiteral("SCRIPT"), this);
    script_button_->setObjectName(QStringLiteral("script_button"));
    script_button_->setVisible(false);
    Timer1_ = new window_timer(this, "Timer1");
    Timer1_->setSingleShot(true);
    Timer1_->setInterval(100);

    // Tab "VARIABLE SETTING".
    variable_box_ = make_list(setting, "variable_box",
                              {"Type", "X", "Y", "Align", "Angle", "Max.Wd", "Leading", "Text",
                               "Font", "Size", "Color", "If"});
    // Several rows can be selected together, and PushButton4_Action copies each selected one. The
    // selection is therefore separate from crow, which names a single row.
    variable_box_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    action_button_ = new QPushButton(QStringLiteral("Variable Data"), setting);
    action_button_->setObjectName(QStringLiteral("action_button"));
    save_settings_ = new QPushButton(QStringLiteral("Save"), setting);
    save_settings_->setObjectName(QStringLiteral("save_settings"));
    load_settings_ = new QPushButton(QStringLiteral("Load"), setting);
    load_settings_->setObjectName(QStringLiteral("load_settings"));
    old_script_ = make_check(setting, "old_script", QStringLiteral("Old"));
    num_start_ = make_field(setting, "num_start", QStringLiteral("1"));
    // Digits only, at most 13 of them.
    num_start_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,13}")), num_start_));
    digits_ = make_field(setting, "digits", QStringLiteral("1"));
    skip_ = make_field(setting, "skip", QStringLiteral("1"));
    prefix_text_ = make_field(setting, "prefix_text");
    suffix_text_ = make_field(setting, "suffix_text");
    qty_per_file_ = make_field(setting, "qty_per_file");
    pg_qty_ = make_field(setting, "pg_qty", QStringLiteral("1"));
    qty_label_ = new QLabel(QStringLiteral("Qty"), setting);
    qty_label_->setObjectName(QStringLiteral("qty_label"));
    pg_label_ = new QLabel(QStringLiteral("e.g. All or Even or Odd or 1,5-10,12 etc."), setting);
    pg_label_->setObjectName(QStringLiteral("pg_label"));
    of_pages_ = make_check(setting, "of_pages", QStringLiteral("of pages"));
    over_print_ = make_check(setting, "over_print", QStringLiteral("Over Print"));
    use_as_template_ = make_check(setting, "use_as_template", QStringLiteral("Use selected page as Template"));
    place_template_ = make_check(setting, "place_template", QStringLiteral("Place Template"));
    place_template_->setChecked(true);
    reverse_ = make_check(setting, "reverse", QStringLiteral("Back"));
    pg_no_ = new page_list(setting);
    pg_no_->setObjectName(QStringLiteral("pg_no"));
    Module1::keep_whole_text(pg_no_);
    font_name_ = make_popup(setting, "font_name", {});
    font_type_ = make_popup(setting, "font_type", {});
    text_color_picker_ = new color_picker_light(setting);
    text_color_picker_->setObjectName(QStringLiteral("text_color_picker"));
    stroke_color_picker_ = new color_picker_light(setting);
    stroke_color_picker_->setObjectName(QStringLiteral("stroke_color_picker"));
    // The two hidden fields hold a colour as text beside its picker; the helpers show_colour_value
    // and picker_changed take such a picker and field as a pair.
    text_col_ = make_field(setting, "text_col", QStringLiteral("0 0 0 1"));
    text_col_->setVisible(false);
    stroke_col_ = make_field(setting, "stroke_col", QStringLiteral("0 0 0 1"));
    stroke_col_->setVisible(false);
    fill_opacity_ = make_field(setting, "fill_opacity", QStringLiteral("100"));
    stroke_opacity_ = make_field(setting, "stroke_opacity", QStringLiteral("100"));
    stroke_width_ = make_field(setting, "stroke_width", QStringLiteral(".25"));
    fill_opacity_slider_ = new QSlider(Qt::Horizontal, setting);
    fill_opacity_slider_->setObjectName(QStringLiteral("fill_opacity_slider"));
    stroke_opacity_slider_ = new QSlider(Qt::Horizontal, setting);
    stroke_opacity_slider_->setObjectName(QStringLiteral("stroke_opacity_slider"));
    for (QSlider* s : {fill_opacity_slider_, stroke_opacity_slider_}) {
        // The range must come before the value: a new QSlider ends at 99, so setting 100 first
        // would be cut to 99. The same range later limits what the opacity fields pass to the
        // slider.
        s->setRange(0, 100);
        s->setValue(100);
        s->setSingleStep(1);
        s->setPageStep(20);
    }
    field_names_ = make_popup(setting, "field_names", {QStringLiteral("Select Fields")});
    field_names_->setEnabled(false);

    // Tab "SELECT / VIEW DATA".
    data_button_ = new QPushButton(QStringLiteral("Select Data File"), data);
    data_button_->setObjectName(QStringLiteral("data_button"));
    datafile_name_ = make_field(data, "datafile_name", QStringLiteral("None"));
    datafile_name_->setReadOnly(true);
    in_file_encoding_ = make_popup(data, "in_file_encoding",
                                   {"UTF8", "UTF16", "ASCII", "MacRoman", "WindowsLatin1"});
    field_sep_ = make_field(data, "field_sep");
    text_sep_ = make_field(data, "text_sep");
    // Matches the empty field separator at the start; field_sep_TextChange enables this field when
    // the separator becomes a comma.
    text_sep_->setEnabled(false);
    group_ = make_field(data, "group", QStringLiteral("1"));
    group_->setToolTip(QStringLiteral("3*1"));
    view_rows_ = new page_list(data);
    view_rows_->setObjectName(QStringLiteral("view_rows"));
    view_data_button_ = new QPushButton(QStringLiteral("View Data"), data);
    view_data_button_->setObjectName(QStringLiteral("view_data_button"));
    konstants_ = make_list(data, "konstants", {"Name", "Value"});
    data_list_ = new record_list(data);
    data_list_->setObjectName(QStringLiteral("data_list"));
    data_list_->records()->clear(1);
    row_number_ = make_field(data, "row_number");
    sort_fields_ = make_field(data, "sort_fields");
    qty_field_name_ = make_field(data, "qty_field_name");
    multiples_ = make_field(data, "multiples");
    var_start_ = make_length<measure>(data, "var_start", QStringLiteral("["));
    var_end_ = make_length<measure>(data, "var_end", QStringLiteral("]"));
    missing_glyph_ = make_length<measure>(data, "missing_glyph", QStringLiteral("?"));
    ignore_linebreak_ = make_check(data, "ignore_linebreak", QStringLiteral("Ignore Line Breaks"));

    // Tab "PRINT LAYOUT".
    layout_ = make_check(print, "layout", QStringLiteral("LAYOUT"));
    auto_rotate_ = make_check(print, "auto_rotate", QStringLiteral("Auto Rotate"));
    // In a Qt caption a single ampersand marks a shortcut letter, so it is doubled to show one.
    cut_stack_ = make_check(print, "cut_stack", QStringLiteral("Cut && Stack"));
    variable_height_ = make_check(print, "variable_height", QStringLiteral("Variable Height"));
    set_names_ = make_popup(print, "set_names", {});
    sheetx_ = make_length<measure_n>(print, "sheetx");
    sheety_ = make_length<measure_n>(print, "sheety");
    printx_ = make_length<measure_n>(print, "printx");
    printy_ = make_length<measure_n>(print, "printy");
    cardx_ = make_length<measure_n>(print, "cardx");
    cardy_ = make_length<measure_n>(print, "cardy");
    gutterx_ = make_length<measure_n>(print, "gutterx");
    guttery_ = make_length<measure_n>(print, "guttery");
    marginl_ = make_length<measure_n>(print, "marginl");
    marginb_ = make_length<measure_n>(print, "marginb");
    cols_ = make_field(print, "cols", QStringLiteral("1"));
    rows_ = make_field(print, "rows", QStringLiteral("1"));
    pg_set_ = make_field(print, "pg_set");
    start_ = make_popup(print, "start", {"TL", "TR", "BL", "BR"});
    colrow_ = make_popup(print, "colrow", {"Row Wise", "Column Wise"});
    bleed_ = make_length<measure>(print, "bleed");
    rm_width_ = make_length<measure>(print, "rm_width");
    rm_height_ = make_length<measure>(print, "rm_height");
    rm_offset_ = make_length<measure>(print, "rm_offset");
    rm_stroke_ = make_length<measure>(print, "rm_stroke", QStringLiteral("1"));
    reg_mark_ = make_popup(print, "reg_mark",
                           {"None", "Outer Cut", "Cut Marks", "Rectangle", "Circle", "Cross Hair"});
    rm_align_ = make_popup(print, "rm_align",
                           {"Die Top", "Design Top", "Die Bottom", "Design Bottom"});
    orientation_ = make_list(print, "orientation", {"No.", "Angle"});
    max_x_ = new QLabel(print);
    max_x_->setObjectName(QStringLiteral("max_x"));
    max_y_ = new QLabel(print);
    max_y_->setObjectName(QStringLiteral("max_y"));
}

// textChanged, toggled, currentIndexChanged and valueChanged also fire when code changes a
// control, so filling the window from Event_Open or from a settings file runs these handlers too.
// They do not fire when the value stays the same, so code that needs the handler's effect
// regardless must bring it about itself.
void variable_data::connect_handlers() {
    connect(save_settings_, &QPushButton::clicked, this, [this] { save_settings_Action(); });
    connect(load_settings_, &QPushButton::clicked, this, [this] { load_settings_Action(); });
    connect(script_button_, &QPushButton::clicked, this, [this] { script_button_Action(); });
    // The timer reaches the window only while the window exists.
    connect(Timer1_, &QTimer::timeout, Timer1_, [t = Timer1_] {
        if (variable_data* w = t->Window()) w->Timer1_Action();
    });
    connect(data_button_, &QPushButton::clicked, this, [this] { data_button_Action(); });
    connect(view_data_button_, &QPushButton::clicked, this, [this] { view_data_button_Action(); });
    connect(in_file_encoding_, &QComboBox::currentIndexChanged, this,
            [this] { in_file_encoding_Change(); });
    connect(field_sep_, &QLineEdit::textChanged, this, [this] { field_sep_TextChange(); });
    connect(num_start_, &QLineEdit::textChanged, this, [this] { num_start_TextChange(); });
    connect(pg_no_, &QLineEdit::textChanged, this, [this] { pg_no_TextChange(); });
    connect(use_as_template_, &QCheckBox::toggled, this, [this] { use_as_template_Action(); });
    connect(qty_field_name_, &QLineEdit::textChanged, this, [this] { qty_field_name_TextChange(); });
    connect(reverse_, &QCheckBox::toggled, this, [this] { reverse_Action(); });
    connect(layout_, &QCheckBox::toggled, this, [this] { layout_Action(); });
    connect(cut_stack_, &QCheckBox::toggled, this, [this] { cut_stack_Action(); });
    connect(pg_set_, &QLineEdit::textChanged, this, [this] { pg_set_TextChange(); });
    connect(fill_opacity_, &QLineEdit::textChanged, this, [this] { fill_opacity_TextChange(); });
    connect(stroke_opacity_, &QLineEdit::textChanged, this, [this] { stroke_opacity_TextChange(); });
    connect(fill_opacity_slider_, &QSlider::valueChanged, this,
            [this] { fill_opacity_slider_ValueChanged(); });
    connect(stroke_opacity_slider_, &QSlider::valueChanged, this,
            [this] { stroke_opacity_slider_ValueChanged(); });
    connect(set_names_, &QComboBox::currentIndexChanged, this, [this] { set_names_Change(); });
}

// Runs with the handlers connected, so a changed control also brings its dependants along: ticking
// use_as_template_, for example, puts page 1 into pg_no_. A replayed job is loaded as the last
// step, since the resets before it would otherwise overwrite what the job sets.
void variable_data::Event_Open() {
    // 1. The preview canvas, "Select PDF" and "Template" take dropped PDFs.
    for (QWidget* target : {pdf_canvas(), static_cast<QWidget*>(pdf_view_button()),
                            static_cast<QWidget*>(template_button_)})
        target->setAcceptDrops(true);
    // 2. A new window previews no document yet; the canvas's largest size.
    preview_->cmax_w = 320.0;
    preview_->cmax_h = 460.0;
    // 3. The sheet presets; the selected one is loaded.
    init_defaults();
    // 4.
    layout_->setChecked(false);
    // 5. The field markers.
    var_start_->setText(QStringLiteral("["));
    var_end_->setText(QStringLiteral("]"));
    v_start = QStringLiteral("[");
    v_end = QStringLiteral("]");
    // 6.
    text_label_->setText(QStringLiteral("e.g. ABC [Var. Field]"));
    // 7. The action button takes dropped PDFs.
    action_button_->setAcceptDrops(true);
    // 8.-9.
    progress_->setVisible(false);
    // On a first opening the window is not visible yet; Qt remembers this field and gives it the
    // keyboard focus when the window becomes active.
    num_start_->setFocus();
    // 10.
    datacount = 0;
    // The first "Next Page" row added to the table therefore gets number 2, the fields before it
    // belonging to page 1.
    next_page = 2;
    filedata.clear();
    head.clear();
    // 11. The font families, the default font selected (no row when it is
    // not installed).
    font_name_->clear();
    font_name_->addItems(Module1::fonts);
    // Stays -1 when no family matches the default font. It must then be set explicitly, because
    // addItems has just selected the first family in the emptied popup. The comparison ignores
    // case and the first match wins.
    int font_row = -1;
    for (int i = 0; i < Module1::fonts.size(); ++i) {
        if (Module1::fonts.at(i).compare(Module1::default_font, Qt::CaseInsensitive) == 0) {
            font_row = i;
            break;
        }
    }
    font_name_->setCurrentIndex(font_row);
    // 12.
    font_type_->clear();
    font_type_->addItems(Module1::font_types);
    font_type_->setCurrentIndex(font_type_->count() > 0 ? 0 : -1);
    // 13.
    text_color_picker_->set_color(QStringLiteral("Black"));
    stroke_color_picker_->set_color(QStringLiteral("None"));
    // 14. Its handler opens the page fields for a template page.
    use_as_template_->setChecked(true);
    // 15.
    old_pref_unit = Module1::pref_unit;
    crow = -1;
    // 16.-18.
    anchor()->setCurrentIndex(2);
    live()->setChecked(true);
    preview_->z_value = 1.0;
    // 19.
    variable_type_->setCurrentIndex(0);
    // 20.
    qty_field_name_->setText(QString());
    // Set here as well, because clearing a quantity field that is already empty sends no
    // textChanged, and qty_field_name_TextChange would then not run.
    multiples_->setText(QStringLiteral("1"));
    // 21. The unit labels.
    const QString u = Module1::pref_unit;
    for (QLabel* l : {lunits1_, lunits2_, lunits3_}) l->setText(u);
    unit_label()->setText(QStringLiteral("Units : ") + u);
    // 22. The columns X to Leading of the field table stand right-aligned.
    if (auto* cells = dynamic_cast<vd::window::CellDelegate*>(variable_box_->itemDelegate()))
        cells->set_right_aligned({1, 2, 3, 4, 5, 6});
    // 23.-24.
    field_names_->setEnabled(false);
    data_button_->setText(QStringLiteral("Select Data File"));
    data_button_->setEnabled(true);
    // 25.-26. The headings in the preferred unit, and no field row.
    variable_box_->setHorizontalHeaderLabels(
        {"Type", "X (" + u + ")", "Y (" + u + ")", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size",
         "Color", "If"});
    // With the rows gone, the table agrees with crow, which was set to -1 above.
    variable_box_->setRowCount(0);
    // 27.-29.
    vtext_align_->setVisible(false);
    clear_gradient();
    data_file.clear();
    // 30. The measuring mode; its change sets the "Enter" boxes for the
    // empty field table.
    measure_mode()->setCurrentIndex(0);
    // The frame's own texts: the notice and the logo.
    copyright_label_->setText(app::copyright_notice());
    Canvas1_->setPixmap(app::KelvorySmall());
    // 31. A replayed job reads its settings line.
    if (Module1::run_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) load_script();
}

// Undoes what the window changed outside itself, and is reached through closed(), which keeps it
// from running twice for one closing. The name taken off the open-window list is the window's
// object name.
void variable_data::Event_Close() {
    Module1::pref_unit = old_pref_unit;
    if (preview_->viewing()) preview_->close_document();
    app::remove_open_window(QStringLiteral("variable_data"));
    close_help_window();
}

// Closing runs Event_Close once, whether through the close box, Escape or
// the main window's quit; showing the window again opens a new round.
void variable_data::closed() {
    if (close_done_) return;
    // Set before the work starts, so that a second close request arriving while Event_Close runs
    // returns at once.
    close_done_ = true;
    Event_Close();
}

// Arms closed() again for the next closing. Event_Open is not called from here, so showing a
// closed window again does not by itself reset the design.
void variable_data::showEvent(QShowEvent* event) {
    close_done_ = false;
    QDialog::showEvent(event);
}

// ---- Field table -----------------------------------------------------------------

QString variable_data::cell(int row, int column) const {
    const QTableWidgetItem* item = variable_box_->item(row, column);
    // The table returns no item both for a cell never written and for a row or column outside the
    // table; either reads as empty text, so callers need no range check.
    return item ? item->text() : QString();
}

// A position outside the table is ignored, so a write with row -1 does nothing. An existing item
// is changed in place and keeps its other properties; a new one passes into the table's ownership.
// Both ways the table signals a change as it does after typing, which is why code that fills rows
// sets var_add around its writes.
void variable_data::set_cell(int row, int column, const QString& text) {
    if (row < 0 || row >= variable_box_->rowCount() || column < 0 ||
        column >= variable_box_->columnCount())
        return;
    QTableWidgetItem* item = variable_box_->item(row, column);
    if (item)
        item->setText(text);
    else
        variable_box_->setItem(row, column, new QTableWidgetItem(text));
}

// The row goes in at the end without any items, and neither crow nor the selection is set here.
// Successive calls return successive indexes: in a table of 5 rows the first call gives 5 and the
// next 6. PushButton4_Action relies on this to select its copies as one block.
int variable_data::add_field_row() {
    const int row = variable_box_->rowCount();
    variable_box_->insertRow(row);
    return row;
}

// Any row outside the table, not just -1, clears both the selection and the current cell. crow is
// not changed here; the caller has to keep it in line.
void variable_data::select_field_row(int row) {
    if (row < 0 || row >= variable_box_->rowCount()) {
        variable_box_->clearSelection();
        variable_box_->setCurrentItem(nullptr);
        return;
    }
    variable_box_->clearSelection();
    variable_box_->selectRow(row);
}

// Returns a copy of the texts, so rows added afterwards do not alter it. Each inner list has one
// entry per column, empty cells included, so positions match the headings: entry 0 is Type and
// entry 7 is Text.
QList<QStringList> variable_data::field_rows() const {
    QList<QStringList> rows;
    for (int r = 0; r < variable_box_->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < variable_box_->columnCount(); ++c) row.append(cell(r, c));
        rows.append(row);
    }
    return rows;
}

// ---- Handlers of the controls that the readers set ------------------------------

void variable_data::field_sep_TextChange() {
    // The match is exact: "," brings the double quote as text separator and opens its field, while
    // ", " counts as another separator. Either branch replaces a text separator entered by hand.
    if (field_sep_->text() == QLatin1String(",")) {
        text_sep_->setText(QStringLiteral("\""));
        text_sep_->setEnabled(true);
    } else {
        text_sep_->setText(QString());
        text_sep_->setEnabled(false);
    }
}

// The minimum digits follow the start number upwards only. With digits at 1, a start of "0001"
// raises them to 4; shortening it to "01" leaves 4, and emptying the start field empties the
// digits too.
void variable_data::num_start_TextChange() {
    const QString start = num_start_->text();
    // The validator of num_start_ limits typing to digits but does not check setText, so code can
    // put this word into the field. Its length is no digit count, so the digits stay untouched.
    if (start.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0) return;
    if (Module1::read_number(digits_->text()) < start.size())
        digits_->setText(QString::number(start.size()));
    else if (start.isEmpty())
        digits_->setText(QString());
}

// Typing "a" gives "All" at once. The setText calls this handler again, but the full word matches
// none of the single letters, so the nesting ends there. Other entries, such as "1,5-10", pass
// unchanged.
void variable_data::pg_no_TextChange() {
    const QString t = pg_no_->text();
    if (t.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0)
        pg_no_->setText(QStringLiteral("All"));
    else if (t.compare(QLatin1String("O"), Qt::CaseInsensitive) == 0)
        pg_no_->setText(QStringLiteral("Odd"));
    else if (t.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0)
        pg_no_->setText(QStringLiteral("Even"));
}

// Changing the page text runs pg_no_TextChange as well, which leaves both "1" and "All" as they
// are.
void variable_data::use_as_template_Action() {
    if (use_as_template_->isChecked()) {
        pg_no_->setText(QStringLiteral("1"));
        qty_label_->setVisible(true);
        pg_qty_->setVisible(true);
        pg_qty_->setEnabled(true);
    } else {
        pg_no_->setText(QStringLiteral("All"));
    }
    pg_label_->setText(QStringLiteral("e.g. All or Even or Odd or 1,5-10,12 etc."));
}

void variable_data::qty_field_name_TextChange() { multiples_->setText(QStringLiteral("1")); }

// The value is held within one thousand million either way before the cast, because converting a
// double that does not fit an int is undefined; the slider then narrows it to 0 to 100. With the
// slider at 40, typing 250 moves it to 100, its handler writes "100" back, and the next setValue
// changes nothing, which ends the exchange.
void variable_data::fill_opacity_TextChange() {
    fill_opacity_slider_->setValue(static_cast<int>(
        std::clamp(Module1::read_number(fill_opacity_->text()), -1e9, 1e9)));
    set_color();
}

void variable_data::stroke_opacity_TextChange() {
    stroke_opacity_slider_->setValue(static_cast<int>(
        std::clamp(Module1::read_number(stroke_opacity_->text()), -1e9, 1e9)));
    set_color();
}

// Writing the text calls fill_opacity_TextChange, which sets the slider to the value it already
// has; that sends no signal, so the two handlers do not chase each other. The text is updated
// before set_color, so the spec is built from controls that agree.
void variable_data::fill_opacity_slider_ValueChanged() {
    fill_opacity_->setText(QString::number(fill_opacity_slider_->value()));
    set_color();
}

void variable_data::stroke_opacity_slider_ValueChanged() {
    stroke_opacity_->setText(QString::number(stroke_opacity_slider_->value()));
    set_color();
}

void variable_data::measure_mode_Change() {
    // With the popup's signals blocked, the change handling runs exactly once, through the direct
    // call below. Without the block, moving from another row to row 0 could run it a second time.
    // The block lasts until the method returns.
    const QSignalBlocker block(preview_->measure_mode());
    preview_->measure_mode()->setCurrentIndex(0);
    preview_->measure_mode_Change();
}

