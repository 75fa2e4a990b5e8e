// The program's start, as src/app/main.cpp makes it, in a private home
// folder; then the tests.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/menu_bar.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "shared/module1.h"

namespace app {
void install_tool_windows();  // tool_windows.cpp
}

// The environment is set before the App object is built, because Qt picks its platform plugin and
// folders from it.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());

    app::FileTypes1::_Initialize();
    app::images::_Initialize();
    app::App application(argc, argv);
    app::version_data();
    app::MenuBar1();
    app::install_tool_windows();
    application.Event_Open();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // Frees the shared PDF object while the application object still lives; left to static
    // destruction, it would go only after main has returned and the application is gone.
    Module1::pdfo.reset();
    return status;
}
