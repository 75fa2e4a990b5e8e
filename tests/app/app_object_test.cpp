// The application's shown name: the title of its message boxes, and no
// folder of the program moves with it.

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

#include "app/app_object.h"
#include "app_fixture.h"

namespace apptest {
namespace {

using AppName = AppTest;

// The window title of the next message box, which it then closes.
std::shared_ptr<QString> title_of_next_box() {
    // The string lives on the heap with shared ownership because the timer's lambda writes it
    // after this function has returned. If no message box is active when the timer fires, it still
    // reads "no box" and the caller's comparison fails.
    auto title = std::make_shared<QString>(QStringLiteral("no box"));
    // A zero timer fires only when an event loop runs. Here that is the loop inside the modal box,
    // so this must be armed before the call that opens the box, and again for each further box.
    QTimer::singleShot(0, [title] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *title = box->windowTitle();
        box->done(0);
    });
    return title;
}

TEST_F(AppName, MessageBoxesAreTitledKelvoryAndTheFoldersStay) {
    const QString program = QCoreApplication::applicationName();
    // The display name is application-wide, so it is kept here and put back at the end for the
    // tests that follow.
    const QString shown_before = QGuiApplication::applicationDisplayName();
    const QString data_before = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config_before = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // AppConfigLocation and AppDataLocation are built from the application name, so changing that
    // name would move both. All the paths are read before name_application() so that the
    // comparisons can show a move.
    const QString app_data_before = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    app::name_application();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Kelvory"));
    EXPECT_EQ(QCoreApplication::applicationName(), program);
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), data_before);
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), config_before);
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), app_data_before);

    dialogs::QtDialogs qt;
    auto title = title_of_next_box();
    qt.message(QStringLiteral("Done"));
    EXPECT_EQ(*title, QStringLiteral("Kelvory"));
    title = title_of_next_box();
    // done(0) closes the box without pressing a button, and that must count as "No".
    EXPECT_FALSE(qt.yes_no(QStringLiteral("Quit ?")));
    EXPECT_EQ(*title, QStringLiteral("Kelvory"));

    // The application-data folder and the files in it.
    open_main();
    ASSERT_TRUE(opened);
    EXPECT_EQ(app::app_data_folder(), home.path() + QStringLiteral("/.local/share/Kelvory"));
    EXPECT_EQ(app::app_data_folder(), home.app_data());
    EXPECT_EQ(Module1::pref_folder, data("pref.txt"));
    EXPECT_EQ(Module1::defaults_folder, data("defaults.txt"));
    QGuiApplication::setApplicationDisplayName(shown_before);
}

}  // namespace
}  // namespace apptest
