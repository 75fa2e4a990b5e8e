// The tool windows that the main menu opens: one line per tool whose window
// exists. A tool without a line here opens nothing yet.

#include "app/tool_table.h"
#include "converter/converter.h"
#include "pdf_tools/blank_page.h"
#include "pdf_tools/blank_pdf.h"
#include "pdf_tools/combine.h"
#include "pdf_tools/page.h"
#include "preferences/defaults.h"

namespace app {

void install_tool_windows() {
    set_tool_window(101, &single_window<defaults>);
    set_tool_window(106, &single_window<combine>);
    set_tool_window(107, &single_window<page>);
    set_tool_window(114, &single_window<blank_page>);
    set_tool_window(128, &single_window<blank_pdf>);
    set_tool_window(132, &single_window<converter>);
}

}  // namespace app
