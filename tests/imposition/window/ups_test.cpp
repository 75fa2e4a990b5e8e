// The "IMPOSE FOLD && FUSE" window: its controls as it opens, its open
// values under each unit, the launch from the main menu and the close, HELP,
// the job started by the dialog or a drop, the checks before it, the drag
// colours, the blocked input while a job runs, and the replay run mode.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>

#include "app/main_menu.h"
#include "services/tool_table.h"
#include "support/captions.h"
#include "frame_tests.h"
#include "ups_fixture.h"

namespace upstest {

// The frame's behaviour for this window.
struct UpsTraits {
    using Window = ups;
    static constexpr int pages = 2;
    static QString tool() { return QStringLiteral("ups"); }
    static QString suffix() { return QStringLiteral("_ups.pdf"); }
    static QString caption() { return QStringLiteral("Impose Pages"); }
    static QString open_title() { return QStringLiteral("Select PDF files to be modified"); }
    static QString summary(int n) { return QString::number(n) + QStringLiteral(" files imposed."); }
    static std::vector<int> unit_labels() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
    static std::vector<OpenUnit> open_units()
    {
        return {{"mm", "3.00", "4.00", "3.00", "12.50", "2.00", "320.00", "475.00", "310.00", "450.00", "1.00", "1.00"},
                {"in", "0.12", "0.16", "0.12", "0.49", "0.08", "12.60", "18.70", "12.20", "17.72", "0.04", "0.04"}};
    }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Ups, FrameTest, UpsTraits);

namespace {

using Ups = UpsTest;

QRect at(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

TEST_F(Ups, OpensAsItsDesignSays)
{
    ups& w = open();
    EXPECT_EQ(w.windowTitle(), "IMPOSE FOLD AND FUSE");
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.TabPanel1()->count(), 1);
    EXPECT_EQ(w.TabPanel1()->tabText(0), "FOLD AND FUSE");

    // The places the design fixes.
    EXPECT_EQ(at(w.TabPanel1()), QRect(50, 29, 800, 525));
    EXPECT_EQ(at(w.help_button()), QRect(785, 19, 50, 20));
    EXPECT_EQ(at(w.copyright_label()), QRect(705, 560, 141, 20));
    EXPECT_EQ(at(w.Canvas1()), QRect(785, 60, 50, 50));
    EXPECT_EQ(at(w.action_button()), QRect(258, 454, 396, 78));
    EXPECT_EQ(w.progress()->parentWidget(), w.action_button());
    EXPECT_EQ(at(w.progress()), QRect(269, 506, 374, 20));
    EXPECT_EQ(at(w.pdf_file()), QRect(349, 420, 299, 22));
    EXPECT_EQ(at(w.Label11()).topLeft(), QPoint(252, 533));
    EXPECT_EQ(w.Label11()->width(), 396);
    EXPECT_EQ(at(w.centre_page()).topLeft(), QPoint(485, 256));
    EXPECT_EQ(at(w.r_mark()).topLeft(), QPoint(485, 260));
    EXPECT_EQ(at(w.equal_margins()).topLeft(), QPoint(694, 256));
    EXPECT_EQ(at(w.top_strip()).topLeft(), QPoint(729, 260));
    EXPECT_EQ(w.BevelButton1()->size(), QSize(57, 22));
    EXPECT_EQ(w.job_desc()->width(), 315);
    EXPECT_EQ(w.plate_desc()->width(), 315);
    EXPECT_EQ(w.job_desc_size()->width(), 40);
    EXPECT_EQ(w.fold_h()->width(), 33);
    EXPECT_EQ(w.opa_dia()->width(), 40);
    EXPECT_EQ(w.r_offset()->width(), 37);
    EXPECT_EQ(w.Label38()->palette().color(QPalette::WindowText), QColor(0, 138, 57));
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_EQ(w.action_button()->text(), "Impose Pages");
    EXPECT_EQ(w.progress()->maximum(), 100);
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));

    // The unit label array: twelve members, 0 to 11.
    for (int i = 0; i < 12; ++i) ASSERT_NE(w.unit_label(i), nullptr) << i;
    EXPECT_EQ(w.unit_label(12), nullptr);
    EXPECT_EQ(w.unit_label(-1), nullptr);
    EXPECT_TRUE(w.unit_label(11)->isHidden());

