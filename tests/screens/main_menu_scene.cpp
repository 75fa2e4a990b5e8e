// The main menu as the program starts.
#include "app/main_menu.h"
#include "screens/scenes.h"

KELVORY_SCENE(main_menu) {
    shots.shoot(QStringLiteral("main_menu"), app::main_menu_window());
}
