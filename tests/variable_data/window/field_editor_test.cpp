// The field editor of the variable-data window: the colour spec written from
// the style controls, the gradient editor, showing a row's colours, clicks
// and typing in the field table, headings by type, removing, moving and
// clearing rows, and the numbering and page fields.

#include "field_fixture.h"

#include "controls/cmyk_values.h"
#include "services/small_dialogs.h"
#include "shared/colour_spec.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QString kLinear90 =
    "linear@1%radial@0%ang_menu@1%ang_rad@90%gradient_box@0 0 0 1*0.00$1 0 0 0*1%text_col@Gradient%"
    "stroke_col@None%stroke_width@.25%fill_opacity@100%stroke_opacity@100%over_print@0";

class FieldEditor : public FieldTest {
protected:
    // A window whose colour pickers offer the given colour list.
    std::unique_ptr<variable_data> with_colours(const QString& spot_lines) {
        write_text(path("spot.txt"), spot_lines);
        Module1::spot_folder = path("spot.txt");
        std::unique_ptr<variable_data> w(variable_data::create());
        Module1::spot_folder.clear();
        return w;
    }
    // A "Text" row added with "+" and left current.
    void text_row(variable_data& w) {
        add(w, "Text");
        commit(open_editor(w));
    }
    // Answers the next CMYK dialog with four percentages, or cancels it.
    void answer_cmyk(const QStringList& percent, QStringList* opened_on = nullptr) {
        dialogs->answer_window([percent, opened_on](QDialog& d) {
            auto& c = dynamic_cast<cmyk_values&>(d);
            if (opened_on) *opened_on = {c.cyan()->text(), c.magenta()->text(), c.yellow()->text(), c.black()->text()};
            if (percent.isEmpty()) {
                c.PushButton1()->click();
            } else {
                c.cyan()->setText(percent.at(0));
                c.magenta()->setText(percent.at(1));
                c.yellow()->setText(percent.at(2));
                c.black()->setText(percent.at(3));
                c.PushButton2()->click();
            }
            return c.result();
        });
    }
    QStringList stops(variable_data& w) {
        QStringList s;
        for (int r = 0; r < w.gradient_box()->rowCount(); ++r) {
            const QTableWidgetItem* a = w.gradient_box()->item(r, 0);
            const QTableWidgetItem* b = w.gradient_box()->item(r, 1);
            s << (a ? a->text() : QString()) + "*" + (b ? b->text() : QString());
        }
        return s;
    }
    bool shown(QWidget* w) { return !w->isHidden(); }
};

// ---- Colour spec (set_color, get_gradient, clear_gradient) --------------------------

TEST_F(FieldEditor, ColourSpecWorkedExamples) {
    auto w = with_colours("Gold|1-0 .2 1 0\nGradient|0-0 0 0 1\n");
    text_row(*w);
    EXPECT_EQ(w->cell(0, 10), "0 0 0 1,None,.25,100,100,0");

    // A custom fill, a spot stroke, a typed width and overprint.
    answer_cmyk({"20", "100", "0", "0"});
    w->text_color_picker()->set_color("Custom");
    w->stroke_color_picker()->set_color("S-Gold");
    w->stroke_width()->setText("0.5");
    w->over_print()->setChecked(true);
    EXPECT_EQ(w->cell(0, 10), ".20 1 0 0,S-Gold,0.5,100,100,1");

    // A linear gradient at 90 degrees: black added first, cyan second.
    w->over_print()->setChecked(false);
    w->stroke_color_picker()->set_color("None");
    w->stroke_width()->setText(".25");
    w->text_col()->setText("0 0 0 1");
    w->gr_add()->click();
    w->text_col()->setText("1 0 0 0");
    w->gr_add()->click();
    w->ang_menu()->setCurrentIndex(1);
    EXPECT_EQ(w->get_gradient(), kLinear90);
    // The fill picker on "Gradient" writes the gradient spec alone...
    w->text_color_picker()->set_color("Gradient");
    EXPECT_EQ(w->cell(0, 10), kLinear90);
    // ...and set_color follows it with the five fields.
    w->stroke_width()->setText("1");
    w->stroke_width()->setText(".25");
    EXPECT_EQ(w->cell(0, 10), kLinear90 + ",None,.25,100,100,0");
    // The overprint box on a gradient writes the gradient spec alone again.
    w->over_print()->setChecked(true);
    EXPECT_EQ(w->cell(0, 10), QString(kLinear90).replace("over_print@0", "over_print@1"));
}

TEST_F(FieldEditor, ColourSpecEdges) {
    text_row(*window);
    window->stroke_width()->setText("");
    EXPECT_EQ(window->cell(0, 10), "0 0 0 1,None,,100,100,0");
    // A decimal comma is written as a point; separators never enter an item.
    window->stroke_width()->setText("0,5");
    EXPECT_EQ(window->cell(0, 10), "0 0 0 1,None,0.5,100,100,0");
    window->fill_opacity()->setText("50%");
    EXPECT_EQ(window->cell(0, 10), "0 0 0 1,None,0.5,50,100,0");
    EXPECT_EQ(window->stroke_width()->text(), "0,5");  // the field keeps what was typed

    // Nothing is written while code fills the controls, with crow outside
    // the table, or with no rows.
    const QString before = window->cell(0, 10);
    window->var_add = true;
    window->stroke_width()->setText("3");
    window->var_add = false;
    window->crow = 1;
    window->stroke_width()->setText("4");
    window->crow = -1;
    window->stroke_width()->setText("5");
    EXPECT_EQ(window->cell(0, 10), before);
    window->PushButton3()->click();
    window->stroke_width()->setText("6");
    EXPECT_EQ(window->variable_box()->rowCount(), 0);

    // Right after clear_gradient, and with no angle row.
    window->clear_gradient();
    EXPECT_TRUE(window->get_gradient().startsWith(
        "linear@0%radial@0%ang_menu@0%ang_rad@%gradient_box@%text_col@Gradient%stroke_col@None%"));
    window->ang_menu()->setCurrentIndex(-1);
    EXPECT_TRUE(window->get_gradient().contains("%ang_menu@-1%"));
    // A stop with an empty Loc, and a Loc typed with a comma.
    window->text_col()->setText("0 1 0 0");
    window->gr_add()->click();
    EXPECT_TRUE(window->get_gradient().contains("%gradient_box@0 1 0 0*%"));
    window->gradient_box()->item(0, 1)->setText("0,5");
    EXPECT_TRUE(window->get_gradient().contains("%gradient_box@0 1 0 0*0.5%"));
}

