// The Preferences window's frame, places, hidden controls, keyboard order,
// HELP and the captions its help text names.

#include "prefs_fixture.h"

#include "help/help_windows.h"
#include "support/captions.h"
#include "services/app_object.h"
#include "controls/color_box.h"
#include "support/qstring_print.h"
#include "support/tab_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Checks the live Preferences window against fixed expectations: places, visibility on each tab
// page, the path of the Tab key, and the life and text of its help. A test gets its window from
// open(), and those that depend on a page being in front show the window and switch TabPanel1
// first. Dialogs go through the fixture's dialogs object, which gives the scripted answer and
// records what was shown. The non-modal help window is reached through static calls instead, so
// TearDown has to close it separately.
class Layout : public Prefs {
protected:
    void TearDown() override
    {
        // A test that stops halfway can leave the help open, and a later test in the same process
        // would then find it through open_instance(). It is closed before the base fixture takes
        // down the rest.
        help_defaults::close_open();
        Prefs::TearDown();
    }
    // geometry() counts from the direct parent, which for a control on a tab page is not the
    // window. mapTo adds up the offsets on the way, so window must be an ancestor of w. The cyan
    // field expected at (520, 174) thus lies (474, 151) from the corner of the panel at (46, 23).
    static QRect in_window(const QWidget* w, const QWidget* window)
    {
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    }
};

TEST_F(Layout, FrameAndTabPanel)
{
    defaults& w = open();
    EXPECT_EQ(w.windowTitle(), "DEFAULTS");
    // Only the two equal limits together fix the size; either one alone would still let the window
    // be resized one way.
    EXPECT_EQ(w.minimumSize(), QSize(900, 600));
    EXPECT_EQ(w.maximumSize(), QSize(900, 600));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.TabPanel1()->geometry(), QRect(46, 23, 800, 525));
    EXPECT_EQ(w.help_button()->text(), "HELP");
    EXPECT_EQ(w.Label2()->text(), app::copyright_notice());
    // QRect::right() is x + width - 1, here 46 + 800 - 1 = 845, and bottom() is 23 + 525 - 1 =
    // 547, so the notice must start at 548 or lower.
    EXPECT_EQ(w.Label2()->geometry().right(), w.TabPanel1()->geometry().right());
    EXPECT_GT(w.Label2()->geometry().top(), w.TabPanel1()->geometry().bottom());
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_EQ(w.Canvas1()->size(), QSize(50, 50));
    EXPECT_EQ(w.sql_host()->echoMode(), QLineEdit::Normal);
    // The user name is masked just like the password, while the host stays readable.
    EXPECT_EQ(w.sql_user()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.sql_pass()->echoMode(), QLineEdit::Password);
}

TEST_F(Layout, ColourAndSqlPagesStandAtTheirPlaces)
{
    defaults& w = open();
    w.show();
    // A page is measured only while it is the current one of a shown window, since a page that was
    // never in front may not have its final rectangle yet.
    w.TabPanel1()->setCurrentIndex(1);
    const struct {
        QWidget* control;
        QRect place;
    } places[] = {
        {w.cyan(), {520, 174, 50, 22}},          {w.cyan_slider(), {582, 176, 100, 23}},
        {w.black(), {522, 270, 50, 22}},         {w.black_slider(), {582, 272, 100, 23}},
        {w.color_box(), {694, 174, 120, 120}},   {w.sname(), {584, 103, 130, 22}},
        {w.spot_box(), {97, 103, 300, 226}},     {w.PushButton1(), {582, 351, 130, 20}},
        {w.PushButton2(), {582, 390, 132, 20}},  {w.PushButton3(), {56, 117, 38, 20}},
        {w.color_type(), {582, 137, 128, 20}},
    };
    for (const auto& p : places)
        EXPECT_EQ(in_window(p.control, &w), p.place) << p.control->objectName().toStdString();
    w.TabPanel1()->setCurrentIndex(2);
    EXPECT_EQ(in_window(w.sql_host(), &w), QRect(400, 112, 104, 22));
    EXPECT_EQ(in_window(w.sql_user(), &w), QRect(400, 203, 104, 22));
    EXPECT_EQ(in_window(w.sql_pass(), &w), QRect(400, 234, 104, 22));
}

TEST_F(Layout, HiddenControlsStayHiddenOnEveryPage)
{
    defaults& w = open();
    // One set gives the plate list a row, so the last check can tell a hidden list from an emptied
    // one.
    add("B1", "745");
    w.show();
    const QList<QWidget*> hidden = {
        w.cut_mark_color(), w.plate_names(), w.UpDownArrows2(), w.del_plate(), w.pl_wd(), w.pl_ht(),
        w.pl_o(),           w.pl_g(),        w.unit_label(4),   w.unit_label(5), w.style_menu(), w.font_size(),
    };
    const QList<QWidget*> defaults_page = {
        w.set_name(), w.unit(), w.sh_wd(), w.bleed_offset(), w.cut_color_picker(), w.paper_names(),
        w.UpDownArrows1(), w.del_paper(), w.clear_button(), w.add_button(), w.save_button(),
        w.standard_sizes(), w.PushButton4(), w.font_menu(), w.export_button(), w.import_button(),
        w.unit_label(0), w.unit_label(3), w.Canvas1(),
    };
    // isVisible() is also false when a parent is hidden, so a single page would prove little.
    // Going through all three tests each hidden control while its own page is in front.
    for (int page = 0; page < 3; ++page) {
        w.TabPanel1()->setCurrentIndex(page);
        for (QWidget* c : hidden)
            EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString();
        for (QWidget* c : defaults_page)
            EXPECT_EQ(c->isVisible(), page == 0) << c->objectName().toStdString();
        // These two stand outside the tab pages, so changing the page must not hide them.
        EXPECT_TRUE(w.help_button()->isVisible());
        EXPECT_TRUE(w.Label2()->isVisible());
    }
    // The hidden plate list still holds its sets.
    EXPECT_EQ(list_rows(w.plate_names()), QStringList{"B1"});
}

