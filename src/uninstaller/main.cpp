// Kelvory Uninstaller: removes the settings and the application-data folder
// of Kelvory.

#include "uninstall.h"

int main(int argc, char** argv) {
    uninstaller::App application(argc, argv);
    uninstaller::uninstall_window();
    return application.exec();
}