TEST_F(FieldEditor, GradientPickerInAnyLetterCase) {
    auto w = with_colours("GRADIENT|0-0 0 0 1\n");
    text_row(*w);
    w->text_color_picker()->set_color("gradient");
    EXPECT_EQ(w->text_color_picker()->currentText(), "GRADIENT");
    EXPECT_TRUE(w->cell(0, 10).startsWith("linear@0%radial@0%"));
    EXPECT_FALSE(w->cell(0, 10).contains(','));
    // The gradient writes check var_add and crow like every writer.
    w->crow = -1;
    w->over_print()->setChecked(true);
    w->crow = 0;
    w->var_add = true;
    w->over_print()->setChecked(false);
    w->var_add = false;
    EXPECT_TRUE(w->cell(0, 10).endsWith("over_print@0"));
}

TEST_F(FieldEditor, StyleChangeOnAGradientRowKeepsItsGradient) {
    text_row(*window);
    window->variable_box()->item(0, 10)->setText(kLinear90);
    click(*window, 0, 0);
    EXPECT_EQ(window->text_color_picker()->currentText(), "Custom");
    EXPECT_EQ(window->text_col()->text(), "Gradient");
    window->stroke_width()->setText("2");
    const QString cell = window->cell(0, 10);
    EXPECT_EQ(cell, QString(kLinear90).replace("stroke_width@.25", "stroke_width@2") + ",None,2,100,100,0");
    // The renderers read it as the same gradient.
    const vd::editor::ColourSpec spec = vd::editor::parse_colour_spec(cell);
    ASSERT_TRUE(spec.gradient);
    EXPECT_TRUE(spec.gradient->linear());
    EXPECT_EQ(spec.gradient->stops().size(), 2u);
    EXPECT_DOUBLE_EQ(spec.stroke_width, 2.0);
    // Choosing a plain fill replaces the gradient.
    window->text_color_picker()->set_color("Red");
    EXPECT_EQ(window->cell(0, 10), "0 1 1 0,None,2,100,100,0");
}

// ---- Gradient editor ------------------------------------------------------------------

TEST_F(FieldEditor, GradientStopsAddAndRemove) {
    window->text_col()->setText("0 0 0 1");
    window->gr_add()->click();
    EXPECT_EQ(stops(*window), QStringList{"0 0 0 1*"});
    EXPECT_FALSE(window->linear()->isEnabled() || window->Radial()->isEnabled());
    EXPECT_FALSE(window->linear()->isChecked() || window->Radial()->isChecked());
    EXPECT_FALSE(window->ang_menu()->isEnabled() || window->ang_rad()->isEnabled());

    window->text_col()->setText("1 0 0 0");
    window->gr_add()->click();
    EXPECT_EQ(stops(*window), (QStringList{"0 0 0 1*0.00", "1 0 0 0*1"}));
    EXPECT_TRUE(window->linear()->isChecked());
    EXPECT_EQ(window->ang_rad_label()->text(), "Angle");
    EXPECT_TRUE(shown(window->ang_rad_label()) && shown(window->ang_menu()));
    EXPECT_FALSE(shown(window->ang_rad()));
    EXPECT_EQ(window->ang_menu()->currentText(), "0");
    EXPECT_EQ(window->ang_rad()->text(), "0");
    for (QWidget* c : std::initializer_list<QWidget*>{window->linear(), window->Radial(), window->ang_menu(), window->ang_rad()})
        EXPECT_TRUE(c->isEnabled());

    for (int i = 0; i < 3; ++i) window->gr_add()->click();
    QStringList locs;
    for (const QString& s : stops(*window)) locs << s.section('*', 1);
    EXPECT_EQ(locs, (QStringList{"0.00", "0.25", "0.50", "0.75", "1"}));

    // A typed Loc stays until the next "+" or "-".
    window->gradient_box()->item(1, 1)->setText("0.2");
    window->gradient_box()->selectRow(4);
    window->gr_del()->click();
    locs.clear();
    for (const QString& s : stops(*window)) locs << s.section('*', 1);
    EXPECT_EQ(locs, (QStringList{"0.00", "0.33", "0.67", "1.00"}));
    window->gradient_box()->selectRow(0);
    window->gr_del()->click();
    locs.clear();
    for (const QString& s : stops(*window)) locs << s.section('*', 1);
    EXPECT_EQ(locs, (QStringList{"0.00", "0.50", "1.00"}));
    EXPECT_TRUE(window->gradient_box()->selectionModel()->isRowSelected(2, {}));

    window->gr_del()->click();
    window->gr_del()->click();
    ASSERT_EQ(window->gradient_box()->rowCount(), 1);
    EXPECT_EQ(window->gradient_box()->item(0, 1)->text(), "");
    EXPECT_FALSE(window->linear()->isChecked() || window->linear()->isEnabled());
    EXPECT_FALSE(shown(window->ang_menu()) || shown(window->ang_rad_label()));
    EXPECT_TRUE(window->gradient_box()->selectionModel()->isRowSelected(0, {}));
    window->gr_del()->click();
    EXPECT_EQ(window->gradient_box()->rowCount(), 0);
    window->gr_del()->click();  // nothing selected: nothing happens
    EXPECT_EQ(window->gradient_box()->rowCount(), 0);
}