    // Hidden for the window's whole life, and those the open event hides.
    for (QWidget* c : std::initializer_list<QWidget*>{
             w.script_button(), w.unit(), w.Label2(), w.plate_names(), w.Label36(), w.auto_(), w.fit_page(),
             w.Label40(), w.job_color_picker(), w.sheet_outline(), w.side_lay(), w.r_mark(), w.r_offset(),
             w.top_strip(), w.Label37(), w.PushButton6(), w.PushButton7(), w.cut_mark_color(), w.job_color(),
             w.sheet_centre(), w.fill_blanks(), w.progress()})
        EXPECT_TRUE(c->isHidden()) << c->objectName().toStdString();
    EXPECT_FALSE(w.pdf_file()->isEnabled());
    EXPECT_EQ(w.unit()->count(), 4);
    EXPECT_EQ(w.unit()->currentText(), "Change Units to");
    EXPECT_EQ(w.unit()->findText("pt"), -1);

    // The open state of the layout options: four boxes checked, all enabled.
    QStringList checked;
    for (QCheckBox* c : w.findChildren<QCheckBox*>())
        if (c->isChecked()) checked << c->objectName();
    checked.sort();
    EXPECT_EQ(checked, (QStringList{"auto_rotate", "cut_marks", "duplex", "turn"}));
    for (QCheckBox* c : {w.mixed(), w.turn(), w.tumble(), w.head(), w.duplex(), w.auto_rotate(), w.flip_back(),
                         w.centre_page(), w.equal_margins(), w.inner()})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(w.turn()->text(), "Work && Turn");
    EXPECT_EQ(w.tumble()->text(), "Work && Tumble");

    // Texts that the open event leaves at their design values.
    EXPECT_EQ(w.fold_h()->text(), "0");
    EXPECT_EQ(w.fold_v()->text(), "0");
    EXPECT_EQ(w.job_desc_size()->text(), "10");
    EXPECT_EQ(w.plate_desc_size()->text(), "36");
    EXPECT_EQ(w.cut_mark_color()->text(), "0 0 0 1");  // "Custom" chose "Black"
    EXPECT_EQ(w.job_color()->text(), "None");
    EXPECT_EQ(w.job_color_picker()->currentText(), "None");
    for (QLineEdit* f : {w.scale_x(), w.scale_y(), w.job_desc(), w.plate_desc(), w.pdf_file(),
                         static_cast<QLineEdit*>(w.cg())})
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
    EXPECT_TRUE(w.plate_label()->text().isEmpty());
    // Plate set "None": its controls are off.
    EXPECT_FALSE(w.plate_desc()->isEnabled());
    EXPECT_FALSE(w.plate_desc_size()->isEnabled());
    EXPECT_FALSE(w.side_lay()->isEnabled());
    EXPECT_FALSE(w.sheet_outline()->isEnabled());

    // A fresh window's layout state is empty.
    EXPECT_TRUE(w.sheet_layout().pdf_in.isEmpty());
    EXPECT_TRUE(w.sheet_layout().p_w.empty());
    EXPECT_EQ(w.sheet_layout().ocol, 0);
}

TEST_F(Ups, TheFirstSheetSetIsLoadedWhenThereIsOne)
{
    add_sheet_set("SRA3", {{"pref_unit", "mm"}, {"sh_wd", "320"}, {"sh_ht", "450"}, {"prt_wd", "300"},
                           {"prt_ht", "430"}, {"bleed", "3"}, {"bleed_length", "5"}, {"bleed_offset", "2"},
                           {"cut_mark_color", "Cyan"}});
    add_sheet_set("A3", {{"pref_unit", "mm"}, {"sh_wd", "297"}, {"sh_ht", "420"}});
    add_plate_set("GTO", {{"pref_unit", "mm"}, {"pl_wd", "520"}, {"pl_ht", "400"}});
    ups& w = open();
    EXPECT_EQ(w.set_names()->count(), 3);
    EXPECT_EQ(w.set_names()->itemText(0), "Custom");
    EXPECT_EQ(w.set_names()->currentText(), "SRA3");
    EXPECT_EQ(w.sh_wd()->text(), "320.00");
    EXPECT_EQ(w.sh_ht()->text(), "450.00");
    EXPECT_EQ(w.prt_wd()->text(), "300.00");
    EXPECT_EQ(w.prt_ht()->text(), "430.00");
    EXPECT_EQ(w.bleed()->text(), "3.00");
    EXPECT_EQ(w.bleed_length()->text(), "5.00");
    EXPECT_EQ(w.bleed_offset()->text(), "2.00");
    EXPECT_EQ(w.cut_color_picker()->currentText(), "Cyan");
    EXPECT_EQ(w.cut_mark_color()->text(), "1 0 0 0");
    // A named set: no "Auto Sheet Size".
    EXPECT_FALSE(w.auto_()->isEnabled());
    EXPECT_EQ(w.plate_names()->count(), 2);
    EXPECT_EQ(w.plate_names()->currentText(), "None");
    EXPECT_TRUE(w.plate_label()->text().isEmpty());
}

