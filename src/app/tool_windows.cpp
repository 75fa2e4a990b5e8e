// The tool windows that the main menu opens: one line per tool whose window
// exists. A tool without a line here opens nothing yet.

#include "app/tool_table.h"
#include "converter/converter.h"
#include "data_tools/data_generator.h"
#include "imposition/window/ups.h"
#include "pdf_tools/combine.h"
#include "preferences/defaults.h"

namespace app {

void install_tool_windows() {
    set_tool_window(101, &single_window<defaults>);
    set_tool_window(102, &single_window<ups>);
    set_tool_window(106, &single_window<combine>);
    set_tool_window(123, &single_window<data_generator>);
    set_tool_window(132, &single_window<converter>);
}

}  // namespace app
