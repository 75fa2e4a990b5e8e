#include "app/app_object.h"

namespace app {

VersionData& version_data() {
    static VersionData data;
    return data;
}

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    // The program ends when the main window has closed and no other window
    // of it is left; the main window switches this on when it closes.
    setQuitOnLastWindowClosed(false);
}

App::~App() = default;

void App::Event_Open() {
    randomizer_ = std::make_unique<std::mt19937_64>(std::random_device{}());
}

App* the_app() { return qobject_cast<App*>(QCoreApplication::instance()); }

std::mt19937_64& randomizer() {
    if (App* a = the_app(); a && a->randomizer()) return *a->randomizer();
    static std::mt19937_64 fallback{std::random_device{}()};
    return fallback;
}

QPixmap KelvorySmall() {
    static QPixmap cache;
    if (cache.isNull()) cache.load(QStringLiteral(":/KelvorySmall.png"));
    return cache;
}

}  // namespace app