TEST_F(Ups, TheMenuButtonOpensOneWindowListedUntilItCloses)
{
    app::set_tool_window(102, &app::single_window<ups>);
    {
        app::main_menu menu;
        menu.menu_Action(102);
        EXPECT_EQ(Module1::openwindows, QStringList{"ups"});
        auto* w = qobject_cast<ups*>(app::tool_by_index(102)->window(false));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), "IMPOSE FOLD AND FUSE");
        menu.menu_Action(102);  // already open: nothing more
        EXPECT_EQ(Module1::openwindows, QStringList{"ups"});
        EXPECT_EQ(app::tool_by_index(102)->window(false), w);

        w->sheet_layout().ocol = 7;  // as a job leaves it
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Module1::openwindows.isEmpty());
        EXPECT_EQ(app::tool_by_index(102)->window(false), nullptr);

        // Opened again: a new window whose layout state is empty.
        menu.menu_Action(102);
        auto* again = qobject_cast<ups*>(app::tool_by_index(102)->window(false));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->sheet_layout().ocol, 0);
        again->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    app::clear_tool_windows();
}

// ---- Starting a job -----------------------------------------------------------------

TEST_F(Ups, OneFileIsSummarisedByItsGridAndOpenedWhenViewingIsOn)
{
    ups& w = open();
    w.turn()->click();  // the grid writer
    w.rows()->setText("2");
    w.columns()->setText("1");
    Module1::view_imposed = true;
    dialogs.answer_files({input("card.pdf", 1)});
    w.action_button()->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"card_ups.pdf file created with 1 columns and 2 rows."});
    EXPECT_EQ(opened, QStringList{path("card_ups.pdf")});
    EXPECT_EQ(testsupport::page_count(path("card_ups.pdf")), 1);
}

TEST_F(Ups, TheJobRecordIsTheControlsAsTheyStand)
{
    add_plate_set("GTO", {{"pref_unit", "mm"}, {"pl_wd", "520"}, {"pl_ht", "400"}, {"pl_o", "10"}, {"pl_g", "12"}});
    ups& w = open();
    w.plate_names()->setCurrentIndex(1);
    w.rows()->setText("3");
    w.columns()->setText("2");
    w.cg()->setText("6");
    w.job_desc()->setText("[filename] [pageof]");
    w.opa()->setChecked(true);
    w.fold_h()->setText("1");
    const imposition::UpsJob j = w.job();
    EXPECT_TRUE(j.turn);
    EXPECT_TRUE(j.duplex);
    EXPECT_FALSE(j.auto_rotate);  // rows and columns typed
    EXPECT_TRUE(j.opa);
    EXPECT_FALSE(j.lmark);
    EXPECT_TRUE(j.side_lay);
    EXPECT_TRUE(j.sheet_outline);
    EXPECT_TRUE(j.r_mark);
    EXPECT_EQ(j.rows, "3");
    EXPECT_EQ(j.columns, "2");
    EXPECT_EQ(j.cg, "6");
    EXPECT_EQ(j.fold_h, "1");
    EXPECT_EQ(j.sh_wd, "320.00");
    EXPECT_EQ(j.prt_wd, "310.00");
    EXPECT_EQ(j.r_offset, "3.00");
    EXPECT_EQ(j.t_margin, "12.50");
    EXPECT_EQ(j.job_desc, "[filename] [pageof]");
    EXPECT_EQ(j.job_color_picker, "None");
    EXPECT_EQ(j.cut_mark_color, "0 0 0 1");
    EXPECT_EQ(j.plate_index, 1);
    EXPECT_TRUE(j.plate_chosen());
    EXPECT_EQ(j.pl_x, 520);
    EXPECT_EQ(j.pl_y, 400);
    EXPECT_EQ(j.pl_o, 10);
    EXPECT_EQ(j.pl_g, 12);
    EXPECT_EQ(j.pref_unit, "mm");
    EXPECT_EQ(j.default_font, "DejaVu Sans");
}

}  // namespace
}  // namespace upstest
