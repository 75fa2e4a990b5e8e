// The variable-data window as the operator meets it: its frame, the
// controls of each tab at their places with readable captions, what is shown
// and hidden, the state a build leaves before the open event, the open event
// in every unit, the close event, and opening it from the main menu.

#include "window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QThread>

#include "app/main_menu.h"
#include "help/help_windows.h"
#include "services/tool_table.h"
#include "support/fixture_pdfs.h"
#include "support/qstring_print.h"
#include "variable_data/run/run_thread.h"
#include "variable_data/window/cell_hooks.h"

namespace app {
// FromMainMenu calls this after clear_tool_windows() and before it builds the menu, so the tool
// table is filled afresh for its tests.
void install_tool_windows();  // tool_windows.cpp
}

namespace {

// A column without a header item adds an empty string instead of being passed over. The list keeps
// one entry per column, so a missing heading shows up at its own index in a comparison.
QStringList headings(const list_box* list) {
    QStringList h;
    for (int c = 0; c < list->columnCount(); ++c) {
        const QTableWidgetItem* item = list->horizontalHeaderItem(c);
        h << (item ? item->text() : QString());
    }
    return h;
}

// The names of a page's controls that show while the page is chosen.
QStringList shown_on(const QWidget* page) {
    QStringList names;
    // children() gives direct children, so a control nested in another one, as progress is in
    // action_button, is not listed. isHidden() tells whether the control itself was hidden;
    // isVisible() would be false for everything on a tab that is not chosen or in a window not yet
    // shown.
    for (QObject* child : page->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden()) names << w->objectName();
    // children() follows creation and stacking order, which says nothing about what shows. Sorting
    // here, and with sorted() on the expected side, makes the comparison one of contents alone.
    names.sort();
    return names;
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// These lists hold object names and are compared whole, so an extra control fails a test just as a
// missing one does. A control added to a tab, hidden there or renamed needs the same change here.
// EveryTabShowsItsControlsTidilyAndHidesTheRest and OpeningInEachUnitStartsAnEmptyDesign both use
// this one.
const QStringList setting_shown = {
    "Label21", "old_script", "PushButton3", "save_settings", "load_settings", "variable_type", "PushButton1",
    "UpDownArrows1", "PushButton2", "PushButton4", "field_names", "Canvas1", "variable_header", "xy_step",
    "number_selected", "save_number", "mtext_align", "htext_align", "Label14", "font_name", "font_type",
    "auto_label", "variable_box", "Label35", "text_label", "Label40", "Label23", "num_start", "Label22", "digits",
    "Label37", "skip", "of_pages", "Label20", "prefix_text", "Label19", "suffix_text", "Label27", "Label12",
    "text_color_picker", "fill_opacity_slider", "fill_opacity", "stroke_label", "stroke_color_picker",
    "stroke_width", "stroke_opacity_slider", "stroke_opacity", "use_as_template", "place_template", "Label15",
    "pg_no", "qty_label", "pg_qty", "pg_label", "qty_label1", "qty_per_file", "reverse", "Label1", "filter",
    "action_button", "Label11"};
const QStringList data_shown = {"encoding_label", "in_file_encoding", "PushButton12", "data_button",
                                "Label57",        "view_rows",        "view_data_button", "datafile",
                                "datafile_name",  "data_list",        "Label61",       "row_number"};
// The preview panel's controls that show on "VIEW TEMPLATE".
const QStringList view_shown = {
    "anchor", "zoom", "live", "px_1", "py_1", "px_2", "py_2", "px_3", "py_3", "p1_label", "p2_label", "Label6",
    "px_0", "py_0", "Label7", "clear_button", "hor", "ver", "view_res", "Label13", "pdf_file1", "Label2",
    "page_field", "Prev_button", "first_button", "next_button", "last_button", "go_button", "unit_label",
    "Label28", "pdf_view_button", "Label38", "Label39", "measure_mode", "pdf_canvas", "enter_x", "enter_y",
    "enter_a"};
const QStringList print_shown = {
    "layout",  "set_names", "Label24", "sheetx",  "sheety", "Label4",       "printx",    "printy",
    "lunits1", "switch_button", "variable_height", "Label5", "cols", "Label42", "rows", "Label8", "cardx",
    "Label9",  "cardy",     "lunits2", "template_button", "Label10", "gutterx", "Label29", "guttery", "Label30",
    "marginl", "Label31",   "marginb", "centrebutton", "max_x", "max_y", "cut_stack", "card_label", "pg_set",
    "card_label1", "Label43", "start", "colrow"};

// The width a control needs to show its caption whole; 0 for controls
// without one.
int caption_width(const QWidget* w) {
    // A label that carries a pixmap has no caption to measure and counts as 0, which passes the
    // width check in expect_tidy at any width.
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->pixmap().isNull() ? l->fontMetrics().horizontalAdvance(l->text()) : 0;
    // The size hint takes in the box and the style's spacing as well as the text. A hint of 84
    // asks for a width of 80, so a check box may be up to 4 pixels narrower than its hint.
    if (qobject_cast<const QCheckBox*>(w)) return w->sizeHint().width() - 4;
    // The text needs 6 pixels to spare for the button's edges: a caption 50 pixels wide asks for a
    // button of at least 56.
    if (auto* b = qobject_cast<const QPushButton*>(w)) return b->fontMetrics().horizontalAdvance(b->text()) + 6;
    return 0;
}

// Every shown control of the page lies inside it, shows its caption whole
// and overlaps no other shown control.
void expect_tidy(const QWidget* page, const QRect& inside) {
    // geometry() is relative to the parent, so the rectangle passed in must be in the page's own
    // coordinates, starting at (0, 0), and not in those of the window.
    QList<const QWidget*> shown;
    for (QObject* child : page->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden()) shown << w;
    for (const QWidget* w : shown) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_TRUE(inside.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
        EXPECT_LE(caption_width(w), w->width());
        // Comparing the names takes a pair once instead of twice and reports it under the name
        // that sorts first. Controls that merely touch pass: one covering x 0 to 9 does not
        // intersect a neighbour that begins at x 10.
        for (const QWidget* other : shown)
            if (other != w && w->objectName() < other->objectName())
                EXPECT_FALSE(w->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    }
}

// Adds nothing to the fixture but a suite name of its own. Its tests start with a window from
// create(), already opened but not yet shown.
class WindowOpen : public WindowTest {};

}  // namespace

// ---- Frame and places -----------------------------------------------------------------------

TEST_F(WindowOpen, FrameOfFourTabsWithTheFirstChosen) {
    EXPECT_EQ(window->windowTitle(), "Variable Data");
    EXPECT_EQ(window->size(), QSize(900, 600));
    // Equal minimum and maximum sizes fix the window at 900 x 600, which is why the tests can
    // compare exact positions.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags f = window->windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);

    tab_panel* tabs = window->TabPanel1();
    EXPECT_EQ(tabs->geometry(), QRect(50, 29, 800, 519));
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(QStringList({tabs->tabText(0), tabs->tabText(1), tabs->tabText(2), tabs->tabText(3)}),
              QStringList({"VARIABLE SETTING", "VIEW TEMPLATE", "SELECT / VIEW DATA", "PRINT LAYOUT"}));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Outside the tabs: HELP, the notice, and nothing else that shows.
    EXPECT_EQ(window->help_button()->geometry(), QRect(785, 20, 50, 19));
    EXPECT_EQ(window->copyright_label()->geometry(), QRect(705, 560, 141, 20));
    EXPECT_FALSE(window->copyright_label()->text().isEmpty());
    EXPECT_TRUE(window->script_button()->isHidden());
    EXPECT_TRUE(window->variable_type_full()->isHidden());
    // The full type list belongs to the window and not to a tab page, so shown_on() for a tab
    // would not report it even if it showed.
    EXPECT_EQ(window->variable_type_full()->parentWidget(), window.get());
    EXPECT_EQ(window->variable_type_full()->count(), 34);
    EXPECT_EQ(window->variable_type_full()->itemText(0), "Next Page");
    EXPECT_EQ(window->variable_type_full()->itemText(33), "Tick");

    // The action area of tab 1, in window coordinates.
    window->show();
    // The window is shown and its pending events handled first, so that the tab pages have their
    // final places before positions are mapped.
    QCoreApplication::processEvents();
    // Maps a control's top left corner through its parents into window coordinates and keeps its
    // size. Without the mapping, progress would be measured from the corner of action_button, its
    // parent.
    const auto at = [&](const QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
    EXPECT_EQ(at(window->action_button()), QRect(252, 449, 396, 78));
    // The bar lies inside the button with 11 pixels left at either side: 263 - 252 on the left,
    // and 648 - 637 on the right. It ends at y 522, above the button's end at 527.
    EXPECT_EQ(at(window->progress()), QRect(263, 502, 374, 20));
    EXPECT_EQ(window->progress()->parentWidget(), window->action_button());
    EXPECT_EQ(at(window->Label11()), QRect(252, 530, 396, 16));
    EXPECT_EQ(at(window->Canvas1()), QRect(785, 60, 50, 50));
    EXPECT_FALSE(window->Canvas1()->pixmap().isNull());
    EXPECT_EQ(window->action_button()->focusPolicy(), Qt::NoFocus);

    // The start number takes digits only, at most 13 of them.
    QLineEdit* start = window->num_start();
    start->setFocus();
    // Selecting everything lets the first typed digit replace the design-time text instead of
    // adding to it.
    start->selectAll();
    // Of these 17 characters the "a" is refused, which leaves 16 digits. The first 13 are taken
    // and the last three, 456, find the field full.
    for (const QChar ch : QStringLiteral("12a34567890123456")) {
        // The line edit inserts the event's text, so one unknown key code serves for digits and
        // letter alike.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(start, &key);
    }
    EXPECT_EQ(start->text(), "1234567890123");
}

TEST_F(WindowOpen, EveryTabShowsItsControlsTidilyAndHidesTheRest) {
    tab_panel* tabs = window->TabPanel1();
    // The page rectangle is moved to the origin because expect_tidy compares it with positions
    // relative to the page.
    const QRect page(QPoint(0, 0), tabs->page_rect().size());
    EXPECT_EQ(shown_on(tabs->widget(0)), sorted(setting_shown));
    EXPECT_EQ(shown_on(tabs->widget(2)), sorted(data_shown));
    EXPECT_EQ(shown_on(tabs->widget(3)), sorted(print_shown));
    EXPECT_EQ(shown_on(window->preview()), sorted(view_shown));
    // Page 1 is left out here because its controls belong to the preview panel, which gets its
    // size from the page and is checked further down once shown.
    for (int i : {0, 2, 3}) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        expect_tidy(tabs->widget(i), page);
    }
    // The panel fills its page: once shown, its controls lie in the page as
    // well.
    window->show();
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    // The panel must be a child of the page and sit at its corner; otherwise the page's rectangle
    // could not stand in for the bounds of the panel's own children.
    ASSERT_EQ(window->preview()->parentWidget(), tabs->widget(1));
    ASSERT_EQ(window->preview()->pos(), QPoint(0, 0));
    {
        SCOPED_TRACE("VIEW TEMPLATE");
        expect_tidy(window->preview(), page);
    }
    // The hidden ones of tab 1 by name: the reference lists, the overprint
    // box, the colour fields and the gradient editor.
    for (QWidget* w : std::initializer_list<QWidget*>{
             window->text_styles(), window->function_names(), window->Label44(), window->over_print(),
             window->text_col(), window->stroke_col(), window->vtext_align(), window->ang_rad_label(),
             window->ang_menu(), window->ang_rad(), window->Label36(), window->linear(), window->Radial(),
             window->gradient_box(), window->gr_add(), window->gr_del(), window->PushButton7()})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(window->text_styles()->count(), 26);
    EXPECT_EQ(window->text_styles()->itemText(0), "Text Style   e.g");
    EXPECT_EQ(window->text_styles()->itemText(8), "");
    EXPECT_EQ(window->text_styles()->itemText(11), "\\le#");
    EXPECT_EQ(window->function_names()->count(), 43);
    // The preview tab hides what its panel does not use.
    for (QWidget* w : std::initializer_list<QWidget*>{window->copy_color(), window->copied_color(),
                                                      window->PushButton8()})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The field table's captions and hints stand over and under it.
    const QRect table = window->variable_box()->geometry();
    EXPECT_LT(window->auto_label()->geometry().bottom(), table.top());
    // bottom() is the last pixel row inside a rectangle. With the table's top at 100, a caption
    // whose last row is 96 to 99 passes: it stands close above the table without reaching into it.
    EXPECT_LE(table.top() - window->auto_label()->geometry().bottom(), 4);
    EXPECT_GT(window->text_label()->geometry().top(), table.bottom());
    EXPECT_GT(window->Label35()->geometry().top(), table.bottom());
}

// ---- Building and opening -----------------------------------------------------------------------

TEST_F(WindowOpen, BuildingRunsNoHandler) {
    // A window built but not opened keeps every design-time value that a
    // handler would have changed.
    variable_data built;
    // This window comes straight from the constructor, not from create(). Opening would change
    // this caption to "e.g. ABC [Var. Field]", the page number to "1" and use_as_template to
    // checked, as OpeningInEachUnitStartsAnEmptyDesign expects.
    EXPECT_EQ(built.text_label()->text(), "e.g. a.pdf or a.pdf(page)");  // no marker handler
    EXPECT_EQ(built.pg_no()->text(), "");                              // no template-page handler
    EXPECT_FALSE(built.use_as_template()->isChecked());
    EXPECT_TRUE(built.place_template()->isChecked());
    EXPECT_FALSE(built.layout()->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{built.sheetx(), built.cols(), built.cardx(), built.gutterx(),
                                                      built.template_button()})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();  // LAYOUT's handler would disable them
    EXPECT_FALSE(built.start()->isEnabled());
    EXPECT_EQ(built.set_names()->count(), 0);
    EXPECT_EQ(built.sheetx()->text(), "");
    EXPECT_EQ(built.cols()->text(), "1");
    EXPECT_EQ(built.qty_per_file()->text(), "");
    EXPECT_EQ(built.max_x()->text(), "");
    EXPECT_EQ(built.digits()->text(), "1");
    EXPECT_EQ(built.xy_step()->text(), "0,0");
    EXPECT_FALSE(built.text_sep()->isEnabled());
    EXPECT_EQ(built.font_name()->count(), 0);
    EXPECT_EQ(built.fill_opacity_slider()->value(), 100);
    EXPECT_FALSE(built.progress()->isHidden());  // hidden by the open event only
    EXPECT_EQ(built.variable_box()->columnCount(), 12);
    EXPECT_EQ(built.variable_box()->rowCount(), 0);
    EXPECT_EQ(built.gradient_box()->columnCount(), 2);
    // Both timers are already running, but this test handles no events, so neither can fire before
    // the checks. A tick of the single-shot Timer1 would end its active state and fail the check
    // on isActive().
    EXPECT_TRUE(built.Timer1()->isSingleShot());
    EXPECT_EQ(built.Timer1()->interval(), 100);
    EXPECT_TRUE(built.Timer1()->isActive());
    EXPECT_FALSE(built.thread_timer()->isSingleShot());
    EXPECT_EQ(built.thread_timer()->interval(), 1000);
    EXPECT_TRUE(built.thread_timer()->isActive());
    EXPECT_EQ(built.create_variable(), nullptr);
    EXPECT_FALSE(built.action_button()->acceptDrops());
    // The preview tab in its design state: no mode handler relabelled or
    // reset the "Enter" boxes.
    EXPECT_EQ(built.measure_mode()->currentIndex(), 1);
    EXPECT_EQ(built.Label6()->text(), "Distance");
    EXPECT_EQ(QStringList({built.enter_x()->text(), built.enter_y()->text(), built.enter_a()->text()}),
              QStringList({"Enter X", "Enter Y", "Enter Angle"}));
    for (QCheckBox* b : {built.enter_x(), built.enter_y(), built.enter_a()}) {
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_FALSE(built.anchor()->isEnabled());
    EXPECT_EQ(built.anchor()->currentIndex(), 2);
    EXPECT_TRUE(built.first_button()->isEnabled());
    EXPECT_FALSE(built.pdf_canvas()->acceptDrops());
    EXPECT_FALSE(built.pdf_view_button()->acceptDrops());
    EXPECT_FALSE(built.template_button()->acceptDrops());
    // Building must not ask or report anything: the scripted dialogs record what was shown, and
    // the list has to be empty.
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(WindowOpen, OpeningInEachUnitStartsAnEmptyDesign) {
    for (const QString unit : {"mm", "in", "cm", "pt"}) {
        SCOPED_TRACE(unit.toStdString());
        // The unit must be set before create(), because the open event reads it for the headings
        // and labels and keeps it in old_pref_unit.
        Module1::pref_unit = unit;
        // create() runs before reset() lets go of the previous window, so for a moment two windows
        // exist. The new one must still start empty.
        window.reset(variable_data::create());
        variable_data& w = *window;
        EXPECT_EQ(w.TabPanel1()->currentIndex(), 0);
        // The unit goes into the X and Y headings alone: for "in" they read "X (in)" and "Y (in)",
        // and the other ten stay the same.
        EXPECT_EQ(headings(w.variable_box()),
                  QStringList({"Type", "X (" + unit + ")", "Y (" + unit + ")", "Align", "Angle", "Max.Wd", "Leading",
                               "Text", "Font", "Size", "Color", "If"}));
        for (QLabel* l : {w.lunits1(), w.lunits2(), w.lunits3()}) EXPECT_EQ(l->text(), unit);
        EXPECT_EQ(w.unit_label()->text(), "Units : " + unit);
        EXPECT_EQ(w.old_pref_unit, unit);
        EXPECT_EQ(shown_on(w.TabPanel1()->widget(0)), sorted(setting_shown));
        EXPECT_EQ(shown_on(w.TabPanel1()->widget(2)), sorted(data_shown));
        EXPECT_EQ(shown_on(w.TabPanel1()->widget(3)), sorted(print_shown));

        // The open steps' values.
        EXPECT_EQ(w.variable_box()->rowCount(), 0);
        EXPECT_EQ(w.crow, -1);
        EXPECT_EQ(w.next_page, 2);
        EXPECT_EQ(w.datacount, 0);
        EXPECT_TRUE(w.filedata.isEmpty());
        EXPECT_TRUE(w.data_file.isEmpty());
        EXPECT_EQ(w.text_label()->text(), "e.g. ABC [Var. Field]");
        EXPECT_EQ(w.var_start()->text(), "[");
        EXPECT_EQ(w.var_end()->text(), "]");
        EXPECT_TRUE(w.use_as_template()->isChecked());
        EXPECT_EQ(w.pg_no()->text(), "1");  // through the template-page handler
        EXPECT_FALSE(w.layout()->isChecked());
        EXPECT_EQ(w.font_name()->currentText(), "Courier");
        EXPECT_EQ(w.font_type()->currentText(), "Normal");
        EXPECT_EQ(w.text_color_picker()->currentText(), "Black");
        // The hidden colour field must hold the value behind the picker's current entry. It is
        // looked up through the picker, so the test does not depend on how a colour is written.
        EXPECT_EQ(w.text_col()->text(), w.text_color_picker()->color_value(w.text_color_picker()->currentIndex()));
        EXPECT_EQ(w.stroke_color_picker()->currentText(), "None");
        EXPECT_EQ(w.anchor()->currentIndex(), 2);
        EXPECT_TRUE(w.live()->isChecked());
        EXPECT_EQ(w.measure_mode()->currentIndex(), 0);
        EXPECT_EQ(w.variable_type()->currentIndex(), 0);
        EXPECT_EQ(w.multiples()->text(), "1");
        EXPECT_FALSE(w.field_names()->isEnabled());
        EXPECT_EQ(w.data_button()->text(), "Select Data File");
        EXPECT_TRUE(w.progress()->isHidden());
        EXPECT_TRUE(w.vtext_align()->isHidden());
        EXPECT_EQ(w.set_names()->itemText(0), "Custom");
        // A braced list in a range-for needs a single element type, hence the casts of the buttons
        // to QWidget*. All four targets refuse drops until the window is opened, as
        // BuildingRunsNoHandler checks.
        for (QWidget* target : {w.pdf_canvas(), static_cast<QWidget*>(w.pdf_view_button()),
                                static_cast<QWidget*>(w.template_button()), static_cast<QWidget*>(w.action_button())})
            EXPECT_TRUE(target->acceptDrops()) << target->objectName().toStdString();
        // The columns X to Leading stand right-aligned.
        auto* cells = dynamic_cast<vd::window::CellDelegate*>(w.variable_box()->itemDelegate());
        // The cast gives null if the table uses another kind of delegate; stopping here keeps the
        // loop below from calling through it.
        ASSERT_NE(cells, nullptr);
        for (int c = 0; c < 12; ++c) EXPECT_EQ(cells->right_aligned(c), c >= 1 && c <= 6) << c;
    }
}

TEST_F(WindowOpen, TheDefaultFontIsFoundWhateverItsLetterCase) {
    // Each case builds a window from its own font list. A row of -1 means a combo box with nothing
    // chosen, not a fall back to the first font. In the third case the default matches rows 1 and
    // 2 once case is ignored, and the lower row has to win.
    const struct {
        QStringList fonts;
        const char* default_font;
        int row;
    } cases[] = {
        {{"Arial", "Courier", "Times"}, "courier", 1},
        {{"Arial", "Courier", "Times"}, "TIMES", 2},
        {{"Arial", "Courier", "courier"}, "COURIER", 1},  // the first that matches
        {{"Arial", "Courier", "Times"}, "Helvetica", -1},  // not installed: no row
        {{}, "Courier", -1},
    };
    for (const auto& c : cases) {
        Module1::fonts = c.fonts;
        Module1::default_font = QLatin1String(c.default_font);
        // The globals are read while the window opens, so a change made after this line would not
        // reach its font list.
        window.reset(variable_data::create());
        EXPECT_EQ(window->font_name()->count(), c.fonts.size()) << c.default_font;
        EXPECT_EQ(window->font_name()->currentIndex(), c.row) << c.default_font;
        for (int i = 0; i < c.fonts.size(); ++i) EXPECT_EQ(window->font_name()->itemText(i), c.fonts.at(i));
        // The font type starts at its first entry even in the cases where no font row was found.
        EXPECT_EQ(window->font_type()->currentIndex(), 0);
    }
}

TEST_F(WindowOpen, TheTimersReachOnlyTheirWindow) {
    EXPECT_EQ(window->Timer1()->Window(), window.get());
    EXPECT_EQ(window->thread_timer()->Window(), window.get());
    // A timer bound to a window that is gone finds none and runs nothing.
    auto* other = new variable_data;
    window_timer loose(other, "loose");
    // With no parent the timer outlives the window it points to. As a child it would be deleted
    // along with the window, although it lives on the stack.
    loose.setParent(nullptr);
    EXPECT_EQ(loose.Window(), other);
    loose._SetWindow(window.get());
    EXPECT_EQ(loose.Window(), window.get());
    // Bound back to the window about to be deleted, since the last check is about a target that
    // goes away and not about one that was replaced.
    loose._SetWindow(other);
    delete other;
    // Window() has to turn null by itself here; a pointer kept as it was would dangle, and a later
    // tick would use it.
    EXPECT_EQ(loose.Window(), nullptr);
}

// ---- Closing ---------------------------------------------------------------------------------------

TEST_F(WindowOpen, ClosingPutsBackWhatTheWindowChanged) {
    // Another window's name stands in the list as well, to show that closing takes out its own
    // entry and leaves the rest.
    Module1::openwindows = {"combine", "variable_data"};
    window->show();
    // The window noted "mm" in old_pref_unit when the fixture opened it. Closing writes that value
    // back over whatever the global holds by then.
    Module1::pref_unit = QStringLiteral("pt");  // changed while the window is open
    // A document previewed.
    const QString pdf = path("preview.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(pdf, "P", 1));
    // The drop handler is called directly with the file list, so no drag events are needed to get
    // a document on view.
    window->preview()->pdf_view_button_DropObject({pdf});
    ASSERT_TRUE(window->preview()->viewing());
    // Creates the help window so that there is one to take away; the check after closing expects
    // open_instance() to find none.
    help_variable_data::instance();

    EXPECT_TRUE(window->close());
    EXPECT_EQ(Module1::pref_unit, "mm");
    EXPECT_FALSE(window->preview()->viewing());
    EXPECT_FALSE(window->first_button()->isEnabled());
    EXPECT_EQ(Module1::openwindows, QStringList{"combine"});
    EXPECT_EQ(help_variable_data::open_instance(), nullptr);

    // Escape closes the same way, once.
    Module1::openwindows = {"variable_data", "Variable_Data"};
    window->show();
    Module1::pref_unit = QStringLiteral("in");
    // reject() is what a dialog runs for the Escape key. It has to pass through the same closing
    // steps as close(), here on a window that was closed once and shown again.
    window->reject();
    EXPECT_EQ(Module1::pref_unit, "mm");
    EXPECT_EQ(Module1::openwindows, QStringList{"Variable_Data"});
}

// ---- From the main menu ---------------------------------------------------------------------------------

namespace {

class FromMainMenu : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The base fixture has already opened a window. It goes first, and the list of open names
        // is emptied after it, so the tests see just the window that the menu opens.
        window.reset();
        Module1::openwindows.clear();
        app::clear_tool_windows();
        app::install_tool_windows();
        // Built last, after the tool windows are installed, so that the menu meets a filled table.
        menu = std::make_unique<app::main_menu>();
    }
    void TearDown() override {
        if (QWidget* w = open_window()) {
            // Deleting a window that is still visible closes it on the way. With the attribute
            // left on, that close would ask for a second deletion of an object already being
            // destroyed.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w;
        }
        menu.reset();
        app::clear_tool_windows();
        Module1::openwindows.clear();
        // The base teardown comes last because it removes the scripted dialogs, which must outlive
        // the window and the menu.
        WindowTest::TearDown();
    }
    variable_data* open_window() const {
        // The cast passes a null on and turns a window of another type into null, so callers check
        // the result before using it.
        return qobject_cast<variable_data*>(app::tool_by_index(127)->window(false));
    }
    // Lets the closed window's deletion happen.
    static void let_go() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<app::main_menu> menu;
};

}  // namespace

TEST_F(FromMainMenu, VariableDataOpensOneWindowAndAFreshOneAfterClosing) {
    QPushButton* button = menu->menu(127);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "VARIABLE DATA");
    button->click();
    // A guarded pointer, so that the test can see the window being freed: it becomes null when the
    // object is destroyed.
    QPointer<variable_data> first = open_window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(Module1::openwindows, QStringList{"variable_data"});
    EXPECT_EQ(first->old_pref_unit, "mm");
    EXPECT_EQ(first->variable_box()->rowCount(), 0);

    // Pressed again while open: nothing.
    first->PushButton1()->click();  // a field row of the first window
    button->click();
    EXPECT_EQ(open_window(), first.data());
    EXPECT_EQ(Module1::openwindows, QStringList{"variable_data"});
    EXPECT_TRUE(dialogs->shown().empty());

    // Closed: the name goes, the unit found at opening is back, the window
    // is freed; the button then opens a fresh, empty window.
    Module1::pref_unit = QStringLiteral("cm");
    EXPECT_TRUE(first->close());
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    EXPECT_EQ(Module1::pref_unit, "mm");
    // Until this call the closed window still exists in memory, so first would not be null yet.
    let_go();
    EXPECT_TRUE(first.isNull());
    button->click();
    variable_data* second = open_window();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->variable_box()->rowCount(), 0);
    EXPECT_EQ(second->next_page, 2);
    EXPECT_EQ(second->crow, -1);
    EXPECT_EQ(Module1::openwindows, QStringList{"variable_data"});
}

TEST_F(FromMainMenu, ClosingDuringARunStopsItAndNothingReachesTheGoneWindow) {
    const QString folder = home.path() + QStringLiteral("/job");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString tpl = folder + QStringLiteral("/card.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(tpl, "C", 1, 200, 100));
    menu->menu(127)->click();
    QPointer<variable_data> w = open_window();
    ASSERT_NE(w, nullptr);
    // Two million cards keep the run busy long enough for the window to be closed in the middle of
    // it.
    w->pg_qty()->setText(QStringLiteral("2000000"));
    w->action_button_DropObject({tpl});
    ASSERT_TRUE(w->run_active());
    // The guarded pointer is taken while the thread exists. It must be null right after close(),
    // with no events handled in between, so closing itself has to wait for the thread and delete
    // it.
    QPointer<vd::run::RunThread> thread = w->create_variable();
    ASSERT_NE(thread, nullptr);

    EXPECT_TRUE(w->close());
    // The run stopped at a card and closed its files before the window went.
    EXPECT_TRUE(thread.isNull());
    // remove() succeeds only for a file that exists, so this both checks that the stopped run left
    // an error.txt and clears it away.
    EXPECT_TRUE(QFile::remove(folder + QStringLiteral("/error.txt")));
    // The name is the template's, card, with "_variable" added. An interrupted run must leave no
    // output under it.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/card_variable.pdf")));
    let_go();
    EXPECT_TRUE(w.isNull());
    // Timer ticks after the window is gone reach nothing and show nothing.
    QElapsedTimer t;
    t.start();
    // 1200 ms is longer than the 1000 ms interval of thread_timer, so a timer that had survived
    // the window would tick at least once within the wait.
    while (t.elapsed() < 1200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_TRUE(Module1::openwindows.isEmpty());
}
