// The main window: its layout, the tool launch and the open-window list, the
// unit popup, the quit check and the menu bar.

#include <QAction>
#include <QEventLoop>
#include <QKeyEvent>
#include <QFileInfo>
#include <QTimer>
#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <stdexcept>

#include "app/menu_bar.h"
#include "app_fixture.h"

namespace apptest {
namespace {

using MainMenu = AppTest;

TEST_F(MainMenu, WindowAndControlsStandAtTheirPlaces) {
    app::main_menu& w = open_main();
    EXPECT_EQ(w.content()->size(), QSize(900, 600));
    // Fixed: it cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);

    // Places are compared in the content widget's coordinates. Controls may sit inside nested
    // parents, so mapTo() sums the offsets on the way up, and the content widget must be an
    // ancestor of each control.
    auto at = [&](QWidget* c) { return QRect(c->mapTo(w.content(), QPoint(0, 0)), c->size()); };
    EXPECT_EQ(at(w.menu_panel()), QRect(50, 46, 800, 508));
    EXPECT_EQ(at(w.Canvas1()), QRect(425, 85, 50, 50));
    EXPECT_EQ(at(w.unit_menu()), QRect(125, 106, 61, 20));
    EXPECT_EQ(at(w.Label1()), QRect(79, 106, 39, 20));
    EXPECT_EQ(at(w.view_imposed_pdf()), QRect(199, 107, 147, 20));
    EXPECT_EQ(at(w.ignore_bookmarks()), QRect(199, 84, 147, 20));
    EXPECT_EQ(at(w.build_date()), QRect(759, 566, 84, 20));
    EXPECT_EQ(at(w.PushButton1()), QRect(748, 22, 100, 28));
    EXPECT_EQ(at(w.copyright_label()), QRect(705, 560, 141, 20));

    EXPECT_EQ(w.Label1()->text(), "Units");
    EXPECT_EQ(w.view_imposed_pdf()->text(), "View Imposed PDF");
    EXPECT_EQ(w.ignore_bookmarks()->text(), "Ignore Bookmarks");
    EXPECT_EQ(w.PushButton1()->text(), "QUIT");
    EXPECT_TRUE(w.PushButton1()->font().bold());
    // Neither default nor autoDefault, so that Return cannot press QUIT;
    // ReturnAndEscapeDoNotPressQuit checks the effect with real key events.
    EXPECT_FALSE(w.PushButton1()->isDefault());
    EXPECT_FALSE(w.PushButton1()->autoDefault());
    EXPECT_TRUE(w.build_date()->text().isEmpty());
    EXPECT_EQ(w.build_date()->palette().color(QPalette::WindowText), QColor(118, 121, 120));
    EXPECT_FALSE(w.copyright_label()->text().isEmpty());
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_EQ(w.Canvas1()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(w.view_imposed_pdf()->isVisible() && w.view_imposed_pdf()->isEnabled());
    EXPECT_TRUE(w.ignore_bookmarks()->isVisible() && w.ignore_bookmarks()->isEnabled());
    EXPECT_EQ(w.build_date_MouseDown(w.build_date(), 1, 1), false);
}

TEST_F(MainMenu, FourteenToolButtonsWithTheirCaptionsAndPlaces) {
    const struct {
        int index;
        const char* caption;
        QRect place;
    } buttons[] = {
        {130, "PDF VIEW", {640, 84, 150, 50}},          {127, "VARIABLE DATA", {375, 175, 150, 75}},
        {102, "IMPOSE FOLD && FUSE", {200, 275, 150, 50}}, {129, "IMPOSE", {375, 275, 150, 50}},
        {128, "BLANK PDF", {560, 275, 150, 50}},        {106, "COMBINE", {100, 375, 150, 50}},
        {107, "PAGE", {275, 375, 150, 50}},             {114, "ADD BLANKS", {460, 375, 150, 50}},
        {132, "UNICODE - TAM", {100, 425, 150, 50}},    {123, "DATA GENERATOR", {275, 425, 150, 50}},
        {101, "SET DEFAULTS", {460, 425, 150, 50}},     {115, "PDF INFO", {640, 425, 150, 50}},
        {121, "RESIZE PHOTOS", {100, 473, 150, 50}},    {131, "V CARD", {275, 473, 150, 50}},
    };
    app::main_menu& w = open_main();
    EXPECT_EQ(w.menu_indexes().size(), 14);
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.caption);
        QPushButton* p = w.menu(b.index);
        ASSERT_NE(p, nullptr);
        // text() returns the stored caption, so the doubled ampersand of "IMPOSE FOLD && FUSE",
        // which Qt draws as a single one, has to be written doubled in the table too.
        EXPECT_EQ(p->text(), b.caption);
        EXPECT_EQ(QRect(p->mapTo(w.content(), QPoint(0, 0)), p->size()), b.place);
        EXPECT_TRUE(p->isVisible());
        EXPECT_TRUE(p->isEnabled());
        EXPECT_EQ(p->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(p->isCheckable());
        // Every button lies inside the tab panel.
        EXPECT_TRUE(QRect(50, 46, 800, 508).contains(b.place));
    }
    // An index without a button gives null, so a caller has to check the result before using it.
    EXPECT_EQ(w.menu(103), nullptr);
}

TEST_F(MainMenu, AButtonOpensItsToolOnceAndTheCloseBoxFreesIt) {
    // Must come before the click, which is when the window is made. It also resets the tool's
    // static counter and refusal flag, which would otherwise carry over from an earlier test using
    // the same index.
    install_fake_tool<102>();
    app::main_menu& w = open_main();
    w.menu(102)->click();
    EXPECT_EQ(Module1::openwindows, QStringList{"ups"});
    ASSERT_EQ(FakeTool<102>::made(), 1);
    // Passing false asks for the existing window without making one. The counter confirms it: the
    // null result after the close below adds nothing, and only the next click brings made() to 2.
    QWidget* tool = app::tool_by_index(102)->window(false);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());

