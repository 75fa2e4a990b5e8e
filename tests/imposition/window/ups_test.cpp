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
#include "app/tool_table.h"
#include "support/captions.h"
#include "ups_fixture.h"

namespace upstest {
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
    for (QLineEdit* f : {w.scale_x(), w.scale_y(), w.job_desc(), w.plate_desc(), w.pdf_file()})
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

struct OpenUnit {
    const char* unit;
    const char *r_offset, *opa_dia, *s_margin, *t_margin, *w_margin;
    const char *sh_wd, *sh_ht, *prt_wd, *prt_ht, *bleed_length, *bleed_offset;
};

void PrintTo(const OpenUnit& u, std::ostream* os) { *os << u.unit; }

class OpenUnits : public UpsTest, public ::testing::WithParamInterface<OpenUnit> {};

TEST_P(OpenUnits, OpenValuesInThePreferredUnit)
{
    const OpenUnit& u = GetParam();
    Module1::pref_unit = QString::fromLatin1(u.unit);
    ups& w = open();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(w.unit_label(i)->text(), u.unit) << i;
    EXPECT_EQ(w.r_offset()->text(), u.r_offset);
    EXPECT_FALSE(w.r_mark()->isChecked());
    EXPECT_EQ(w.opa_dia()->text(), u.opa_dia);
    EXPECT_EQ(w.s_margin()->text(), u.s_margin);
    EXPECT_EQ(w.t_margin()->text(), u.t_margin);
    EXPECT_EQ(w.w_margin()->text(), u.w_margin);
    // "Custom", the only sheet set, with its fixed values.
    EXPECT_EQ(w.set_names()->count(), 1);
    EXPECT_EQ(w.set_names()->currentText(), "Custom");
    EXPECT_EQ(w.sh_wd()->text(), u.sh_wd);
    EXPECT_EQ(w.sh_ht()->text(), u.sh_ht);
    EXPECT_EQ(w.prt_wd()->text(), u.prt_wd);
    EXPECT_EQ(w.prt_ht()->text(), u.prt_ht);
    EXPECT_EQ(w.bleed()->text(), "0.00");
    EXPECT_EQ(w.bleed_length()->text(), u.bleed_length);
    EXPECT_EQ(w.bleed_offset()->text(), u.bleed_offset);
    EXPECT_EQ(w.cut_color_picker()->currentText(), "Black");
    EXPECT_TRUE(w.auto_()->isEnabled());
    EXPECT_FALSE(w.auto_()->isChecked());
    for (QLineEdit* f : {w.rows(), w.columns(), static_cast<QLineEdit*>(w.xg()), static_cast<QLineEdit*>(w.yg()),
                         static_cast<QLineEdit*>(w.cg()), static_cast<QLineEdit*>(w.left_margin()),
                         static_cast<QLineEdit*>(w.bottom_margin())})
        EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
    EXPECT_EQ(w.plate_names()->count(), 1);
    EXPECT_EQ(w.plate_names()->currentText(), "None");
}

INSTANTIATE_TEST_SUITE_P(Table, OpenUnits,
                         ::testing::Values(OpenUnit{"mm", "3.00", "4.00", "3.00", "12.50", "2.00", "320.00", "475.00",
                                                    "310.00", "450.00", "1.00", "1.00"},
                                           OpenUnit{"in", "0.12", "0.16", "0.12", "0.49", "0.08", "12.60", "18.70",
                                                    "12.20", "17.72", "0.04", "0.04"}));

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

TEST_F(Ups, ClosingTakesItsNameOffTheListAndItsHelpWindowWithIt)
{
    ups& w = open();
    EXPECT_EQ(testsupport::check_help_button(&w, w.help_button(), "ups", dialogs), QString());
    Module1::openwindows = {"defaults", "UPS", "ups"};
    w.show();
    w.close();
    EXPECT_EQ(Module1::openwindows, (QStringList{"defaults", "ups"}));
}

// ---- Starting a job -----------------------------------------------------------------

TEST_F(Ups, TheDialogStartsOneJobOverTheChosenFiles)
{
    ups& w = open();
    const QStringList files = {input("front.pdf"), input("middle.pdf"), input("back.pdf")};
    dialogs.answer_files(files);
    w.action_button()->click();
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().front().kind, dialogs::Shown::OpenFiles);
    EXPECT_EQ(dialogs.shown().front().text, "Select PDF files to be modified");
    EXPECT_EQ(Module1::files, files);
    for (const char* out : {"front_ups.pdf", "middle_ups.pdf", "back_ups.pdf"}) {
        EXPECT_TRUE(QFileInfo::exists(path(out))) << out;
        EXPECT_TRUE(testsupport::qpdf_check(path(out))) << out;
    }
    EXPECT_EQ(dialogs.messages(), QStringList{"3 files imposed."});
    // The button and the field as between jobs.
    EXPECT_EQ(w.action_button()->text(), "Impose Pages");
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_EQ(w.progress()->value(), 0);
    EXPECT_TRUE(w.pdf_file()->text().isEmpty());
    EXPECT_FALSE(w.running());
    EXPECT_TRUE(w.sh_wd()->isEnabled());
    // The window keeps the layout of the last file.
    EXPECT_EQ(w.sheet_layout().pdf_in, files.last());
    EXPECT_EQ(QFileInfo(w.sheet_layout().pdf_out).fileName(), "back_ups.pdf");
}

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

