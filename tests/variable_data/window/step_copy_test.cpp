// "++" through the button: the row at crow shown with the step copy's
// headings and editors, the stepped copies appended and selected, crow and
// var_add afterwards, and the step text moving on between presses.

#include "field_fixture.h"

#include <QItemSelectionModel>

namespace {

// Tests the "++" button by loading field rows into the window, selecting some, writing a step text
// and clicking, then comparing the table, the selection, crow and the step text with fixed values.
// The step text reads as x step, y step, then an optional reference number and an optional target
// number. A press handles two separate sets of rows: the selected ones are copied to the end,
// while the row at crow is the one whose headings and editors are shown. Tests therefore set crow
// and the selection separately, after adding rows and before pressing.
class StepCopyTest : public FieldTest {
protected:
    // A row of twelve cells.
    void put(const QString& type, const QString& x, const QString& y, const QString& text,
             const QString& font = "Arial*Bold", const QString& colour = "0 0 0 1,None,.25,100,100,0") {
        // The checks below address these cells by index: x is 1, y is 2, the text 7, the font 8
        // and the colour list 10.
        add_row(*window, {type, x, y, "LB", "0", "5", "4", text, font, "10", colour, ""});
    }
    // Clears the old selection first, so the list given is the whole selection afterwards and an
    // empty list leaves no row selected.
    void select_rows(std::initializer_list<int> rows) {
        QItemSelectionModel* s = window->variable_box()->selectionModel();
        s->clearSelection();
        for (int r : rows)
            s->select(window->variable_box()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Scans from the top row down, so the result is in ascending order whatever order the rows
    // were selected in.
    std::vector<int> selected() {
        std::vector<int> out;
        for (int r = 0; r < window->variable_box()->rowCount(); ++r)
            if (window->variable_box()->selectionModel()->isRowSelected(r, QModelIndex())) out.push_back(r);
        return out;
    }
    // Overwrites the step text before clicking. A test that wants to go on from the text the last
    // press left must click PushButton4 directly instead.
    void press(const QString& step) {
        window->xy_step()->setText(step);
        window->PushButton4()->click();
    }
};

TEST_F(StepCopyTest, ControlsAtCreation) {
    EXPECT_EQ(window->PushButton4()->text(), "++");
    EXPECT_EQ(window->xy_step()->text(), "0,0");
    // alignment() also carries vertical flags, so the right-hand bit is tested alone rather than
    // the whole value compared.
    EXPECT_TRUE(window->xy_step()->alignment() & Qt::AlignRight);
}

TEST_F(StepCopyTest, SelectedRowsAreCopiedToTheEndAndBecomeTheSelection) {
    for (int i = 0; i < 5; ++i) put("Text", QString::number(10 * i), "5", QStringLiteral("[%1]").arg(i));
    // crow is one of the two selected rows here, yet row 1 must be copied as well: the selection
    // decides what is copied.
    window->crow = 3;
    select_rows({1, 3});
    press("2.5,-1,1");
    ASSERT_EQ(window->variable_box()->rowCount(), 7);
    // Row 1 held x 10, y 5 and "[1]". The step gives 10 + 2.5 = "12.50" and 5 - 1 = "4", so a
    // fraction is written with two decimals and a whole number with none.
    EXPECT_EQ(row_cells(*window, 5),
              (QStringList{"Text", "12.50", "4", "LB", "0", "5", "4", "[2]", "Arial*Bold", "10",
                           "0 0 0 1,None,.25,100,100,0", ""}));
    EXPECT_EQ(row_cells(*window, 6)[1], "32.50");
    // The step text names reference 1, so "[1]" became "[2]" in the other copy while "[3]" passes
    // through unchanged.
    EXPECT_EQ(row_cells(*window, 6)[7], "[3]");
    EXPECT_EQ(selected(), (std::vector<int>{5, 6}));
    // crow ends on the last of the copies, and the table's current row must agree with it.
    EXPECT_EQ(window->crow, 6);
    EXPECT_EQ(window->variable_box()->currentRow(), 6);
    EXPECT_FALSE(window->var_add);
    // Two rows were copied, but the reference number goes up by one for the press, from 1 to 2.
    EXPECT_EQ(window->xy_step()->text(), "2.5,-1,2");
    // The rows copied from are unchanged.
    EXPECT_EQ(row_cells(*window, 1)[1], "10");
}

TEST_F(StepCopyTest, RepeatedPressesLayOutASeries) {
    put("Text", "10", "10", "[1]");
    window->crow = 0;
    select_rows({0});
    press("0,20,1");
    // Clicked without setting the text, so these presses use "0,20,2" and then "0,20,3". Each
    // works on the copy before it, because a press leaves its copy as the selection.
    window->PushButton4()->click();
    window->PushButton4()->click();
    ASSERT_EQ(window->variable_box()->rowCount(), 4);
    for (int r = 1; r < 4; ++r) {
        // y runs 30, 50, 70 for rows 1 to 3, and the references run [2], [3], [4].
        EXPECT_EQ(window->cell(r, 2), QString::number(10 + 20 * r)) << r;
        EXPECT_EQ(window->cell(r, 7), QStringLiteral("[%1]").arg(r + 1)) << r;
    }
    EXPECT_EQ(window->xy_step()->text(), "0,20,4");
    EXPECT_EQ(selected(), std::vector<int>{3});
    EXPECT_EQ(window->crow, 3);

    // With a target number every press replaces the same reference.
    window->set_cell(3, 7, "[3] [3]");
    // Row 3 is still selected. Its copy, row 4, has both occurrences of [3] turned into [7]; the
    // second press copies row 4, which holds no [3] any more, so row 5 is the same.
    press("0,0,3,7");
    window->PushButton4()->click();
    EXPECT_EQ(window->cell(4, 7), "[7] [7]");
    EXPECT_EQ(window->cell(5, 7), "[7] [7]");
    EXPECT_EQ(window->xy_step()->text(), "0,0,3,7");
}

TEST_F(StepCopyTest, NothingSelected) {
    put("Text", "1", "1", "[4]");
    put("Text", "2", "2", "[4]");
    window->crow = 1;
    select_rows({});
    press("0,0,4");
    EXPECT_EQ(window->variable_box()->rowCount(), 2);
    // The reference number moves on even though there was nothing to copy.
    EXPECT_EQ(window->xy_step()->text(), "0,0,5");
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(window->crow, 1);  // no copy: crow keeps its row
    EXPECT_FALSE(window->var_add);
}

TEST_F(StepCopyTest, NoFieldRowSelectedSkipsTheDisplayButStillCopies) {
    put("Text Random", "1", "1", "[1]");
    const QStringList before = headings(*window);
    // These are set to values the display step would change: for a "Text Random" row it shows
    // vtext_align and rewrites the example label. Finding them untouched proves the step was
    // skipped.
    window->vtext_align()->setVisible(false);
    window->text_label()->setText("untouched");
    // Adding a row must not select it as the field row, otherwise the test would no longer cover
    // the case without one.
    ASSERT_EQ(window->crow, -1);
    select_rows({0});
    // Two numbers are enough. Without a reference number the text is left alone and only the
    // position steps, here x from 1 to 2.
    press("1,0");
    EXPECT_EQ(headings(*window), before);
    EXPECT_EQ(window->text_label()->text(), "untouched");
    EXPECT_TRUE(window->vtext_align()->isHidden());
    ASSERT_EQ(window->variable_box()->rowCount(), 2);
    EXPECT_EQ(window->cell(1, 1), "2");
    EXPECT_EQ(window->crow, 1);
    EXPECT_FALSE(window->var_add);

    // A crow past the end (rows removed since) is skipped the same way.
    window->crow = 9;
    select_rows({});
    press("0,0");
    // With no copy made, the out-of-range value is kept as it is, neither clamped nor reset to -1.
    EXPECT_EQ(window->crow, 9);
    EXPECT_FALSE(window->var_add);
}

// Runs one press per field type against a table of expected headings, labels and visible editors.
// The types are spelt in mixed case, such as "H_Text Kern" and "h_Text Circle", and both spellings
// must show htext_align.
TEST_F(StepCopyTest, TheRowAtCrowIsShownWithTheStepCopysHeadingsAndEditors) {
    const struct {
        const char* type;
        bool vtext, htext, label40;
        const char* stroke;
        const char* text_colour;
        const char* example;
        const char* heading6;  // column 6, or nullptr: headings left as they were
    } cases[] = {
        {"Text", true, false, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", "Leading"},
        {"H_Text Kern", false, true, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", "Leading"},
        {"text fit", false, false, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", "Leading"},
        {"h_Text Circle", false, true, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", "Dir,Ang"},
        {"Text Split", false, true, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", "Leading"},
        {"Text Swing", false, true, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", "Ang.Var"},
        {"Text Random", true, true, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", "Height"},
        {"Image", true, false, false, "Stroke Color", "Text Color", "e.g. [filename].jpg", "Height"},
        {"PDF Function", true, false, false, "Stroke Color", "Text Color", "e.g. [filename].pdf(1)", "Height"},
        {"QR Code", true, false, true, "Barcode Color", "Background", "e.g. ABC [Var. Field]", "EC (1-4)"},
        {"Code 39", true, false, true, "Barcode Color", "Background", "e.g. ABC [Var. Field]", "Height"},
        {"OPA", false, false, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", "White"},
        {"Variable", false, false, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", " "},
        {"L MARK", false, false, false, "Stroke Color", "Text Color", "e.g. ABC [Var. Field]", nullptr},
    };
    // Set to inches so that the column 2 heading can be checked as "Y (in)".
    Module1::pref_unit = "in";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Drops the row and the copy of the previous case, so the row under test is row 0 again.
        window->variable_box()->setRowCount(0);
        // Placeholder letters make an untouched heading recognisable: column 6 still reads "g"
        // after "L MARK".
        window->variable_box()->setHorizontalHeaderLabels({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
        // Everything starts shown, so a false in the table is met only if the press really hides
        // the control.
        for (QWidget* w : std::initializer_list<QWidget*>{window->vtext_align(), window->htext_align(), window->Label40()})
            w->setVisible(true);
        put(c.type, "1", "2", "x", "Times*Bold", "1 0 0 0,None,.5,80,100,0");
        window->crow = 0;
        select_rows({0});
        press("0,0");
        const QStringList h = headings(*window);
        if (c.heading6) {
            EXPECT_EQ(h.at(6), c.heading6);
            if (QString(c.type) != "OPA" && QString(c.type) != "Variable") EXPECT_EQ(h.at(2), "Y (in)");
        } else {
            EXPECT_EQ(h.at(6), "g");
        }
        // isHidden() reports explicit hiding only. isVisible() would also be false while a parent
        // is not on screen.
        EXPECT_EQ(!window->vtext_align()->isHidden(), c.vtext);
        EXPECT_EQ(!window->htext_align()->isHidden(), c.htext);
        EXPECT_EQ(!window->Label40()->isHidden(), c.label40);
        EXPECT_EQ(window->stroke_label()->text(), c.stroke);
        EXPECT_EQ(window->Label12()->text(), c.text_colour);
        EXPECT_EQ(window->text_label()->text(), c.example);
        // The font cell "Times*Bold" is split at the star into family and style, and the width .5
        // is the third part of the colour cell.
        EXPECT_EQ(window->font_name()->currentText(), "Times");
        EXPECT_EQ(window->font_type()->currentText(), "Bold");
        EXPECT_EQ(window->stroke_width()->text(), ".5");
        // Filling the controls wrote nothing back into the rows.
        EXPECT_EQ(window->cell(0, 10), "1 0 0 0,None,.5,80,100,0");
        EXPECT_EQ(window->cell(1, 10), "1 0 0 0,None,.5,80,100,0");
        EXPECT_EQ(window->cell(1, 8), "Times*Bold");
        EXPECT_FALSE(window->var_add);
    }
}

TEST_F(StepCopyTest, FontsNotListedAndMarkersInTheExample) {
    window->var_start()->setText("{");
    put("Text", "1", "1", "x", "Unknown Family");
    window->crow = 0;
    select_rows({0});
    press("0,0");
    // An index of -1 means the box has no current item. Neither box may fall back to its first
    // entry for a font that is not listed.
    EXPECT_EQ(window->font_name()->currentIndex(), -1);
    EXPECT_EQ(window->font_type()->currentIndex(), -1);
    // Only the start marker was changed, yet the example closes with the matching brace.
    EXPECT_EQ(window->text_label()->text(), "e.g. ABC {Var. Field}");
    // Had the emptied font boxes been written back, the unlisted name would be lost from the row
    // and its copy.
    EXPECT_EQ(window->cell(0, 8), "Unknown Family");
    EXPECT_EQ(window->cell(1, 8), "Unknown Family");
}

TEST_F(StepCopyTest, StartClipGivesElevenHeadingsAndTheTwelfthStays) {
    put("Start Clip", "", "", "");
    // The twelfth label is set by hand because the press supplies eleven headings for this type,
    // and "If?" must survive it.
    window->variable_box()->setHorizontalHeaderLabels({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "If?"});
    window->crow = 0;
    select_rows({0});
    press("0,0");
    EXPECT_EQ(headings(*window),
              (QStringList{"Type", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "If?"}));
    // Blank x and y cells do not keep the row from being copied.
    EXPECT_EQ(window->variable_box()->rowCount(), 2);
}

}  // namespace
