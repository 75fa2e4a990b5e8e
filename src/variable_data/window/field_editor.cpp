// The field editor of the variable-data window: a click on a cell of the
// field table, typing in a cell, the colour and gradient controls that
// rewrite the current row's colour spec, removing, moving and clearing rows,
// and the numbering and page fields.
//
// Code that fills the controls from a row sets var_add, so that no handler
// writes back into the row; every writer checks var_add and that crow names
// a row of the table.

#include "variable_data/window/variable_data.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cmath>
#include <functional>

#include "controls/cmyk_values.h"
#include "services/small_dialogs.h"
#include "shared/colour_spec.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/units.h"
#include "variable_data/editor/field_types.h"
#include "variable_data/window/cell_hooks.h"

using vd::window::CellDelegate;
using vd::window::cell_borders;
using vd::window::select_all;

namespace {

// Case is ignored, so a stored "h_text", "none" or "gradient" still matches the spelling in a
// popup or colour list.
bool same(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// With no row chosen the result is a null string, so comparisons with a name fail and left(1) adds
// nothing to an alignment code.
QString popup_text(const QComboBox* popup) {
    return popup->currentIndex() < 0 ? QString() : popup->currentText();
}

// Gives the first row whose text matches without regard to case, or -1. Passed on to
// setCurrentIndex, that -1 leaves the popup with no row chosen instead of showing a font the cell
// does not name.
int row_of(const QComboBox* popup, const QString& text) {
    for (int i = 0; i < popup->count(); ++i)
        if (same(popup->itemText(i), text)) return i;
    return -1;
}

// Row 0 is a prompt: the click handler inserts a function only when the index is above 0. The
// other rows go into the contents cell exactly as written here, so their text is data as well as a
// caption.
const QStringList function_rows = {
    "Select Function", "@@date{}", "@@trim{x}", "@@ltrim{x}", "@@rtrim{x}", "@@single_space{x}",
    "@@reverse_text{x}", "@@chr{i}", "@@chr_hex{h}", "@@asc{x}", "@@asc_hex{x}", "@@in_words{x}",
    "@@in_words_upper{x}", "@@in_words_lower{x}", "@@in_digits{x}", "@@in_digits_upper{x}",
    "@@in_digits_lower{x}", "@@left{x~i}", "@@mid{x~i~j}", "@@right{x~i}", "@@field{x~y~i}", "@@upper{x}",
    "@@lower{x}", "@@title{x}", "@@replace{x~y~z}", "@@if{c~x~y}", "@@spell{x~i}", "@@sum{i~j}",
    "@@mul{i~j}", "@@div{i~j}", "@@min{i~j~d}", "@@max{i~j~d}", "@@mod{i~j}", "@@abs{n}",
    "@@randomr{r1~r2~u}", "@@randomn{u}", "@@randomd{n~u}", "@@randoma{n~u}", "@@format{n~m~d~r}",
    "@@total{x~s~e}", "@@count{c~=~x}", "@@count_val{c~=~x}", "@@count_all{c~tp~ti~ts}"};

}  // namespace

// ---- Controls ------------------------------------------------------------------

void variable_data::build_editor_controls() {
    // The controls made here get this tab page as their Qt parent, which also deletes them.
    QWidget* setting = TabPanel1_->widget(0);
    const auto label = [setting](const char* name, const QString& text) {
        auto* l = new QLabel(text, setting);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto button = [setting](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, setting);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    PushButton1_ = button("PushButton1", QStringLiteral("+"));
    PushButton2_ = button("PushButton2", QStringLiteral("-"));
    PushButton3_ = button("PushButton3", QStringLiteral("New"));
    UpDownArrows1_ = new up_down_arrows(setting);
    UpDownArrows1_->setObjectName(QStringLiteral("UpDownArrows1"));
    // The chosen text is itself the type name: PushButton1_Action hands it to add_plan and to the
    // new row's cells, so rewording a row here changes what is looked up and stored.
    variable_type_ = make_popup(setting, "variable_type",
                                {"Text", "Text Para", "Image", "Code 128", "EAN 13", "Next Page"});
    variable_header_ = make_popup(setting, "variable_header", {"Variable", "Header"});
    function_names_ = make_popup(setting, "function_names", function_rows);
    function_names_->setVisible(false);
    Label44_ = label("Label44", QStringLiteral("Functions"));
    Label44_->setVisible(false);
    // Clicking column 3 of the field table stores only the first letter of these alignment rows,
    // so the rows within one popup must keep different initials.
    mtext_align_ = make_popup(setting, "mtext_align", {"Left", "Centre", "Right", "Decimal"});
    vtext_align_ = make_popup(setting, "vtext_align", {"Bottom", "Centre", "Top"});
    htext_align_ = make_popup(setting, "htext_align", {"Left", "Centre", "Right"});
    Label40_ = label("Label40", QStringLiteral("S - Font Size, B - Border, G - Gap"));
    text_label_ = label("text_label", QStringLiteral("e.g. a.pdf or a.pdf(page)"));
    stroke_label_ = label("stroke_label", QStringLiteral("Stroke Color"));
    Label12_ = label("Label12", QStringLiteral("Text Color"));

    // The colour group; the overprint box is never shown.
    for (QLineEdit* f : {stroke_width_, fill_opacity_, stroke_opacity_}) f->setAlignment(Qt::AlignRight);
    over_print_->setVisible(false);

    // The gradient editor: hidden; a gradient reaches it only from a stored
    // colour spec.
    Label36_ = label("Label36", QStringLiteral("Gradient"));
    PushButton7_ = button("PushButton7", QStringLiteral("C"));
    gr_add_ = button("gr_add", QStringLiteral("+"));
    gr_del_ = button("gr_del", QStringLiteral("-"));
    linear_ = make_check(setting, "linear", QStringLiteral("Linear"));
    Radial_ = make_check(setting, "Radial", QStringLiteral("Radial"));
    ang_rad_label_ = label("ang_rad_label", QStringLiteral("Angle"));
    ang_menu_ = make_popup(setting, "ang_menu", {"0", "90", "180", "270"});
    ang_rad_->setAlignment(Qt::AlignRight);
    // The gradient type and angle stay disabled until there is a gradient to apply them to;
    // disp_color, gr_add_Action and gr_del_Action enable them again.
    for (QWidget* w : std::initializer_list<QWidget*>{linear_, Radial_, ang_menu_, ang_rad_}) w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{gradient_box_, Label36_, PushButton7_, gr_add_, gr_del_,
                                                      linear_, Radial_, ang_rad_label_, ang_menu_, ang_rad_})
        w->setVisible(false);
    // gr_del_Action asks for selectedRows(), which reports a row only when all its columns are
    // selected, so a click has to select the whole row.
    gradient_box_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gradient_box_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double clicks and keys open no editor here; gradient_box_CellClick opens one itself, and
    // only in the position column.
    gradient_box_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gradient_box_->setShowGrid(false);
    gradient_box_->setColumnWidth(0, 110);
    gradient_box_->horizontalHeader()->setStretchLastSection(true);
    gradient_box_->setItemDelegate(new CellDelegate(
        gradient_box_, nullptr, [this](QPainter& g, const QRect& cell, int row, int column) {
            gradient_box_CellBackgroundPaint(g, cell, row, column);
        }));

    // The field table: cells open for typing only through the click handler.
    variable_box_->setShowGrid(false);
    variable_box_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths of columns 0 to 10, 735 pixels together; the last section stretches over the space
    // that remains.
    const int widths[] = {80, 60, 60, 40, 55, 55, 55, 180, 35, 50, 65};
    for (int c = 0; c < 11; ++c) variable_box_->setColumnWidth(c, widths[c]);
    variable_box_->horizontalHeader()->setStretchLastSection(true);
    variable_box_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    variable_box_->horizontalHeader()->setStretchLastSection(true);
    // Text typed in a cell comes back through variable_box_typed, which stores it and then lets
    // the rules of the row's type adjust other cells.
    variable_box_->setItemDelegate(new CellDelegate(
        variable_box_, [this](int row, int column, const QString& text) { variable_box_typed(row, column, text); },
        [this](QPainter& g, const QRect& cell, int row, int column) {
            variable_box_CellBackgroundPaint(g, cell, row, column);
        }));
}

// Needs the controls from build_editor_controls to exist already. The index, text and toggle
// signals also fire when code sets a control, so filling the editor from a row runs these same
// handlers; var_add is what stops them from writing into the row.
void variable_data::connect_editor_handlers() {
    connect(text_color_picker_, &QComboBox::currentIndexChanged, this, [this] { text_color_picker_Change(); });
    connect(stroke_color_picker_, &QComboBox::currentIndexChanged, this, [this] { stroke_color_picker_Change(); });
    connect(stroke_width_, &QLineEdit::textChanged, this, [this] { stroke_width_TextChange(); });
    connect(over_print_, &QCheckBox::toggled, this, [this] { over_print_Action(); });
    connect(gradient_box_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { gradient_box_CellClick(row, column, 0, 0); });
    connect(ang_rad_, &QLineEdit::textChanged, this, [this] { ang_rad_TextChange(); });
    connect(ang_menu_, &QComboBox::currentIndexChanged, this, [this] { ang_menu_Change(); });
    connect(Radial_, &QCheckBox::toggled, this, [this] { Radial_Action(); });
    connect(linear_, &QCheckBox::toggled, this, [this] { linear_Action(); });
    connect(PushButton7_, &QPushButton::clicked, this, [this] { PushButton7_Action(); });
    connect(gr_add_, &QPushButton::clicked, this, [this] { gr_add_Action(); });
    connect(gr_del_, &QPushButton::clicked, this, [this] { gr_del_Action(); });
    connect(variable_box_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { variable_box_CellClick(row, column, 0, 0); });
    connect(font_name_, &QComboBox::currentIndexChanged, this, [this] { font_name_Change(); });
    connect(font_type_, &QComboBox::currentIndexChanged, this, [this] { font_type_Change(); });
    connect(field_names_, &QComboBox::currentIndexChanged, this, [this] { field_names_Change(); });
    connect(PushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(PushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
    connect(PushButton3_, &QPushButton::clicked, this, [this] { PushButton3_Action(); });
    connect(UpDownArrows1_, &up_down_arrows::Up, this, [this] { UpDownArrows1_Up(); });
    connect(UpDownArrows1_, &up_down_arrows::Down, this, [this] { UpDownArrows1_Down(); });
    // A line edit has no signal for gaining focus, so an event hook on FocusIn calls the given
    // member function.
    const auto on_focus = [this](QLineEdit* field, void (variable_data::*handler)()) {
        vd::window::EventHook::install(field, QEvent::FocusIn, [this, handler] { (this->*handler)(); });
    };
    on_focus(prefix_text_, &variable_data::prefix_text_GotFocus);
    on_focus(num_start_, &variable_data::num_start_GotFocus);
    on_focus(digits_, &variable_data::digits_GotFocus);
    on_focus(pg_qty_, &variable_data::pg_qty_GotFocus);
    on_focus(qty_per_file_, &variable_data::qty_per_file_GotFocus);

    // A picker selects its first row as it opens, and its change handling
    // takes that row's colour into the colour field.
    text_color_picker_Change();
    stroke_color_picker_Change();
}

// ---- Colour spec ------------------------------------------------------------------

bool variable_data::row_writable() const {
    // Three conditions for a write: no code is filling the controls, a row is current (crow is -1
    // when none is), and that row still exists. The upper bound matters because rows can be
    // removed while crow keeps its old number.
    return !var_add && crow >= 0 && crow < variable_box_->rowCount();
}

// Rebuilds the whole of column 10 from the controls, not just the part that changed. The controls
// must therefore already show the current row's values, or an edit to one of them would replace
// the others in the cell too.
void variable_data::set_color() {
    using namespace vd::editor;
    if (!row_writable()) return;
    // A gradient fill stays a gradient: the fill picker has no gradient row,
    // so a shown gradient leaves "Gradient" in the fill colour field.
    const bool gradient = same(popup_text(text_color_picker_), u"gradient") || same(text_col_->text(), u"Gradient");
    const QString fill = gradient ? get_gradient() : spec_text_item(text_col_->text());
    set_cell(int(crow), 10,
             join_colour_spec(fill, spec_text_item(stroke_col_->text()), spec_number_item(stroke_width_->text()),
                              spec_number_item(fill_opacity_->text()), spec_number_item(stroke_opacity_->text()),
                              over_print_->isChecked()));
}

// Collects the gradient controls, hidden ones included, and leaves the text form to
// build_gradient_spec. Nothing is written to the table; the callers decide whether a row may be
// changed.
QString variable_data::get_gradient() const {
    using namespace vd::editor;
    GradientControls g;
    g.linear = linear_->isChecked();
    g.radial = Radial_->isChecked();
    // The popup is stored as a row index, not as its angle: "180" is stored as 2, and disp_color
    // turns that number back into a row. The angle or radius itself travels in ang_rad.
    g.ang_menu = ang_menu_->currentIndex();
    g.ang_rad = spec_number_item(ang_rad_->text());
    for (int r = 0; r < gradient_box_->rowCount(); ++r) {
        // A table cell that was never filled has no item. It counts as empty text, so the number
        // of stops still equals the number of rows.
        const QTableWidgetItem* colour = gradient_box_->item(r, 0);
        const QTableWidgetItem* loc = gradient_box_->item(r, 1);
        g.stops.emplace_back(spec_text_item(colour ? colour->text() : QString()),
                             spec_number_item(loc ? loc->text() : QString()));
    }
    g.stroke_col = spec_text_item(stroke_col_->text());
    g.stroke_width = spec_number_item(stroke_width_->text());
    g.fill_opacity = spec_number_item(fill_opacity_->text());
    g.stroke_opacity = spec_number_item(stroke_opacity_->text());
    g.over_print = over_print_->isChecked();
    return build_gradient_spec(g);
}

// The order matters for the angle. Moving ang_menu_ back to row 0 runs ang_menu_Change, which puts
// "0" in ang_rad_, so the field is emptied only afterwards. Unchecking the boxes likewise runs
// their handlers before the final hiding.
void variable_data::clear_gradient() {
    gradient_box_->setRowCount(0);
    linear_->setEnabled(false);
    linear_->setChecked(false);
    Radial_->setEnabled(false);
    Radial_->setChecked(false);
    ang_menu_->setCurrentIndex(0);
    ang_menu_->setVisible(false);
    ang_rad_->setText(QString());
    ang_rad_->setVisible(false);
    ang_rad_label_->setVisible(false);
}

// Shows a stored colour in both the field and its picker. A value from the colour list selects the
// first row that holds it; any other value selects "Custom" and stays in the field as it is.
void variable_data::show_colour_value(color_picker_light* picker, QLineEdit* field, const QString& value) {
    field->setText(value);
    const QStringList& values = picker->cvalue();
    for (int i = 0; i < values.size(); ++i) {
        if (same(values.at(i), value)) {
            picker->setCurrentIndex(i);
            return;
        }
    }
    Module1::cmyk = value;
    // Selecting "Custom" runs picker_changed, which would open the CMYK dialog. With no_disp set
    // it stops before that, so merely clicking a row with a custom colour asks nothing.
    no_disp = true;
    picker->set_color(QStringLiteral("Custom"));
    no_disp = false;
}

// Fills the colour and gradient controls from a column 10 text, either plain comma-separated
// fields or a gradient spec. An empty text changes nothing. Otherwise var_add is still true on
// return, because the caller may have more controls to fill; variable_box_CellClick clears it at
// its end.
void variable_data::disp_color(const QString& spec) {
    using namespace vd::editor;
    if (spec.isEmpty()) return;
    var_add = true;
    // Stops and angle of the row shown before must go first, since a plain colour spec mentions
    // none of them.
    clear_gradient();
    if (!is_gradient_text(spec)) {
        // Fields by position; a field the cell does not hold leaves its
        // control as it is.
        const QStringList f = spec.split(QLatin1Char(','));
        // Splitting a non-empty text gives at least one part, so the fill needs no size check. For
        // "0 0 0 1,None,.25" the fill, stroke and width are set and both opacities keep what they
        // showed.
        show_colour_value(text_color_picker_, text_col_, f.at(0));
        if (f.size() > 1) show_colour_value(stroke_color_picker_, stroke_col_, f.at(1));
        if (f.size() > 2) stroke_width_->setText(f.at(2));
        if (f.size() > 3) fill_opacity_->setText(f.at(3));
        if (f.size() > 4) stroke_opacity_->setText(f.at(4));
        // Overprint is the exception to leaving controls alone: with fewer than six fields the box
        // is cleared, so the flag of the previous row does not carry over.
        over_print_->setChecked(f.size() > 5 && f.at(5) == QLatin1String("1"));
        return;
    }
    // Items are applied in the order the spec holds them, and the handlers make that order count.
    // Checking linear_ puts ang_menu_ on row 0, checking Radial_ puts "1.02" in ang_rad_, and a
    // change of ang_menu_ overwrites ang_rad_. A stored angle or radius lasts only if its item
    // comes after those.
    for (const GradientItem& item : gradient_items(spec)) {
        if (!item.has_value) continue;
        const QString value = Module1::decode_desc(item.value);
        const QString& name = item.name;
        if (same(name, u"linear")) {
            // A disabled box can still be checked by code, and that fires toggled, so
            // linear_Action has already shown the angle popup when the next line runs.
            linear_->setChecked(Module1::true_false(value));
            if (linear_->isChecked())
                for (QWidget* w : std::initializer_list<QWidget*>{linear_, Radial_, ang_menu_}) w->setEnabled(true);
        } else if (same(name, u"radial")) {
            Radial_->setChecked(Module1::true_false(value));
            if (Radial_->isChecked()) {
                linear_->setEnabled(true);
                Radial_->setEnabled(true);
                ang_rad_->setVisible(true);
                ang_rad_->setEnabled(true);
            }
        } else if (same(name, u"ang_menu")) {
            // The fraction is dropped and the range tested while the value is still a double,
            // because converting an out-of-range double to int is undefined. With four rows, 1.9
            // gives row 1 ("90"), while 4 or -1 gives no row.
            const double n = std::trunc(Module1::read_number(value));
            ang_menu_->setCurrentIndex(n >= 0 && n < ang_menu_->count() ? int(n) : -1);
        } else if (same(name, u"ang_rad")) {
            ang_rad_->setText(value);
        } else if (same(name, u"gradient_box")) {
            // The stops in the item replace what the table holds; they are not added to it.
            gradient_box_->setRowCount(0);
            for (const GradientStop& stop : parse_stops(value)) {
                const int r = gradient_box_->rowCount();
                gradient_box_->insertRow(r);
                gradient_box_->setItem(r, 0, new QTableWidgetItem(stop.colour));
                gradient_box_->setItem(r, 1, new QTableWidgetItem(stop.loc));
            }
        } else if (same(name, u"text_col")) {
            show_colour_value(text_color_picker_, text_col_, value);
        } else if (same(name, u"stroke_col")) {
            show_colour_value(stroke_color_picker_, stroke_col_, value);
        } else if (same(name, u"stroke_width")) {
            stroke_width_->setText(value);
        } else if (same(name, u"fill_opacity")) {
            fill_opacity_->setText(value);
        } else if (same(name, u"stroke_opacity")) {
            stroke_opacity_->setText(value);
        } else if (same(name, u"over_print")) {
            // In the form with the five fields after the spec, the flag ends
            // at the first ",".
            over_print_->setChecked(value.section(QLatin1Char(','), 0, 0) == QLatin1String("1"));
        }
    }
    // Two stops are the least that make a gradient. From there on either type can be chosen, even
    // if the spec had neither switched on.
    if (gradient_box_->rowCount() >= 2) {
        linear_->setEnabled(true);
        Radial_->setEnabled(true);
    }
}

// ---- Colour group ------------------------------------------------------------------

void variable_data::picker_changed(color_picker_light* picker, QLineEdit* field, bool fill) {
    // Three kinds of row are told apart below: "Gradient" for a fill, a colour from the list, and
    // "Custom", which takes its value from the CMYK dialog.
    const int row = picker->currentIndex();
    if (row < 0) return;  // no row: no colour to take
    const QString name = picker->currentText();
    if (fill && same(name, u"Gradient")) {
        // The gradient spec goes straight into the cell, and the fill colour field keeps its text,
        // which gr_add_Action uses as the colour of the next stop.
        if (row_writable()) set_cell(int(crow), 10, get_gradient());
        return;
    }
    if (!same(name, u"Custom")) {
        // The field has to be filled first, because set_color reads the colour from the field and
        // not from the picker.
        field->setText(picker->color_value(row));
        set_color();
        return;
    }
    // Module1::cmyk carries the colour both ways: the dialog starts from the field's present value
    // and leaves its result in the same variable, empty meaning cancelled.
    Module1::cmyk = field->text();
    if (no_disp) return;
    cmyk_values::show_modal();
    if (Module1::cmyk.isEmpty()) return;  // cancelled: the colour stays
    field->setText(Module1::cmyk);
    set_color();
}

void variable_data::text_color_picker_Change() { picker_changed(text_color_picker_, text_col_, true); }

void variable_data::stroke_color_picker_Change() { picker_changed(stroke_color_picker_, stroke_col_, false); }

// Selects a colour by name and makes sure the field takes its value. currentIndexChanged does not
// fire when the picker already shows that row, so a field that holds some other text would keep
// it; in that case the change handling is run by hand. With no row before and after, there is no
// colour to take.
void variable_data::choose_colour(color_picker_light* picker, const QString& name) {
    const int before = picker->currentIndex();
    picker->set_color(name);
    if (before >= 0 && picker->currentIndex() == before)
        picker_changed(picker, picker == text_color_picker_ ? text_col_ : stroke_col_, picker == text_color_picker_);
}

// Runs at each keystroke, so the current row's colour spec follows the width while it is being
// typed.
void variable_data::stroke_width_TextChange() { set_color(); }

void variable_data::over_print_Action() {
    // With "Gradient" chosen, the cell gets the bare gradient spec, which carries the overprint
    // flag itself. Otherwise set_color writes the flag as the last field.
    if (same(popup_text(text_color_picker_), u"Gradient")) {
        if (row_writable()) set_cell(int(crow), 10, get_gradient());
        return;
    }
    set_color();
}

// ---- Gradient editor --------------------------------------------------------------

bool variable_data::gradient_box_CellClick(int row, int column, int, int) {
    // Only the position in column 1 can be typed. A stop's colour is fixed when gr_add_Action
    // takes it from the fill colour field.
    if (column == 1 && row >= 0 && row < gradient_box_->rowCount()) {
        QTableWidgetItem* item = gradient_box_->item(row, 1);
        // editItem needs an item to work on, so an empty cell is given one first.
        if (!item) {
            item = new QTableWidgetItem;
            gradient_box_->setItem(row, 1, item);
        }
        gradient_box_->editItem(item);
    }
    return false;
}

bool variable_data::gradient_box_CellBackgroundPaint(QPainter& g, const QRect& cell, int, int) {
    cell_borders(g, cell);
    return false;
}

// Typing an angle or radius writes nothing by itself; get_gradient reads the field the next time
// the spec is built.
void variable_data::ang_rad_TextChange() {}

// ang_rad_ holds the number for both gradient types. For a linear one it is hidden and mirrors the
// popup, so choosing "90" puts "90" where get_gradient looks.
void variable_data::ang_menu_Change() { ang_rad_->setText(popup_text(ang_menu_)); }

void variable_data::Radial_Action() {
    if (Radial_->isChecked()) {
        // This runs linear_Action in the middle of the handler. Radial_ is already checked by
        // then, so the block there that hides everything is skipped.
        linear_->setChecked(false);
        ang_menu_->setVisible(false);
        // Has to come before the radius is set below: a change of the popup writes its angle into
        // ang_rad_, and "1.02" would be lost to "0".
        ang_menu_->setCurrentIndex(0);
        ang_rad_label_->setVisible(true);
        ang_rad_label_->setText(QStringLiteral("Radius"));
        ang_rad_->setText(QStringLiteral("1.02"));
        ang_rad_->setVisible(true);
        ang_rad_->setEnabled(true);
    }
    // Reached with both boxes off, there is no gradient type left and its controls go. When
    // Radial_ was unchecked by linear_Action, linear_ is already checked and the angle controls
    // stay.
    if (!Radial_->isChecked() && !linear_->isChecked()) {
        ang_rad_label_->setVisible(false);
        ang_rad_->setVisible(false);
        ang_menu_->setVisible(false);
    }
}

// Mirror of Radial_Action: the two boxes exclude each other by unchecking one another, and each
// unchecking runs the other handler once. That nested call takes no further action on the first
// box, so the exchange ends there.
void variable_data::linear_Action() {
    if (linear_->isChecked()) {
        Radial_->setChecked(false);
        ang_rad_label_->setText(QStringLiteral("Angle"));
        ang_rad_label_->setVisible(true);
        ang_rad_->setVisible(false);
        ang_menu_->setVisible(true);
        // The angle field takes the first row's angle also when the popup
        // already shows that row.
        if (ang_menu_->currentIndex() == 0)
            ang_menu_Change();
        else
            ang_menu_->setCurrentIndex(0);
    }
    if (!Radial_->isChecked() && !linear_->isChecked()) {
        ang_rad_label_->setVisible(false);
        ang_rad_->setVisible(false);
        ang_menu_->setVisible(false);
    }
}

void variable_data::PushButton7_Action() { gradient_box_->setRowCount(0); }

// Spreads the stops evenly from 0 to 1, replacing positions that were typed. It needs at least two
// rows, since the step divides by n - 1; both callers check this. Four stops have a step of
// 0.333..., giving 0, 0.33 and 0.67 at two decimals, and then end_text.
void variable_data::space_stops(const QString& end_text) {
    const int n = gradient_box_->rowCount();
    const double step = 1.0 / double(n - 1);
    double at = 0;
    for (int r = 0; r + 1 < n; ++r) {
        gradient_box_->setItem(r, 1, new QTableWidgetItem(Module1::fixed_text(at, 2)));
        at += step;
    }
    // The last position is written as given instead of from the running sum, so accumulated
    // rounding cannot leave it short of 1.
    gradient_box_->setItem(n - 1, 1, new QTableWidgetItem(end_text));
}

// Appends a stop in the current fill colour and spaces all stops anew. The first stop alone is no
// gradient yet, so the type boxes are cleared and disabled until a second one arrives.
void variable_data::gr_add_Action() {
    const int r = gradient_box_->rowCount();
    gradient_box_->insertRow(r);
    gradient_box_->setItem(r, 0, new QTableWidgetItem(text_col_->text()));
    gradient_box_->setItem(r, 1, new QTableWidgetItem(QString()));
    const int n = gradient_box_->rowCount();
    if (n > 1) {
        // Both boxes disabled means that the table has just reached two stops, and linear is then
        // the default. If they are already enabled, the type chosen earlier is kept.
        if (!linear_->isEnabled() && !Radial_->isEnabled()) linear_->setChecked(true);
        for (QWidget* w : std::initializer_list<QWidget*>{linear_, Radial_, ang_menu_, ang_rad_}) w->setEnabled(true);
        space_stops(QStringLiteral("1"));
    } else {
        linear_->setChecked(false);
        Radial_->setChecked(false);
        for (QWidget* w : std::initializer_list<QWidget*>{linear_, Radial_, ang_menu_, ang_rad_}) w->setEnabled(false);
    }
}

void variable_data::gr_del_Action() {
    const QModelIndexList selected = gradient_box_->selectionModel()->selectedRows();
    // Without a selected stop nothing is removed and the positions stay as typed.
    if (selected.isEmpty()) return;
    gradient_box_->removeRow(selected.first().row());
    const int n = gradient_box_->rowCount();
    if (n > 1) {
        if (!linear_->isEnabled() && !Radial_->isEnabled()) linear_->setChecked(true);
        linear_->setEnabled(true);
        Radial_->setEnabled(true);
    } else {
        linear_->setChecked(false);
        Radial_->setChecked(false);
        linear_->setEnabled(false);
        Radial_->setEnabled(false);
    }
    // Every position is blanked before the respacing, so a single remaining stop ends up with no
    // position, the same state gr_add_Action gives a first stop.
    for (int r = 0; r < n; ++r) gradient_box_->setItem(r, 1, new QTableWidgetItem(QString()));
    if (n > 1) space_stops(QStringLiteral("1.00"));
    if (n > 0) {
        // The last stop is selected again, so pressing the button repeatedly removes the stops one
        // after another from the end.
        gradient_box_->clearSelection();
        gradient_box_->selectRow(n - 1);
    }
}

// ---- Field table -------------------------------------------------------------------

void variable_data::show_field_headings(const QString& type, bool step) {
    using namespace vd::editor;
    // This only switches alignment popups and the hint label on, never off. show_field_row hides
    // them beforehand, so that the popups of the previous row's type do not stay.
    const bool barcode = is_barcode_type(type);
    stroke_label_->setText(barcode ? QStringLiteral("Barcode Color") : QStringLiteral("Stroke Color"));
    Label12_->setText(barcode ? QStringLiteral("Background") : QStringLiteral("Text Color"));
    const auto view = step ? step_view(type, Module1::pref_unit) : click_view(type, Module1::pref_unit);
    // For a type without a view, the headings and the example text already on show remain.
    if (!view) return;
    variable_box_->setHorizontalHeaderLabels(view->headings);
    if (view->popup == AlignPopup::Horizontal || view->popup == AlignPopup::Both) htext_align_->setVisible(true);
    if (view->popup == AlignPopup::Vertical || view->popup == AlignPopup::Both) vtext_align_->setVisible(true);
    if (view->label40) Label40_->setVisible(true);
    if (view->example != Example::Keep) text_label_->setText(example_text(view->example, v_start, v_end));
}

// Opens a cell for typing from code, the way in for a table whose edit triggers are switched off.
// An empty cell gets an item first, because editItem works on an item.
void variable_data::edit_in_place(int row, int column) {
    QTableWidgetItem* item = variable_box_->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        variable_box_->setItem(row, column, item);
    }
    // Making the cell current closes an editor open on another cell first.
    variable_box_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    variable_box_->editItem(item);
}

// Module1::user_input takes the cell's text to the dialog and brings the result back. On cancel
// the cell is not touched.
void variable_data::edit_in_dialog(int row, int column) {
    Module1::user_input = cell(row, column);
    if (app::show_get_user_input() == QDialog::Accepted) set_cell(row, column, Module1::user_input);
}

// Fills the editor from one row. Callers set var_add beforehand: with an empty colour cell
// disp_color returns without setting it, and the font popups changed next would then write
// half-updated names into column 8 of the current row.
void variable_data::show_field_row(int row, bool step) {
    disp_color(cell(row, 10));

    const QString font = cell(row, 8);
    // The font cell is "name*type": "Serif*Bold" selects "Serif" and "Bold". A name missing from
    // its popup, or a cell without "*", leaves that popup with no row.
    font_name_->setCurrentIndex(row_of(font_name_, font.section(QLatin1Char('*'), 0, 0)));
    font_type_->setCurrentIndex(font.contains(QLatin1Char('*')) ? row_of(font_type_, font.section(QLatin1Char('*'), 1, 1))
                                                                 : -1);
    vtext_align_->setVisible(false);
    htext_align_->setVisible(false);
    Label40_->setVisible(false);
    text_label_->setText(QStringLiteral("e.g. ABC ") + v_start + QStringLiteral("Var. Field") + v_end);

    // Header rows carry "H_" before their type: "H_Text" is shown with the views of "Text". The
    // prefix is cut off because the type lookup expects the bare name.
    const QString stored = cell(row, 0);
    const bool header = stored.left(2).compare(QLatin1String("H_"), Qt::CaseInsensitive) == 0;
    show_field_headings(header ? stored.mid(2) : stored, step);
}

// Makes the clicked row current, loads it into the controls and then acts by column. The loading
// comes first because column 3 depends on which alignment popup the row's type shows. var_add
// covers the whole call, so none of the control changes writes to the row.
bool variable_data::variable_box_CellClick(int row, int column, int, int) {
    if (row < 0 || row >= variable_box_->rowCount()) return false;
    crow = row;
    var_add = true;
    show_field_row(row, false);
    const QString stored = cell(row, 0);
    variable_header_->setCurrentIndex(stored.left(2).compare(QLatin1String("H_"), Qt::CaseInsensitive) == 0 ? 1 : 0);

    // A clip control row becomes current and is shown, but none of its cells opens for typing or
    // takes an insertion.
    if (!vd::editor::is_clip_control(stored)) {
        switch (column) {
        case 0:
            break;
        case 3: {
            // A click replaces the cell with initials from the popups: "Centre" with vertical
            // "Top" gives "CT". If both extra popups are shown, the horizontal one supplies the
            // second letter; if neither is, the code is a single letter.
            QString code = popup_text(mtext_align_).left(1);
            // isHidden() reports only whether the popup itself was hidden, which show_field_row
            // has just decided. isVisible() would also be false whenever a parent is not on show.
            if (!htext_align_->isHidden())
                code += popup_text(htext_align_).left(1);
            else if (!vtext_align_->isHidden())
                code += popup_text(vtext_align_).left(1);
            set_cell(row, 3, code);
            break;
        }
        case 7:
            // A chosen field comes before a chosen function, and either comes before typing. The
            // choice is appended to the cell between the field marks and the popup goes back to
            // row 0, so that the next click edits the text and does not insert the field again.
            if (field_names_->currentIndex() > 0) {
                set_cell(row, 7, cell(row, 7) + v_start + field_names_->currentText() + v_end);
                field_names_->setCurrentIndex(0);
            } else if (function_names_->currentIndex() > 0) {
                set_cell(row, 7, cell(row, 7) + function_names_->currentText());
                function_names_->setCurrentIndex(0);
            } else if (cell(row, 7).size() > 20) {
                edit_in_dialog(row, 7);
            } else {
                edit_in_place(row, 7);
            }
            break;
        case 11:
            // This column opens in the dialog whatever its length.
            edit_in_dialog(row, 11);
            break;
        default:
            edit_in_place(row, column);
            break;
        }
    }
    // Released only now, with the controls matching the row, so that changes made from here on
    // reach the row.
    var_add = false;
    return false;
}

// The text is stored before the change handler runs, because that handler reads the whole row back
// from the table and has to find the new text there.
void variable_data::variable_box_typed(int row, int column, const QString& text) {
    if (row < 0 || row >= variable_box_->rowCount()) return;
    set_cell(row, column, text);
    variable_box_CellTextChange(row, column);
}

// Hands the row's cells and the typed column to cell_typed, which decides without touching the
// window. Its answer is applied here: new rows for the alignment popups where it gives them, then
// texts for cells of the same row.
void variable_data::variable_box_CellTextChange(int row, int column) {
    QStringList cells;
    for (int c = 0; c < variable_box_->columnCount(); ++c) cells << cell(row, c);
    const vd::editor::CellEdit edit = vd::editor::cell_typed(cells, column, Module1::pref_unit);
    if (edit.mtext_row) mtext_align_->setCurrentIndex(*edit.mtext_row);
    if (edit.vtext_row) vtext_align_->setCurrentIndex(*edit.vtext_row);
    for (const auto& [c, text] : edit.writes) set_cell(row, c, text);
}

bool variable_data::variable_box_CellBackgroundPaint(QPainter& g, const QRect& cell, int, int) {
    cell_borders(g, cell);
    return false;
}

// Both names share one cell, so a change of either popup rewrites the pair. That is why
// font_type_Change simply calls this.
void variable_data::font_name_Change() {
    if (!row_writable()) return;
    set_cell(int(crow), 8, popup_text(font_name_) + QLatin1Char('*') + popup_text(font_type_));
}

void variable_data::font_type_Change() { font_name_Change(); }

// Choosing a field does nothing yet; it is inserted by the next click in column 7, which reads the
// popup.
void variable_data::field_names_Change() {}

// ---- Removing, moving and clearing rows ----------------------------------------------

void variable_data::PushButton2_Action() {
    // Goes from the bottom up, because removing a row shifts those below it; in the other
    // direction the row after each removed one would be skipped.
    for (int r = variable_box_->rowCount() - 1; r >= 0; --r)
        if (variable_box_->selectionModel()->isRowSelected(r, QModelIndex())) variable_box_->removeRow(r);
    // The old number could now name a different row, and a later colour or font change would be
    // written into that one.
    crow = -1;
    measure_mode_Change();
}

void variable_data::UpDownArrows1_Up() {
    const int n = variable_box_->rowCount();
    // The first row cannot move up, and crow may be -1 or past the end after rows were removed.
    if (crow < 1 || crow > n - 1) return;
    const int r = int(crow);
    // The rows stay where they are and trade texts cell by cell, column by column, so type, colour
    // spec and font move together.
    for (int c = 0; c < variable_box_->columnCount(); ++c) {
        const QString above = cell(r - 1, c);
        set_cell(r - 1, c, cell(r, c));
        set_cell(r, c, above);
    }
    select_field_row(r - 1);
    // crow follows the moved field, so repeated presses carry the same field on and editor changes
    // still reach it.
    crow = r - 1;
}

void variable_data::UpDownArrows1_Down() {
    const int n = variable_box_->rowCount();
    // The last row cannot move down: with three rows, crow may be 0 or 1. In an empty table n - 2
    // is -2, so every crow returns here.
    if (crow < 0 || crow > n - 2) return;
    const int r = int(crow);
    for (int c = 0; c < variable_box_->columnCount(); ++c) {
        const QString below = cell(r + 1, c);
        set_cell(r + 1, c, cell(r, c));
        set_cell(r, c, below);
    }
    select_field_row(r + 1);
    crow = r + 1;
}

void variable_data::PushButton3_Action() {
    // The table is emptied first. From then on row_writable() is false whatever crow says, so the
    // many control changes below, which run the colour handlers, have no row to write into.
    variable_box_->setRowCount(0);
    konstants_->setRowCount(0);
    stroke_label_->setText(QStringLiteral("Stroke Color"));
    clear_gradient();
    variable_box_->setHorizontalHeaderLabels(vd::editor::default_headings(Module1::pref_unit));
    // choose_colour is used instead of a plain selection so that the colour field returns to this
    // colour even if the picker already shows it.
    choose_colour(text_color_picker_, QStringLiteral("Black"));
    // The number given to the next page row that is added; PushButton1_Action raises it by one
    // after each such row.
    next_page = 2;
    over_print_->setChecked(false);
    choose_colour(stroke_color_picker_, QStringLiteral("None"));
    stroke_width_->setText(QStringLiteral(".25"));
    fill_opacity_->setText(QStringLiteral("100"));
    stroke_opacity_->setText(QStringLiteral("100"));
    stroke_width_->setVisible(true);
    variable_type_->setCurrentIndex(0);
    qty_per_file_->setText(QString());
    qty_field_name_->setText(QString());
    multiples_->setText(QStringLiteral("1"));
    group_->setText(QStringLiteral("1"));
    sort_fields_->setText(QString());
    layout_->setChecked(false);
    for (QLineEdit* f : std::initializer_list<QLineEdit*>{sheetx_, sheety_, printx_, printy_, rows_, cols_, cardx_,
                                                        cardy_, gutterx_, guttery_})
        f->setText(QString());
    cut_stack_->setChecked(false);
    pg_set_->setText(QString());
    max_x_->setText(QString());
    max_y_->setText(QString());
    bleed_->setText(QString());
    reg_mark_->setCurrentIndex(0);
    rm_width_->setText(QString());
    rm_height_->setText(QString());
    rm_offset_->setText(QString());
    rm_align_->setCurrentIndex(0);
    // The marks put around inserted field names are read again from their fields, so insertions
    // after this use what those fields hold now.
    v_start = var_start_->text();
    v_end = var_end_->text();
    use_as_template_->setChecked(true);
    // The table is empty: no row is current.
    crow = -1;
}

// ---- Numbering and page fields --------------------------------------------------------

void variable_data::prefix_text_GotFocus() { select_all(prefix_text_); }
// Called through the FocusIn hooks from connect_editor_handlers, as are its neighbours: the number
// already in the field is selected, so typing replaces it.
void variable_data::num_start_GotFocus() { select_all(num_start_); }
void variable_data::digits_GotFocus() { select_all(digits_); }
void variable_data::pg_qty_GotFocus() { select_all(pg_qty_); }
void variable_data::qty_per_file_GotFocus() { select_all(qty_per_file_); }
