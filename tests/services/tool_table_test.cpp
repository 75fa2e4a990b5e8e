// The launch table: every tool's button index and window name, and the
// tools it does not know.

#include "services/services_fixture.h"
#include "services/tool_table.h"

namespace apptest {
namespace {

using ToolTable = ServicesTest;

TEST_F(ToolTable, NamesEveryWindow) {
    const struct {
        int index;
        const char* name;
    } names[] = {{101, "defaults"},      {102, "ups"},          {106, "combine"},
                 {107, "page"},          {114, "blank_page"},   {115, "pdf_info"},
                 {121, "resize_photos"}, {123, "data_generator"}, {127, "variable_data"},
                 {128, "blank_pdf"},     {129, "single_copy"},  {130, "pdf_view"},
                 {131, "vcard"},         {132, "converter"}};
    // The loop only proves that the 14 listed rows exist. The count catches a tool added to the
    // launch table but not here.
    EXPECT_EQ(app::tools().size(), 14u);
    for (const auto& n : names) {
        ASSERT_NE(app::tool_by_index(n.index), nullptr);
        EXPECT_EQ(app::tool_by_index(n.index)->name, n.name);
        // Upper case goes in, so "UPS" must give the very entry that index 102 gives; comparing
        // pointers also rules out a second copy.
        EXPECT_EQ(app::tool_by_name(QString(n.name).toUpper()), app::tool_by_index(n.index));
    }
    EXPECT_EQ(app::tool_by_index(100), nullptr);
    // An index outside the table is refused with false, without adding an entry.
    EXPECT_FALSE(app::set_tool_window(100, [](bool) { return nullptr; }));
}

}  // namespace
}  // namespace apptest
