// The Preferences window: its controls at their places, its opening, saving,
// the question before closing, closing and HELP.

#include "preferences/defaults.h"

#include "controls/color_box.h"
#include "controls/color_picker.h"
#include "controls/measure.h"
#include "controls/tab_panel.h"
#include "controls/up_down_arrows.h"
#include "help/help_windows.h"
#include "services/app_object.h"
#include "services/tool_table.h"
#include "settings/colour_list.h"
#include "settings/text_files.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/text_fields.h"
#include "shared/units.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// A list box of set names: one column under a heading row, thin dotted lines
// between the rows, one row selectable at a time, none required.
class name_list : public QListWidget {
public:
    // A QListWidget has no heading row, so a QHeaderView is laid over a strip kept free above the
    // rows. The header shows the one column of a small model made just for it; the list's own
    // items are not in that model. Header and model are children of the list and are destroyed
    // with it.
    name_list(const QString& heading, QWidget* parent) : QListWidget(parent)
    {
        auto* model = new QStandardItemModel(0, 1, this);
        model->setHorizontalHeaderLabels({heading});
        header_ = new QHeaderView(Qt::Horizontal, this);
        header_->setModel(model);
        header_->setSectionResizeMode(QHeaderView::Stretch);
        header_->setSectionsClickable(false);
        header_->setFocusPolicy(Qt::NoFocus);
        // Keeps a strip as high as the header free above the viewport. Without it the first row
        // would lie under the header. resizeEvent lays the header into this strip.
        setViewportMargins(0, header_->sizeHint().height(), 0, 0);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // With the bar always shown, the viewport keeps its width as rows come and go, so fitting
        // the header when the list is resized is enough.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setStyleSheet(QStringLiteral(
            "QListWidget::item { padding: 1px 2px; border-bottom: 1px dotted #b8b8b8; }"
            "QListWidget::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListWidget::resizeEvent(event);
        const QRect r = viewport()->geometry();
        const int h = header_->sizeHint().height();
        // The header is a child of the list, not of the viewport, so it is placed in the list's
        // coordinates. For example, a viewport starting at y = 25 under a header 24 high puts the
        // header at y = 1, directly above the first row.
        header_->setGeometry(r.left(), r.top() - h, r.width(), h);
    }

private:
    QHeaderView* header_;
};

// The page becomes the label's parent and owns it. The object name is more than a tag: labels
// without a member of their own are found again by it at the end of _CreateControls1. The text is
// centred vertically whatever align is.
QLabel* make_label(QWidget* page, const char* name, const QString& text,
                   Qt::Alignment align = Qt::AlignRight)
{
    auto* l = new QLabel(text, page);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// Field is QLineEdit or one of the measure types: it needs a constructor that takes the parent,
// and the setters of a line edit. The starting text runs no change handler, because the
// constructor calls connect_handlers() only after the controls are made.
template <class Field>
Field* make_field(QWidget* page, const char* name, const QString& text = {},
                  Qt::Alignment align = Qt::AlignRight)
{
    auto* f = new Field(page);
    f->setObjectName(QString::fromLatin1(name));
    // The defaults file fills the fields with what it holds.
    Module1::keep_whole_text(f);
    f->setText(text);
    f->setAlignment(align | Qt::AlignVCenter);
    return f;
}

// The bevel buttons are those that clear, export, import and save the defaults. A click on one
// leaves the keyboard focus in the field being edited, so that field does not lose the focus
// before the click is handled. For the same reason they have no place in set_tab_order().
QPushButton* make_button(QWidget* page, const char* name, const QString& caption, bool bevel = false)
{
    auto* b = new QPushButton(caption, page);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    // A bevel button never takes the keyboard focus.
    if (bevel)
        b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// With tracking on, valueChanged comes while the handle is being dragged, so a connected handler
// runs many times in one drag. A page step of 20 crosses the range from 0 to 100 in five steps.
QSlider* make_slider(QWidget* page, const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, page);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 100);
    s->setSingleStep(1);
    s->setPageStep(20);
    s->setTracking(true);
    s->setTickPosition(QSlider::NoTicks);
    return s;
}

// Adding rows to an empty popup makes row 0 current by itself; without rows the index stays at -1.
// Popups made without rows here, such as font_menu_ and style_menu_, get theirs from refill() in
// Event_Open.
QComboBox* make_popup(QWidget* page, const char* name, const QStringList& rows = {})
{
    auto* p = new QComboBox(page);
    p->setObjectName(QString::fromLatin1(name));
    p->addItems(rows);
    return p;
}

}  // namespace

