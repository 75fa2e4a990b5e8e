// The "PRINT LAYOUT" tab through its controls: LAYOUT, "<>", Switch,
// registration marks, Variable Height, cut and stack, pages per set, the
// orientation list, Back, Maximum fit, the card size from a template PDF,
// and a grid set here running through the production run.

#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "platform/pdf/pdf_fixtures.h"
#include "shared/units.h"
#include "support/mouse_events.h"
#include "variable_data/run/run_fixture.h"
#include "variable_data/window/cell_hooks.h"

namespace {

// Drives the window's controls the way a user would and reads the results back as field texts, so
// formatting is checked along with values. Most tests tick LAYOUT first, write the fields, fire a
// button or its handler, then compare. The unit in Module1::pref_unit is shared static state which
// the handlers read when they run, so a test that depends on it sets it before the action.
class LayoutTest : public WindowTest {
protected:
    // The box signals a change of state, not a repeated tick, so this runs the reset just when
    // LAYOUT was cleared before. Values a test needs must be written after it, since ticking
    // resets the grid, card size, gutters and margins.
    void tick_layout() { window->layout()->setChecked(true); }

    // Writes the fields in the order of the list. setText also reaches disabled fields and emits
    // textChanged, so handlers bound to a field run here as they would for typed text.
    void set(std::initializer_list<std::pair<QLineEdit*, const char*>> fields) {
        for (const auto& [f, text] : fields) f->setText(QLatin1String(text));
    }

    // A template PDF of one page (points), with a crop box and a rotation.
    QString template_pdf(const QString& name, pdf::PdfRect media, std::optional<pdf::PdfRect> crop = {},
                         std::optional<int> rotate = {}) {
        pdftest::SrcPage page;
        page.media = media;
        page.crop = crop;
        page.rotate = rotate;
        const QString file = path(name);
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
        // does not compile in a function that returns a QString.
        EXPECT_TRUE(pdftest::make_pdf(file, {page}));
        return file;
    }

    // Gathers several fields into one list, so a single comparison covers a whole group and a
    // failure prints all its values together. The expected list must follow the same field order.
    QStringList texts(std::initializer_list<QLineEdit*> fields) {
        QStringList out;
        for (QLineEdit* f : fields) out << f->text();
        return out;
    }
};

// The values that Module1::pref_unit takes in the unit loops.
const char* const kUnits[] = {"mm", "in", "cm", "pt"};

}  // namespace

