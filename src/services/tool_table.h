#pragma once

// The launch table of the main menu: every tool button's index, caption and
// place, the tool's name in Module1::openwindows, and the accessor of the
// tool's window. The table is the one place that maps a menu index to the
// window it opens; a tool whose accessor is not set yet opens nothing.
//
// The program fills the accessors at start-up (tool_windows.cpp); tests may
// set their own.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace app {

// Returns the tool's open window. When none is open: with create true, makes
// a new one (its open event runs) and returns it, not yet shown; with create
// false, returns nullptr. nullptr also when the window cannot be made.
using ToolWindowAccessor = std::function<QWidget*(bool create)>;

struct Tool {
    int index;             // index of the button in the main window's menu array
    QString caption;       // the button's caption ("&&" shows one "&")
    QString name;          // the window class name, kept in openwindows
    QRect geometry;        // the button's place in the main window's content area
    ToolWindowAccessor window;  // empty until the tool's window exists
};

// The tools in the order the main window creates their buttons.
const std::vector<Tool>& tools();
// The tool of a button index or of a name (letter case ignored); nullptr
// when the table has none.
const Tool* tool_by_index(int index);
const Tool* tool_by_name(const QString& name);

// Sets (or, with an empty accessor, clears) the window accessor of a tool.
// False when the index is not in the table.
bool set_tool_window(int index, ToolWindowAccessor accessor);
// Clears every accessor.
void clear_tool_windows();

// Opens a tool's window as its main-menu button does: the tool's name is
// added to Module1::openwindows, then its window is made (its open event
// runs) and returned, not yet shown. When the window cannot be made the name
// is taken off again and nullptr returned, with the reason (when one was
// given) in *failure. The caller checks first that the tool is not open.
QWidget* open_tool_window(const Tool& tool, QString* failure = nullptr);

// A tool window's close event: removes the first entry of
// Module1::openwindows that names the window (letter case ignored); nothing
// when none does.
void remove_open_window(const QString& name);

// Makes a tool window with W's default constructor, whose open event runs in
// the constructor.
template <class W>
W* make_window() {
    return new W();
}

// The usual accessor of a tool window class W: one instance at a time, made
// by Make (W's default constructor unless given; a class whose open event
// runs after its construction gives the function that builds the window and
// runs that event once), deleted when it closes. A window that has been
// closed (hidden) counts as gone.
template <class W, W* (*Make)() = &make_window<W>>
QWidget* single_window(bool create) {
    static QPointer<W> instance;
    // Open: shown and not closed since, or made and not shown yet.
    if (instance && (!instance->isHidden() || !instance->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        return instance;
    if (!create) return nullptr;
    instance = Make();
    instance->setAttribute(Qt::WA_DeleteOnClose);
    return instance;
}

}  // namespace app
