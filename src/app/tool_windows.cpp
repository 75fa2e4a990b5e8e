// The tool windows that the main menu opens: one line per tool whose window
// exists. A tool without a line here opens nothing yet.

#include <QCloseEvent>

#include "app/tool_table.h"
#include "converter/converter.h"
#include "photos/resize_photos.h"
#include "preferences/defaults.h"
#include "shared/module1.h"

namespace app {

namespace {

// The Preferences window as the main menu opens it. Once the window has
// agreed to close, its name leaves the open-window list and the preferred
// unit it found at opening is put back. (Both steps are idempotent, so they
// may stay when the window's own close event takes them over.)
class preferences_window : public defaults {
protected:
    void closeEvent(QCloseEvent* event) override {
        defaults::closeEvent(event);
        if (!event->isAccepted()) return;
        remove_open_window(QStringLiteral("defaults"));
        if (!start_unit.isEmpty()) Module1::pref_unit = start_unit;
    }
};

}  // namespace

void install_tool_windows() {
    set_tool_window(101, &single_window<preferences_window>);
    set_tool_window(121, &single_window<resize_photos>);
    set_tool_window(132, &single_window<converter>);
}

}  // namespace app
