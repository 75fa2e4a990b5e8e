// What the running program shows as the titles of its windows and of its
// message boxes.

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "app/main_menu.h"
#include "services/app_object.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/module1.h"

namespace {

std::string text(const QString& s) { return s.toStdString(); }

// The application has no display name: the platform adds one, when set, to
// the title of every window ("Combine PDF — Kelvory"). Unset, the name
// Qt reports is the program's own and follows it.
TEST(Program, TheApplicationHasNoDisplayNameForThePlatformToAdd) {
    ASSERT_NE(app::the_app(), nullptr);
    const QString program = QCoreApplication::applicationName();
    EXPECT_EQ(text(QGuiApplication::applicationDisplayName()), text(program));
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(text(QGuiApplication::applicationDisplayName()), "probe");
    QCoreApplication::setApplicationName(program);
}

// Every window opened from the main menu has the title its tool gives it,
// and opening them names nothing.
TEST(Program, EveryWindowHasItsOwnTitleAndNothingAfterIt) {
    app::main_menu* menu = app::main_menu_window();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->windowTitle().startsWith(QStringLiteral("Kelvory Utilities - ")));
    const struct {
        int index;
        const char* title;
    } windows[] = {
        {101, "DEFAULTS"},
        {102, "IMPOSE FOLD AND FUSE"},
        {106, "Combine PDF"},
        {107, "Document Pages"},
        {114, "Blank Pages"},
        {115, "PDF Information"},
        {121, "RESIZE PHOTOS"},
        {123, "Data Generator"},
        {127, "Variable Data"},
        {128, "BLANK PDF"},
        {129, "Impose Single Copy"},
        {130, "PDF VIEW"},
        {131, "VISITING CARD FORMAT"},
        {132, "Tamil Encoding Converter"},
    };
    const QString shown_name = QGuiApplication::applicationDisplayName();
    for (const auto& w : windows) {
        const app::Tool* tool = app::tool_by_index(w.index);
        ASSERT_NE(tool, nullptr) << w.index;
        ASSERT_TRUE(tool->window) << w.index;
        QWidget* window = tool->window(true);
        ASSERT_NE(window, nullptr) << w.index;
        window->setWindowModality(Qt::NonModal);
        window->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(text(window->windowTitle()), w.title) << w.index;
        EXPECT_EQ(text(window->windowHandle() ? window->windowHandle()->title() : QString()), w.title) << w.index;
        window->close();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(text(QGuiApplication::applicationDisplayName()), text(shown_name));
}

// A message box or question of the running program is titled "Kelvory".
TEST(Program, MessageBoxesAreTitledKelvory) {
    dialogs::QtDialogs qt;
    for (const bool question : {false, true}) {
        auto title = std::make_shared<QString>(QStringLiteral("no box"));
        QTimer::singleShot(0, [title] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            *title = box->windowTitle();
            box->done(0);
        });
        if (question) EXPECT_FALSE(qt.yes_no(QStringLiteral("Quit ?")));
        else qt.message(QStringLiteral("Done"));
        EXPECT_EQ(text(*title), "Kelvory") << question;
    }
}

}  // namespace
