#pragma once

// What both imposition windows do alike, as a typed test suite that each
// window's test program instantiates with its traits: HELP and the close,
// the job started by the dialog or a drop, the checks before it, the drag
// colours, the blocked input while a job runs, and the replay run mode.
//
// Traits give: Window (the class), tool (its name in Module1::openwindows),
// pages (pages of an input that fill whole sheets, so no question comes),
// suffix (of an output's name), caption (of the action button at rest),
// open_title (of the open dialog), summary(n) (the closing message for n
// files), unit_labels() (the indexes of the unit label array) and
// open_units() (the open values under each preferred unit).

#include <QCoreApplication>
#include <QFileInfo>

#include <vector>

#include "support/captions.h"
#include "ups_fixture.h"

namespace upstest {

// The values a window opens with under one preferred unit.
struct OpenUnit {
    const char* unit;
    const char *r_offset, *opa_dia, *s_margin, *t_margin, *w_margin;
    const char *sh_wd, *sh_ht, *prt_wd, *prt_ht, *bleed_length, *bleed_offset;
};

template <class Traits>
class FrameTest : public WindowTest<typename Traits::Window> {
protected:
    using Base = WindowTest<typename Traits::Window>;
    QString in(const char* name) { return Base::input(QString::fromLatin1(name), Traits::pages); }
    QString out(const char* base) const { return Base::path(QString::fromLatin1(base) + Traits::suffix()); }
};

TYPED_TEST_SUITE_P(FrameTest);

TYPED_TEST_P(FrameTest, OpenValuesInThePreferredUnit)
{
    for (const OpenUnit& u : TypeParam::open_units()) {
        SCOPED_TRACE(u.unit);
        Module1::pref_unit = QString::fromLatin1(u.unit);
        auto& w = this->open();
        for (int i : TypeParam::unit_labels()) EXPECT_EQ(w.unit_label(i)->text(), u.unit) << i;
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
        EXPECT_TRUE(w.auto_()->isEnabled());  // "Custom" allows it
        EXPECT_FALSE(w.auto_()->isChecked());
        for (QLineEdit* f : {w.rows(), w.columns(), static_cast<QLineEdit*>(w.xg()), static_cast<QLineEdit*>(w.yg()),
                             static_cast<QLineEdit*>(w.left_margin()), static_cast<QLineEdit*>(w.bottom_margin())})
            EXPECT_TRUE(f->text().isEmpty()) << f->objectName().toStdString();
        EXPECT_EQ(w.plate_names()->count(), 1);
        EXPECT_EQ(w.plate_names()->currentText(), "None");
    }
}

TYPED_TEST_P(FrameTest, ClosingTakesItsNameOffTheListAndItsHelpWindowWithIt)
{
    auto& w = this->open();
    const QString tool = TypeParam::tool();
    EXPECT_EQ(testsupport::check_help_button(&w, w.help_button(), tool, this->dialogs), QString());
    Module1::openwindows = {"defaults", tool.toUpper(), tool};
    w.show();
    w.close();
    EXPECT_EQ(Module1::openwindows, (QStringList{"defaults", tool}));
}

TYPED_TEST_P(FrameTest, TheDialogStartsOneJobOverTheChosenFiles)
{
    auto& w = this->open();
    const QStringList files = {this->in("front.pdf"), this->in("middle.pdf"), this->in("back.pdf")};
    this->dialogs.answer_files(files);
    w.action_button()->click();
    ASSERT_FALSE(this->dialogs.shown().empty());
    EXPECT_EQ(this->dialogs.shown().front().kind, dialogs::Shown::OpenFiles);
    EXPECT_EQ(this->dialogs.shown().front().text, TypeParam::open_title());
    // Without a desktop folder the dialog opens in the home folder.
    EXPECT_EQ(this->dialogs.shown().front().start, QDir::homePath());
    EXPECT_EQ(Module1::files, files);
    for (const char* base : {"front", "middle", "back"}) {
        EXPECT_TRUE(QFileInfo::exists(this->out(base))) << base;
        EXPECT_TRUE(testsupport::qpdf_check(this->out(base))) << base;
    }
    EXPECT_EQ(this->dialogs.messages(), QStringList{TypeParam::summary(3)});
    // The button and the field as between jobs.
    EXPECT_EQ(w.action_button()->text(), TypeParam::caption());
    EXPECT_TRUE(w.progress()->isHidden());
    EXPECT_EQ(w.progress()->value(), 0);
    EXPECT_TRUE(w.pdf_file()->text().isEmpty());
    EXPECT_FALSE(w.running());
    EXPECT_TRUE(w.sh_wd()->isEnabled());
    // The window keeps the state of the last file.
    EXPECT_EQ(w.sheet_layout().pdf_in, files.last());
    EXPECT_EQ(w.sheet_layout().pdf_out, this->out("back"));
}

TYPED_TEST_P(FrameTest, ACancelledDialogDoesNothing)
{
    auto& w = this->open();
    Module1::files = {"earlier.pdf"};
    w.action_button()->click();  // no answer: cancelled
    EXPECT_EQ(this->dialogs.shown().size(), 1u);
    EXPECT_TRUE(this->dialogs.messages().isEmpty());
    EXPECT_EQ(Module1::files, QStringList{"earlier.pdf"});
    EXPECT_TRUE(QDir(this->folder).entryList(QDir::Files).isEmpty());
}

TYPED_TEST_P(FrameTest, AZeroSizeIsRefusedBeforeAnyDialogOrDrop)
{
    const QString input = this->in("cards.pdf");
    for (int field = 0; field < 4; ++field) {
        for (const char* text : {"", "0", "0.00", "x"}) {
            SCOPED_TRACE(QString("%1 %2").arg(field).arg(text).toStdString());
            auto& w = this->open();
            QLineEdit* f[] = {w.sh_wd(), w.sh_ht(), w.prt_wd(), w.prt_ht()};
            f[field]->setText(text);
            Module1::files = {"earlier.pdf"};
            this->dialogs.clear();
            w.action_button()->click();
            this->drop({input});
            EXPECT_EQ(this->dialogs.messages(), (QStringList{"Please specify Sheet size and Print area",
                                                             "Please specify Sheet size and Print area"}));
            EXPECT_EQ(this->dialogs.shown().size(), 2u);  // no open dialog
            EXPECT_EQ(Module1::files, QStringList{"earlier.pdf"});
            EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(this->out("cards")));
}

TYPED_TEST_P(FrameTest, AutomaticSheetSizeSkipsTheSizeCheck)
{
    auto& w = this->open();  // "Custom": "Auto Sheet Size" may be used
    w.rows()->setText("2");
    w.columns()->setText("2");
    w.auto_()->setChecked(true);
    EXPECT_EQ(w.sh_wd()->text(), "Auto");
    w.action_button()->click();
    ASSERT_EQ(this->dialogs.shown().size(), 1u);
    EXPECT_EQ(this->dialogs.shown().front().kind, dialogs::Shown::OpenFiles);
}

TYPED_TEST_P(FrameTest, ADropOfThreeFilesStartsOneJobInTheDropsOrder)
{
    auto& w = this->open();
    const QStringList files = {this->in("c.pdf"), this->in("a.pdf"), this->in("b.pdf")};
    this->drop(files);
    EXPECT_EQ(Module1::files, files);
    EXPECT_EQ(this->dialogs.messages(), QStringList{TypeParam::summary(3)});
    for (const char* base : {"a", "b", "c"}) EXPECT_TRUE(QFileInfo::exists(this->out(base))) << base;
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
    EXPECT_EQ(QFileInfo(w.sheet_layout().pdf_in).fileName(), "b.pdf");
}

TYPED_TEST_P(FrameTest, TheCaptionShowsWhetherTheDraggedFileIsAPdf)
{
    auto& w = this->open();
    EXPECT_TRUE(this->drag_enter({this->path("CARDS.PDF")}));
    EXPECT_EQ(w.caption_colour(), QColor(0, 255, 0));
    this->drag_leave();
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
    // The first file decides the colour; the PDF among them is what a drop
    // would deliver.
    EXPECT_TRUE(this->drag_enter({this->path("notes.txt"), this->path("cards.pdf")}));
    EXPECT_EQ(w.caption_colour(), QColor(255, 0, 0));
    this->drag_leave();
    EXPECT_EQ(w.caption_colour(), QColor(0, 0, 0));
    EXPECT_FALSE(this->drag_enter({this->path("photo.jpg")}));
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

TYPED_TEST_P(FrameTest, WhileAJobRunsTheWindowTakesNoInputAndDoesNotClose)
{
    auto& w = this->open();
    w.show();
    const bool duplex_enabled = w.duplex()->isEnabled();
    bool probed = false;
    this->dialogs.on_message = [&](const QString&) {
        // The closing message comes while the job still runs.
        probed = true;
        EXPECT_TRUE(w.running());
        EXPECT_FALSE(w.sh_wd()->isEnabled());
        EXPECT_FALSE(w.duplex()->isEnabled());
        EXPECT_FALSE(w.help_button()->isEnabled());
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        const size_t before = this->dialogs.shown().size();
        w.action_button_Action();  // no second job
        this->drop({this->path("more.pdf")});
        EXPECT_EQ(this->dialogs.shown().size(), before);
    };
    this->drop({this->in("cards.pdf")});
    EXPECT_TRUE(probed);
    EXPECT_FALSE(w.running());
    EXPECT_TRUE(w.sh_wd()->isEnabled());
    EXPECT_EQ(w.duplex()->isEnabled(), duplex_enabled);  // as it was before the job
    EXPECT_TRUE(w.isVisible());
    this->dialogs.on_message = nullptr;
}

TYPED_TEST_P(FrameTest, ReplayRunsTheJobOnTheListAndCloses)
{
    const QString input = this->in("cards.pdf");
    Module1::run_mode = "r";
    Module1::files = {input};
    auto& w = this->open();
    w.show();
    wait_for_timer(w);
    EXPECT_TRUE(QFileInfo::exists(this->out("cards")));
    EXPECT_TRUE(this->dialogs.messages().isEmpty());  // no closing message in replay
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Module1::files, QStringList{this->out("cards")});
}

TYPED_TEST_P(FrameTest, ReplayWithNothingToDoStaysOpenAndAPauseShowsResume)
{
    Module1::run_mode = "r";
    {
        auto& w = this->open();
        w.show();
        wait_for_timer(w);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.action_button()->text(), TypeParam::caption());
    }
    Module1::files = {this->in("cards.pdf")};
    Module1::wait = true;
    auto& w = this->open();
    w.show();
    wait_for_timer(w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.action_button()->text(), "RESUME");
    EXPECT_FALSE(QFileInfo::exists(this->out("cards")));
    // The operator resumes with the button: no dialog, the job on the list,
    // then the window closes.
    w.action_button()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(this->out("cards")));
    EXPECT_FALSE(Module1::wait);
    EXPECT_FALSE(w.isVisible());
    for (const dialogs::Shown& s : this->dialogs.shown()) EXPECT_NE(s.kind, dialogs::Shown::OpenFiles);
}

TYPED_TEST_P(FrameTest, TheTimerDoesNothingOutsideReplay)
{
    Module1::files = {this->in("cards.pdf")};
    auto& w = this->open();
    w.show();
    wait_for_timer(w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(this->out("cards")));
}

REGISTER_TYPED_TEST_SUITE_P(FrameTest, OpenValuesInThePreferredUnit, ClosingTakesItsNameOffTheListAndItsHelpWindowWithIt,
                            TheDialogStartsOneJobOverTheChosenFiles, ACancelledDialogDoesNothing,
                            AZeroSizeIsRefusedBeforeAnyDialogOrDrop, AutomaticSheetSizeSkipsTheSizeCheck,
                            ADropOfThreeFilesStartsOneJobInTheDropsOrder, TheCaptionShowsWhetherTheDraggedFileIsAPdf,
                            WhileAJobRunsTheWindowTakesNoInputAndDoesNotClose, ReplayRunsTheJobOnTheListAndCloses,
                            ReplayWithNothingToDoStaysOpenAndAPauseShowsResume, TheTimerDoesNothingOutsideReplay);

}  // namespace upstest
