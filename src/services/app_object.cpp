#include "services/app_object.h"

#include "platform/pdf/pdf_engine.h"
#include "shared/module1.h"

namespace app {

VersionData& version_data() {
    static VersionData data;
    return data;
}

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    // The program ends when the main window has closed and no other window
    // of it is left; the main window switches this on when it closes.
    setQuitOnLastWindowClosed(false);
    // No display name is given to the application: the platform would add
    // it to the title of every window ("Combine PDF — Kelvory"). The message
    // boxes carry the product's name as their own title instead.
}

App::~App() {
    // The shared PDF object goes with the application, before the program's
    // static objects: qpdf's own statics may be gone by then, and a parsed
    // import file left in it could not be freed.
    Module1::pdfo.reset();
}

void App::Event_Open() {
    randomizer_ = std::make_unique<std::mt19937_64>(std::random_device{}());
}

App* the_app() { return qobject_cast<App*>(QCoreApplication::instance()); }

std::mt19937_64& randomizer() {
    if (App* a = the_app(); a && a->randomizer()) return *a->randomizer();
    static std::mt19937_64 fallback{std::random_device{}()};
    return fallback;
}

QString copyright_notice() { return QStringLiteral("\u00A9 2026 Kelvory"); }

QPixmap KelvorySmall() {
    static QPixmap cache;
    if (cache.isNull()) cache.load(QStringLiteral(":/KelvorySmall.png"));
    return cache;
}

}  // namespace app