TEST_F(Layout, KeyboardOrderOfTheSetFields)
{
    defaults& w = open();
    w.show();
    // Without an active window setFocus() is only remembered and focusWidget() may be null, which
    // would leave the key events below without a receiver.
    QApplication::setActiveWindow(&w);
    const QList<QWidget*> order = {w.sh_wd(),        w.sh_ht(),  w.prt_wd(),       w.prt_ht(),
                                   w.bleed(),        w.bleed_length(), w.bleed_offset(), w.set_name(),
                                   w.paper_names(),  w.add_button(), w.cut_color_picker(), w.unit(),
                                   w.del_paper(),    w.standard_sizes(), w.font_menu(), w.PushButton4()};
    order[0]->setFocus();
    // Each Tab goes to whatever has the focus now, so one wrong stop usually shifts those after
    // it; the first index reported is the one to look at. Sixteen controls take fifteen presses,
    // and the step from the last back to the first is not checked.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    // Controls without a focus policy are skipped by Tab, which is why neither is in the list
    // above.
    EXPECT_EQ(w.save_button()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.UpDownArrows1()->focusPolicy(), Qt::NoFocus);
}

// On the colour page the Tab key moves the focus through the mix, the name,
// the colour list with its rows, the buttons and the colour type; on the
// SQL page the password field comes before the user name; Shift+Tab goes
// back; the colour list's rows are passed over as one control.
TEST_F(Layout, KeyboardOrderOfTheColourAndSqlPages)
{
    defaults& w = open();
    w.show();
    // The list needs filled rows here: with no cells, passing over it as one control would prove
    // nothing.
    w.spot_box()->setRowCount(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) w.spot_box()->setItem(r, c, new QTableWidgetItem(QStringLiteral("Blue")));
    const struct {
        int page;
        QList<QWidget*> order;
        QList<QWidget*> tables;
    } pages[] = {
        {1,
         {w.cyan(), w.cyan_slider(), w.magenta(), w.magenta_slider(), w.yellow(), w.yellow_slider(), w.black(),
          w.black_slider(), w.sname(), w.spot_box(), w.PushButton1(), w.PushButton2(), w.PushButton3(),
          w.color_type()},
         {w.spot_box()}},
        {2, {w.sql_host(), w.sql_port(), w.sql_db(), w.sql_pass(), w.sql_user()}, {}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        w.TabPanel1()->setCurrentIndex(p.page);
        QList<QWidget*> on_page;
        for (QWidget* c : testsupport::expect_tab_rounds(p.order.front(), p.tables))
            if (w.TabPanel1()->widget(p.page)->isAncestorOf(c)) on_page << c;
        // The starting control is reached last, when the round closes, so the expected order is
        // turned by one: host, port, db, pass, user becomes port, db, pass, user, host. Stops
        // outside the page were dropped above.
        EXPECT_EQ(testsupport::widget_names(on_page), testsupport::widget_names(p.order.mid(1) + p.order.mid(0, 1)));
    }
}

TEST_F(Layout, HelpShowsTheDefaultsHelpModally)
{
    defaults& w = open();
    help_window* seen = nullptr;
    // Set before the click, because the dialog is answered while the click is still running. The
    // pointer is only compared with null afterwards, as the dialog may be gone by then.
    dialogs.answer_window([&](QDialog& d) {
        seen = qobject_cast<help_window*>(&d);
        return int(QDialog::Rejected);
    });
    w.help_button()->click();
    // An assertion that stops the test, since the next line reads the first entry.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, "DEFAULTS - Help");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(help_defaults::open_instance(), nullptr);
    EXPECT_FALSE(w.save_button()->isEnabled());
}

TEST_F(Layout, ClosingTheWindowClosesItsHelp)
{
    defaults& w = open();
    w.show();
    help_defaults::instance();
    help_ups& other = help_ups::instance();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(help_defaults::open_instance(), nullptr);
    EXPECT_EQ(help_ups::open_instance(), &other);  // another tool's help stays
    // TearDown closes only the help of this window, so the other one is closed by hand.
    other.Close();
    // Closing with no help open opens none.
    defaults& again = open();
    again.show();
    EXPECT_TRUE(again.close());
    EXPECT_EQ(help_defaults::open_instance(), nullptr);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Layout, HelpTextNamesTheWindowsCaptions)
{
    defaults& w = open();
    const QString text = help_window::help_text("help_defaults");
    EXPECT_EQ(testsupport::missing_captions(&w, text), QStringList{});
    // The check finds a caption the window does not have.
    EXPECT_EQ(testsupport::missing_captions(&w, text + "\rPress \"Make Coffee\"."), QStringList{"Make Coffee"});
    // The check above would also pass for a text that quotes nothing, so these captions must
    // really appear in it.
    for (const char* caption : {"Name", "Units", "Sheet Size", "Print Size", "Bleed", "Cut Mark Length",
                                "offset", "Cut Mark Color", "Add/Update Setting", "Save Defaults", "Paper Size"})
        EXPECT_TRUE(testsupport::quoted_texts(text).contains(caption)) << caption;
}

}  // namespace
