// The variable-data window's HELP button and its help window.

#include "window_fixture.h"

#include "help/help_windows.h"
#include "support/captions.h"
#include "support/qstring_print.h"

namespace {

class HelpButton : public WindowTest {
protected:
    void TearDown() override {
        help_variable_data::close_open();
        WindowTest::TearDown();
    }
};

TEST_F(HelpButton, ShowsTheVariableDataHelpModally) {
    EXPECT_EQ(window->help_button()->text(), "HELP");
    EXPECT_EQ(window->help_button()->geometry(), QRect(785, 20, 50, 19));
    help_window* seen = nullptr;
    dialogs->answer_window([&](QDialog& d) {
        seen = qobject_cast<help_window*>(&d);
        return int(QDialog::Rejected);
    });
    window->help_button()->click();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].kind, dialogs::Shown::Window);
    EXPECT_EQ(dialogs->shown()[0].text, "VARIABLE DATA - Help");
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(help_variable_data::open_instance(), nullptr);
}

TEST_F(HelpButton, ClosingTheWindowClosesItsHelp) {
    window->show();
    help_variable_data::instance();
    EXPECT_TRUE(window->close());
    EXPECT_EQ(help_variable_data::open_instance(), nullptr);

    // Escape (reject) closes it as well.
    window.reset(variable_data::create());
    window->show();
    help_variable_data::instance();
    window->reject();
    EXPECT_EQ(help_variable_data::open_instance(), nullptr);
}

TEST_F(HelpButton, HelpTextNamesTheWindowsCaptions) {
    // Every quoted caption of the help text stands in the window.
    const QStringList missing =
        testsupport::missing_captions(window.get(), help_window::help_text("help_variable_data"));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
}

}  // namespace