TEST_F(Ups, ACancelledDialogDoesNothing)
{
    ups& w = open();
    Module1::files = {"earlier.pdf"};
    w.action_button()->click();  // no answer: cancelled
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(Module1::files, QStringList{"earlier.pdf"});
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(Ups, AZeroSizeIsRefusedBeforeAnyDialogOrDrop)
{
    const QString in = input("cards.pdf");
    for (int field = 0; field < 4; ++field) {
        for (const char* text : {"", "0", "0.00", "x"}) {
            SCOPED_TRACE(QString("%1 %2").arg(field).arg(text).toStdString());
            ups& w = open();
            QLineEdit* f[] = {w.sh_wd(), w.sh_ht(), w.prt_wd(), w.prt_ht()};
            f[field]->setText(text);
            Module1::files = {"earlier.pdf"};
            dialogs.clear();
            w.action_button()->click();
            drop({in});
            EXPECT_EQ(dialogs.messages(), (QStringList{"Please specify Sheet size and Print area",
                                                       "Please specify Sheet size and Print area"}));
            EXPECT_EQ(dialogs.shown().size(), 2u);  // no open dialog
            EXPECT_EQ(Module1::files, QStringList{"earlier.pdf"});
            EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path("cards_ups.pdf")));
}

TEST_F(Ups, AutomaticSheetSizeSkipsTheSizeCheck)
{
    ups& w = open();  // "Custom": "Auto Sheet Size" may be used
    w.rows()->setText("2");
    w.columns()->setText("2");
    w.auto_()->setChecked(true);
    EXPECT_EQ(w.sh_wd()->text(), "Auto");
    w.action_button()->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().kind, dialogs::Shown::OpenFiles);
}

TEST_F(Ups, ADropOfThreeFilesStartsOneJobInTheDropsOrder)
{
    ups& w = open();
    const QStringList files = {input("c.pdf"), input("a.pdf"), input("b.pdf")};
    drop(files);
    EXPECT_EQ(Module1::files, files);
    EXPECT_EQ(dialogs.messages(), QStringList{"3 files imposed."});
    for (const char* out : {"a_ups.pdf", "b_ups.pdf", "c_ups.pdf"}) EXPECT_TRUE(QFileInfo::exists(path(out))) << out;
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
    EXPECT_EQ(QFileInfo(w.sheet_layout().pdf_in).fileName(), "b.pdf");
}

