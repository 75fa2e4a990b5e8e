// The "VIEW TEMPLATE" tab of the variable-data window: the panel in its
// place, the "Enter" boxes writing the selected field row, and the preview's
// document closed by a run's start and by the layout template.

#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QFileInfo>
#include <QMouseEvent>

#include "platform/pdf/pdf_fixtures.h"
#include "support/mouse_events.h"
#include "support/qstring_print.h"

namespace {

// Tests the template preview tab inside the whole window: its layout and opening state, mouse
// clicks that turn into field cells, and the events that close or reset the loaded document. A
// test writes a small PDF, hands it to the panel by drop or by dialog, and then clicks on the
// canvas or starts another action. The field row at crow links the two sides, since the preview's
// measurements go into that row. The sizes are A4 in points: 595.276 / 72 × 25.4 is 210 mm, and
// 841.89 gives 297 mm.
constexpr double kA4w = 595.276, kA4h = 841.89;

class ViewTemplateTest : public WindowTest {
protected:
    // Writes a PDF of two equal A4 pages into the test's folder and returns its full path. The
    // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    QString a4(const QString& name = QStringLiteral("a4.pdf")) {
        pdftest::SrcPage page;
        page.media = {0, 0, kA4w, kA4h};
        const QString file = path(name);
        EXPECT_TRUE(pdftest::make_pdf(file, {page, page}));
        return file;
    }

    // The position is in canvas pixels from the top left, while the expected cells count from the
    // bottom left of the page.
    void click(int x, int y) { testsupport::click(window->pdf_canvas(), x, y); }
};

}  // namespace

