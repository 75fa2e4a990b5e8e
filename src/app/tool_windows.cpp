// The tool windows that the main menu opens: one line per tool whose window
// exists. A tool without a line here opens nothing yet.

#include "converter/converter.h"
#include "data_tools/data_generator.h"
#include "data_tools/vcard.h"
#include "imposition/window/ups.h"
#include "pdf_tools/blank_page.h"
#include "pdf_tools/blank_pdf.h"
#include "pdf_tools/combine.h"
#include "pdf_tools/page.h"
#include "pdf_tools/pdf_info.h"
#include "pdf_tools/pdf_view.h"
#include "photos/resize_photos.h"
#include "preferences/defaults.h"
#include "services/tool_table.h"
#include "single_copy/window/single_copy.h"
#include "variable_data/window/variable_data.h"

namespace app {

namespace {

// The variable-data window is built first and then opened: its open event
// runs once, after every control exists.
variable_data* open_variable_data() { return variable_data::create(); }

}  // namespace

void install_tool_windows() {
    set_tool_window(101, &single_window<defaults>);
    set_tool_window(102, &single_window<ups>);
    set_tool_window(106, &single_window<combine>);
    set_tool_window(107, &single_window<page>);
    set_tool_window(114, &single_window<blank_page>);
    set_tool_window(115, &single_window<pdf_info>);
    set_tool_window(121, &single_window<resize_photos>);
    set_tool_window(123, &single_window<data_generator>);
    set_tool_window(127, &single_window<variable_data, &open_variable_data>);
    set_tool_window(128, &single_window<blank_pdf>);
    set_tool_window(129, &single_window<single_copy>);
    set_tool_window(130, &single_window<pdf_view>);
    set_tool_window(131, &single_window<vcard>);
    set_tool_window(132, &single_window<converter>);
}

}  // namespace app
