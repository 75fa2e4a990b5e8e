// The "IMPOSE" window: its controls as it opens, its open values under each
// unit, the "Custom" sheet and the sets, the launch from the main menu and
// the close, HELP, the job started by the dialog or a drop, the running
// job's blocked input, the scale "Fit to" leaves, and the replay run mode.

#include <QComboBox>
#include <QFileInfo>
#include <QTabWidget>

#include "app/main_menu.h"
#include "imposition/window/frame_tests.h"
#include "sc_window_fixture.h"
#include "services/tool_table.h"

namespace upstest {

// The imposition windows' frame behaviour for this window; an input of 16
// A6 pages fills two sides of 8 on the "Custom" sheet.
struct SingleCopyTraits {
    using Window = single_copy;
    // The shared frame tests read the members of this struct to drive the window: the input's page
    // count, the tool's name, the output suffix, the expected texts, the unit labels and the open
    // values.
    static constexpr int pages = 16;
    static QString tool() { return QStringLiteral("single_copy"); }
    static QString suffix() { return QStringLiteral("_single.pdf"); }
    static QString caption() { return QStringLiteral("Impose Single Copy"); }
    static QString open_title() { return QStringLiteral("Select PDF files to be imposed for Single Copy"); }
    static QString summary(int n) { return QString::number(n) + QStringLiteral(" files imposed for single copy."); }
    static std::vector<int> unit_labels() { return {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}; }
    static std::vector<OpenUnit> open_units()
    {
        // The rows hold the same lengths in three units, rounded to two decimals: 320 mm is 12.60
        // in and 32.00 cm. A changed opening value has to change in all three rows.
        return {{"mm", "3.00", "4.00", "3.00", "12.50", "2.00", "320.00", "475.00", "315.00", "450.00", "1.00", "0.00"},
                {"in", "0.12", "0.16", "0.12", "0.49", "0.08", "12.60", "18.70", "12.40", "17.72", "0.04", "0.00"},
                {"cm", "0.30", "0.40", "0.30", "1.25", "0.20", "32.00", "47.50", "31.50", "45.00", "0.10", "0.00"}};
    }
};
// The macro finds FrameTest and its registered tests by unqualified name, which is why the traits
// and this line stand in upstest while the window's own tests are in sctest.
INSTANTIATE_TYPED_TEST_SUITE_P(SingleCopy, FrameTest, SingleCopyTraits);

}  // namespace upstest

namespace sctest {
namespace {

using Sc = ScWindowTest;

TEST_F(Sc, OpensAsItsDesignSays)
{
    single_copy& w = open();
    EXPECT_EQ(w.windowTitle(), "Impose Single Copy");
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.TabPanel1()->count(), 1);
    EXPECT_EQ(w.TabPanel1()->tabText(0), "IMPOSE SINGLE COPY");
    EXPECT_EQ(w.action_button()->text(), "Impose Single Copy");
    EXPECT_EQ(w.progress()->parentWidget(), w.action_button());
    EXPECT_EQ(w.progress()->maximum(), 100);
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_EQ(w.Canvas1()->size(), QSize(50, 50));
    // Qt takes a single & in a caption as a shortcut mark, so the doubled one is what shows as one
    // &.
    EXPECT_EQ(w.cut_stack()->text(), "Cut && Stack");