    // A second press: one entry, no second window, no message.
    w.menu(102)->click();
    EXPECT_EQ(Module1::openwindows, QStringList{"ups"});
    EXPECT_EQ(FakeTool<102>::made(), 1);
    EXPECT_TRUE(seam.shown().empty());

    // Its own close box takes the name off; the button opens it again.
    tool->close();
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    // No event loop turn separates the close from this check, so the tool has to forget its window
    // at once; otherwise the next click could find the closed one.
    EXPECT_EQ(app::tool_by_index(102)->window(false), nullptr);
    w.menu(102)->click();
    EXPECT_EQ(Module1::openwindows, QStringList{"ups"});
    EXPECT_EQ(FakeTool<102>::made(), 2);
}

TEST_F(MainMenu, AToolWhoseWindowIsStillToComeDoesNothing) {
    app::main_menu& w = open_main();
    for (int index : w.menu_indexes()) w.menu(index)->click();
    // 999 is none of the button indexes. The handler must pass over it as quietly as over a tool
    // that has no window yet.
    w.menu_Action(999);
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    EXPECT_TRUE(seam.shown().empty());
}

TEST_F(MainMenu, AWindowThatCannotBeMadeDoesNotBlockItsTool) {
    // Two ways to fail: a maker that returns null, and one that throws. Neither may leave the
    // tool's name on the open-window list.
    app::set_tool_window(106, [](bool) -> QWidget* { return nullptr; });
    app::set_tool_window(107, [](bool) -> QWidget* { throw std::runtime_error("no memory for the page tool"); });
    app::main_menu& w = open_main();
    w.menu(106)->click();
    w.menu(107)->click();
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    // Just one message for the two clicks: the exception's text is shown as it stands, while the
    // null window is passed over in silence.
    EXPECT_EQ(seam.messages(), QStringList{"no memory for the page tool"});
    // Units can still change.
    w.unit_menu()->setCurrentIndex(2);
    // This also proves the list is clean of both names, since a name left on it would have the
    // change refused, as the next test shows.
    EXPECT_EQ(Module1::pref_unit, "cm");
}

TEST_F(MainMenu, UnitChangeIsRefusedWhileAToolWindowIsOpen) {
    install_fake_tool<102>();
    app::main_menu& w = open_main();
    // No tool open: the choice holds without a message.
    w.unit_menu()->setCurrentIndex(2);
    EXPECT_EQ(Module1::pref_unit, "cm");
    w.unit_menu()->setCurrentIndex(0);
    EXPECT_EQ(Module1::pref_unit, "mm");
    EXPECT_TRUE(seam.shown().empty());

    w.menu(102)->click();
    w.unit_menu()->setCurrentIndex(1);  // "in"
    EXPECT_EQ(seam.messages(), QStringList{"Please close all open windows before changing units."});
    // A refused change puts the popup back on the unit in force. That step back must not ask
    // again, and the single message above shows that it does not.
    EXPECT_EQ(w.unit_menu()->currentText(), "mm");
    EXPECT_EQ(Module1::pref_unit, "mm");
    EXPECT_EQ(Module1::openwindows, QStringList{"ups"});

    // The row of the unit in force never asks, and takes over the row's case.
    seam.clear();
    // The popup stands on "mm" and a tool is still open, so a case-sensitive comparison of "MM"
    // with "mm" would count as a change and be refused. The comparison has to ignore case and then
    // store the row's own spelling.
    Module1::pref_unit = "MM";
    w.unit_menu_Change();
    EXPECT_TRUE(seam.shown().empty());
    EXPECT_EQ(Module1::pref_unit, "mm");
}

TEST_F(MainMenu, QuitWithNoToolOpenClosesWithoutAQuestion) {
    app::main_menu& w = open_main();
    w.PushButton1()->click();
    EXPECT_TRUE(seam.shown().empty());
    // The window is closed but not destroyed: the fixture's unique_ptr still owns it, so w stays
    // valid here.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(MainMenu, QuitYesClosesTheToolsLastOpenedFirst) {
    // By QUIT and by the close box alike.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        // The list of closed names is static and SetUp clears it only once per test, so the second
        // pass has to clear it itself.
        closed_order().clear();
        seam.clear();
        install_fake_tool<102>();
        install_fake_tool<106>();
        install_fake_tool<107>();
        // The new window is built before the assignment in open_main() destroys the one from the
        // previous pass, so w must be fetched anew in each pass.
        app::main_menu& w = open_main();
        w.menu(106)->click();
        w.menu(102)->click();
        w.menu(107)->click();
        ASSERT_EQ(Module1::openwindows, (QStringList{"combine", "ups", "page"}));
        // The answer is queued beforehand because the question is put and answered inside the
        // click or the close.
        seam.answer_yes_no(true);
        if (way == 0) w.PushButton1()->click();
        else w.close();
        EXPECT_EQ(seam.questions(), QStringList{"There are Open Windows. Do you wish to close them?"});
        // Opened as combine, ups, page and closed from the end of the list: page, ups, combine.
        EXPECT_EQ(closed_order(), (std::vector<QString>{"page", "ups", "combine"}));
        EXPECT_TRUE(Module1::openwindows.isEmpty());
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
        EXPECT_EQ(seam.unanswered(), 0);
        // An accepted quit turns this application-wide flag on. It is turned off again so that the
        // check in the second pass proves that pass's own quit.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
}

TEST_F(MainMenu, QuitNoLeavesEverythingOpen) {
    install_fake_tool<102>();
    install_fake_tool<115>();
    app::main_menu& w = open_main();
    w.menu(102)->click();
    w.menu(115)->click();
    seam.answer_yes_no(false);
    w.PushButton1()->click();
    seam.answer_yes_no(false);
    w.close();
    // One question for QUIT and one for the close box, each using up its own "No".
    EXPECT_EQ(seam.questions().size(), 2);
    EXPECT_EQ(Module1::openwindows, (QStringList{"ups", "pdf_info"}));
    EXPECT_TRUE(closed_order().empty());
    EXPECT_TRUE(w.isVisible());
    // A refused quit must leave the flag off, or closing the last window later could end the
    // program without a quit having been accepted.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(MainMenu, AToolThatRefusesToCloseIsAskedAboutAgain) {
    install_fake_tool<101>();
    install_fake_tool<102>();
    app::main_menu& w = open_main();
    w.menu(101)->click();
    w.menu(102)->click();
    // From here the tool's close event is ignored before it takes its name off, so "defaults"
    // stays both open and listed.
    FakeTool<101>::refuses() = true;

    // "Yes", the Preferences window stays; closing the main window asks
    // again, and "No" keeps it open.
    seam.answer_yes_no(true);
    seam.answer_yes_no(false);
    w.PushButton1()->click();
    EXPECT_EQ(seam.questions().size(), 2);
    // The walk starts at the end of the list: ups closes first, then defaults refuses. The name
    // still listed is what brings the second question.
    EXPECT_EQ(closed_order(), std::vector<QString>{"ups"});
    EXPECT_EQ(Module1::openwindows, QStringList{"defaults"});
    EXPECT_TRUE(w.isVisible());

    // "Yes" both times: the main window closes, the Preferences window lives
    // on and the program ends when it closes.
    seam.answer_yes_no(true);
    seam.answer_yes_no(true);
    w.PushButton1()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(Module1::openwindows, QStringList{"defaults"});
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_NE(app::tool_by_index(101)->window(false), nullptr);
}

TEST_F(MainMenu, QuitPassesOverNamesOfNoTool) {
    install_fake_tool<102>();
    app::main_menu& w = open_main();
    w.menu(102)->click();
    // Put in front so that the walk from the end meets "ups" first and the unknown name last: the
    // list is no_such_tool, ups.
    Module1::openwindows.prepend("no_such_tool");
    seam.answer_yes_no(true);
    // close_app() is called directly, so one answer is enough. With a name still listed afterwards
    // it reports false, even though the only real tool has closed.
    EXPECT_FALSE(w.close_app());
    EXPECT_EQ(Module1::openwindows, QStringList{"no_such_tool"});
    EXPECT_EQ(closed_order(), std::vector<QString>{"ups"});
}

TEST_F(MainMenu, PageListKnowsOthersAsEveryPage) {
    app::main_menu& w = open_main();
    EXPECT_EQ(w.get_page_list("Others", 3), "1,2,3");
    // The word is matched without regard to case or surrounding spaces, and the second argument is
    // the page count: 2 gives "1,2".
    EXPECT_EQ(w.get_page_list(" others ", 2), "1,2");
    EXPECT_EQ(w.get_page_list("All", 3), "1,2,3");
    // A range is written out page by page, so 1-3 becomes 1,2,3 and the 5 follows. An empty list
    // stays empty and does not mean every page.
    EXPECT_EQ(w.get_page_list("1-3,5", 9), "1,2,3,5");
    EXPECT_EQ(w.get_page_list("", 9), "");
}

TEST_F(MainMenu, MenuBarIsOneEditMenu) {
    QMenuBar* bar = app::MenuBar1();
    EXPECT_EQ(app::MenuBar1(), bar);
    // An empty text marks a separator row. The standard keys are resolved by Qt for the platform,
    // so no key combination is spelled out here.
    const struct {
        const char* name;
        const char* text;
        QKeySequence key;
    } items[] = {
        {"EditUndo", "&Undo", QKeySequence(QKeySequence::Undo)},
        {"UntitledMenu1", "", QKeySequence()},
        {"EditCut", "Cu&t", QKeySequence(QKeySequence::Cut)},
        {"EditCopy", "&Copy", QKeySequence(QKeySequence::Copy)},
        {"EditPaste", "&Paste", QKeySequence(QKeySequence::Paste)},
        {"EditClear", "&Delete", QKeySequence()},
        {"UntitledMenu0", "", QKeySequence()},
        {"EditSelectAll", "Select &All", QKeySequence(QKeySequence::SelectAll)},
    };
    QMenu* menu = app::edit_menu(bar);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "&Edit");
    // An ASSERT, because the loop below indexes eight actions and a shorter menu would be read
    // past its end.
    ASSERT_EQ(menu->actions().size(), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(items[i].name);
        QAction* a = menu->actions()[i];
        EXPECT_EQ(a->objectName(), items[i].name);
        EXPECT_EQ(a->isSeparator(), QString(items[i].text).isEmpty());
        if (!a->isSeparator()) EXPECT_EQ(a->text(), items[i].text);
        EXPECT_EQ(a->shortcut(), items[i].key);
        EXPECT_EQ(app::menu_item(bar, items[i].name), a);
    }
    EXPECT_EQ(app::menu_item(bar, "FileQuit"), nullptr);

