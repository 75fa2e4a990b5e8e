#pragma once

// The services' fixture with the main window, and tool windows that behave
// as the real ones do: their close event takes their name off the
// open-window list.

#include <QCloseEvent>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/main_menu.h"
#include "services/services_fixture.h"
#include "services/tool_table.h"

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

class AppTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        closed_order().clear();
    }
    void TearDown() override {
        // Tool windows left open by a test.
        delete_windows_but(window.get());
        window.reset();
        ServicesTest::TearDown();
    }

    // A main window, opened (its open event run) and shown.
    app::main_menu& open_main() {
        window = std::make_unique<app::main_menu>();
        opened = window->Event_Open();
        if (opened) window->show();
        return *window;
    }

    std::unique_ptr<app::main_menu> window;
    bool opened = false;
};

}  // namespace apptest
