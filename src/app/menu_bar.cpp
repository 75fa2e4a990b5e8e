/*
 * Builds the one Edit menu bar and applies its commands to whichever text control has the keyboard
 * focus. A fixed table gives the rows, and each command row carries its command number as a
 * property on its action. One rule, can_do, decides both whether an action is enabled and whether
 * a triggered command runs. Enabled states are worked out when the bar is built, when the focus
 * moves and just before the menu opens. The application object must exist before the bar is first
 * requested.
 */
#include "app/menu_bar.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace app {

namespace {

// The numeric value travels through an action property and back, for example Paste as 3, so both
// ends must use this same enum.
enum class Command { Undo, Cut, Copy, Paste, Clear, SelectAll };

struct Entry {
    const char* name;
    const char* text;
    QKeySequence::StandardKey key;  // UnknownKey: none
    bool separator;
    Command command;
};

// Row order is menu order. For a separator row only the name is used; its text and command are
// placeholders.
const Entry entries[] = {
    {"EditUndo", "&Undo", QKeySequence::Undo, false, Command::Undo},
    {"UntitledMenu1", "-", QKeySequence::UnknownKey, true, Command::Undo},
    {"EditCut", "Cu&t", QKeySequence::Cut, false, Command::Cut},
    {"EditCopy", "&Copy", QKeySequence::Copy, false, Command::Copy},
    {"EditPaste", "&Paste", QKeySequence::Paste, false, Command::Paste},
    {"EditClear", "&Delete", QKeySequence::UnknownKey, false, Command::Clear},
    {"UntitledMenu0", "-", QKeySequence::UnknownKey, true, Command::Undo},
    {"EditSelectAll", "Select &All", QKeySequence::SelectAll, false, Command::SelectAll},
};

bool has_selection(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->hasSelectedText();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return e->textCursor().hasSelection();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->textCursor().hasSelection();
    return false;
}

// Anything that is not one of the three text controls counts as read-only, so no editing command
// can apply to it.
bool read_only(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->isReadOnly();
    return true;
}

bool is_text_control(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

bool can_do(Command c, QWidget* w) {
    if (!w || !is_text_control(w)) return false;
    switch (c) {
        case Command::Undo:
            if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly() && e->isUndoAvailable();
            if (auto* e = qobject_cast<QTextEdit*>(w)) return !e->isReadOnly() && e->document()->isUndoAvailable();
            if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return !e->isReadOnly() && e->document()->isUndoAvailable();
            return false;
        case Command::Cut:
        case Command::Clear: return !read_only(w) && has_selection(w);
        // Copy changes nothing, so a read-only control allows it as long as text is selected.
        case Command::Copy: return has_selection(w);
        // The clipboard is not consulted: Paste is offered even when it holds nothing to insert.
        case Command::Paste: return !read_only(w);
        case Command::SelectAll: return true;
    }
    return false;
}

void run(Command c, QWidget* w) {
    // Checked again here because the enabled state dates from the last refresh, and the selection
    // may have changed since.
    if (!can_do(c, w)) return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        switch (c) {
            case Command::Undo: e->undo(); break;
            case Command::Cut: e->cut(); break;
            case Command::Copy: e->copy(); break;
            case Command::Paste: e->paste(); break;
            // can_do has made sure of a selection, so this removes the selected text and not the
            // character after the cursor.
            case Command::Clear: e->del(); break;
            case Command::SelectAll: e->selectAll(); break;
        }
        return;
    }
    // Generic because the two editors share these function names but no base class that declares
    // them.
    auto apply = [c](auto* e) {
        switch (c) {
            case Command::Undo: e->undo(); break;
            case Command::Cut: e->cut(); break;
            case Command::Copy: e->copy(); break;
            case Command::Paste: e->paste(); break;
            // textCursor() returns a copy, but the copy edits the same document.
            case Command::Clear: e->textCursor().removeSelectedText(); break;
            case Command::SelectAll: e->selectAll(); break;
        }
    };
    if (auto* e = qobject_cast<QTextEdit*>(w)) apply(e);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) apply(e);
}

// The pointer turns null when the bar is destroyed, for example along with the window that took it
// over, and the next MenuBar1 call then builds a new one.
QPointer<QMenuBar>& slot() {
    static QPointer<QMenuBar> bar;
    return bar;
}

QMenuBar* build() {
    auto* bar = new QMenuBar(nullptr);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    QMenu* menu = bar->addMenu(QStringLiteral("&Edit"));
    menu->setObjectName(QStringLiteral("EditMenu"));
    menu->menuAction()->setObjectName(QStringLiteral("EditMenu"));
    for (const Entry& e : entries) {
        QAction* a = nullptr;
        if (e.separator) {
            a = menu->addSeparator();
        } else {
            a = menu->addAction(QString::fromLatin1(e.text));
            if (e.key != QKeySequence::UnknownKey) a->setShortcut(QKeySequence(e.key));
            const Command c = e.command;
            // The target is looked up at trigger time, so one action serves every window.
            QObject::connect(a, &QAction::triggered, a, [c] { run(c, QApplication::focusWidget()); });
            a->setProperty("kelvory_command", static_cast<int>(c));
        }
        a->setObjectName(QString::fromLatin1(e.name));
        a->setVisible(true);
    }
    // With the bar as context object, both connections end when it is destroyed.
    QObject::connect(menu, &QMenu::aboutToShow, bar, [bar] { update_edit_commands(bar); });
    QObject::connect(qApp, &QApplication::focusChanged, bar, [bar] { update_edit_commands(bar); });
    update_edit_commands(bar);
    return bar;
}

}  // namespace

QMenuBar* MenuBar1() {
    QPointer<QMenuBar>& bar = slot();
    if (!bar) bar = build();
    return bar;
}

QMenu* edit_menu(QMenuBar* bar) {
    return bar ? bar->findChild<QMenu*>(QStringLiteral("EditMenu")) : nullptr;
}

QAction* menu_item(QMenuBar* bar, const QString& name) {
    QMenu* menu = edit_menu(bar);
    if (!menu) return nullptr;
    if (name == QLatin1String("EditMenu")) return menu->menuAction();
    for (QAction* a : menu->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

void update_edit_commands(QMenuBar* bar) {
    QMenu* menu = edit_menu(bar);
    if (!menu) return;
    QWidget* focus = QApplication::focusWidget();
    for (QAction* a : menu->actions()) {
        const QVariant c = a->property("kelvory_command");
        // Separators carry no command property and are passed over.
        if (c.isValid()) a->setEnabled(can_do(static_cast<Command>(c.toInt()), focus));
    }
}

}  // namespace app