    // Every control of the window, by name: 106 and twelve unit labels.
    const QStringList names = {
        "help_button", "copyright_label", "script_button", "TabPanel1", "action_button", "progress", "pdf_file",
        "Label1", "Label11", "auto_rotate", "Label12", "Label13", "bottom_margin", "left_margin", "Label15",
        "Label16", "yg", "xg", "Label18", "centre_page", "columns", "Label19", "rows", "Label20", "Label21",
        "cut_mark_color", "Label23", "prt_ht", "prt_wd", "Label32", "sh_ht", "sh_wd", "Label34", "duplex", "inner",
        "Label35", "set_names", "Label2", "Canvas1", "cut_color_picker", "BevelButton1", "cut_marks", "unit",
        "cut_stack", "auto", "layout", "Label36", "plate_desc", "job_desc", "Label39", "Label40", "equal_margins",
        "plate_desc_size", "job_desc_size", "Label41", "plate_names", "plate_label", "top_strip", "Label42",
        "PushButton7", "PushButton6", "side_lay", "sheet_centre", "sheet_outline", "job_color", "job_color_picker",
        "Label43", "scale_x", "scale_y", "Label44", "percent", "no_pg", "fit_page", "Label45", "flip_back", "opa",
        "s_margin", "t_margin", "opalabel1", "opalabel2", "w_margin", "opalabel3", "lmark", "opa_dia", "opalabel4",
        "fit_to_page", "r_mark", "r_offset", "pages_per_stack", "job_location", "repeat", "bleed", "fold_h", "fold_v",
        "bleed_length", "bleed_offset", "Label24", "Label28", "Label30", "Label37", "Label38", "spine", "Label46",
        "top_down", "ext_bleed"};
    // The list holds 105 names. The timer is the 106th control but no QWidget, so the search below
    // could not find it and it gets a check of its own.
    EXPECT_EQ(names.size() + 1, 106);  // and Timer1
    for (const QString& n : names) EXPECT_NE(w.findChild<QWidget*>(n), nullptr) << n.toStdString();
    EXPECT_NE(w.Timer1(), nullptr);
    // The twelve labels share one object name, so a search by name can count them but not tell
    // them apart; unit_label(i) does that.
    EXPECT_EQ(w.findChildren<QLabel*>("unit_label").size(), 12);
    for (int i : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) ASSERT_NE(w.unit_label(i), nullptr) << i;
    // Indices 2 and 3 are gaps in the numbering, and 14 and -1 lie past its ends; each must give
    // null.
    for (int i : {2, 3, 14, -1}) EXPECT_EQ(w.unit_label(i), nullptr) << i;

    // Hidden for the window's whole life; the OPA and layout controls shown.
    for (QWidget* c : std::initializer_list<QWidget*>{
             w.script_button(), w.cut_mark_color(), w.unit(), w.Label2(), w.auto_(), w.plate_names(), w.Label41(),
             w.fit_to_page(), w.fit_page(), w.no_pg(), w.Label45(), w.pages_per_stack(), w.sheet_outline(),
             w.side_lay(), w.r_mark(), w.r_offset(), w.unit_label(11), w.top_strip(), w.plate_desc(), w.Label39(),
             w.plate_desc_size(), w.job_color_picker(), w.Label43(), w.job_color(), w.PushButton7(),
             w.PushButton6(), w.progress()})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    // isHidden reads a control's own flag, where isVisible would also depend on the window being
    // on screen.
    for (QWidget* c : std::initializer_list<QWidget*>{w.opa(), w.lmark(), w.opalabel1(), w.opalabel4(), w.opa_dia(),
                                                      w.unit_label(9), w.layout(), w.Label36(), w.sheet_centre(),
                                                      w.plate_label()})
        EXPECT_FALSE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_FALSE(w.pdf_file()->isEnabled());

    // The open values.
    QStringList checked;
    // Gathers the ticked boxes and compares the whole list, so a box that wrongly opens ticked
    // fails as well. Sorting makes the result independent of the order in which the controls were
    // created.
    for (QCheckBox* c : w.findChildren<QCheckBox*>())
        if (c->isChecked()) checked << c->objectName();
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"auto_rotate", "cut_marks", "cut_stack", "duplex", "top_down"}));
    EXPECT_EQ(w.auto_rotate()->text(), "Auto Rotate");
    EXPECT_EQ(w.repeat()->count(), 5);
    EXPECT_EQ(w.repeat()->currentText(), "Repeat Off");
    EXPECT_EQ(w.job_location()->currentText(), "Right Bottom");
    EXPECT_EQ(w.job_location()->itemText(1), "Bottom Right");
    EXPECT_EQ(w.fold_h()->text(), "0");
    EXPECT_EQ(w.fold_v()->text(), "0");
    EXPECT_EQ(w.spine()->text(), "0");
    EXPECT_EQ(w.job_desc_size()->text(), "10");
    EXPECT_EQ(w.cut_mark_color()->text(), "0 0 0 1");
    EXPECT_EQ(w.job_color()->text(), "None");
    EXPECT_EQ(w.opalabel4()->text(), "OPA Dia");
    // Plate "None": the plate's controls off, the rotation free.
    EXPECT_FALSE(w.side_lay()->isChecked());
    EXPECT_FALSE(w.side_lay()->isEnabled());
    EXPECT_FALSE(w.plate_desc()->isEnabled());
    EXPECT_TRUE(w.auto_rotate()->isEnabled());
    // A fresh window's state is empty.
    EXPECT_TRUE(w.sheet_layout().pdf_in.isEmpty());
    EXPECT_TRUE(w.sheet_layout().p_p.empty());
    EXPECT_TRUE(w.sheet_layout().pmode.isEmpty());
}