// Checks the state at opening, dirties the fields, ticks LAYOUT, then separates what the tick
// resets from what it keeps. Without the dirty values a reset that did nothing could still pass.
TEST_F(LayoutTest, TickingLayoutResetsAndEnablesTheGrid) {
    // At opening the grid is in its design state.
    EXPECT_FALSE(window->layout()->isChecked());
    EXPECT_FALSE(window->start()->isEnabled());
    // LAYOUT is cleared, yet the card width is enabled: the disabling comes from the handler that
    // runs when the tick is removed, and that has not happened yet.
    EXPECT_TRUE(window->cardx()->isEnabled());
    EXPECT_TRUE(window->auto_rotate()->isHidden());
    EXPECT_TRUE(window->max_button()->isHidden());
    EXPECT_TRUE(window->orientation()->isHidden());
    EXPECT_TRUE(window->reg_mark()->isHidden());
    EXPECT_TRUE(window->bleed()->isHidden());
    EXPECT_FALSE(window->template_button()->isHidden());
    EXPECT_EQ(window->lunits1()->text(), QStringLiteral("mm"));
    EXPECT_EQ(window->card_label1()->font().pixelSize(), 9);  // the 9-point hint

    set({{window->sheetx(), "320.00"}, {window->printx(), "310.00"}, {window->cols(), "3"},
         {window->rows(), "8"}, {window->cardx(), "90"}, {window->gutterx(), "5"}, {window->marginl(), "7"},
         {window->bleed(), "3.00"}});
    // A stale figure in the largest-gutter display, to show that ticking sets it back to 0.00.
    window->max_x()->setText("1.00");
    window->variable_height()->setChecked(true);  // its own handler writes too
    window->reg_mark()->setCurrentIndex(2);
    tick_layout();
    // The grid falls back to one card by one with an empty card size, and gutters and margins
    // become 0.00. Sheet width and bleed, checked below, keep their texts.
    EXPECT_EQ(texts({window->cols(), window->rows(), window->cardx(), window->cardy(), window->gutterx(),
                     window->guttery(), window->marginl(), window->marginb()}),
              QStringList({"1", "1", "", "", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(window->max_x()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(window->max_y()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(window->sheetx()->text(), QStringLiteral("320.00"));
    EXPECT_EQ(window->bleed()->text(), QStringLiteral("3.00"));
    EXPECT_FALSE(window->variable_height()->isChecked());
    EXPECT_FALSE(window->cut_stack()->isChecked());
    // Pages per set follows "Cut && Stack" and not LAYOUT alone, so it stays disabled after the
    // tick.
    EXPECT_FALSE(window->pg_set()->isEnabled());
    EXPECT_EQ(window->reg_mark()->currentIndex(), 2);  // ticking keeps the mark
    for (QWidget* w : std::initializer_list<QWidget*>{
             window->sheetx(), window->auto_rotate(), window->variable_height(), window->cols(), window->cardx(),
             window->gutterx(), window->bleed(), window->start(), window->colrow(), window->reg_mark(),
             window->rm_align(), window->template_button(), window->max_button(), window->cut_stack(),
             window->orient_button(), window->orientation()})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

// Gives every kind of control a value other than its default before clearing LAYOUT, so each check
// afterwards shows a real change.
TEST_F(LayoutTest, ClearingLayoutDisablesAndEmptiesTheGrid) {
    tick_layout();
    window->start()->setCurrentIndex(3);
    window->colrow()->setCurrentIndex(1);
    window->reg_mark()->setCurrentIndex(2);
    window->cols()->setText("2");
    window->rows()->setText("3");
    window->orient_button_Action();
    // 2 columns by 3 rows give 6 entries. This is an ASSERT because the later check for 0 rows
    // would prove nothing on a list that was never filled.
    ASSERT_EQ(window->orientation()->rowCount(), 6);
    window->cut_stack()->setChecked(true);
    window->layout()->setChecked(false);
    EXPECT_EQ(window->start()->currentText(), QStringLiteral("TL"));
    EXPECT_EQ(window->colrow()->currentText(), QStringLiteral("Row Wise"));
    EXPECT_EQ(window->reg_mark()->currentText(), QStringLiteral("None"));
    // QStringList(3) is three null strings, which compare equal to empty texts. The sizes are
    // emptied by the mark list going back to "None".
    EXPECT_EQ(texts({window->rm_width(), window->rm_height(), window->rm_offset()}), QStringList(3));
    EXPECT_EQ(window->orientation()->rowCount(), 0);
    EXPECT_EQ(texts({window->gutterx(), window->marginb()}), QStringList(2));
    EXPECT_EQ(window->max_x()->text(), QString());
    EXPECT_FALSE(window->cut_stack()->isChecked());
    // This box stays enabled while the rest of the grid is locked, which is why its handler has to
    // refuse the tick itself, as checked below.
    EXPECT_TRUE(window->cut_stack()->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{window->sheetx(), window->cols(), window->cardy(),
                                                       window->marginl(), window->start(), window->reg_mark(),
                                                       window->template_button(), window->max_button(),
                                                       window->orientation(), window->pg_set()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Ticking "Cut && Stack" now is undone at once.
    window->cut_stack()->setChecked(true);
    EXPECT_FALSE(window->cut_stack()->isChecked());
    EXPECT_FALSE(window->pg_set()->isEnabled());
    // Clearing with "None" already selected keeps the mark sizes.
    window->rm_width()->setText("5.00");
    tick_layout();
    // The mark list is on "None" before and after, so its index does not change, its handler does
    // not run, and the 5.00 survives.
    window->layout()->setChecked(false);
    EXPECT_EQ(window->rm_width()->text(), QStringLiteral("5.00"));
}

// Centring takes the grid's full extent from the sheet and halves the rest; the largest gutters
// come from the print size instead.
TEST_F(LayoutTest, CentringAndSwitch) {
    set({{window->sheetx(), "320"}, {window->sheety(), "450"}, {window->printx(), "310"},
         {window->printy(), "440"}, {window->cols(), "3"}, {window->rows(), "8"}, {window->cardx(), "90"},
         {window->cardy(), "50"}, {window->gutterx(), "5"}, {window->guttery(), "3"}});
    // "<>" works with LAYOUT cleared, into the disabled fields.
    window->centrebutton()->click();
    // Width: 3 × 90 + 2 × 5 = 280, and (320 - 280) / 2 = 20.00. Height: 8 × 50 + 7 × 3 = 421, and
    // (450 - 421) / 2 = 14.50.
    EXPECT_EQ(window->marginl()->text(), QStringLiteral("20.00"));
    EXPECT_EQ(window->marginb()->text(), QStringLiteral("14.50"));
    // The largest gutter that still fits the print area: (310 - 3 × 90) / 2 gaps = 20.00 across,
    // and (440 - 8 × 50) / 7 gaps = 5.71 up.
    EXPECT_EQ(window->max_x()->text(), QStringLiteral("20.00"));
    EXPECT_EQ(window->max_y()->text(), QStringLiteral("5.71"));
    window->cols()->setText("");
    window->centrebutton_Action();
    // An empty column count is taken as 0, so the extent is 0 cards plus -1 gutter, or -5, and
    // (320 + 5) / 2 = 162.50. With no gap to share out, the largest gutter is 0.00.
    EXPECT_EQ(window->marginl()->text(), QStringLiteral("162.50"));
    EXPECT_EQ(window->max_x()->text(), QStringLiteral("0.00"));
    // Switch twice gives the texts back; an empty print size moves as it is.
    window->printy()->setText("");
    window->switch_button()->click();
    // Width and height trade texts without being parsed or formatted: "450" stays "450" and does
    // not become "450.00".
    EXPECT_EQ(texts({window->sheetx(), window->sheety(), window->printx(), window->printy()}),
              QStringList({"450", "320", "", "310"}));
    window->switch_button_Action();
    EXPECT_EQ(texts({window->sheetx(), window->sheety(), window->printx(), window->printy()}),
              QStringList({"320", "450", "310", ""}));
}

// Rows 1 and 2 share the small preset and rows 3 to 5 the large one; row 0 empties the fields. The
// sizes are 2 mm and 4 mm with offsets of half that, converted and rounded to two places, so 2 mm
// is 0.0787 in and shows as 0.08.
TEST_F(LayoutTest, RegistrationMarkPresetsInEveryUnit) {
    const struct {
        const char* unit;
        const char* small_size;
        const char* small_offset;
        const char* large_size;
        const char* large_offset;
    } cases[] = {
        {"mm", "2.00", "1.00", "4.00", "2.00"},
        {"in", "0.08", "0.04", "0.16", "0.08"},
        {"cm", "0.20", "0.10", "0.40", "0.20"},
        {"pt", "5.67", "2.83", "11.34", "5.67"},
    };
    for (const auto& c : cases) {
        Module1::pref_unit = QLatin1String(c.unit);
        // Row 0 comes last, so that row 1 is a real change of index again when the next unit
        // starts; setting the index already selected would not run the handler.
        for (int row : {1, 2, 3, 4, 5, 0}) {
            // A value no preset writes, so a handler that did not run shows up as 99.
            window->rm_width()->setText("99");
            window->reg_mark()->setCurrentIndex(row);
            const bool small = row == 1 || row == 2;
            const QString size = row == 0 ? QString() : QLatin1String(small ? c.small_size : c.large_size);
            const QString offset = row == 0 ? QString() : QLatin1String(small ? c.small_offset : c.large_offset);
            EXPECT_EQ(texts({window->rm_width(), window->rm_height(), window->rm_offset()}),
                      QStringList({size, size, offset}))
                << c.unit << " " << row;
        }
    }
    // "Cut Marks" after "Outer Cut" writes the sizes again.
    Module1::pref_unit = "mm";
    window->reg_mark()->setCurrentIndex(1);
    window->rm_width()->setText("9");
    window->reg_mark()->setCurrentIndex(2);
    EXPECT_EQ(window->rm_width()->text(), QStringLiteral("2.00"));
}

// Ticking copies the sheet size into the print size and writes fixed gutters of 3 mm and a bottom
// margin of -0.5 mm in the current unit. For inches that is 0.118 and -0.0197, shown as 0.12 and
// -0.02.
TEST_F(LayoutTest, VariableHeightInEveryUnit) {
    const struct {
        const char* unit;
        const char* gutter;
        const char* margin;
    } cases[] = {{"mm", "3.00", "-0.50"}, {"in", "0.12", "-0.02"}, {"cm", "0.30", "-0.05"}, {"pt", "8.50", "-1.42"}};
    for (const auto& c : cases) {
        Module1::pref_unit = QLatin1String(c.unit);
        set({{window->sheetx(), "320.00"}, {window->sheety(), "450.00"}, {window->printx(), "1"},
             {window->printy(), "2"}});
        window->variable_height()->setChecked(true);
        EXPECT_EQ(texts({window->printx(), window->printy(), window->gutterx(), window->guttery(),
                         window->marginb()}),
                  QStringList({"320.00", "450.00", c.gutter, c.gutter, c.margin}))
            << c.unit;
        // A value typed while the box is ticked shows that clearing it neither restores the old
        // print size nor copies the sheet again. The clearing also makes the next round's tick a
        // real change.
        window->printx()->setText("7");
        window->variable_height()->setChecked(false);
        EXPECT_EQ(window->printx()->text(), QStringLiteral("7"));
    }
}

// The quantity per file is columns × rows × pages per set, worked out when the pages text changes.
TEST_F(LayoutTest, CutAndStackAndPagesPerSet) {
    tick_layout();
    window->cols()->setText("3");
    window->rows()->setText("8");
    window->cut_stack()->setChecked(true);
    EXPECT_TRUE(window->pg_set()->isEnabled());
    EXPECT_EQ(window->pg_set()->text(), QString());
    window->pg_set()->setText("1");
    // 3 × 8 × 1 = 24, and with 10 pages per set 240.
    EXPECT_EQ(window->qty_per_file()->text(), QStringLiteral("24"));
    window->pg_set()->setText("10");
    EXPECT_EQ(window->qty_per_file()->text(), QStringLiteral("240"));
    // A text that is not a positive number leaves the last quantity standing instead of writing 0
    // or emptying it.
    for (const char* t : {"0", "", "-3", "x"}) {
        window->pg_set()->setText(QLatin1String(t));
        EXPECT_EQ(window->qty_per_file()->text(), QStringLiteral("240")) << t;
    }
    // A later change of the grid does not follow.
    window->pg_set()->setText("2");
    window->cols()->setText("4");
    // 3 × 8 × 2 = 48 was written when "2" was entered. Had the column change been followed, this
    // would read 4 × 8 × 2 = 64.
    EXPECT_EQ(window->qty_per_file()->text(), QStringLiteral("48"));
    window->pg_set()->setText("abc");
    window->pg_set()->selectAll();
    // Drops the selection first, so the one found below can come from nothing but the focus
    // handler.
    window->pg_set()->deselect();
    window->pg_set_GotFocus();
    EXPECT_EQ(window->pg_set()->selectedText(), QStringLiteral("abc"));
    window->cut_stack()->setChecked(false);
    EXPECT_EQ(window->pg_set()->text(), QString());
    EXPECT_FALSE(window->pg_set()->isEnabled());
    // Clearing the box empties pages per set, but that change counts as an invalid text, so the
    // quantity keeps its last value.
    EXPECT_EQ(window->qty_per_file()->text(), QStringLiteral("48"));
}

TEST_F(LayoutTest, ClickingIntoPagesPerSetSelectsItsText) {
    // The focus that a mouse press gives selects the whole text, and the
    // press itself does not put the cursor in its place afterwards.
    window->show();
    // Qt gives keyboard focus to widgets of the active window, so without this hasFocus() would
    // stay false whatever the field did.
    QApplication::setActiveWindow(window.get());
    // The field has to be visible to take the focus, so its tab page must be the current one. It
    // must also be enabled, hence the two ticks that follow.
    window->TabPanel1()->setCurrentIndex(3);
    tick_layout();
    window->cut_stack()->setChecked(true);
    window->pg_set()->setText("12");
    // Parks the focus on another field; otherwise setFocus below would change nothing and no focus
    // event would reach pages per set.
    window->cols()->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(window->pg_set()->hasFocus());
    // The platform's press: the focus first, then the press itself.
    window->pg_set()->setFocus(Qt::MouseFocusReason);
    testsupport::click(window->pg_set(), 30, 10);
    QApplication::processEvents();
    EXPECT_TRUE(window->pg_set()->hasFocus());
    EXPECT_EQ(window->pg_set()->selectedText(), QStringLiteral("12"));
}

// Covers filling the list, editing a cell, painting a cell, and the start corner under "Back".
TEST_F(LayoutTest, OrientationListAndBack) {
    tick_layout();
    const struct {
        const char* cols;
        const char* rows;
        int count;
    } cases[] = {{"3", "2", 6}, {"2", "1.5", 3}, {"", "4", 0}, {"x", "x", 0}, {"1", "1", 1}};
    for (const auto& c : cases) {
        window->cols()->setText(QLatin1String(c.cols));
        window->rows()->setText(QLatin1String(c.rows));
        window->orient_button_Action();
        // The counts go from 6 to 3 to 0, so this also shows that each press rebuilds the list
        // instead of adding to it. It is fatal because the loop below dereferences the items.
        ASSERT_EQ(window->orientation()->rowCount(), c.count) << c.cols << "x" << c.rows;
        for (int r = 0; r < c.count; ++r) {
            EXPECT_EQ(window->orientation()->item(r, 0)->text(), QString::number(r + 1));
            EXPECT_EQ(window->orientation()->item(r, 1)->text(), QStringLiteral("0"));
        }
    }
    // Only the "Angle" cells are edited in place.
    window->cols()->setText("3");
    window->rows()->setText("2");
    window->orient_button()->click();
    // Qt's item views make an open cell editor a child of the viewport, so counting line edits
    // there tells whether a cell is being edited.
    const auto editors = [this] { return window->orientation()->viewport()->findChildren<QLineEdit*>().size(); };
    window->orientation_CellClick(1, 0);
    EXPECT_EQ(editors(), 0);
    window->orientation_CellClick(1, 1);
    EXPECT_EQ(editors(), 1);

    // Every cell is ruled along its left and top edges in black over the
    // list's own drawing, which goes on (the handler returns false).
    auto* cells = dynamic_cast<vd::window::CellDelegate*>(window->orientation()->itemDelegate());
    ASSERT_NE(cells, nullptr);
    QImage cell(60, 20, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter g(&cell);
    EXPECT_FALSE(window->orientation_CellBackgroundPaint(g, QRect(0, 0, 60, 20), 0, 1));
    // Painting has to end before the image is read back.
    g.end();
    // One point on the left edge, one on the top edge and one inside; the last must stay white, as
    // the handler may draw lines but not fill the cell.
    EXPECT_EQ(cell.pixelColor(0, 10), QColor(0, 0, 0));
    EXPECT_EQ(cell.pixelColor(30, 0), QColor(0, 0, 0));
    EXPECT_EQ(cell.pixelColor(30, 10), QColor(Qt::white));

    // "Back" mirrors the start corner and locks it.
    window->start()->setCurrentIndex(2);
    window->reverse()->setChecked(true);
    // The corner is mirrored left to right while top and bottom stay, so BL becomes BR. Clearing
    // "Back" mirrors it again and unlocks the list.
    EXPECT_EQ(window->start()->currentText(), QStringLiteral("BR"));
    EXPECT_FALSE(window->start()->isEnabled());
    window->reverse()->setChecked(false);
    EXPECT_EQ(window->start()->currentText(), QStringLiteral("BL"));
    EXPECT_TRUE(window->start()->isEnabled());
}

// Runs Maximum fit three ways in centimetres: plain, with Auto Rotate, and with Variable Height.
// Each part starts from the fields the previous one left.
TEST_F(LayoutTest, MaximumFitThroughTheControls) {
    Module1::pref_unit = "cm";
    tick_layout();
    set({{window->sheetx(), "32"}, {window->sheety(), "47.5"}, {window->printx(), "31"}, {window->printy(), "45"},
         {window->cardx(), "9"}, {window->cardy(), "5"}, {window->gutterx(), "0.3"}, {window->guttery(), "0.3"}});
    window->max_button()->click();
    // Columns: 3 × 9 + 2 × 0.3 = 27.6 fits the print width of 31, a fourth card does not. Rows: 8
    // × 5 + 7 × 0.3 = 42.1 fits 45. The margins centre this on the sheet: (32 - 27.6) / 2 = 2.20
    // and (47.5 - 42.1) / 2 = 2.70.
    EXPECT_EQ(texts({window->cols(), window->rows(), window->marginl(), window->marginb()}),
              QStringList({"3", "8", "2.20", "2.70"}));
    EXPECT_EQ(window->max_x()->text(), QStringLiteral("2.00"));
    EXPECT_EQ(window->max_y()->text(), QStringLiteral("0.71"));

    // Auto Rotate turns the sheet through "Switch".
    set({{window->sheetx(), "46"}, {window->sheety(), "32"}, {window->printx(), "45"}, {window->printy(), "31"}});
    window->auto_rotate()->setChecked(true);
    window->max_button_Action();
    // As entered, the print area of 45 × 31 holds 4 × 5 = 20 cards; turned to 31 × 45 it holds 3 ×
    // 8 = 24, so the sheet and print texts are swapped.
    EXPECT_EQ(texts({window->sheetx(), window->sheety(), window->printx(), window->printy()}),
              QStringList({"32", "46", "31", "45"}));
    EXPECT_EQ(texts({window->cols(), window->rows(), window->marginl(), window->marginb()}),
              QStringList({"3", "8", "2.20", "1.95"}));
    // Cleared so that the next part cannot turn its sheet.
    window->auto_rotate()->setChecked(false);

    // Variable Height: counted on the sheet, the sheet height follows.
    set({{window->sheetx(), "9.5"}, {window->sheety(), "9"}, {window->cardx(), "3"}, {window->cardy(), "2"}});
    window->variable_height()->setChecked(true);  // gutters 0.30, margin -0.05
    // A text no calculation yields, to show that the largest gutter is not written in this mode.
    window->max_x()->setText("keep");
    window->max_button_Action();
    // Four rows take 4 × 2 + 3 × 0.3 = 8.9. The bottom margin grows by half a gutter, -0.05 + 0.15
    // = 0.10, and the sheet height becomes 8.9 + 2 × 0.10 = 9.10, which the print height follows.
    EXPECT_EQ(texts({window->cols(), window->rows(), window->marginl(), window->marginb(), window->sheety(),
                     window->printy()}),
              QStringList({"2", "4", "1.60", "0.10", "9.10", "9.10"}));
    EXPECT_EQ(window->max_x()->text(), QStringLiteral("keep"));
    window->max_button_Action();
    // A second press is not neutral: it starts from the margin just written, so 0.10 + 0.15 = 0.25
    // and 8.9 + 2 × 0.25 = 9.40.
    EXPECT_EQ(texts({window->marginb(), window->sheety()}), QStringList({"0.25", "9.40"}));
}

// With no card size and zero gutters each further card takes no room, so the count would have no
// end. The fit must give up before it writes anything, including the turn of the sheet that Auto
// Rotate could make.
TEST_F(LayoutTest, MaximumFitWithoutAnEndLeavesTheGrid) {
    tick_layout();  // card size empty, gutters 0.00
    set({{window->sheetx(), "320"}, {window->sheety(), "450"}, {window->printx(), "310"}, {window->printy(), "440"},
         {window->cols(), "2"}, {window->rows(), "3"}, {window->marginl(), "4.00"}});
    window->auto_rotate()->setChecked(true);
    const QStringList before = texts({window->cols(), window->rows(), window->marginl(), window->marginb(),
                                      window->sheetx(), window->sheety(), window->printx(), window->printy()});
    window->max_button_Action();
    EXPECT_EQ(texts({window->cols(), window->rows(), window->marginl(), window->marginb(), window->sheetx(),
                     window->sheety(), window->printx(), window->printy()}),
              before);
    EXPECT_EQ(window->max_x()->text(), QStringLiteral("0.00"));
}

// Drops one-page templates with each box and rotation in each unit, then repeats a few against
// literal figures.
TEST_F(LayoutTest, TemplateCardSizeInEveryUnitAndRotation) {
    // Rectangles are given by two corners, in points. The card of 252 × 144 is 3.5 × 2 inches.
    const pdf::PdfRect card{0, 0, 252, 144}, sheet{0, 0, 600, 800};
    const struct {
        const char* name;
        pdf::PdfRect media;
        std::optional<pdf::PdfRect> crop;
        std::optional<int> rotate;
        // The expected size after rotation: quarter turns either way swap width and height, half
        // turns do not. A crop box wins over the media box, except in narrow.pdf, where it is just
        // 0.5 points wide and the turned media box counts.
        double w, h;  // points
    } pages[] = {
        {"media.pdf", card, {}, {}, 252, 144},
        {"r90.pdf", card, {}, 90, 144, 252},
        {"r180.pdf", card, {}, 180, 252, 144},
        {"r270.pdf", card, {}, 270, 144, 252},
        {"rm90.pdf", card, {}, -90, 144, 252},
        {"rm270.pdf", card, {}, -270, 144, 252},
        {"crop.pdf", sheet, pdf::PdfRect{36, 36, 288, 180}, {}, 252, 144},
        {"crop90.pdf", sheet, pdf::PdfRect{36, 36, 288, 180}, 90, 144, 252},
        {"narrow.pdf", sheet, pdf::PdfRect{36, 36, 36.5, 180}, -90, 800, 600},
    };
    tick_layout();
    for (const auto& p : pages) {
        const QString file = template_pdf(QLatin1String(p.name), p.media, p.crop, p.rotate);
        for (const char* unit : kUnits) {
            Module1::pref_unit = QLatin1String(unit);
            // A grid of more than one card: only the card size and the sheet change.
            window->cols()->setText("2");
            window->template_button_DropObject({file});
            // The expected text uses the program's own conversion, so this loop checks the choice
            // of box and rotation. The literal sizes after the loop check the conversion itself.
            EXPECT_EQ(window->cardx()->text(), Module1::fixed_text(Module1::pref_units(p.w), 2))
                << p.name << " " << unit;
            EXPECT_EQ(window->cardy()->text(), Module1::fixed_text(Module1::pref_units(p.h), 2))
                << p.name << " " << unit;
        }
    }
    Module1::pref_unit = "in";
    window->template_button_DropObject({path("media.pdf")});
    EXPECT_EQ(texts({window->cardx(), window->cardy()}), QStringList({"3.50", "2.00"}));
    window->template_button_DropObject({path("r90.pdf")});
    EXPECT_EQ(texts({window->cardx(), window->cardy()}), QStringList({"2.00", "3.50"}));
    Module1::pref_unit = "pt";
    window->template_button_DropObject({path("media.pdf")});
    EXPECT_EQ(texts({window->cardx(), window->cardy()}), QStringList({"252.00", "144.00"}));
    // Only page 1 counts, whatever the later pages are.
    pdftest::SrcPage first, later;
    first.media = {0, 0, 200, 100};
    later.media = {0, 0, 800, 900};
    later.rotate = 90;
    ASSERT_TRUE(pdftest::make_pdf(path("pages.pdf"), {first, later, later}));
    window->template_button_DropObject({path("pages.pdf")});
    EXPECT_EQ(texts({window->cardx(), window->cardy()}), QStringList({"200.00", "100.00"}));
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// After a drop, a grid of exactly "1" by "1" is filled by Maximum fit, while any other grid here
// keeps its counts and has the sheet and print sizes built around it.
TEST_F(LayoutTest, TemplateDropCompletesTheLayout) {
    Module1::pref_unit = "in";
    const QString file = template_pdf("card.pdf", {0, 0, 252, 144});
    tick_layout();
    // Sheet and print set, one card by one: Maximum fit.
    set({{window->sheetx(), "13"}, {window->sheety(), "19"}, {window->printx(), "12.5"}, {window->printy(), "18.5"},
         {window->gutterx(), "0.25"}, {window->guttery(), "0.25"}});
    window->template_button_DropObject({file});
    // 3 × 3.5 + 2 × 0.25 = 11 fits 12.5 and leaves (13 - 11) / 2 = 1.00. 8 × 2 + 7 × 0.25 = 17.75
    // fits 18.5 and leaves 0.625, shown as 0.63.
    EXPECT_EQ(texts({window->cols(), window->rows(), window->marginl(), window->marginb()}),
              QStringList({"3", "8", "1.00", "0.63"}));
    // A grid of 2 × 3: the sheet made of the cards.
    set({{window->cols(), "2"}, {window->rows(), "3"}, {window->marginl(), "0.5"}, {window->marginb(), "0.5"}});
    window->template_button_DropObject({file});
    // Cards, gutters and both margins: 2 × 3.5 + 0.25 + 2 × 0.5 = 8.25 across and 3 × 2 + 2 × 0.25
    // + 2 × 0.5 = 7.50 up.
    EXPECT_EQ(texts({window->sheetx(), window->printx(), window->sheety(), window->printy()}),
              QStringList({"8.25", "8.25", "7.50", "7.50"}));
    EXPECT_EQ(texts({window->marginl(), window->marginb()}), QStringList({"0.5", "0.5"}));
    // The margins clear the registration marks first.
    set({{window->rm_offset(), "0.25"}, {window->rm_width(), "0.5"}, {window->marginl(), "0.2"}});
    window->template_button_DropObject({file});
    // The margin of 0.2 is raised to 0.50 before the sheet is measured, so the width comes out at
    // 8.25 again and not at 7.65.
    EXPECT_EQ(window->marginl()->text(), QStringLiteral("0.50"));
    EXPECT_EQ(window->sheetx()->text(), QStringLiteral("8.25"));
    // "01" rows is not "1": the sheet-from-grid branch.
    set({{window->cols(), "1"}, {window->rows(), "01"}, {window->rm_offset(), ""}, {window->rm_width(), ""},
         {window->marginl(), "0"}, {window->marginb(), "0"}, {window->gutterx(), "0"}, {window->guttery(), "0"}});
    window->template_button_DropObject({file});
    // The counts are compared as text. One card with no gutters or margins makes the sheet the
    // size of the card.
    EXPECT_EQ(texts({window->cols(), window->sheetx(), window->sheety()}), QStringList({"1", "3.50", "2.00"}));
    // Several files: the first is read.
    const QString other = template_pdf("other.pdf", {0, 0, 72, 72});
    window->template_button_DropObject({other, file});
    EXPECT_EQ(window->cardx()->text(), QStringLiteral("1.00"));
    // A file whose name does not end in "pdf" is ignored.
    window->template_button_DropObject({path("card.txt")});
    EXPECT_EQ(window->cardx()->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// Unlike a drop, a click goes on to Maximum whatever the grid says. The upper-case file name also
// shows that the ending is matched without regard to case.
TEST_F(LayoutTest, TemplateClickAlwaysRunsMaximum) {
    Module1::pref_unit = "mm";
    const QString file = template_pdf("CARD.PDF", {0, 0, 252, 144});
    // Only while LAYOUT is ticked.
    window->template_button_Action();
    // Nothing was shown, so the handler returns before it opens the dialog.
    EXPECT_TRUE(dialogs->shown().empty());
    tick_layout();
    dialogs->answer_file(file);
    window->template_button_Action();
    // Without a desktop folder the dialog opens in the home folder.
    EXPECT_EQ(dialogs->shown().back().start, QDir::homePath());
    // 252 points are 3.5 inches or 88.90 mm, and 144 points are 2 inches or 50.80 mm.
    EXPECT_EQ(texts({window->cardx(), window->cardy()}), QStringList({"88.90", "50.80"}));
    // The sheet fields are empty, so no card fits: Maximum wrote 0 × 0.
    EXPECT_EQ(texts({window->cols(), window->rows()}), QStringList({"0", "0"}));
    // A chosen file that is no PDF keeps the card size and still runs Maximum.
    window->cols()->setText("5");
    testsupport::write_file(path("notes.txt"), "x");
    dialogs->answer_file(path("notes.txt"));
    window->template_button_Action();
    EXPECT_EQ(window->cardx()->text(), QStringLiteral("88.90"));
    EXPECT_EQ(window->cols()->text(), QStringLiteral("0"));
    // A cancelled dialog changes nothing.
    window->cols()->setText("5");
    // No answer was queued for this dialog, which makes it count as cancelled; 5 columns are left,
    // so Maximum did not run.
    window->template_button_Action();
    EXPECT_EQ(window->cols()->text(), QStringLiteral("5"));
}

// Each file ends in "pdf" but gives no page size: one encrypted, one plain text, one without pages
// and one that does not exist. Each is tried by drop and by click.
TEST_F(LayoutTest, UnreadableTemplatesWriteNoField) {
    const QString locked = path("locked.pdf");
    ASSERT_TRUE(pdftest::make_encrypted(locked, true));
    const QString fake = path("fake.pdf");
    testsupport::write_file(fake, "not a PDF");
    const QString empty = path("empty.pdf");
    ASSERT_TRUE(pdftest::make_pdf(empty, {}));
    tick_layout();
    set({{window->cardx(), "11"}, {window->cardy(), "22"}, {window->sheetx(), "100"}, {window->sheety(), "100"},
         {window->printx(), "100"}, {window->printy(), "100"}, {window->cols(), "2"}});
    // The fields would give away a wrong continuation: Maximum would write 9 columns for cards of
    // 11 on 100, and building the sheet from the grid would write a width of 22.
    for (const QString& f : {locked, fake, empty, path("missing.pdf")}) {
        dialogs->clear();
        window->template_button_DropObject({f});
        dialogs->answer_file(f);
        window->template_button_Action();
        // Two equal messages, one from the drop and one from the click. Clearing the dialogs at
        // the top of each round keeps the count per file.
        EXPECT_EQ(dialogs->messages(), QStringList(2, QStringLiteral("Unable to read ") + QFileInfo(f).fileName()))
            << f.toStdString();
        EXPECT_EQ(texts({window->cardx(), window->cardy(), window->cols(), window->sheetx()}),
                  QStringList({"11", "22", "2", "100"}))
            << f.toStdString();
    }
}

// The caption is green while a usable file hovers, red for others and black at rest. The hovering
// names belong to files that were not created, so the name alone decides.
TEST_F(LayoutTest, TemplateDragLook) {
    const auto colour = [this] { return window->template_caption_colour(); };
    window->template_button_DragOver({path("a.pdf")});
    EXPECT_EQ(colour(), QColor(0, 0, 0));  // LAYOUT cleared: no change
    tick_layout();
    window->template_button_DragOver({path("a.PDF")});
    EXPECT_EQ(colour(), QColor(0, 255, 0));
    window->template_button_DragExit();
    EXPECT_EQ(colour(), QColor(0, 0, 0));
    window->template_button_DragOver({path("a.txt"), path("b.pdf")});
    // The first name decides, as it does for a drop: the PDF in second place does not turn the
    // caption green.
    EXPECT_EQ(colour(), QColor(255, 0, 0));
    // A dropped file that is no PDF leaves the drag's colour.
    window->template_button_DropObject({path("a.txt")});
    EXPECT_EQ(colour(), QColor(255, 0, 0));
    // A template taken turns it black.
    const QString file = template_pdf("card.pdf", {0, 0, 100, 100});
    window->template_button_DragOver({file});
    window->template_button_DropObject({file});
    EXPECT_EQ(colour(), QColor(0, 0, 0));
}

// Carries a grid from the layout tab into a real output file and measures where the card texts
// land.
TEST_F(LayoutTest, AGridSetHereRunsThroughTheProductionRun) {
    using namespace runtest;
    const QString folder = home.path() + QStringLiteral("/job");
    QDir().mkpath(folder);
    const QString tpl = folder + QStringLiteral("/card.pdf");
    // Template sizes are in points; kMm converts from millimetres, giving a card of 40 × 30 mm.
    ASSERT_TRUE(make_template(tpl, {QSizeF(40 * kMm, 30 * kMm)}));
    window->place_template()->setChecked(true);
    tick_layout();
    set({{window->sheetx(), "100"}, {window->sheety(), "80"}, {window->printx(), "100"}, {window->printy(), "80"},
         {window->gutterx(), "4"}, {window->guttery(), "4"}});
    // The template gives the card size, and Maximum the grid.
    window->template_button_DropObject({tpl});
    // 2 × 40 + 4 = 84 leaves (100 - 84) / 2 = 8.00, and 2 × 30 + 4 = 64 leaves (80 - 64) / 2 =
    // 8.00. A third card fits neither way. Fatal, because the positions below rest on these
    // numbers.
    ASSERT_EQ(texts({window->cardx(), window->cardy(), window->cols(), window->rows(), window->marginl(),
                     window->marginb()}),
              QStringList({"40.00", "30.00", "2", "2", "8.00", "8.00"}));
    // The card number in the text makes each card's word different, C1 to C4, so every position
    // can be told apart. The text sits 5 mm in from the card's left and bottom edges.
    add_row(*window, text_row(QStringLiteral("C[$card]"), "5", "5"));
    // Four cards fill the 2 × 2 grid exactly, hence the single page checked below.
    window->pg_qty()->setText("4");
    window->action_button_DropObject({tpl});
    ASSERT_TRUE(window->wait_for_run(60000));
    // The timer's handler is called by hand once the run has ended, and the closing message is
    // checked after it.
    window->thread_timer_Action();
    ASSERT_EQ(dialogs->messages(), QStringList{QStringLiteral("card_variable.pdf created.")});
    const QString out = folder + QStringLiteral("/card_variable.pdf");
    ASSERT_TRUE(testsupport::qpdf_check(out));
    ASSERT_EQ(testsupport::page_count(out), 1);
    EXPECT_NEAR(page_size(out, 1).width(), 100 * kMm, 0.01);
    EXPECT_NEAR(page_size(out, 1).height(), 80 * kMm, 0.01);
    // Cards from the top left, row by row: 8 mm margins, 44 mm and 34 mm apart.
    const std::map<QString, std::pair<int, int>> expected = {
        {"C1", {0, 1}}, {"C2", {1, 1}}, {"C3", {0, 0}}, {"C4", {1, 0}}};
    int found = 0;
    for (const Word& w : words(out, 1)) {
        if (!expected.count(w.text)) continue;
        ++found;
        const auto [col, row] = expected.at(w.text);
        // For C4 in column 1, row 0 this expects 8 + 44 + 5 = 57 mm from the left and 8 + 0 + 5 =
        // 13 mm from the bottom; for C1 it is 13 and 47.
        EXPECT_NEAR(w.box.left() / kMm, 8 + col * 44 + 5, 1.0) << w.text.toStdString();
        // The box's lower edge (y up), a descent below the baseline.
        EXPECT_NEAR(w.box.top() / kMm, 8 + row * 34 + 5, 1.0) << w.text.toStdString();
    }
    // The loop passes over words it does not know, so without this count a sheet with missing or
    // doubled cards could still pass.
    EXPECT_EQ(found, 4);
}
