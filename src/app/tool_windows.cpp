// The tool windows that the main menu opens: one line per tool whose window
// exists. A tool without a line here opens nothing yet.

#include <QCloseEvent>

#include "app/tool_table.h"
#include "data_tools/data_generator.h"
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
        for (qsizetype i = 0; i < Module1::openwindows.size(); ++i)
            if (Module1::openwindows[i].compare(QLatin1String("defaults"), Qt::CaseInsensitive) == 0) {
                Module1::openwindows.removeAt(i);
                break;
            }
        if (!start_unit.isEmpty()) Module1::pref_unit = start_unit;
    }
};

}  // namespace

void install_tool_windows() {
    set_tool_window(101, &single_window<preferences_window>);
    set_tool_window(123, &single_window<data_generator>);
}

}  // namespace app
