// The tool windows that the main menu opens: one line per tool whose window
// exists. A tool without a line here opens nothing yet.

#include "app/tool_table.h"
#include "converter/converter.h"
#include "data_tools/data_generator.h"
#include "pdf_tools/combine.h"
#include "preferences/defaults.h"
#include "variable_data/window/variable_data.h"

namespace app {

namespace {

// The variable-data window is built first and then opened: its open event
// runs once, after every control exists.
variable_data* open_variable_data() { return variable_data::create(); }

}  // namespace

void install_tool_windows() {
    set_tool_window(101, &single_window<defaults>);
    set_tool_window(106, &single_window<combine>);
    set_tool_window(123, &single_window<data_generator>);
    set_tool_window(127, &single_window<variable_data, &open_variable_data>);
    set_tool_window(132, &single_window<converter>);
}

}  // namespace app