// The order of these calls matters. The _CreateControls methods make the controls, and the second
// hides some that the first made. connect_handlers() and set_tab_order() then need the finished
// pointers. Event_Open() comes last: its filling relies on connected handlers, and it ends by
// marking the window as having nothing to save.
defaults::defaults(QWidget* parent) : QWidget(parent)
{
    // _Layout: a plain window of 900 x 600 that cannot be resized or
    // maximised, with a close and a minimise button.
    setWindowTitle(QStringLiteral("DEFAULTS"));
    // CustomizeWindowHint turns off the default title bar buttons, so only those named here are
    // asked for. A maximise button would be of no use beside the fixed size below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(900, 600);

    auto* panel = new tab_panel(this);
    tabs_ = panel;
    tabs_->setObjectName(QStringLiteral("TabPanel1"));
    tabs_->setGeometry(46, 23, 800, 525);
    for (const char* title : {"DEFAULTS", "CUSTOM COLORS", "SQL SERVER"})
        tabs_->addTab(new QWidget, QString::fromLatin1(title));
    tabs_->setCurrentIndex(0);
    // page_rect() is asked only once the panel has its place, its tabs and its style, since a
    // rectangle measured earlier could differ from the one finally shown. Every later call of
    // place() depends on this one measurement.
    tabs_->ensurePolished();
    page_origin_ = tabs_->pos() + panel->page_rect().topLeft();

    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    connect_handlers();
    set_tab_order();

    Event_Open();
}

// Takes a position in window coordinates and turns it into one within the tab page that is the
// control's parent. If the page began at (50, 55), a control meant for (585, 60) would get (535,
// 5). Use it only for children of a tab page; children of the window itself, such as help_button_,
// call setGeometry directly.
void defaults::place(QWidget* control, int left, int top, int width, int height) const
{
    control->setGeometry(left - page_origin_.x(), top - page_origin_.y(), width, height);
}

// Gives nullptr for an index outside the array, negative ones included, so a caller has to check
// the result or be sure of its index. The sign is tested before the cast to size_t, which would
// turn -1 into a huge number.
QLabel* defaults::unit_label(int index) const
{
    return index >= 0 && index < int(unit_label_.size()) ? unit_label_[size_t(index)] : nullptr;
}

// The DEFAULTS page: the plate area (hidden), the sheet set list and its
// buttons, and the right-hand column of the default font and the set editor.
void defaults::_CreateControls0()
{
    // The page numbers follow the order of the titles added in the constructor: 0 is DEFAULTS, 1
    // is CUSTOM COLORS and 2 is SQL SERVER. Reordering the titles would put the controls on the
    // wrong pages.
    QWidget* page = tabs_->widget(0);

    // The plate area: two rows above the lists and the left column.
    auto* Label33 = make_label(page, "Label33", QStringLiteral("Plate Size"));
    // The plate controls made from here on are hidden at the end of _CreateControls1. They are
    // still made and connected, so code that fills or reads them finds valid pointers.
    place(Label33, 50, 70, 86, 20);
    pl_wd_ = make_field<QLineEdit>(page, "pl_wd");
    place(pl_wd_, 140, 69, 60, 22);
    auto* xlabel1 = make_label(page, "xlabel1", QStringLiteral("x"), Qt::AlignHCenter);
    place(xlabel1, 200, 70, 16, 20);
    pl_ht_ = make_field<QLineEdit>(page, "pl_ht");
    place(pl_ht_, 216, 69, 60, 22);
    auto* Label5 = make_label(page, "Label5", QStringLiteral("Offset / Gripper"), Qt::AlignHCenter);
    place(Label5, 36, 100, 100, 20);
    pl_o_ = make_field<QLineEdit>(page, "pl_o");
    place(pl_o_, 140, 99, 60, 22);
    pl_g_ = make_field<QLineEdit>(page, "pl_g");
    place(pl_g_, 216, 99, 60, 22);
    // A set list with its arrows at its right edge and its Delete button under it.
    const auto set_list = [&](int left, int width, const char* heading, const char* list_name,
                              const char* arrows_name, const char* delete_name, const char* delete_caption,
                              QListWidget** list, up_down_arrows** arrows, QPushButton** del) {
        *list = new name_list(QString::fromLatin1(heading), page);
        (*list)->setObjectName(QString::fromLatin1(list_name));
        // The list covers y = 135 to 435 and its Delete button starts at 443. For the plate list,
        // 66 + 144 + 1 puts the arrows at x = 211; being 15 wide they end at 226, ten short of the
        // paper list at 236. A wider plate list would run into that one.
        place(*list, left, 135, width, 300);
        *arrows = new up_down_arrows(page);
        (*arrows)->setObjectName(QString::fromLatin1(arrows_name));
        place(*arrows, left + width + 1, 135, 15, 30);
        *del = make_button(page, delete_name, QString::fromLatin1(delete_caption));
        place(*del, left, 443, width, 24);
    };
    set_list(66, 144, "Plate Size", "plate_names", "UpDownArrows2", "del_plate", "Delete Plate Size",
             &plate_names_, &UpDownArrows2_, &del_plate_);

    // The sheet set list.
    set_list(236, 180, "Paper Size", "paper_names", "UpDownArrows1", "del_paper", "Delete Paper Size",
             &paper_names_, &UpDownArrows1_, &del_paper_);
    clear_button_ = make_button(page, "clear_button", QStringLiteral("Clear Defaults"), true);
    place(clear_button_, 236, 473, 180, 24);
    export_button_ = make_button(page, "export_button", QStringLiteral("Export Defaults"), true);
    place(export_button_, 66, 510, 130, 26);
    import_button_ = make_button(page, "import_button", QStringLiteral("Import Defaults"), true);
    place(import_button_, 206, 510, 130, 26);

    // The default font; the style and size controls are kept hidden.
    place(make_label(page, "Label6", QStringLiteral("Default Font")), 455, 62, 120, 20);
    font_menu_ = make_popup(page, "font_menu");
    place(font_menu_, 585, 60, 190, 24);
    auto* Label7 = make_label(page, "Label7", QStringLiteral("Default Style & Size"));
    place(Label7, 455, 92, 120, 20);
    style_menu_ = make_popup(page, "style_menu");
    place(style_menu_, 585, 90, 110, 24);
    font_size_ = make_field<QLineEdit>(page, "font_size");
    place(font_size_, 700, 91, 40, 22);

    // The logo in the top right corner of the page.
    Canvas1_ = new QLabel(page);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    // The pixmap is stretched to the 50 x 50 box whatever its own size and proportions are.
    // Event_Open sets it.
    Canvas1_->setScaledContents(true);
    Canvas1_->setFocusPolicy(Qt::NoFocus);
    place(Canvas1_, 786, 56, 50, 50);
}

