#pragma once

// The application object: the one random-number source of the program, the
// application's version data, the product logo and the one-line notice of
// the windows.

#include <QApplication>
#include <QPixmap>
#include <QString>
#include <memory>
#include <random>

namespace app {

// The framework's stage code of a final release.
inline constexpr int stage_final = 3;

// The application's version data. The main window builds its title from the
// three numbers and the stage code.
struct VersionData {
    int major = KELVORY_VERSION_MAJOR;
    int minor = KELVORY_VERSION_MINOR;
    int bug = KELVORY_VERSION_PATCH;
    int non_release = 0;
    int stage = stage_final;
    QString short_version;
    QString long_version;
    QString package_info;
};

// The version data in force (tests may change it).
VersionData& version_data();

class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // The application's open event: a new random-number source with default
    // seeding, replacing whatever was there.
    void Event_Open();

    // The one random-number source that the field text language and the
    // data generator draw from; nullptr before Event_Open.
    std::mt19937_64* randomizer() const { return randomizer_.get(); }

private:
    std::unique_ptr<std::mt19937_64> randomizer_;
};

// The program's application object; nullptr when the running application
// object is not an App (as in the test programs).
App* the_app();

// The program's one random-number source for the field text language and
// the data generator: the application object's, or, in a program without
// one (the tests), one source of the process. Its draws are not locked:
// callers on two threads must not draw at the same time.
std::mt19937_64& randomizer();

// The one-line notice of the windows.
QString copyright_notice();

// The product logo from the program's resources, loaded on the first request
// and kept; a null picture when it cannot be loaded (the next request then
// tries again).
QPixmap KelvorySmall();

}  // namespace app
