#pragma once

// The help windows of the tools: one window shape, 600 x 400 and not
// resizable, with a read-only scrolling text area holding the tool's fixed
// help text and a one-line notice under it. Each tool has its own help
// window class (help_windows.h) with at most one instance at a time; a tool
// window shows its help window modally from its HELP button and closes it
// when the tool window closes.

#include <QDialog>
#include <QPointer>
#include <QString>

#include "shared/dialogs.h"

class QLabel;
class QPlainTextEdit;

class help_window : public QDialog {
    Q_OBJECT
public:
    QPlainTextEdit* TextArea1() const { return TextArea1_; }
    QLabel* copyright_label() const { return copyright_label_; }

    // Puts the notice into copyright_label; nothing else.
    void Event_Open();
    // Closes the window; the instance ends (a new one is built next time).
    void Close();
    // True once the window has been closed.
    bool ended() const { return ended_; }

    // The fixed help text of a help window class, as stored: lines separated
    // by CR. Empty for an unknown name.
    static QString help_text(const QString& class_name);

protected:
    // title: the window title; class_name names the help text; text_top is
    // the top of the text area.
    help_window(const QString& title, const QString& class_name, int text_top = 14);

private:
    QPlainTextEdit* TextArea1_;
    QLabel* copyright_label_;
    bool ended_ = false;
};

// The single instance of a help window class H.
template <class H>
class single_help : public help_window {
public:
    // The open window of the class, or a new one, built and opened (not yet
    // shown) when none is open.
    static H& instance()
    {
        QPointer<H>& p = slot();
        if (!p || p->ended())
            p = new H();
        return *p;
    }
    // The open window; nullptr when none is open.
    static H* open_instance()
    {
        QPointer<H>& p = slot();
        return p && !p->ended() ? p.data() : nullptr;
    }
    // Shows the window modally (through the dialog seam) and ends it when
    // the operator has closed it.
    static void ShowModal()
    {
        H& h = instance();
        dialogs::seam().exec(h);
        if (open_instance() == &h)
            h.Close();
    }
    // Closes the window when it is open; opens none.
    static void close_open()
    {
        if (H* h = open_instance())
            h->Close();
    }

protected:
    using help_window::help_window;

private:
    static QPointer<H>& slot()
    {
        static QPointer<H> p;
        return p;
    }
};

namespace help {

// The help window of a tool window, by the tool's window name ("ups",
// "variable_data", "pdf_view", "defaults" ...): shown modally by the tool's
// HELP button. A name without a help window shows nothing.
void show_help(const QString& tool);
// Closes the tool's help window when it is open: the last step of the tool
// window's closing. The blank-PDF window leaves its help window open.
void close_help(const QString& tool);
// The open help window of a tool; nullptr when none is open.
help_window* open_help(const QString& tool);
// The title of the tool's help window; empty when it has none.
QString help_title(const QString& tool);

}  // namespace help