TEST_F(FieldEditor, GradientKindsAndAngle) {
    for (int i = 0; i < 2; ++i) window->gr_add()->click();
    ASSERT_TRUE(window->linear()->isChecked());
    window->Radial()->setChecked(true);
    EXPECT_FALSE(window->linear()->isChecked());
    EXPECT_FALSE(shown(window->ang_menu()));
    EXPECT_EQ(window->ang_rad_label()->text(), "Radius");
    EXPECT_TRUE(shown(window->ang_rad()) && window->ang_rad()->isEnabled());
    EXPECT_EQ(window->ang_rad()->text(), "1.02");
    // "C" empties the stops only.
    window->PushButton7()->click();
    EXPECT_EQ(window->gradient_box()->rowCount(), 0);
    EXPECT_TRUE(window->Radial()->isChecked());
    EXPECT_TRUE(shown(window->ang_rad()) && shown(window->ang_rad_label()));
    // The next "+" brings the kind boxes back to unticked and disabled.
    window->gr_add()->click();
    EXPECT_FALSE(window->Radial()->isChecked() || window->Radial()->isEnabled());
    EXPECT_FALSE(window->linear()->isChecked() || window->linear()->isEnabled());
    EXPECT_FALSE(shown(window->ang_rad()) || shown(window->ang_rad_label()) || shown(window->ang_menu()));
    window->Radial()->setChecked(false);
    EXPECT_FALSE(shown(window->ang_rad()) || shown(window->ang_rad_label()) || shown(window->ang_menu()));
    window->linear()->setChecked(true);
    window->ang_menu()->setCurrentIndex(2);
    EXPECT_EQ(window->ang_rad()->text(), "180");
    // The stop list's Loc cells open for typing; Color cells only select.
    window->gr_add()->click();
    emit window->gradient_box()->cellClicked(0, 0);
    EXPECT_TRUE(window->gradient_box()->viewport()->findChildren<QLineEdit*>().isEmpty());
    emit window->gradient_box()->cellClicked(0, 1);
    EXPECT_FALSE(window->gradient_box()->viewport()->findChildren<QLineEdit*>().isEmpty());
    // The editor stays out of view.
    for (QWidget* c : std::initializer_list<QWidget*>{window->gradient_box(), window->Label36(), window->PushButton7(),
                                                      window->gr_add(), window->gr_del(), window->linear(), window->Radial()})
        EXPECT_FALSE(shown(c));
}

// ---- Showing a row's colours ----------------------------------------------------------------

TEST_F(FieldEditor, ShowingPlainColourSpecs) {
    auto w = with_colours("Gold|1-0 .2 1 0\n");
    const struct {
        const char* spec;
        const char* fill_row;
        const char* text_col;
        const char* stroke_row;
        const char* stroke_col;
        const char* width;
        const char* fill_opacity;
        int fill_slider;
        bool overprint;
    } cases[] = {
        {"0 1 1 0,None,.25,100,100,1", "Red", "0 1 1 0", "None", "None", ".25", "100", 100, true},
        {".50 0 0 .20,0 0 0 1,.25,80,100,0", "Custom", ".50 0 0 .20", "Black", "0 0 0 1", ".25", "80", 80, false},
        {"0 0 0 0,S-Gold,1,100,100,0", "White", "0 0 0 0", "S-Gold", "S-Gold", "1", "100", 100, false},
        {"Random,S-Lost,1,100,100,0,7", "Custom", "Random", "Custom", "S-Lost", "1", "100", 100, false},
        {"0 0 0 1,None,.5,30,20", "Black", "0 0 0 1", "None", "None", ".5", "30", 30, false},
    };
    add(*w, "Text");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        w->variable_box()->item(0, 10)->setText(c.spec);
        click(*w, 0, 0);
        EXPECT_EQ(w->text_color_picker()->currentText(), c.fill_row);
        EXPECT_EQ(w->text_col()->text(), c.text_col);
        EXPECT_EQ(w->stroke_color_picker()->currentText(), c.stroke_row);
        EXPECT_EQ(w->stroke_col()->text(), c.stroke_col);
        EXPECT_EQ(w->stroke_width()->text(), c.width);
        EXPECT_EQ(w->fill_opacity()->text(), c.fill_opacity);
        EXPECT_EQ(w->fill_opacity_slider()->value(), c.fill_slider);
        EXPECT_EQ(w->over_print()->isChecked(), c.overprint);
        EXPECT_EQ(w->gradient_box()->rowCount(), 0);
        EXPECT_FALSE(w->linear()->isEnabled() || shown(w->ang_menu()));
        EXPECT_EQ(w->cell(0, 10), c.spec);
        EXPECT_FALSE(w->var_add);
    }
    EXPECT_EQ(Module1::cmyk, "S-Lost");
    EXPECT_TRUE(dialogs->shown().empty());  // "Custom" was shown without a dialog

    // An empty cell changes nothing, var_add included.
    w->variable_box()->item(0, 10)->setText("");
    click(*w, 0, 0);
    EXPECT_EQ(w->fill_opacity()->text(), "30");
    EXPECT_EQ(w->cell(0, 10), "");
    w->disp_color("");
    EXPECT_FALSE(w->var_add);
    EXPECT_EQ(w->text_col()->text(), "0 0 0 1");
}

TEST_F(FieldEditor, ShowingGradientSpecs) {
    add(*window, "Rectangle");
    window->variable_box()->item(0, 10)->setText(kLinear90);
    click(*window, 0, 0);
    EXPECT_TRUE(window->linear()->isChecked() && window->linear()->isEnabled());
    EXPECT_TRUE(!window->Radial()->isChecked() && window->Radial()->isEnabled());
    EXPECT_EQ(window->ang_rad_label()->text(), "Angle");
    EXPECT_TRUE(shown(window->ang_rad_label()) && shown(window->ang_menu()) && window->ang_menu()->isEnabled());
    EXPECT_EQ(window->ang_menu()->currentText(), "90");
    EXPECT_FALSE(shown(window->ang_rad()));
    EXPECT_EQ(window->ang_rad()->text(), "90");
    EXPECT_EQ(stops(*window), (QStringList{"0 0 0 1*0.00", "1 0 0 0*1"}));
    EXPECT_EQ(window->text_color_picker()->currentText(), "Custom");
    EXPECT_EQ(window->text_col()->text(), "Gradient");
    EXPECT_EQ(window->stroke_color_picker()->currentText(), "None");
    EXPECT_FALSE(window->over_print()->isChecked());
    EXPECT_EQ(window->cell(0, 10), kLinear90);

    // Radial, with its stored radius; overprint of the set_color form read
    // up to its first ",".
    const QString radial = QString(kLinear90).replace("linear@1%radial@0", "linear@0%radial@1")
                               .replace("ang_rad@90", "ang_rad@0.5").replace("over_print@0", "over_print@1") +
                           ",None,.25,100,100,1";
    window->variable_box()->item(0, 10)->setText(radial);
    click(*window, 0, 1);
    EXPECT_TRUE(window->Radial()->isChecked() && window->Radial()->isEnabled());
    EXPECT_TRUE(!window->linear()->isChecked() && window->linear()->isEnabled());
    EXPECT_EQ(window->ang_rad_label()->text(), "Radius");
    EXPECT_TRUE(shown(window->ang_rad()) && window->ang_rad()->isEnabled());
    EXPECT_EQ(window->ang_rad()->text(), "0.5");
    EXPECT_FALSE(shown(window->ang_menu()));
    EXPECT_TRUE(window->over_print()->isChecked());
    commit(open_editor(*window));
    EXPECT_EQ(window->cell(0, 10), radial);

    // No kind: enabled with two stops, disabled with one.
    const QString none = QString(kLinear90).replace("linear@1", "linear@0");
    window->variable_box()->item(0, 10)->setText(none);
    click(*window, 0, 0);
    EXPECT_TRUE(!window->linear()->isChecked() && window->linear()->isEnabled() && window->Radial()->isEnabled());
    window->variable_box()->item(0, 10)->setText(QString(none).replace("$1 0 0 0*1", ""));
    click(*window, 0, 0);
    EXPECT_FALSE(window->linear()->isEnabled() || window->Radial()->isEnabled());
    // "LINEAR" selects the gradient form; a spec starting "radial" is a plain fill.
    window->variable_box()->item(0, 10)->setText(QString(kLinear90).replace("linear@", "LINEAR@"));
    click(*window, 0, 0);
    EXPECT_TRUE(window->linear()->isChecked());
    window->variable_box()->item(0, 10)->setText("radial@1%linear@0,None,1,100,100,0");
    click(*window, 0, 0);
    EXPECT_EQ(window->text_col()->text(), "radial@1%linear@0");
    EXPECT_EQ(window->gradient_box()->rowCount(), 0);
    EXPECT_TRUE(dialogs->shown().empty());
}

