#pragma once

// The program's only menu bar: one Edit menu with the usual text-editing
// commands, which act on the text field or text area that has the keyboard
// focus and are enabled only while that control can carry them out.

#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace app {

// The single menu bar, built on the first request. A window that installs it
// takes it over; once that window is gone the next request builds it afresh.
QMenuBar* MenuBar1();

// The menu item of the given name ("EditMenu" gives the menu's own action,
// "EditCopy", "UntitledMenu0" and the others the entries); nullptr when the
// bar holds no item of that name.
QAction* menu_item(QMenuBar* bar, const QString& name);
QMenu* edit_menu(QMenuBar* bar);

// Brings the enabled state of the editing commands up to date with the
// focused control (the menu bar does so itself on every focus change and
// before the menu shows).
void update_edit_commands(QMenuBar* bar);

}  // namespace app
