// Kelvory: the prepress tools of the print shop, started from the main menu.

#include "app/main_menu.h"
#include "app/menu_bar.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "shared/module1.h"

namespace app {
void install_tool_windows();  // tool_windows.cpp
}

int main(int argc, char** argv) {
    // The file types, then the application object with its menu bar.
    app::FileTypes1::_Initialize();
    app::images::_Initialize();
    app::App application(argc, argv);
    app::version_data();
    app::MenuBar1();
    app::install_tool_windows();
    application.Event_Open();

    app::main_menu* window = app::main_menu_window();
    if (!window || !window->isVisible()) return 1;  // the application-data folder could not be made
    const int status = application.exec();
    // The shared PDF object goes before the PDF library's own statics do.
    Module1::pdfo.reset();
    return status;
}
