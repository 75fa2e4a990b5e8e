#pragma once

// The HELP button of a tool window: it shows the tool's help window modally
// (through the dialog seam), the help window being open while it is shown.

#include <QAbstractButton>
#include <QDialog>
#include <gtest/gtest.h>

#include "help/help_window.h"
#include "shared/dialogs.h"

namespace pdftools_test {

inline void expect_help_shown(QAbstractButton* help_button, const QString& tool, dialogs::ScriptedDialogs& dialogs) {
    const QString title = help::help_title(tool);
    ASSERT_FALSE(title.isEmpty());
    const size_t before = dialogs.shown().size();
    bool open_while_shown = false;
    dialogs.answer_window([&](QDialog& d) {
        open_while_shown = help::open_help(tool) != nullptr;
        return d.windowTitle() == title ? QDialog::Accepted : QDialog::Rejected;
    });
    help_button->click();
    ASSERT_EQ(dialogs.shown().size(), before + 1);
    EXPECT_EQ(dialogs.shown().back().kind, dialogs::Shown::Window);
    EXPECT_EQ(dialogs.shown().back().text, title);
    EXPECT_TRUE(open_while_shown);
}

}  // namespace pdftools_test