TEST_F(Sc, SheetAndPlateSetsLoad)
{
    // The set's keys are the names of the controls. Its numbers come back in the format of the
    // fields, -2 as -2.00, and the colour's name becomes the four numbers of its value field.
    add_sheet_set("SRA3", {{"pref_unit", "mm"}, {"sh_wd", "320"}, {"sh_ht", "450"}, {"prt_wd", "300"},
                           {"prt_ht", "430"}, {"left_margin", ""}, {"bleed_offset", "-2"},
                           {"cut_mark_color", "Magenta"}});
    add_plate_set("GTO", {{"pref_unit", "mm"}, {"pl_wd", "520"}, {"pl_ht", "400"}, {"pl_o", "10"}, {"pl_g", "12"}});
    single_copy& w = open();
    EXPECT_EQ(w.set_names()->currentText(), "SRA3");
    EXPECT_EQ(w.sh_ht()->text(), "450.00");
    EXPECT_EQ(w.prt_wd()->text(), "300.00");
    EXPECT_EQ(w.bleed_offset()->text(), "-2.00");
    EXPECT_EQ(w.cut_mark_color()->text(), "0 1 0 0");
    EXPECT_FALSE(w.auto_()->isEnabled());

    // A plate: its size, and the marks that need one turned on.
    w.auto_rotate()->setChecked(false);
    w.plate_names()->setCurrentIndex(1);
    EXPECT_EQ(w.plate_label()->text(), "520.00x400.00");
    EXPECT_EQ(w.pl_x, 520);
    EXPECT_EQ(w.pl_g, 12);
    for (QCheckBox* c : {w.r_mark(), w.side_lay(), w.sheet_outline(), w.auto_rotate()}) {
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    }
    EXPECT_TRUE(w.plate_desc()->isEnabled());
    // "None": the plate's controls off again, the plate's values kept, the
    // side registration mark as it was.
    w.auto_rotate()->setChecked(false);
    w.plate_names()->setCurrentIndex(0);
    EXPECT_TRUE(w.plate_label()->text().isEmpty());
    EXPECT_FALSE(w.side_lay()->isChecked());
    EXPECT_FALSE(w.sheet_outline()->isEnabled());
    EXPECT_TRUE(w.r_mark()->isChecked());
    EXPECT_TRUE(w.auto_rotate()->isChecked());
    // The plate's size outlives the choice of "None", so pl_x alone does not tell whether a plate
    // is chosen.
    EXPECT_EQ(w.pl_x, 520);

    // "Custom": its fixed values, "Auto Sheet Size" usable.
    w.rows()->setText("2");
    w.columns()->setText("2");
    w.set_names()->setCurrentIndex(0);
    EXPECT_EQ(w.prt_wd()->text(), "315.00");
    EXPECT_EQ(w.bleed_offset()->text(), "0.00");
    EXPECT_TRUE(w.rows()->text().isEmpty());
}

TEST_F(Sc, TheMenuButtonOpensOneWindowListedUntilItCloses)
{
    // The tool table outlives this test, so the entry made here is cleared again at the end. The
    // menu lives in an inner block and is gone by then.
    app::set_tool_window(129, &app::single_window<single_copy>);
    {
        app::main_menu menu;
        menu.menu_Action(129);
        EXPECT_EQ(Module1::openwindows, QStringList{"single_copy"});
        // With false the call only looks for a window that exists: it finds the open one here and
        // gives null after the close.
        auto* w = qobject_cast<single_copy*>(app::tool_by_index(129)->window(false));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        menu.menu_Action(129);
        EXPECT_EQ(Module1::openwindows, QStringList{"single_copy"});
        w->close();
        // The closed window is deleted through a deferred event that waits for an event loop.
        // Sending it here makes the deletion happen before the checks that follow.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Module1::openwindows.isEmpty());
        EXPECT_EQ(app::tool_by_index(129)->window(false), nullptr);
    }
    app::clear_tool_windows();
}

