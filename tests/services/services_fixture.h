/*
 * Gives each test a clean start and end: SetUp empties the shared globals and the tool window
 * table, and TearDown does it again after deleting leftover windows. A test queues its answers in
 * the scripted dialogs before it opens a window, and its files go under the temporary home. Both
 * are members, so they exist before SetUp and outlast TearDown.
 */
#pragma once

// A private home, scripted dialogs and fresh globals for every test of the
// services the tool windows share.

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "services/app_object.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "support/test_support.h"

namespace apptest {

inline void reset_globals() {
    Module1::actual_product_name.clear();
    Module1::actual_product_version.clear();
    Module1::defaults_folder.clear();
    Module1::pref_folder.clear();
    Module1::spot_folder.clear();
    Module1::run_mode = "x";
    Module1::view_imposed = false;
    Module1::openwindows.clear();
    Module1::pref_unit.clear();
    Module1::unit_array.clear();
    Module1::sysfonts.clear();
    Module1::fonts.clear();
    Module1::font_types.clear();
    Module1::default_font.clear();
    Module1::default_group_name.clear();
    Module1::default_group_val.clear();
    Module1::default_plate_name.clear();
    Module1::default_plate_val.clear();
    Module1::pdfo.reset();
    Module1::get_input_text.clear();
    Module1::var_text_template.clear();
    Module1::var_text_title.clear();
    Module1::user_input.clear();
    Module1::index_name.clear();
    Module1::plate_desc_folder.clear();
}

class ServicesTest : public ::testing::Test {
protected:
    // Tests close windows freely, so closing the last one must not quit the application; TearDown
    // turns that back on.
    void SetUp() override {
        reset_globals();
        app::clear_tool_windows();
        app::version_data() = app::VersionData{};
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        // Windows go first, so anything they write to the globals while being destroyed is wiped
        // afterwards.
        delete_windows_but(nullptr);
        app::clear_tool_windows();
        reset_globals();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    // Deletes the windows a test left open, but `keep`.
    static void delete_windows_but(const QWidget* keep) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != keep && !w->parentWidget()) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w;
            }
    }

    QString data(const QString& name) const { return home.app_data() + "/" + name; }
    // Returns void because the ASSERT macros need that; a failure ends this helper, not the
    // calling test.
    void write_data(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(home.app_data()));
        ASSERT_TRUE(testsupport::write_file(data(name), bytes));
    }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs seam;
};

}  // namespace apptest