// Fills the right-hand column below the font rows and then hides controls of its own and of
// _CreateControls0, which therefore has to run first. From the sheet size at y = 232 to the cut
// mark colour at y = 360 the rows stand 32 apart. A field begins one pixel above its label and is
// 22 high against 20, so their middles meet.
void defaults::_CreateControls1()
{
    QWidget* page = tabs_->widget(0);

    // The set editor, row by row.
    standard_sizes_ = make_popup(page, "standard_sizes",
                                 {QStringLiteral("Add Standard Sizes"), QStringLiteral("A5"),
                                  QStringLiteral("A4"), QStringLiteral("A3"), QStringLiteral("19x26")});
    place(standard_sizes_, 585, 126, 190, 24);

    place(make_label(page, "Label1", QStringLiteral("Name")), 455, 166, 120, 20);
    set_name_ = make_field<QLineEdit>(page, "set_name", {}, Qt::AlignLeft);
    place(set_name_, 585, 165, 190, 22);

    place(make_label(page, "Label3", QStringLiteral("Units")), 455, 198, 120, 20);
    // These rows serve only until Event_Open replaces them with Module1::unit_array. Look a unit
    // up by its text, as row_of() does, and not by its place in this list.
    unit_ = make_popup(page, "unit", {QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm")});
    place(unit_, 585, 196, 80, 24);

    // The loop below runs to the size of unit_label_, so there must be at least as many names here
    // as labels there. The index tells where a caption stands: 0 sheet size, 1 print size, 2
    // bleed, 3 cut marks, 4 and 5 the two plate rows.
    const char* caption_names[] = {"unit_label0", "unit_label1", "unit_label2",
                                   "unit_label3", "unit_label4", "unit_label5"};
    for (size_t i = 0; i < unit_label_.size(); ++i)
        unit_label_[i] = make_label(page, caption_names[i], QStringLiteral("mm"),
                                    i == 2 || i == 3 ? Qt::AlignLeft : Qt::AlignHCenter);

    // A size row: its label, width "x" height, and its unit caption.
    const auto size_row = [&](int top, const char* label, const char* caption, const char* x_name,
                              measure** wd, const char* wd_name, const char* wd_text, measure** ht,
                              const char* ht_name, const char* ht_text, QLabel* unit) {
        // Across the row, the label ends at 575, the width field covers 585 to 655, the "x" 655 to
        // 671, the height field 671 to 741 and the unit caption 741 to 773. That leaves room for
        // PushButton4_ at 775 beside the sheet size.
        place(make_label(page, label, QString::fromLatin1(caption)), 455, top, 120, 20);
        *wd = make_field<measure>(page, wd_name, QString::fromLatin1(wd_text));
        place(*wd, 585, top - 1, 70, 22);
        place(make_label(page, x_name, QStringLiteral("x"), Qt::AlignHCenter), 655, top, 16, 20);
        *ht = make_field<measure>(page, ht_name, QString::fromLatin1(ht_text));
        place(*ht, 671, top - 1, 70, 22);
        place(unit, 741, top, 32, 20);
    };
    size_row(232, "Label32", "Sheet Size", "xlabel", &sh_wd_, "sh_wd", "320.00", &sh_ht_, "sh_ht", "475.00",
             unit_label_[0]);
    size_row(264, "Label30", "Print Size", "xlabel2", &prt_wd_, "prt_wd", "315.00", &prt_ht_, "prt_ht",
             "450.00", unit_label_[1]);

    place(make_label(page, "Label28", QStringLiteral("Bleed")), 455, 296, 120, 20);
    bleed_ = make_field<measure>(page, "bleed", QStringLiteral("0.00"));
    place(bleed_, 585, 295, 70, 22);
    place(unit_label_[2], 659, 296, 30, 20);

    place(make_label(page, "Label26", QStringLiteral("Cut Mark Length")), 455, 328, 120, 20);
    bleed_length_ = make_field<measure>(page, "bleed_length", QStringLiteral("1.00"));
    place(bleed_length_, 585, 327, 70, 22);
    // One unit caption serves both lengths of this row and stands between them: the length ends at
    // 655, the caption covers 659 to 689 and the offset starts at 691.
    place(unit_label_[3], 659, 328, 30, 20);
    bleed_offset_ = make_field<measure_n>(page, "bleed_offset", QStringLiteral("1.00"));
    place(bleed_offset_, 691, 327, 70, 22);
    place(make_label(page, "Label24", QStringLiteral("offset"), Qt::AlignLeft), 765, 328, 60, 20);

    place(make_label(page, "Label23", QStringLiteral("Cut Mark Color")), 455, 360, 120, 20);
    cut_color_picker_ = new color_picker(page);
    cut_color_picker_->setObjectName(QStringLiteral("cut_color_picker"));
    place(cut_color_picker_, 585, 358, 130, 24);
    cut_mark_color_ = make_field<QLineEdit>(page, "cut_mark_color", QStringLiteral("0 0 0 1"), Qt::AlignLeft);
    place(cut_mark_color_, 721, 359, 100, 22);

    add_button_ = make_button(page, "add_button", QStringLiteral("Add/Update Setting"));
    place(add_button_, 585, 400, 190, 28);
    save_button_ = make_button(page, "save_button", QStringLiteral("Save Defaults"), true);
    place(save_button_, 585, 462, 190, 50);

    // The unit captions of the plate area stand beside the plate fields.
    place(unit_label_[4], 278, 70, 32, 20);
    place(unit_label_[5], 278, 100, 32, 20);

    // The plate area, the default style and size and the colour value of
    // the cut marks are kept hidden; the window still fills and reads them.
    const auto label = [page](const char* name) {
        // These labels have no member pointer, so they are looked up by object name. The names
        // passed below must stay the same as those given in _CreateControls0: findChild returns
        // null for an unknown name, and the loop uses each result as it comes.
        return page->findChild<QLabel*>(QString::fromLatin1(name));
    };
    // A control hidden explicitly stays hidden when its page or the window is shown later, so
    // hiding it once here is enough. To bring a row back, take its field, its labels and its unit
    // caption out of this list together.
    for (QWidget* w : std::initializer_list<QWidget*>{
             cut_mark_color_, plate_names_, UpDownArrows2_, del_plate_, label("Label33"), pl_wd_,
             label("xlabel1"), pl_ht_, unit_label_[4], label("Label5"), pl_o_, pl_g_, unit_label_[5],
             label("Label7"), style_menu_, font_size_})
        w->setVisible(false);
}

// The CUSTOM COLORS and SQL SERVER pages, then "Switch", HELP and the notice.
void defaults::_CreateControls2()
{
    // The four arrays below run in step: entry i of each belongs to the same ink. They hold the
    // addresses of the member pointers, so the loop fills the members themselves.
    QWidget* colours = tabs_->widget(1);
    QLineEdit** inks[] = {&cyan_, &magenta_, &yellow_, &black_};
    QSlider** sliders[] = {&cyan_slider_, &magenta_slider_, &yellow_slider_, &black_slider_};
    const char* ink_names[] = {"cyan", "magenta", "yellow", "black"};
    const char* slider_names[] = {"cyan_slider", "magenta_slider", "yellow_slider", "black_slider"};
    for (int i = 0; i < 4; ++i) {
        // Gives 174, 206, 238 and 270 for cyan, magenta, yellow and black. The ink labels further
        // down are placed at the same heights by hand, so a change of the spacing has to be made
        // in both places.
        const int top = 174 + 32 * i;
        *inks[i] = make_field<QLineEdit>(colours, ink_names[i], QStringLiteral("0"));
        place(*inks[i], i == 3 ? 522 : 520, top, 50, 22);
        *sliders[i] = make_slider(colours, slider_names[i]);
        place(*sliders[i], 582, top + 2, 100, 23);
    }
    color_box_ = new ColorBox(colours);
    color_box_->setObjectName(QStringLiteral("color_box"));
    color_box_->set_fill_color(Qt::white);
    place(color_box_, 694, 174, 120, 120);
    sname_ = make_field<QLineEdit>(colours, "sname", {}, Qt::AlignLeft);
    place(sname_, 584, 103, 130, 22);
    place(make_label(colours, "Label27", QStringLiteral("Color Name")), 460, 104, 112, 20);
    place(make_label(colours, "Label35", QStringLiteral("Displayed color is only indicative not accurate"),
                     Qt::AlignHCenter),
          440, 312, 394, 20);
    place(make_label(colours, "Label25", QStringLiteral("Black")), 451, 270, 59, 20);
    place(make_label(colours, "Label4", QStringLiteral("Yellow")), 451, 238, 59, 20);
    place(make_label(colours, "Label34", QStringLiteral("Magenta")), 451, 206, 59, 20);
    place(make_label(colours, "Label8", QStringLiteral("Cyan")), 451, 174, 59, 20);

    // Starts without rows. Column 0 takes the colour's name and column 1 the rest of its line,
    // which is how Event_Open fills the table.
    spot_box_ = new QTableWidget(0, 2, colours);
    spot_box_->setObjectName(QStringLiteral("spot_box"));
    spot_box_->setHorizontalHeaderLabels({QStringLiteral("Color name"), QStringLiteral("Color value")});
    // Nothing can be typed into the cells; their text is changed by code alone. A click selects a
    // whole row and, through cellClicked, runs spot_box_CellClick.
    spot_box_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrows move between the cells.
    spot_box_->setTabKeyNavigation(false);
    spot_box_->setSelectionBehavior(QAbstractItemView::SelectRows);
    spot_box_->setSelectionMode(QAbstractItemView::SingleSelection);
    spot_box_->setDragEnabled(false);
    spot_box_->setShowGrid(true);
    spot_box_->verticalHeader()->hide();
    spot_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    spot_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    spot_box_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    spot_box_->horizontalHeader()->setSectionsClickable(false);
    place(spot_box_, 97, 103, 300, 226);

    PushButton1_ = make_button(colours, "PushButton1", QStringLiteral("ADD / UPDATE"));
    place(PushButton1_, 582, 351, 130, 20);
    PushButton2_ = make_button(colours, "PushButton2", QStringLiteral("SAVE"));
    place(PushButton2_, 582, 390, 132, 20);
    PushButton3_ = make_button(colours, "PushButton3", QStringLiteral("-"));
    place(PushButton3_, 56, 117, 38, 20);
    color_type_ = make_popup(colours, "color_type", {QStringLiteral("Process Color"), QStringLiteral("Spot Color")});
    color_type_->setCurrentIndex(0);
    place(color_type_, 582, 137, 128, 20);
    place(make_label(colours, "Label36", QStringLiteral("Color Type")), 460, 138, 112, 20);

    // "Switch" belongs to the DEFAULTS page, beside the sheet size.
    PushButton4_ = make_button(tabs_->widget(0), "PushButton4", QStringLiteral("Switch"));
    place(PushButton4_, 775, 230, 60, 24);

    QWidget* sql = tabs_->widget(2);
    place(make_label(sql, "Label9", QStringLiteral("MySQL Host")), 291, 112, 100, 20);
    // The host and port given here are only starting texts: Event_Open puts the values of Module1
    // over them.
    sql_host_ = make_field<QLineEdit>(sql, "sql_host", QStringLiteral("127.0.0.1"), Qt::AlignLeft);
    place(sql_host_, 400, 112, 104, 22);
    place(make_label(sql, "Label37", QStringLiteral("MySQL Port")), 291, 142, 100, 20);
    sql_port_ = make_field<QLineEdit>(sql, "sql_port", QStringLiteral("8889"), Qt::AlignLeft);
    place(sql_port_, 400, 142, 104, 22);
    place(make_label(sql, "Label38", QStringLiteral("Database")), 291, 172, 100, 20);
    sql_db_ = make_field<QLineEdit>(sql, "sql_db", {}, Qt::AlignLeft);
    place(sql_db_, 400, 172, 200, 22);
    sql_pass_ = make_field<QLineEdit>(sql, "sql_pass", {}, Qt::AlignLeft);
    sql_pass_->setEchoMode(QLineEdit::Password);
    place(sql_pass_, 400, 234, 104, 22);
    place(make_label(sql, "Label40", QStringLiteral("Password")), 290, 234, 100, 20);
    sql_user_ = make_field<QLineEdit>(sql, "sql_user", {}, Qt::AlignLeft);
    // The user name is masked on screen just as the password is. Only the display is affected:
    // text() still returns what was typed.
    sql_user_->setEchoMode(QLineEdit::Password);
    place(sql_user_, 400, 203, 104, 22);
    place(make_label(sql, "Label39", QStringLiteral("Username")), 290, 204, 100, 20);

    // Frame: HELP in front of the tab row, the notice under the panel.
    help_button_ = make_button(this, "help_button", QStringLiteral("HELP"));
    // A child of the window and not of a page, so it shows on all tabs and takes window
    // coordinates as they are. It overlaps the panel, which starts at y = 23, and is seen in front
    // because it is made after the panel; siblings made later lie on top.
    help_button_->setGeometry(786, 18, 56, 22);
    Label2_ = make_label(this, "Label2", app::copyright_notice());
    // The panel ends at x = 846 and y = 548, so the notice lies just below it and its right edge
    // lines up with the panel's.
    Label2_->setGeometry(705, 552, 141, 20);
}

// Runs once, when all the controls exist. textChanged, currentIndexChanged, valueChanged and
// itemSelectionChanged also come when code changes a control, not only the operator; clicked does
// not come from setting a value. Code that fills a control without wanting its handler has to
// block the control's signals, as refill() does.
void defaults::connect_handlers()
{
    connect(save_button_, &QPushButton::clicked, this, &defaults::save_button_Action);
    connect(set_name_, &QLineEdit::textChanged, this, &defaults::set_name_TextChange);
    connect(paper_names_, &QListWidget::itemSelectionChanged, this, &defaults::paper_names_Change);
    connect(UpDownArrows1_, &up_down_arrows::Up, this, &defaults::UpDownArrows1_Up);
    connect(UpDownArrows1_, &up_down_arrows::Down, this, &defaults::UpDownArrows1_Down);
    connect(add_button_, &QPushButton::clicked, this, &defaults::add_button_Action);
    connect(cut_color_picker_, &QComboBox::currentIndexChanged, this, &defaults::cut_color_picker_Change);
    connect(unit_, &QComboBox::currentIndexChanged, this, &defaults::unit_Change);
    connect(del_paper_, &QPushButton::clicked, this, &defaults::del_paper_Action);
    connect(standard_sizes_, &QComboBox::currentIndexChanged, this, &defaults::standard_sizes_Change);
    connect(pl_wd_, &QLineEdit::textChanged, this, &defaults::pl_wd_TextChange);
    connect(pl_ht_, &QLineEdit::textChanged, this, &defaults::pl_ht_TextChange);
    connect(pl_g_, &QLineEdit::textChanged, this, &defaults::pl_g_TextChange);
    connect(pl_o_, &QLineEdit::textChanged, this, &defaults::pl_o_TextChange);
    connect(clear_button_, &QPushButton::clicked, this, &defaults::clear_button_Action);
    connect(plate_names_, &QListWidget::itemSelectionChanged, this, &defaults::plate_names_Change);
    connect(del_plate_, &QPushButton::clicked, this, &defaults::del_plate_Action);
    connect(UpDownArrows2_, &up_down_arrows::Up, this, &defaults::UpDownArrows2_Up);
    connect(UpDownArrows2_, &up_down_arrows::Down, this, &defaults::UpDownArrows2_Down);
    connect(export_button_, &QPushButton::clicked, this, &defaults::export_button_Action);
    connect(import_button_, &QPushButton::clicked, this, &defaults::import_button_Action);
    connect(font_menu_, &QComboBox::currentIndexChanged, this, &defaults::font_menu_Change);
    connect(style_menu_, &QComboBox::currentIndexChanged, this, &defaults::style_menu_Change);
    connect(font_size_, &QLineEdit::textChanged, this, &defaults::font_size_TextChange);
    connect(PushButton4_, &QPushButton::clicked, this, &defaults::PushButton4_Action);
    connect(help_button_, &QPushButton::clicked, this, &defaults::help_button_Action);
    // A line edit has no signal for gaining the focus. As an event filter the window is shown the
    // field's events before the field itself gets them; the four ink fields below are watched in
    // the same way.
    cut_mark_color_->installEventFilter(this);

    connect(cyan_, &QLineEdit::textChanged, this, &defaults::cyan_TextChange);
    connect(magenta_, &QLineEdit::textChanged, this, &defaults::magenta_TextChange);
    connect(yellow_, &QLineEdit::textChanged, this, &defaults::yellow_TextChange);
    connect(black_, &QLineEdit::textChanged, this, &defaults::black_TextChange);
    for (QLineEdit* f : {cyan_, magenta_, yellow_, black_})
        f->installEventFilter(this);
    connect(cyan_slider_, &QSlider::valueChanged, this, &defaults::cyan_slider_ValueChanged);
    connect(magenta_slider_, &QSlider::valueChanged, this, &defaults::magenta_slider_ValueChanged);
    connect(yellow_slider_, &QSlider::valueChanged, this, &defaults::yellow_slider_ValueChanged);
    connect(black_slider_, &QSlider::valueChanged, this, &defaults::black_slider_ValueChanged);
    connect(sname_, &QLineEdit::textChanged, this, &defaults::sname_TextChange);
    // The signal carries only a row and a column, while the handler takes four arguments, so the
    // last two are given as 0.
    connect(spot_box_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { spot_box_CellClick(row, column, 0, 0); });
    connect(PushButton1_, &QPushButton::clicked, this, &defaults::PushButton1_Action);
    connect(PushButton2_, &QPushButton::clicked, this, &defaults::PushButton2_Action);
    connect(PushButton3_, &QPushButton::clicked, this, &defaults::PushButton3_Action);
    connect(sql_host_, &QLineEdit::textChanged, this, &defaults::sql_host_TextChange);
    connect(sql_port_, &QLineEdit::textChanged, this, &defaults::sql_port_TextChange);
    connect(sql_db_, &QLineEdit::textChanged, this, &defaults::sql_db_TextChange);
    connect(sql_pass_, &QLineEdit::textChanged, this, &defaults::sql_pass_TextChange);
    connect(sql_user_, &QLineEdit::textChanged, this, &defaults::sql_user_TextChange);
}

// The keyboard order: the set fields first, then the rest of the DEFAULTS
// page, the colour page, the SQL page (password before user name) and HELP.
void defaults::set_tab_order()
{
    // The bevel buttons and the controls hidden in _CreateControls1 are left out, as the Tab key
    // cannot reach them. Controls on a tab that is not showing may stay in the chain, because Tab
    // passes over what is not visible.
    const QList<QWidget*> chain = {
        tabs_,       sh_wd_,      sh_ht_,          prt_wd_,      prt_ht_,        bleed_,
        bleed_length_, bleed_offset_, set_name_,   paper_names_, add_button_,    cut_color_picker_,
        unit_,       del_paper_,  standard_sizes_, font_menu_,   PushButton4_,   cyan_,
        cyan_slider_, magenta_,   magenta_slider_, yellow_,      yellow_slider_, black_,
        black_slider_, sname_,    spot_box_,       PushButton1_, PushButton2_,   PushButton3_,
        color_type_, sql_host_,   sql_port_,       sql_db_,      sql_pass_,      sql_user_,
        help_button_,
    };
    // Each call puts one control directly after the one before it, so the pairs have to be linked
    // from the front of the chain to its end. The first control has none before it, hence the
    // start at 1.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// ---------------------------------------------------------------------------
// Window events

namespace {

// The row of a popup whose text equals text, letter case ignored: the last
// such row when last is true, else the first; -1 when none is.
int row_of(const QComboBox* menu, const QString& text, bool last = false)
{
    // With the rows "mm", "in", "MM" and the text "Mm", the first match is row 0 and the last is
    // row 2. The -1 for no match can go straight to setCurrentIndex, where it means that no row is
    // selected.
    int found = -1;
    for (int i = 0; i < menu->count(); ++i)
        if (menu->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            found = i;
            if (!last)
                break;
        }
    return found;
}

// Replaces the rows without running the popup's change handler; the signals come back on when
// block goes out of scope at the end.
void refill(QComboBox* menu, const QStringList& rows)
{
    const QSignalBlocker block(menu);
    menu->clear();
    menu->addItems(rows);
    // addItems has just made row 0 current by itself. Going back to -1 means that a later choice
    // of any row, row 0 included, is a change and sends its signal.
    menu->setCurrentIndex(-1);
}

}  // namespace

// Fills the finished controls from Module1 and the stored lists. The handlers are connected by
// now, so each value set with signals on also runs its change handling. Where that is unwanted, a
// QSignalBlocker holds the signals back, and what the handler would have shown is set by hand.
void defaults::Event_Open()
{
    // Kept before the defaults are read and the controls filled, because Event_Close puts this
    // value back.
    start_unit = Module1::pref_unit;
    Canvas1_->setPixmap(app::KelvorySmall());
    read_defaults();

    // The unit popup offers every unit, and the captions show the unit in
    // force, before a set is shown: a set stored in "pt" then finds its row,
    // and the lengths the editor holds are read in the right unit.
    refill(unit_, Module1::unit_array);
    {
        // With the signals held back unit_Change does not run for this first choice, so the loop
        // below sets the captions itself.
        const QSignalBlocker block(unit_);
        unit_->setCurrentIndex(row_of(unit_, Module1::pref_unit));
    }
    // When the unit in force is not among the rows, the index is -1 and the captions keep the "mm"
    // they were made with.
    if (unit_->currentIndex() >= 0)
        for (QLabel* caption : unit_label_)
            caption->setText(unit_->currentText());

    // The first set.
    if (paper_names_->count() > 0) {
        // Selecting the row runs paper_names_Change through the list's signal. The other branch
        // has no row to select, so it clears the name and calls load_defaults() with an empty one
        // itself.
        paper_names_->setCurrentRow(0);
    } else {
        set_name_->clear();
        load_defaults(QString());
        if (plate_names_->count() > 0) {
            // Reached only when there is no paper set; here too the selection runs the list's own
            // handler, plate_names_Change.
            plate_names_->setCurrentRow(0);
        } else {
            set_name_->clear();
            load_defaults(QString());
        }
    }

    // The default font: its row, or the first when it is not installed. Only
    // the operator's choice changes the default font, so a stored font that
    // is not installed stays the default.
    refill(font_menu_, Module1::fonts);
    {
        const QSignalBlocker block(font_menu_);
        const int row = row_of(font_menu_, Module1::default_font, true);
        // For a font that is not installed row_of() gives -1 and row 0 is shown, while
        // Module1::default_font keeps its value because the signals are blocked. With no fonts at
        // all the popup stays without a selection.
        font_menu_->setCurrentIndex(row >= 0 ? row : (font_menu_->count() > 0 ? 0 : -1));
    }
    // The style: its row, or the first ("Normal"), which then becomes it.
    refill(style_menu_, Module1::font_types);
    {
        const int row = row_of(style_menu_, default_style, true);
        // Unlike the font, the style is set with signals on. refill() left the index at -1, so
        // even row 0 is a change and runs style_menu_Change.
        style_menu_->setCurrentIndex(row >= 0 ? row : (style_menu_->count() > 0 ? 0 : -1));
    }
    // A size of 0 counts as none set and becomes 10 before the field shows it.
    if (default_size == 0)
        default_size = 10;
    font_size_->setText(Module1::number_text(default_size));

    // The unit in force; normally selected already.
    unit_->setCurrentIndex(row_of(unit_, Module1::pref_unit));

    // The colour list.
    if (QFileInfo::exists(Module1::spot_folder)) {
        // A colour list that does not exist is no error: the table stays empty and no message
        // appears. One that exists but cannot be read is reported below, and the opening goes on.
        QStringList lines;
        QString error;
        if (settings::read_spot_lines(Module1::spot_folder, &lines, &error)) {
            spot_box_->setRowCount(0);
            for (const QString& line : lines) {
                const settings::SpotLine spot = settings::split_spot_line(line);
                const int row = spot_box_->rowCount();
                // The row has to exist before setItem can put a cell in it. Adding each at the end
                // keeps the order of the lines, and the table takes ownership of the items.
                spot_box_->insertRow(row);
                spot_box_->setItem(row, 0, new QTableWidgetItem(spot.name));
                spot_box_->setItem(row, 1, new QTableWidgetItem(spot.rest));
            }
        } else {
            dialogs::seam().message(settings::unable_to_read(Module1::spot_folder, error));
        }
    }

    // The MySQL defaults.
    sql_host_->setText(Module1::default_sql_host);
    sql_port_->setText(Module1::default_sql_port);
    sql_db_->setText(Module1::default_sql_db);
    sql_user_->setText(Module1::default_sql_user);
    sql_pass_->setText(Module1::default_sql_pass);

    // Filling the controls ran their change handling; nothing is unsaved yet.
    save_button_->setEnabled(false);
}

// Returns true to keep the window open and false to let it close.
bool defaults::Event_CancelClose(bool app_quitting)
{
    // The enabled state of save_button_ is the window's record of unsaved changes. Event_Open and
    // a successful save turn it off, so code that fills controls without an edit by the operator
    // has to leave it off afterwards, or closing will ask for no reason.
    if (!save_button_->isEnabled())
        return false;
    // The question asks whether to quit, so the answer is turned round: yes gives false and the
    // close goes on, no gives true and it is stopped.
    return !Module1::confirm(QStringLiteral("Quit without saving changes ?"));
}

void defaults::closeEvent(QCloseEvent* event)
{
    // When the operator stays, the event is ignored and Event_Close does not run, so the unit in
    // force, the list of open windows and the help window are left as they are.
    if (Event_CancelClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Event_Close();
}

void defaults::Event_Close()
{
    app::remove_open_window(QStringLiteral("defaults"));
    // Puts back the unit kept in start_unit, whatever the window has set in the meantime, so that
    // the rest of the program does not go on with a unit used only while editing.
    Module1::pref_unit = start_unit;
    help_defaults::close_open();
}

// The button is turned off only after save_defaults() has succeeded. After a failure it stays
// enabled, so the operator can try again and closing the window still asks about the changes.
void defaults::save_button_Action()
{
    if (!save_defaults())
        return;  // reported; the changes are still unsaved
    save_button_->setEnabled(false);
    UpDownArrows1_->setEnabled(true);
}

void defaults::help_button_Action() { help_defaults::ShowModal(); }

// Selects the whole value, so that what is typed next replaces it.
void defaults::cut_mark_color_GotFocus() { cut_mark_color_->selectAll(); }