TEST_F(ViewTemplateTest, ThePanelIsTheSecondTab) {
    QTabWidget* tabs = window->TabPanel1();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("VARIABLE SETTING"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("VIEW TEMPLATE"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("SELECT / VIEW DATA"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("PRINT LAYOUT"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    // indexOf() knows only the pages themselves and gives -1 for other widgets, so this also
    // proves that the preview is a direct child of its page.
    EXPECT_EQ(tabs->indexOf(window->preview()->parentWidget()), 1);
    // The run controls stand on the pages they were made for.
    EXPECT_EQ(tabs->indexOf(window->filter()->parentWidget()), 0);
    EXPECT_EQ(tabs->indexOf(window->cols()->parentWidget()), 3);
    // Accessors of the panel's controls.
    EXPECT_EQ(window->pdf_canvas(), window->preview()->pdf_canvas());
    EXPECT_EQ(window->measure_mode(), window->preview()->measure_mode());
    EXPECT_EQ(window->frame(3), window->preview()->frame(3));
    EXPECT_EQ(window->preview()->place(window->pdf_canvas()), QRect(60, 67, 320, 460));
    EXPECT_EQ(window->preview()->place(window->pdf_view_button()), QRect(434, 143, 396, 78));
}

TEST_F(ViewTemplateTest, OpenStateInEveryUnit) {
    for (const char* unit : {"mm", "in", "cm", "pt"}) {
        Module1::pref_unit = QLatin1String(unit);
        // The unit must be set before the window is created anew, because the labels are checked
        // without any later refresh.
        window.reset(variable_data::create());
        EXPECT_EQ(window->unit_label()->text(), QStringLiteral("Units : ") + QLatin1String(unit));
        EXPECT_EQ(window->lunits2()->text(), QLatin1String(unit));
        EXPECT_EQ(window->measure_mode()->currentIndex(), 0);
        EXPECT_EQ(window->Label6()->text(), QStringLiteral("Point"));
        EXPECT_EQ(window->enter_x()->text(), QStringLiteral("Enter X,Y"));
        for (QCheckBox* b : {window->enter_x(), window->enter_y(), window->enter_a()}) {
            EXPECT_FALSE(b->isChecked());
            EXPECT_FALSE(b->isEnabled());
        }
        EXPECT_EQ(window->anchor()->currentText(), QStringLiteral("Bottom Left"));
        EXPECT_FALSE(window->anchor()->isEnabled());
        EXPECT_TRUE(window->live()->isChecked());
        EXPECT_EQ(window->preview()->cmax_w, 320);
        EXPECT_EQ(window->preview()->z_value, 1.0);
        EXPECT_FALSE(window->preview()->viewing());
        EXPECT_EQ(window->preview()->c_point, 1);
        // Created hidden.
        EXPECT_TRUE(window->copy_color()->isHidden());
        EXPECT_TRUE(window->copied_color()->isHidden());
        EXPECT_TRUE(window->PushButton8()->isHidden());
        EXPECT_FALSE(window->pdf_view_button()->isHidden());
    }
}

TEST_F(ViewTemplateTest, EnterBoxesWriteTheSelectedFieldRow) {
    // Two rows, so that a write to the wrong one shows up: crow names row 1 and row 0 must keep
    // its values.
    add_row(*window, {"Text", "1", "2", "L", "0", "", "", "a"});
    add_row(*window, {"Text", "3", "4", "L", "0", "", "", "b"});
    window->crow = 1;
    window->measure_mode_Change();  // what "+" does after adding a row
    EXPECT_TRUE(window->enter_x()->isChecked());
    EXPECT_TRUE(window->enter_x()->isEnabled());
    window->preview()->pdf_view_button_DropObject({a4()});
    ASSERT_TRUE(window->preview()->viewing());
    // Bottom left, mm, 1240 × 1753 on a 320 × 452 canvas.
    click(80, 100);
    // x 80 of 320 is pixel 310 of 1240, and at 150 pixels per inch that is 52.49 mm. y 100 of 452
    // is 387.8 pixels down, leaving 1365.2 of 1753 below it, or 231.17 mm.
    EXPECT_EQ(window->cell(1, 1), QStringLiteral("52.49"));
    EXPECT_EQ(window->cell(1, 2), QStringLiteral("231.17"));
    EXPECT_EQ(window->cell(0, 1), QStringLiteral("1"));
    // "Ang & Dist.": Angle into cell 4, the distance into Max.Wd (cell 5).
    window->measure_mode()->setCurrentIndex(3);
    window->enter_a()->setChecked(true);
    // The second click is straight above the first, which gives the angle "090.0" in cell 4.
    click(80, 300);
    click(80, 100);
    EXPECT_EQ(window->cell(1, 4), QStringLiteral("090.0"));
    EXPECT_EQ(window->cell(1, 5), window->py_3()->text());
    // In this mode the clicks leave the X written earlier alone.
    EXPECT_EQ(window->cell(1, 1), QStringLiteral("52.49"));
    // "Distance": the vertical distance into Leading (cell 6).
    window->measure_mode()->setCurrentIndex(2);
    window->enter_a()->setChecked(true);
    click(80, 300);
    // The clicks are 80 pixels apart across and 200 down, so the two distances differ and a swap
    // of the cells would be noticed.
    click(160, 100);
    EXPECT_EQ(window->cell(1, 6), window->py_3()->text());
    // The horizontal distance replaces the one "Ang & Dist." left in Max.Wd: 80 of 320 pixels is a
    // quarter of 210 mm.
    EXPECT_EQ(window->cell(1, 5), QStringLiteral("52.50"));
    // "-" and "+" put the mode back on "1 Point", also when it is already
    // there.
    window->measure_mode_Change();
    EXPECT_EQ(window->measure_mode()->currentIndex(), 0);
    // The mode is already at index 0 here, and a combo box sends no change signal when set to the
    // index it has. The box must be ticked again all the same.
    window->enter_x()->setChecked(false);
    window->measure_mode_Change();
    EXPECT_TRUE(window->enter_x()->isChecked());
    // No row selected, or a row that no longer exists: nothing is written.
    const QList<QStringList> before = window->field_rows();
    // With two rows, 2 is the first index past the end. On the first pass enter_x is still ticked
    // from row 1, so the click itself has to cope with there being no row.
    for (qint64 row : {qint64(-1), qint64(2), qint64(99)}) {
        window->crow = row;
        click(200, 200);
        EXPECT_EQ(window->field_rows(), before);
        window->measure_mode_Change();
        EXPECT_FALSE(window->enter_x()->isEnabled());
    }
}

TEST_F(ViewTemplateTest, ARunStartClosesThePreview) {
    const QString file = a4();
    window->preview()->pdf_view_button_DropObject({file});
    window->preview()->next_button_Action();
    // Keeps the picture on show before the run, so the check below can tell that closing the
    // document leaves the image in place.
    const QImage shown = window->preview()->pdf_page;
    Module1::files = {file};
    window->pg_qty()->setText("1");
    // Starting the run closes the document and disables the navigation, but the page image and the
    // button's "2 pages" text stay.
    window->do_action();
    EXPECT_FALSE(window->preview()->viewing());
    EXPECT_EQ(window->preview()->document(), nullptr);
    EXPECT_FALSE(window->first_button()->isEnabled());
    EXPECT_FALSE(window->page_field()->isEnabled());
    EXPECT_EQ(window->preview()->pdf_page, shown);
    EXPECT_EQ(window->pdf_view_button()->text(), QStringLiteral("PDF Loaded - 2 pages"));
    // Ends the first run so that do_action can start another one below.
    window->stop_run();
    // Without a preview the run's start leaves the navigation alone.
    window->preview()->enable_nav();
    Module1::files = {file};
    window->do_action();
    window->stop_run();
    EXPECT_TRUE(window->first_button()->isEnabled());
}

TEST_F(ViewTemplateTest, TheLayoutTemplateClosesThePreview) {
    const QString file = a4();
    window->preview()->pdf_view_button_DropObject({file});
    const QImage shown = window->preview()->pdf_page;
    window->layout()->setChecked(true);
    window->cols()->setText("2");
    // A second file name is used, so the layout template is not the file open in the preview.
    window->template_button_DropObject({a4(QStringLiteral("card.pdf"))});
    EXPECT_FALSE(window->preview()->viewing());
    EXPECT_FALSE(window->go_button()->isEnabled());
    EXPECT_EQ(window->preview()->pdf_page, shown);
    // The card width comes from the dropped page: 595.276 points is 210.00 mm.
    EXPECT_EQ(window->cardx()->text(), QStringLiteral("210.00"));
    // The preview loads again afterwards.
    window->preview()->pdf_view_button_DropObject({file});
    EXPECT_TRUE(window->preview()->viewing());
    EXPECT_TRUE(window->go_button()->isEnabled());
}

// Measures real text widths against the space the widgets have, so the result depends on the font
// and style in use. A longer caption or mode name can fail here without any change to the layout.
TEST_F(ViewTemplateTest, TheModePopupShowsItsLongestRowWholeBesideItsCaptions) {
    QComboBox* popup = window->measure_mode();
    vdlayout::preview_panel* panel = window->preview();
    QStyleOptionComboBox option;
    // The option is filled by hand because QComboBox keeps its own initStyleOption() protected.
    option.initFrom(popup);
    option.rect = popup->rect();
    // The edit field is the box without its frame and arrow, which is the room an entry really
    // has.
    const QRect field =
        popup->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, popup);
    const auto fits = [](const QLabel* label) {
        return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
    };
    for (int i = 0; i < popup->count(); ++i) {
        SCOPED_TRACE(popup->itemText(i).toStdString());
        EXPECT_LE(popup->fontMetrics().horizontalAdvance(popup->itemText(i)), field.width());
        // Each mode's captions show whole too.
        popup->setCurrentIndex(i);
        // Selecting the mode first matters, because the captions are checked with the texts that
        // belong to it.
        EXPECT_TRUE(fits(panel->Label6())) << panel->Label6()->text().toStdString();
        EXPECT_TRUE(fits(panel->p1_label()));
        EXPECT_TRUE(fits(panel->p2_label()));
    }
    // Nothing else of the tab lies under it.
    for (QObject* child : panel->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Hidden controls and LineControl items are left out, and so is the popup, which would
        // overlap itself. geometry() is relative to the parent, so only the panel's direct
        // children are compared.
        if (!w || w == popup || w->isHidden() || qobject_cast<vdlayout::LineControl*>(w)) continue;
        EXPECT_FALSE(w->geometry().intersects(popup->geometry())) << w->objectName().toStdString();
    }
}

// A file that cannot be read, chosen after a loaded one, leaves the panel as
// it opens: no paper size, the page field at 1, the page area and its scroll
// bars at their places.
TEST_F(ViewTemplateTest, AnUnreadableFileAfterALoadedOneLeavesNothingOfItsPage) {
    const QString file = a4();
    QByteArray bytes = testsupport::read_file(file);
    // Keeping the first third cuts off the end of the file, where a PDF has its cross-reference
    // table and trailer.
    bytes.truncate(bytes.size() / 3);
    // Renames the page entries as well, so a reader that rebuilds a cut file by scanning for
    // objects finds no pages. The replacement has the same length and shifts no bytes.
    bytes.replace("/Type /Page", "/Tzpe /Pxge");
    const QString damaged = path("damaged.pdf");
    ASSERT_TRUE(testsupport::write_file(damaged, bytes));
    vdlayout::preview_panel* panel = window->preview();
    // Taken before the first load, these are the opening places the panel must return to.
    const QRect canvas = panel->place(window->pdf_canvas()), hor = panel->place(window->hor()),
                ver = panel->place(window->ver());
    EXPECT_EQ(canvas, QRect(60, 67, 320, 460));
    EXPECT_EQ(window->px_0()->text(), QString());
    // Both ways in are tried, the file dialog and a drop on the canvas. The second pass also shows
    // that a good file loads again after a failed one.
    for (const bool by_dialog : {true, false}) {
        SCOPED_TRACE(by_dialog);
        dialogs->answer_files({file});
        window->pdf_view_button()->click();
        window->next_button()->click();
        // These three checks make sure the good file really changed the page number, the paper
        // size and the canvas. Without them the checks after the failure could pass on a panel
        // that had never moved.
        ASSERT_EQ(window->page_field()->text(), QStringLiteral("2"));
        ASSERT_FALSE(window->px_0()->text().isEmpty());
        ASSERT_NE(panel->place(window->pdf_canvas()), canvas);
        // Forgets the dialogs so far, so the list below holds just what the damaged file caused:
        // one message, with the file name and no folder.
        dialogs->clear();
        if (by_dialog) {
            dialogs->answer_files({damaged});
            window->pdf_view_button()->click();
        } else {
            panel->pdf_canvas_DropObject({damaged});
        }
        EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Unable to read damaged.pdf")});
        EXPECT_FALSE(panel->viewing());
        EXPECT_EQ(window->px_0()->text(), QString());
        EXPECT_EQ(window->py_0()->text(), QString());
        EXPECT_EQ(window->page_field()->text(), QStringLiteral("1"));
        EXPECT_EQ(panel->place(window->pdf_canvas()), canvas);
        EXPECT_EQ(panel->place(window->hor()), hor);
        EXPECT_EQ(panel->place(window->ver()), ver);
        EXPECT_EQ(window->pdf_view_button()->text(), QStringLiteral("Select PDF"));
    }
}