TEST_F(Ups, TheCaptionShowsWhetherTheDraggedFileIsAPdf)
{
    ups& w = open();
    EXPECT_TRUE(drag_enter({path("CARDS.PDF")}));
    EXPECT_EQ(w.caption_colour(), QColor(0, 255, 0));
    drag_leave();
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
    // The first file decides the colour; the PDF among them is what a drop
    // would deliver.
    EXPECT_TRUE(drag_enter({path("notes.txt"), path("cards.pdf")}));
    EXPECT_EQ(w.caption_colour(), QColor(255, 0, 0));
    drag_leave();
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
    EXPECT_FALSE(drag_enter({path("photo.jpg")}));
    EXPECT_EQ(w.caption_colour(), QColor(255, 0, 0));
    // A drag without a file leaves the colour alone.
    w.action_button_DragExit();
    auto* m = new QMimeData;
    m->setText("words");
    QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, m, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.action_button(), &e);
    delete m;
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
}

TEST_F(Ups, WhileAJobRunsTheWindowTakesNoInputAndDoesNotClose)
{
    ups& w = open();
    w.show();
    const bool duplex_enabled = w.duplex()->isEnabled();
    bool probed = false;
    dialogs.on_message = [&](const QString&) {
        // The summary comes while the job still runs.
        probed = true;
        EXPECT_TRUE(w.running());
        EXPECT_FALSE(w.sh_wd()->isEnabled());
        EXPECT_FALSE(w.turn()->isEnabled());
        EXPECT_FALSE(w.help_button()->isEnabled());
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        const size_t before = dialogs.shown().size();
        w.action_button_Action();  // no second job
        drop({path("more.pdf")});
        EXPECT_EQ(dialogs.shown().size(), before);
    };
    drop({input("cards.pdf")});
    EXPECT_TRUE(probed);
    EXPECT_FALSE(w.running());
    EXPECT_TRUE(w.sh_wd()->isEnabled());
    EXPECT_TRUE(w.turn()->isEnabled());
    EXPECT_EQ(w.duplex()->isEnabled(), duplex_enabled);  // as it was before the job
    EXPECT_TRUE(w.isVisible());
    dialogs.on_message = nullptr;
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

// ---- The replay run mode ------------------------------------------------------------

// Lets the window's timer fire (100 ms after it was built).
void wait_for_timer(ups& w)
{
    QElapsedTimer t;
    t.start();
    while (w.Timer1()->isActive() && t.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

TEST_F(Ups, ReplayRunsTheJobOnTheListAndCloses)
{
    const QString in = input("cards.pdf");
    Module1::run_mode = "r";
    Module1::files = {in};
    ups& w = open();
    w.show();
    wait_for_timer(w);
    EXPECT_TRUE(QFileInfo::exists(path("cards_ups.pdf")));
    EXPECT_TRUE(dialogs.messages().isEmpty());  // no summary in replay
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Module1::files, QStringList{path("cards_ups.pdf")});
}

TEST_F(Ups, ReplayWithNothingToDoStaysOpenAndAPauseShowsResume)
{
    Module1::run_mode = "r";
    {
        ups& w = open();
        w.show();
        wait_for_timer(w);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.action_button()->text(), "Impose Pages");
    }
    Module1::files = {input("cards.pdf")};
    Module1::wait = true;
    ups& w = open();
    w.show();
    wait_for_timer(w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.action_button()->text(), "RESUME");
    EXPECT_FALSE(QFileInfo::exists(path("cards_ups.pdf")));
    // The operator resumes with the button: no dialog, the job on the list,
    // then the window closes.
    w.action_button()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(path("cards_ups.pdf")));
    EXPECT_FALSE(Module1::wait);
    EXPECT_FALSE(w.isVisible());
    for (const dialogs::Shown& s : dialogs.shown()) EXPECT_NE(s.kind, dialogs::Shown::OpenFiles);
}

TEST_F(Ups, TheTimerDoesNothingOutsideReplay)
{
    Module1::files = {input("cards.pdf")};
    ups& w = open();
    w.show();
    wait_for_timer(w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(path("cards_ups.pdf")));
}

}  // namespace
}  // namespace upstest