// ---- Starting a job -----------------------------------------------------------------

TEST_F(Sc, ADropStartsTheJobAndAnUnfilledSheetAsksFirst)
{
    single_copy& w = open();
    Module1::view_imposed = true;
    // 3 pages do not fill a sheet: a side takes 8 and duplex is on, so 13 of the 16 cells would be
    // blank and the job has to ask.
    const QString in = input("cards.pdf", 3);
    // The answer is scripted before the drop, because the drop runs the whole job before it
    // returns; the checks follow without waiting.
    dialogs.answer_yes_no(true);
    drop({in});
    EXPECT_EQ(Module1::files, QStringList{in});
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_TRUE(dialogs.questions().front().startsWith("Add "));
    EXPECT_EQ(dialogs.messages(), QStringList{"Imposed PDF cards_single.pdf created."});
    EXPECT_EQ(opened, QStringList{path("cards_single.pdf")});
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
}

TEST_F(Sc, FitToSheetsLeavesItsScaleInTheWindow)
{
    single_copy& w = open();
    w.fit_page()->setChecked(true);  // rows and columns empty: one sheet
    EXPECT_EQ(w.no_pg()->text(), "1");
    EXPECT_FALSE(w.duplex()->isChecked());
    w.repeat()->setCurrentIndex(1);
    // 12 pages have to share one side, where A6 pages at full size come 8 to a side, so the job
    // has to find a scale at which they fit.
    drop({input("cards.pdf", 12)});
    // The scale found is written into the window as a percentage, so percent gets ticked and the
    // label of the scale fields turns into %.
    EXPECT_TRUE(w.percent()->isChecked());
    EXPECT_FALSE(w.scale_x()->text().isEmpty());
    EXPECT_EQ(w.unit_label(10)->text(), "%");
    EXPECT_EQ(testsupport::page_count(path("cards_single.pdf")), 1);
}

TEST_F(Sc, TheJobRecordIsTheControlsAsTheyStand)
{
    single_copy& w = open();
    w.rows()->setText("3");
    w.columns()->setText("2");
    w.xg()->setText("3,5");
    w.repeat()->setCurrentIndex(3);
    w.job_location()->setCurrentIndex(1);
    w.ext_bleed()->setChecked(true);
    w.spine()->setText("6");
    w.layout()->setText("1-4");
    // job() hands the fields over as text without converting them: the count 3 and the list 3,5
    // arrive as typed.
    const singlecopy::ScJob j = w.job();
    EXPECT_FALSE(j.auto_rotate);
    EXPECT_EQ(j.auto_rotate_caption, "Rotate");
    EXPECT_EQ(j.rows, "3");
    EXPECT_EQ(j.xg, "3,5");
    // The repeat mode travels as the entry's text but the job location as its index. Rewording a
    // repeat entry can therefore change the mode that repeat_mode finds, while reordering the
    // locations changes what a number means.
    EXPECT_EQ(j.repeat, "Column Wise");
    EXPECT_EQ(j.job_location, 1);
    EXPECT_TRUE(j.ext_bleed);
    EXPECT_TRUE(j.inner);  // the manual layout asks for inner marks
    EXPECT_TRUE(j.cut_stack);
    EXPECT_TRUE(j.top_down);
    EXPECT_EQ(j.spine, "6");
    EXPECT_EQ(j.prt_wd, "315.00");
    EXPECT_EQ(j.job_color_picker, "None");
    EXPECT_FALSE(j.plate_chosen());
    EXPECT_EQ(j.default_font, "DejaVu Sans");
}

TEST_F(Sc, ScriptRunsTheListAndCloses)
{
    // The list has to be set first, because the button works on Module1::files. 16 pages fill both
    // sides of 8, so no question about blank pages comes up.
    Module1::files = {input("cards.pdf", 16)};
    single_copy& w = open();
    w.show();
    // The button is hidden in this window, but click() also works on a hidden button as long as it
    // is enabled.
    w.script_button()->click();
    // The output is there as soon as the click returns; the close is checked only after the
    // pending events have run.
    EXPECT_TRUE(QFileInfo::exists(path("cards_single.pdf")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace sctest