// ---- Clicks in the field table ---------------------------------------------------------------

TEST_F(FieldEditor, ClickShowsFontHeaderAndOpensTheColumnEditor) {
    Module1::fonts = {"Helvetica", "Arial"};
    Module1::font_types = {"Normal", "Bold", "Italic", "BoldItalic"};
    std::unique_ptr<variable_data> w(variable_data::create());
    add_row(*w, {"Text", "1", "2", "L", "0", "", "", "abc", "Helvetica*Bold", "10", "0 0 0 1,None,.25,100,100,0", ""});
    add_row(*w, {"h_text", "", "", "", "", "", "", "", "Nofont*Italic", "", "", ""});
    add_row(*w, {"Text", "", "", "", "", "", "", "", "Arial", "", "", ""});
    add_row(*w, {"Start Clip"});
    add_row(*w, {"H_Start Clip"});

    click(*w, 0, 1);
    EXPECT_EQ(w->crow, 0);
    EXPECT_EQ(w->font_name()->currentText(), "Helvetica");
    EXPECT_EQ(w->font_type()->currentText(), "Bold");
    EXPECT_EQ(w->cell(0, 8), "Helvetica*Bold");
    EXPECT_EQ(editing(*w), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(w->variable_header()->currentText(), "Variable");
    EXPECT_EQ(w->text_label()->text(), "e.g. ABC [Var. Field]");
    EXPECT_FALSE(w->var_add);

    click(*w, 1, 0);  // the Type cell opens nothing
    EXPECT_EQ(editing(*w).first, -1);
    EXPECT_EQ(w->variable_header()->currentText(), "Header");
    EXPECT_EQ(w->font_name()->currentIndex(), -1);
    EXPECT_EQ(w->font_type()->currentText(), "Italic");
    EXPECT_EQ(headings(*w).at(1), "X (mm)");
    EXPECT_TRUE(shown(w->vtext_align()));

    click(*w, 2, 0);
    EXPECT_EQ(w->font_name()->currentText(), "Arial");
    EXPECT_EQ(w->font_type()->currentIndex(), -1);

    // The font popups write the current row's Font cell.
    w->font_type()->setCurrentIndex(2);
    EXPECT_EQ(w->cell(2, 8), "Arial*Italic");
    w->crow = -1;
    w->font_type()->setCurrentIndex(1);
    EXPECT_EQ(w->cell(2, 8), "Arial*Italic");

    // Clip controls get no editor; a header clip row does.
    click(*w, 3, 1);
    EXPECT_EQ(editing(*w).first, -1);
    EXPECT_EQ(headings(*w).mid(0, 2), (QStringList{"Type", " "}));
    EXPECT_EQ(w->crow, 3);
    click(*w, 4, 2);
    EXPECT_EQ(editing(*w), (std::pair<int, int>{4, 2}));
}

// Typing ends with Tab or Shift+Tab as with Return: no other cell opens, so
// the If cell still goes to its dialog and a Type cell is never typed into.
TEST_F(FieldEditor, TabEndsTypingWithoutOpeningTheNextCell) {
    add_row(*window, {"Text", "1", "2", "", "", "", "", "x", "", "", "0 0 0 1,None,.25,100,100,0", "c"});
    add_row(*window, {"Start Clip"});
    const struct {
        int column;
        Qt::Key key;
        const char* typed;
    } cases[] = {{10, Qt::Key_Tab, ""}, {1, Qt::Key_Backtab, ""}, {1, Qt::Key_Tab, "7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        click(*window, 0, c.column);
        QLineEdit* e = open_editor(*window);
        ASSERT_NE(e, nullptr);
        if (*c.typed) {
            e->selectAll();
            type(e, c.typed);
        }
        QKeyEvent press(QEvent::KeyPress, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(e, &press);
        QApplication::processEvents();
        EXPECT_EQ(editing(*window).first, -1);
    }
    // What was typed stays; no other cell changed.
    EXPECT_EQ(row_cells(*window, 0),
              (QStringList{"Text", "7", "2", "", "", "", "", "x", "", "", "0 0 0 1,None,.25,100,100,0", "c"}));
    EXPECT_EQ(row_cells(*window, 1), (QStringList{"Start Clip", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(FieldEditor, AlignCodesFromThePopupsShown) {
    const struct {
        const char* type;
        int m, v, h;
        const char* code;
    } cases[] = {
        {"Text", 1, 2, 0, "CT"},     {"Text Para", 1, 2, 0, "CT"}, {"Text Kern", 2, 2, 0, "RL"},
        {"Text Fit", 2, 2, 0, "R"},  {"Variable", 0, 2, 0, "L"},   {"OPA", 1, 2, 0, "C"},
        {"Next Page", 3, 0, 0, "D"}, {"Text", -1, 2, 0, "T"},      {"Text Fit", -1, 0, 0, ""},
        {"Rectangle", 0, 1, 2, "LC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        window->variable_box()->setRowCount(0);
        add_row(*window, {c.type});
        window->mtext_align()->setCurrentIndex(c.m);
        window->vtext_align()->setCurrentIndex(c.v);
        window->htext_align()->setCurrentIndex(c.h);
        click(*window, 0, 3);
        EXPECT_EQ(window->cell(0, 3), c.code);
    }
}

TEST_F(FieldEditor, TextCellTakesFieldsFunctionsAndLongTextsInTheDialog) {
    add_row(*window, {"Text", "", "", "", "", "", "", "Dear "});
    window->field_names()->addItems({"Name", "City"});
    window->field_names()->setCurrentIndex(1);
    window->function_names()->setCurrentIndex(2);
    click(*window, 0, 7);
    EXPECT_EQ(window->cell(0, 7), "Dear [Name]");
    EXPECT_EQ(window->field_names()->currentIndex(), 0);
    EXPECT_EQ(editing(*window).first, -1);
    click(*window, 0, 5);  // another column leaves the function waiting
    EXPECT_EQ(window->function_names()->currentIndex(), 2);
    click(*window, 0, 7);
    EXPECT_EQ(window->cell(0, 7), "Dear [Name]@@trim{x}");
    EXPECT_EQ(window->function_names()->currentIndex(), 0);
    click(*window, 0, 7);
    EXPECT_EQ(editing(*window), (std::pair<int, int>{0, 7}));  // 20 characters: in place
    commit(open_editor(*window));

    // 21 characters: the "User Text" dialog; OK writes, CANCEL changes nothing.
    window->variable_box()->item(0, 7)->setText("Dear [Name]@@trim{x}!");
    dialogs->answer_window([](QDialog& d) {
        auto& u = dynamic_cast<app::get_user_input&>(d);
        EXPECT_EQ(u.input_string()->toPlainText(), "Dear [Name]@@trim{x}!");
        u.input_string()->setPlainText("Hello\n[Name]");
        u.PushButton1()->click();
        return u.result();
    });
    click(*window, 0, 7);
    EXPECT_EQ(window->cell(0, 7), "Hello\n[Name]");
    EXPECT_EQ(editing(*window).first, -1);

    // The If cell always goes to the dialog.
    dialogs->answer_window([](QDialog& d) {
        auto& u = dynamic_cast<app::get_user_input&>(d);
        u.input_string()->setPlainText("[City]=Paris");
        u.PushButton2()->click();  // CANCEL
        return u.result();
    });
    click(*window, 0, 11);
    EXPECT_EQ(window->cell(0, 11), "");
    answer_user_text("[City]=Paris");
    click(*window, 0, 11);
    EXPECT_EQ(window->cell(0, 11), "[City]=Paris");
    EXPECT_EQ(dialogs->unanswered(), 0);
}

// ---- Headings by type -------------------------------------------------------------------------

TEST_F(FieldEditor, HeadingsFollowTheClickedRowsType) {
    add_row(*window, {"text"});
    add_row(*window, {"H_QR Code"});
    add_row(*window, {"H_"});
    add_row(*window, {"Text Split"});
    add_row(*window, {"L MARK"});
    add_row(*window, {"OPA"});
    add_row(*window, {"PDF Function"});
    add_row(*window, {"Tick"});
    add_row(*window, {"Text Kern"});

    click(*window, 0, 0);
    EXPECT_EQ(headings(*window).at(5), "Max.Wd");
    click(*window, 1, 0);
    EXPECT_EQ(headings(*window).mid(5, 2), (QStringList{"Wd./Ht.", "EC (1-4)"}));
    EXPECT_TRUE(shown(window->vtext_align()) && shown(window->Label40()));
    EXPECT_EQ(window->stroke_label()->text(), "Barcode Color");
    EXPECT_EQ(window->Label12()->text(), "Background");
    const QStringList qr = headings(*window);
    click(*window, 2, 0);  // no type: headings stay, captions go back
    EXPECT_EQ(headings(*window), qr);
    EXPECT_EQ(window->stroke_label()->text(), "Stroke Color");
    EXPECT_FALSE(shown(window->Label40()) || shown(window->vtext_align()));

    Module1::pref_unit = "in";
    click(*window, 3, 4);
    EXPECT_EQ(headings(*window).mid(1, 2), (QStringList{"Bleed (in)", "Y (in)"}));
    commit(open_editor(*window));
    const QStringList split = headings(*window);
    click(*window, 4, 0);  // "L MARK": the last headings stay
    EXPECT_EQ(headings(*window), split);
    EXPECT_FALSE(shown(window->vtext_align()) || shown(window->htext_align()) || shown(window->Label40()));
    EXPECT_EQ(window->text_label()->text(), "e.g. ABC [Var. Field]");

    click(*window, 5, 0);  // "OPA": eleven headings, the twelfth kept
    EXPECT_EQ(headings(*window), (QStringList{"Type", "Side", "Top", " ", " ", "Dia", "White", "Text", "Font", "Size",
                                              "Outline", "If"}));
    EXPECT_FALSE(shown(window->vtext_align()));
    click(*window, 6, 0);
    EXPECT_EQ(headings(*window).at(8), "Zod.");
    EXPECT_EQ(window->text_label()->text(), "e.g. [filename].pdf(1)");
    click(*window, 7, 0);
    EXPECT_EQ(headings(*window).at(7), "Text~Open");
    click(*window, 8, 0);
    EXPECT_TRUE(shown(window->htext_align()) && !shown(window->vtext_align()));
    click(*window, 0, 0);
    EXPECT_TRUE(!shown(window->htext_align()) && shown(window->vtext_align()));
}

// ---- Opacity, pickers, custom colour -----------------------------------------------------------

TEST_F(FieldEditor, OpacityFieldsAndSlidersKeepInStep) {
    text_row(*window);
    window->fill_opacity()->setText("40");
    EXPECT_EQ(window->fill_opacity_slider()->value(), 40);
    EXPECT_EQ(window->cell(0, 10), "0 0 0 1,None,.25,40,100,0");
    window->stroke_opacity_slider()->setValue(65);
    EXPECT_EQ(window->stroke_opacity()->text(), "65");
    EXPECT_EQ(window->cell(0, 10), "0 0 0 1,None,.25,40,65,0");
    window->fill_opacity()->setText("");
    EXPECT_EQ(window->fill_opacity_slider()->value(), 0);
    EXPECT_EQ(window->fill_opacity()->text(), "0");
    window->fill_opacity()->setText("50");
    window->fill_opacity()->setText("abc");
    EXPECT_EQ(window->fill_opacity()->text(), "0");
    // Pasted over 100 a broken number settles on its whole part; typed one
    // character at a time over 55 it stays as typed.
    window->fill_opacity()->setText("100");
    window->fill_opacity()->setText("55.9");
    EXPECT_EQ(window->fill_opacity()->text(), "55");
    window->fill_opacity()->setText("55.");
    window->fill_opacity()->setText("55.9");
    EXPECT_EQ(window->fill_opacity()->text(), "55.9");
    EXPECT_EQ(window->fill_opacity_slider()->value(), 55);
    EXPECT_EQ(window->cell(0, 10), "0 0 0 1,None,.25,55.9,65,0");
}

TEST_F(FieldEditor, PickersAndTheCustomDialog) {
    auto w = with_colours("Gold|1-0 .2 1 0\n");
    text_row(*w);
    w->stroke_color_picker()->set_color("Red");
    EXPECT_EQ(w->stroke_col()->text(), "0 1 1 0");
    w->stroke_color_picker()->set_color("S-Gold");
    EXPECT_EQ(w->stroke_col()->text(), "S-Gold");
    w->stroke_color_picker()->set_color("None");
    EXPECT_EQ(w->stroke_col()->text(), "None");

    w->text_color_picker()->set_color("Red");
    QStringList opened_on;
    answer_cmyk({"50", "0", "0", "20"}, &opened_on);
    w->text_color_picker()->set_color("Custom");
    EXPECT_EQ(opened_on, (QStringList{"0", "100", "100", "0"}));
    EXPECT_EQ(w->text_col()->text(), ".50 0 0 .20");
    EXPECT_EQ(w->cell(0, 10), ".50 0 0 .20,None,.25,100,100,0");
    EXPECT_EQ(dialogs->shown().size(), 1u);  // one dialog for one choice

    // Cancel changes nothing but the exchange text.
    w->text_color_picker()->set_color("Red");
    answer_cmyk({});
    w->text_color_picker()->set_color("Custom");
    EXPECT_EQ(w->text_color_picker()->currentText(), "Custom");
    EXPECT_EQ(w->text_col()->text(), "0 1 1 0");
    EXPECT_EQ(w->cell(0, 10), "0 1 1 0,None,.25,100,100,0");
    EXPECT_EQ(Module1::cmyk, "");

    // While no_disp is set no dialog opens.
    w->text_color_picker()->set_color("Blue");
    w->no_disp = true;
    w->text_color_picker()->set_color("Custom");
    w->no_disp = false;
    EXPECT_EQ(Module1::cmyk, "1 1 0 0");
    EXPECT_EQ(dialogs->shown().size(), 2u);

    // A picker left with no row writes nothing.
    const QString before = w->cell(0, 10);
    w->text_color_picker()->set_color("No such colour");
    EXPECT_EQ(w->text_color_picker()->currentIndex(), -1);
    EXPECT_EQ(w->text_col()->text(), "1 1 0 0");
    EXPECT_EQ(w->cell(0, 10), before);
    EXPECT_EQ(dialogs->unanswered(), 0);
}

// ---- Typing in cells -------------------------------------------------------------------------------

TEST_F(FieldEditor, TypingKeepsAlignmentAndBarcodeCellsInStep) {
    add(*window, "Rectangle");
    QLineEdit* e = open_editor(*window);
    ASSERT_NE(e, nullptr);
    type(e, "-");
    EXPECT_EQ(window->cell(0, 1), "-");  // each keystroke reaches the cell
    EXPECT_EQ(window->mtext_align()->currentText(), "Right");
    type(e, "12");
    type(e, "\b\b\b");
    EXPECT_EQ(window->mtext_align()->currentText(), "Centre");
    type(e, "12");
    EXPECT_EQ(window->mtext_align()->currentText(), "Left");
    commit(e);
    EXPECT_EQ(window->cell(0, 1), "12");
    type_cell(*window, 0, 2, "-5");
    EXPECT_EQ(window->vtext_align()->currentText(), "Top");
    click(*window, 0, 3);
    EXPECT_EQ(window->cell(0, 3), "LT");

    // Code that writes a cell raises nothing.
    window->mtext_align()->setCurrentIndex(3);
    window->set_cell(0, 1, "-4");
    EXPECT_EQ(window->mtext_align()->currentText(), "Decimal");

    add(*window, "Data Matrix");
    commit(open_editor(*window));
    window->set_cell(1, 6, "10");
    type_cell(*window, 1, 5, "12");
    EXPECT_EQ(window->cell(1, 6), "12");
    type_cell(*window, 1, 6, "15");
    EXPECT_EQ(window->cell(1, 5), "15");
    type_cell(*window, 1, 6, "");
    type_cell(*window, 1, 5, "9");
    EXPECT_EQ(window->cell(1, 6), "");

    add(*window, "EAN 13");
    commit(open_editor(*window));
    window->set_cell(2, 9, "10,2,0");
    type_cell(*window, 2, 5, "40");
    EXPECT_EQ(window->cell(2, 9), "11,2,0");
    click(*window, 2, 5);
    e = open_editor(*window);
    e->selectAll();
    type(e, "3");
    EXPECT_EQ(window->cell(2, 9), "1,2,0");  // every keystroke keeps the size in step
    type(e, "0");
    EXPECT_EQ(window->cell(2, 9), "8,2,0");
    commit(e);
}

TEST_F(FieldEditor, TypedTextIsInTheRunSnapshotBeforeTheCellIsCommitted) {
    add(*window, "Text");
    type(open_editor(*window), "12");
    window->load_memory();
    ASSERT_EQ(window->run_settings.m_var.size(), 1u);
    EXPECT_EQ(window->run_settings.m_var[0].value(1), "12");
}

TEST_F(FieldEditor, EveryCellHasItsTopAndLeftLine) {
    add_row(*window, {"Text", "1"});
    add_row(*window, {"Text", "2"});
    window->variable_box()->resize(700, 200);
    window->variable_box()->show();
    const QImage img = window->variable_box()->viewport()->grab().toImage();
    const QRect cell = window->variable_box()->visualItemRect(window->variable_box()->item(1, 1));
    const auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 160; };
    EXPECT_TRUE(dark(cell.left(), cell.center().y()));
    EXPECT_TRUE(dark(cell.center().x(), cell.top()));
    EXPECT_FALSE(dark(cell.center().x() + 10, cell.center().y() + 3));
}

// ---- Removing, moving and clearing rows --------------------------------------------------------------

TEST_F(FieldEditor, RemovingSelectedRows) {
    for (int i = 0; i < 5; ++i) add_row(*window, {"Text", QString::number(i)});
    window->crow = 2;
    window->variable_box()->selectionModel()->select(window->variable_box()->model()->index(1, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->variable_box()->selectionModel()->select(window->variable_box()->model()->index(3, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QStringList heads = headings(*window);
    // The measuring mode goes back to "1 Point", and with no current row the
    // "Enter" boxes are unticked and disabled, also when "1 Point" was
    // selected already.
    ASSERT_EQ(window->measure_mode()->currentIndex(), 0);
    window->enter_x()->setEnabled(true);
    window->enter_x()->setChecked(true);
    const auto measuring_reset = [this] {
        EXPECT_EQ(window->measure_mode()->currentIndex(), 0);
        for (QCheckBox* b : {window->enter_x(), window->enter_y(), window->enter_a()})
            EXPECT_FALSE(b->isChecked() || b->isEnabled()) << b->objectName().toStdString();
    };
    window->PushButton2()->click();
    ASSERT_EQ(window->variable_box()->rowCount(), 3);
    EXPECT_EQ(window->cell(0, 1) + window->cell(1, 1) + window->cell(2, 1), "024");
    EXPECT_EQ(window->crow, -1);
    EXPECT_EQ(headings(*window), heads);
    measuring_reset();
    window->variable_box()->clearSelection();
    window->crow = 1;
    window->measure_mode()->setCurrentIndex(3);
    window->PushButton2()->click();
    EXPECT_EQ(window->variable_box()->rowCount(), 3);
    EXPECT_EQ(window->crow, -1);
    measuring_reset();
    window->variable_box()->selectAll();
    window->PushButton2()->click();
    EXPECT_EQ(window->variable_box()->rowCount(), 0);
}

TEST_F(FieldEditor, MovingTheCurrentRow) {
    for (int i = 0; i < 5; ++i) add_row(*window, {"Text", QString::number(i), "", "", "", "", "", "t" + QString::number(i)});
    window->crow = 2;
    window->UpDownArrows1()->down_arrow()->click();
    EXPECT_EQ(window->crow, 3);
    EXPECT_EQ(window->cell(3, 7), "t2");
    EXPECT_EQ(window->cell(2, 7), "t3");
    EXPECT_TRUE(window->variable_box()->selectionModel()->isRowSelected(3, {}));
    window->UpDownArrows1_Down();
    window->UpDownArrows1_Down();
    EXPECT_EQ(window->crow, 4);
    EXPECT_EQ(window->cell(4, 1), "2");
    window->UpDownArrows1()->up_arrow()->click();
    EXPECT_EQ(window->crow, 3);
    EXPECT_EQ(window->cell(3, 1), "2");
    window->crow = 0;
    window->UpDownArrows1_Up();
    EXPECT_EQ(window->crow, 0);
    window->crow = -1;
    window->UpDownArrows1_Up();
    window->UpDownArrows1_Down();
    EXPECT_EQ(window->crow, -1);
    EXPECT_EQ(window->cell(0, 7), "t0");
    window->crow = 3;
    window->PushButton3()->click();
    window->UpDownArrows1_Up();
    window->UpDownArrows1_Down();
    EXPECT_EQ(window->crow, -1);
}

TEST_F(FieldEditor, NewStartsAnEmptyDesign) {
    add(*window, "Text");
    commit(open_editor(*window));
    window->text_color_picker()->set_color("Red");
    window->stroke_width()->setText("3");
    window->fill_opacity()->setText("20");
    window->over_print()->setChecked(true);
    window->konstants()->setRowCount(2);
    window->stroke_label()->setText("Barcode Color");
    window->Label12()->setText("Background");
    window->layout()->setChecked(true);
    window->rows()->setText("3");
    window->cols()->setText("3");
    window->var_start()->setText("<<");
    window->var_end()->setText(">>");
    window->use_as_template()->setChecked(false);
    window->variable_type()->setCurrentIndex(4);
    Module1::pref_unit = "in";

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        window->PushButton3()->click();
        EXPECT_EQ(window->variable_box()->rowCount(), 0);
        EXPECT_EQ(window->konstants()->rowCount(), 0);
        EXPECT_EQ(headings(*window), (QStringList{"Type", "X (in)", "Y (in)", "Align", "Angle", "Kern", "Leading",
                                                  "Text", "Font", "Size", "Color", "If"}));
        EXPECT_EQ(window->text_color_picker()->currentText(), "Black");
        EXPECT_EQ(window->text_col()->text(), "0 0 0 1");
        EXPECT_EQ(window->stroke_color_picker()->currentText(), "None");
        EXPECT_EQ(window->stroke_width()->text(), ".25");
        EXPECT_EQ(window->fill_opacity()->text(), "100");
        EXPECT_EQ(window->stroke_opacity()->text(), "100");
        EXPECT_FALSE(window->over_print()->isChecked());
        EXPECT_EQ(window->stroke_label()->text(), "Stroke Color");
        EXPECT_EQ(window->Label12()->text(), "Background");
        EXPECT_EQ(window->next_page, 2);
        EXPECT_EQ(window->crow, -1);
        EXPECT_EQ(window->variable_type()->currentIndex(), 0);
        EXPECT_EQ(window->rows()->text(), "");
        EXPECT_EQ(window->cols()->text(), "");
        EXPECT_FALSE(window->layout()->isChecked());
        EXPECT_EQ(window->multiples()->text(), "1");
        EXPECT_EQ(window->group()->text(), "1");
        EXPECT_EQ(window->v_start, "<<");
        EXPECT_EQ(window->v_end, ">>");
        EXPECT_EQ(window->var_start()->text(), "<<");
        EXPECT_TRUE(window->use_as_template()->isChecked());
        EXPECT_EQ(window->pg_no()->text(), "1");
        EXPECT_FALSE(window->stroke_width()->isHidden());
    }
}

// ---- Numbering and page fields -------------------------------------------------------------------------

TEST_F(FieldEditor, StartNumberAndMinDigits) {
    window->digits()->setText("3");
    window->num_start()->setText("");
    window->digits()->setText("3");
    QString typed;
    QStringList seen;
    for (const QChar ch : QString("12345")) {
        typed += ch;
        window->num_start()->setText(typed);
        seen << window->digits()->text();
    }
    EXPECT_EQ(seen, (QStringList{"3", "3", "3", "4", "5"}));
    window->digits()->setText("6");
    window->num_start()->setText("123456");
    EXPECT_EQ(window->digits()->text(), "6");
    window->digits()->setText("R");
    window->num_start()->setText("1");
    EXPECT_EQ(window->digits()->text(), "1");
    window->digits()->setText("-2");
    window->num_start()->setText("");
    EXPECT_EQ(window->digits()->text(), "0");
    window->digits()->setText("4");
    window->num_start()->setText("x");
    EXPECT_EQ(window->digits()->text(), "4");
    window->num_start()->setText("");
    EXPECT_EQ(window->digits()->text(), "");
    for (const char* data : {"Data", "data"}) {
        window->digits()->setText("2");
        window->num_start()->setText(data);
        EXPECT_EQ(window->digits()->text(), "2") << data;
        window->num_start()->setText("1");
    }
}

TEST_F(FieldEditor, PageFieldShorthandAndTemplateSwitch) {
    const struct {
        const char* typed;
        const char* after;
    } cases[] = {{"a", "All"}, {"A", "All"}, {"o", "Odd"}, {"e", "Even"}, {"Al", "Al"}, {"a,", "a,"}, {"1", "1"}};
    for (const auto& c : cases) {
        window->pg_no()->setText(c.typed);
        EXPECT_EQ(window->pg_no()->text(), c.after) << c.typed;
    }
    // The page field's own key rule.
    window->pg_no()->setText("1,5");
    window->pg_no()->Event_KeyUp("o");
    EXPECT_EQ(window->pg_no()->text(), "Odd");

    window->pg_no()->setText("3-5");
    window->use_as_template()->setChecked(false);
    EXPECT_EQ(window->pg_no()->text(), "All");
    EXPECT_FALSE(window->pg_qty()->isHidden());
    EXPECT_TRUE(window->pg_qty()->isEnabled());
    window->pg_qty()->setVisible(false);
    window->use_as_template()->setChecked(true);
    EXPECT_EQ(window->pg_no()->text(), "1");
    EXPECT_FALSE(window->pg_qty()->isHidden());
    EXPECT_EQ(window->pg_label()->text(), "e.g. All or Even or Odd or 1,5-10,12 etc.");
}

TEST_F(FieldEditor, NumberingFieldsSelectTheirTextOnFocus) {
    for (QLineEdit* f : {window->prefix_text(), window->num_start(), window->digits(), window->pg_qty(),
                         window->qty_per_file()}) {
        f->setText("4711");
        f->deselect();
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(f, &in);
        EXPECT_EQ(f->selectedText(), "4711") << f->objectName().toStdString();
    }
    window->skip()->setText("2");
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(window->skip(), &in);
    EXPECT_EQ(window->skip()->selectedText(), "");
}

// ---- A loaded design is only shown --------------------------------------------------------------------------

TEST_F(FieldEditor, ClickingEveryRowOfALoadedDesignChangesNoCell) {
    // A design of every type, with plain, custom, spot, random and gradient
    // colours and fonts in and outside the lists.
    const QStringList types = {"Next Page", "Variable", "Text", "Text Kern", "Text Para", "Q_Paper", "Start Clip",
                               "Clip", "Image", "PDF", "QR Code", "Data Matrix", "Line", "Rectangle", "Circle",
                               "VERTEX", "OPA", "L MARK", "TOYO", "EAN 13", "PDF 417"};
    const QStringList colours = {"0 0 0 1,None,.25,100,100,0", ".50 0 0 .20,S-Gold,1,80,60,1",
                                 kLinear90, kLinear90 + ",None,.25,100,100,1", "Random,Random,2,50,50,0",
                                 "0 1 1 0,0 0 0 1,0.5,100,100", ""};
    for (int i = 0; i < types.size(); ++i) {
        const QString colour = colours.at(i % colours.size());
        add_row(*window, {i % 3 ? types.at(i) : "H_" + types.at(i), QString::number(i), "-3", "LT", "0", "5", "4",
                          "[Name] text", i % 2 ? "Courier*Bold" : "Unknown", "10", colour, i % 4 ? "" : "[a]=b"});
    }
    const QString saved = save(*window);
    std::unique_ptr<variable_data> w(variable_data::create());
    load(*w, path("job.txt"));
    QList<QStringList> loaded;
    for (int r = 0; r < w->variable_box()->rowCount(); ++r) loaded << row_cells(*w, r);
    ASSERT_EQ(loaded.size(), types.size());
    for (int r = 0; r < loaded.size(); ++r) click(*w, r, 0);
    for (int r = loaded.size() - 1; r >= 0; --r) click(*w, r, 0);
    for (int r = 0; r < loaded.size(); ++r) EXPECT_EQ(row_cells(*w, r), loaded.at(r)) << r;
    EXPECT_TRUE(dialogs->shown().size() <= 2u);  // the save and load dialogs only
    const auto table = [](const QString& file) {
        const qsizetype from = file.indexOf("variable_box~"), to = file.indexOf("|num_start~");
        return file.mid(from, to - from);
    };
    EXPECT_EQ(table(save(*w, "again.txt")), table(saved));
}

}  // namespace

// ---- How the headings look ----------------------------------------------------------------------

TEST_F(FieldEditor, HeadingsKeepOneWeightAndShowWhole) {
    add_row(*window, {"Text"});
    add_row(*window, {"Code 128"});
    click(*window, 0, 0);
    ASSERT_EQ(headings(*window).at(5), "Max.Wd");
    QHeaderView* head = window->variable_box()->horizontalHeader();
    window->variable_box()->clearSelection();
    const QImage plain = head->grab().toImage();
    // A selected row leaves every heading as it was drawn.
    window->variable_box()->selectRow(0);
    ASSERT_FALSE(window->variable_box()->selectedItems().isEmpty());
    EXPECT_EQ(head->grab().toImage(), plain);
    // Each heading of a text row fits the room its fixed column gives it.
    for (int c = 0; c < 11; ++c) {
        const QString text = headings(*window).at(c);
        QStyleOptionHeader option;
        option.initFrom(head);
        option.rect = QRect(0, 0, head->sectionSize(c), head->height());
        option.text = text;
        const QRect room = head->style()->subElementRect(QStyle::SE_HeaderLabel, &option, head);
        EXPECT_LE(head->fontMetrics().horizontalAdvance(text), room.width()) << text.toStdString();
    }
}
