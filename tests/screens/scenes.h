#pragma once

// Screenshots of the windows as an operator sees them. A scene opens a
// window, fills it with a plausible job and takes pictures of it; the
// program (screens_main.cpp) starts the application as the real program does
// and runs every scene in name order. scripts/screenshots runs it under Xvfb.
//
// A scene lives in its own file of this folder (<window>_scene.cpp):
//
//     KELVORY_SCENE(pdf_info) {
//         QWidget* w = shots.open_tool(115);
//         ... fill the window ...
//         shots.shoot("pdf_info", w);
//     }

#include <QString>
#include <QWidget>
#include <functional>

namespace screens {

class Shooter {
public:
    virtual ~Shooter() = default;
    // Shows the widget (when hidden), lets it paint and saves it as
    // <out>/<name>.png. False when the picture could not be taken or saved.
    virtual bool shoot(const QString& name, QWidget* widget) = 0;
    // Opens the tool of a main-menu button index through the launch table,
    // as its button does, and returns its window (nullptr when it has none).
    virtual QWidget* open_tool(int index) = 0;
    // A folder for the scene's fixtures (PDFs, data files), made fresh.
    virtual QString scratch() const = 0;
    // Lets queued events and paints run for about ms milliseconds.
    virtual void settle(int ms = 100) = 0;
};

using Scene = std::function<void(Shooter&)>;

// Takes the picture of the program's message box once it is open (the
// caller then opens it), then closes it.
void shoot_message_box_when_open(Shooter& shots, const QString& name);

// Registers a scene; returns true so it can initialise a static.
bool add_scene(const char* name, Scene scene);

}  // namespace screens

#define KELVORY_SCENE(name)                                                     \
    static void kelvory_scene_##name(screens::Shooter& shots);                  \
    [[maybe_unused]] static const bool kelvory_scene_registered_##name =        \
        screens::add_scene(#name, kelvory_scene_##name);                        \
    static void kelvory_scene_##name(screens::Shooter& shots)
