// Takes a picture of every window scene (see scenes.h).
//
//     kelvory_screens OUT_FOLDER [SCENE ...]
//
// Runs in a private home folder of its own, so the operator's settings are
// never read or written. Exit status 1 when a scene took no picture.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <map>

#include "app/main_menu.h"
#include "app/menu_bar.h"
#include "screens/scenes.h"
#include "services/app_object.h"
#include "services/file_types.h"
#include "services/tool_table.h"
#include "shared/module1.h"

namespace app {
void install_tool_windows();  // tool_windows.cpp
}

namespace screens {

namespace {

std::map<QString, Scene>& registry() {
    static std::map<QString, Scene> scenes;
    return scenes;
}

class FolderShooter : public Shooter {
public:
    FolderShooter(QString out, QString scratch_root) : out_(std::move(out)), scratch_root_(std::move(scratch_root)) {}

    bool shoot(const QString& name, QWidget* widget) override {
        if (!widget) {
            std::fprintf(stderr, "%s: no window\n", qPrintable(name));
            return false;
        }
        if (widget->isHidden()) widget->show();
        widget->raise();
        settle(300);
        const QPixmap picture = widget->grab();
        const QString path = QDir(out_).filePath(name + QStringLiteral(".png"));
        if (picture.isNull() || !picture.save(path)) {
            std::fprintf(stderr, "%s: picture not saved\n", qPrintable(name));
            return false;
        }
        ++taken_;
        std::printf("%s\n", qPrintable(path));
        return true;
    }

    QWidget* open_tool(int index) override {
        const app::Tool* tool = app::tool_by_index(index);
        if (!tool || !tool->window) return nullptr;
        if (QWidget* open = tool->window(false)) return open;
        if (!Module1::openwindows.contains(tool->name, Qt::CaseInsensitive)) Module1::openwindows.append(tool->name);
        QWidget* w = tool->window(true);
        if (w) {
            // Shown as a plain window: the scene must go on while it is open.
            w->setWindowModality(Qt::NonModal);
            w->show();
            settle(200);
        }
        return w;
    }

    QString scratch() const override {
        const QString path = QDir(scratch_root_).filePath(QStringLiteral("scene%1").arg(++scratch_count_));
        QDir().mkpath(path);
        return path;
    }

    void settle(int ms) override {
        QElapsedTimer timer;
        timer.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        } while (timer.elapsed() < ms);
    }

    int taken() const { return taken_; }

private:
    QString out_;
    QString scratch_root_;
    mutable int scratch_count_ = 0;
    int taken_ = 0;
};

}  // namespace

bool add_scene(const char* name, Scene scene) {
    registry()[QString::fromUtf8(name)] = std::move(scene);
    return true;
}

}  // namespace screens

int main(int argc, char** argv) {
    // A private home before anything reads a path.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());

    app::FileTypes1::_Initialize();
    app::images::_Initialize();
    app::App application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kelvory_screens OUT_FOLDER [SCENE ...]\n");
        return 2;
    }
    const QString out = args[1];
    QDir().mkpath(out);
    const QStringList wanted = args.mid(2);

    app::version_data();
    app::MenuBar1();
    app::install_tool_windows();
    application.Event_Open();
    app::main_menu* menu = app::main_menu_window();
    if (!menu) return 2;

    screens::FolderShooter shooter(out, home.path() + QStringLiteral("/scenes"));
    // Wait for the shared PDF object and the font list.
    for (int i = 0; i < 100 && Module1::fonts.isEmpty(); ++i) shooter.settle(50);

    int failed = 0;
    for (auto& [name, scene] : screens::registry()) {
        if (!wanted.isEmpty() && !wanted.contains(name)) continue;
        const int before = shooter.taken();
        scene(shooter);
        if (shooter.taken() == before) {
            std::fprintf(stderr, "scene %s took no picture\n", qPrintable(name));
            ++failed;
        }
        // Close what the scene left open, last opened first.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != menu && w->isVisible()) w->close();
        shooter.settle(100);
    }
    menu->hide();
    // The shared PDF object goes before the PDF library's own statics do.
    Module1::pdfo.reset();
    return failed ? 1 : 0;
}
