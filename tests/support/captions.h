#pragma once

// The captions a window shows, for checking that the captions a help text
// quotes are those of its tool window. A tool window's test calls
//
//     EXPECT_EQ(testsupport::missing_captions(window, help_text), QStringList{});
//
// with the help text of its help window (help_window::help_text).

#include <QString>
#include <QStringList>

class QAbstractButton;
class QWidget;

namespace dialogs {
class ScriptedDialogs;
}

namespace testsupport {

// The texts between double quotes, in order, each once.
QStringList quoted_texts(const QString& text);

// Every caption of the window and its controls, shown or hidden: the window
// title, labels (and the parts of a label set apart by several blanks),
// buttons and check boxes (a doubled "&" as one), the rows of popups, tab
// titles, the headings of lists and tables.
QStringList window_captions(const QWidget* window);

// The quoted texts of a help text that the window does not show: quotes
// that are no captions (units, file-name endings, examples) are left out
// through help_text_examples.
QStringList missing_captions(const QWidget* window, const QString& help_text);

// The quoted texts of the help texts that name no control: unit words,
// file-name endings and example entries.
QStringList help_text_examples();

// Presses a tool window's HELP button with the scripted dialogs in force and
// checks that the tool's help window was shown modally and ended when it was
// closed, and (unless the tool shows another tool's help window) that the
// quoted captions of the text it showed are the window's own. Empty when all
// holds; otherwise what went wrong.
QString check_help_button(QWidget* window, QAbstractButton* help_button, const QString& tool,
                          dialogs::ScriptedDialogs& dialogs, bool own_captions = true);

}  // namespace testsupport