    // The main window installs the same bar and finds its items by name.
    app::main_menu& w = open_main();
    EXPECT_EQ(w.menuBar(), bar);
    EXPECT_EQ(w.EditCopy(), app::menu_item(bar, "EditCopy"));
    // The accessor gives the action that stands for the menu in the bar, not the QMenu itself.
    EXPECT_EQ(w.EditMenu(), menu->menuAction());
    EXPECT_NE(w.EditUndo(), nullptr);
    EXPECT_NE(w.UntitledMenu0(), nullptr);
}

TEST_F(MainMenu, EditCommandsActOnTheFocusedFieldOnly) {
    app::main_menu& w = open_main();
    QMenuBar* bar = w.menuBar();
    // Nothing to edit in the main window: the commands are off.
    app::update_edit_commands(bar);
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
        EXPECT_FALSE(app::menu_item(bar, name)->isEnabled()) << name;
    // Only the commands are switched off; the menu itself stays in the bar. The same lookup by
    // name finds the menu's action as well as its items.
    EXPECT_TRUE(app::menu_item(bar, "EditMenu")->isVisible());

    QWidget tool;
    auto* field = new QLineEdit("hello world", &tool);
    tool.show();
    // A field takes the application's focus only in the active window, and show() alone does not
    // ensure that the window is active. The commands follow focusWidget(), hence the ASSERT below.
    QApplication::setActiveWindow(&tool);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    field->setSelection(0, 5);
    app::update_edit_commands(bar);
    EXPECT_TRUE(app::menu_item(bar, "EditCopy")->isEnabled());
    EXPECT_TRUE(app::menu_item(bar, "EditClear")->isEnabled());
    // Only the selection goes: characters 0 to 4, "hello", leaving " world" with its leading
    // space.
    app::menu_item(bar, "EditClear")->trigger();
    EXPECT_EQ(field->text(), " world");
    app::menu_item(bar, "EditSelectAll")->trigger();
    EXPECT_EQ(field->selectedText(), " world");
    // The enabled states are refreshed by this call. Undo became possible only with the deletion,
    // and trigger() on a disabled action does nothing.
    app::update_edit_commands(bar);
    EXPECT_TRUE(app::menu_item(bar, "EditUndo")->isEnabled());
    app::menu_item(bar, "EditUndo")->trigger();
    EXPECT_EQ(field->text(), "hello world");
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// Runs the application's event loop until the application quits by itself
// (0) or a second passes (7).
int run_until_quit(const std::function<void()>& action) {
    // The action is posted rather than called, because a quit requested before exec() has started
    // would be lost.
    QTimer::singleShot(0, action);
    QTimer stop;
    stop.setSingleShot(true);
    // The exit code tells the two endings apart: 7 comes only from this timer, while a quit on the
    // last closed window makes exec() return 0. The timer is local, so it cannot fire into a later
    // run.
    QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stop.start(1000);
    return QApplication::exec();
}

TEST_F(MainMenu, ClosingTheMainWindowEndsTheProgram) {
    app::main_menu& w = open_main();
    EXPECT_EQ(run_until_quit([&] { w.PushButton1()->click(); }), 0);
}

TEST_F(MainMenu, AToolWindowThatStaysOpenKeepsTheProgramRunning) {
    install_fake_tool<101>();
    app::main_menu& w = open_main();
    w.menu(101)->click();
    FakeTool<101>::refuses() = true;
    seam.answer_yes_no(true);
    // The second "Yes" is for the question asked again because the tool refused to close and is
    // still listed.
    seam.answer_yes_no(true);
    // The main window is gone, but a visible tool window keeps the loop alive until the timer ends
    // it after a second.
    EXPECT_EQ(run_until_quit([&] { w.PushButton1()->click(); }), 7);
    EXPECT_FALSE(w.isVisible());
    // Closed later: now the program ends.
    FakeTool<101>::refuses() = false;
    QWidget* tool = app::tool_by_index(101)->window(false);
    ASSERT_NE(tool, nullptr);
    // The earlier accepted quit left quit-on-last-window on, so closing this last window is enough
    // to end the loop; QUIT is not pressed again.
    EXPECT_EQ(run_until_quit([&] { tool->close(); }), 0);
}

TEST_F(MainMenu, TheMainWindowAccessorMakesOneWindow) {
    app::main_menu* first = app::main_menu_window();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app::main_menu_window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(QFileInfo::exists(data("start_pdfo.pdf")));
    // This window belongs to the accessor, not to the fixture, so the test frees it.
    // Delete-on-close is turned off first so that a close during destruction cannot schedule a
    // second deletion.
    first->setAttribute(Qt::WA_DeleteOnClose, false);
    delete first;
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

TEST_F(MainMenu, ReturnAndEscapeDoNotPressQuit) {
    install_fake_tool<102>();
    app::main_menu& w = open_main();
    // A tool is left open on purpose: if a key did press QUIT, the question about open windows
    // would appear in seam.shown().
    w.menu(102)->click();
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &down);
        // A fresh event for the second target, since delivery can change the accepted flag of the
        // first. The keys go to both the window and its content widget, as either could pass them
        // on to a button.
        QKeyEvent down2(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w.content(), &down2);
    }
    EXPECT_TRUE(seam.shown().empty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Module1::openwindows, QStringList{"ups"});
}

}  // namespace
}  // namespace apptest
