#pragma once

// A private home, scripted dialogs and fresh globals for every test of the
// application shell, and tool windows that behave as the real ones do: their
// close event takes their name off the open-window list.

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/main_menu.h"
#include "services/app_object.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "support/test_support.h"

namespace apptest {

// The names of the tool windows in the order they closed.
inline std::vector<QString>& closed_order() {
    static std::vector<QString> order;
    return order;
}

// A tool window of the tool with button index N.
template <int N>
class FakeTool : public QWidget {
public:
    FakeTool() { ++made(); }
    static int& made() {
        static int count = 0;
        return count;
    }
    // Like the Preferences window with unsaved changes answered "No".
    static bool& refuses() {
        static bool r = false;
        return r;
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (refuses()) {
            e->ignore();
            return;
        }
        const QString name = app::tool_by_index(N)->name;
        closed_order().push_back(name);
        app::remove_open_window(name);
        e->accept();
    }
};

template <int N>
void install_fake_tool() {
    FakeTool<N>::made() = 0;
    FakeTool<N>::refuses() = false;
    app::set_tool_window(N, &app::single_window<FakeTool<N>>);
}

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

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_globals();
        app::clear_tool_windows();
        closed_order().clear();
        app::version_data() = app::VersionData{};
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        // Tool windows left open by a test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && !w->parentWidget()) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w;
            }
        window.reset();
        app::clear_tool_windows();
        reset_globals();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    // A main window, opened (its open event run) and shown.
    app::main_menu& open_main() {
        window = std::make_unique<app::main_menu>();
        opened = window->Event_Open();
        if (opened) window->show();
        return *window;
    }

    QString data(const QString& name) const { return home.app_data() + "/" + name; }
    void write_data(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(home.app_data()));
        ASSERT_TRUE(testsupport::write_file(data(name), bytes));
    }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs seam;
    std::unique_ptr<app::main_menu> window;
    bool opened = false;
};

}  // namespace apptest
