/*
 * Holds the table of tools and opens their windows through it. The lookups hand out pointers into
 * the same table that set_tool_window and clear_tool_windows change, so a new accessor is seen
 * through a pointer obtained earlier. open_tool_window and remove_open_window keep
 * Module1::openwindows in step: the first adds a name, the second takes it off when the window
 * closes.
 */
#include "services/tool_table.h"

#include <exception>

#include "shared/module1.h"

namespace app {

namespace {

// Built on the first call and kept until the program ends. Nothing here adds, removes or reorders
// entries, so a Tool pointer from a lookup stays valid; code that resized the vector would break
// that.
std::vector<Tool>& table() {
    // Creation order of the main window: 102, 115, 114, 106, 101, then 121,
    // 123, 127, 128, then 129, 130, 131, 107, 132.
    static std::vector<Tool> t = {
        {102, QStringLiteral("IMPOSE FOLD && FUSE"), QStringLiteral("ups"), QRect(200, 275, 150, 50), {}},
        {115, QStringLiteral("PDF INFO"), QStringLiteral("pdf_info"), QRect(640, 425, 150, 50), {}},
        {114, QStringLiteral("ADD BLANKS"), QStringLiteral("blank_page"), QRect(460, 375, 150, 50), {}},
        {106, QStringLiteral("COMBINE"), QStringLiteral("combine"), QRect(100, 375, 150, 50), {}},
        {101, QStringLiteral("SET DEFAULTS"), QStringLiteral("defaults"), QRect(460, 425, 150, 50), {}},
        {121, QStringLiteral("RESIZE PHOTOS"), QStringLiteral("resize_photos"), QRect(100, 473, 150, 50), {}},
        {123, QStringLiteral("DATA GENERATOR"), QStringLiteral("data_generator"), QRect(275, 425, 150, 50), {}},
        {127, QStringLiteral("VARIABLE DATA"), QStringLiteral("variable_data"), QRect(375, 175, 150, 75), {}},
        {128, QStringLiteral("BLANK PDF"), QStringLiteral("blank_pdf"), QRect(560, 275, 150, 50), {}},
        {129, QStringLiteral("IMPOSE"), QStringLiteral("single_copy"), QRect(375, 275, 150, 50), {}},
        {130, QStringLiteral("PDF VIEW"), QStringLiteral("pdf_view"), QRect(640, 84, 150, 50), {}},
        {131, QStringLiteral("V CARD"), QStringLiteral("vcard"), QRect(275, 473, 150, 50), {}},
        {107, QStringLiteral("PAGE"), QStringLiteral("page"), QRect(275, 375, 150, 50), {}},
        {132, QStringLiteral("UNICODE - TAM"), QStringLiteral("converter"), QRect(100, 425, 150, 50), {}},
    };
    return t;
}

}  // namespace

const std::vector<Tool>& tools() { return table(); }

const Tool* tool_by_index(int index) {
    for (const Tool& t : table())
        if (t.index == index) return &t;
    return nullptr;
}

const Tool* tool_by_name(const QString& name) {
    for (const Tool& t : table())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

bool set_tool_window(int index, ToolWindowAccessor accessor) {
    for (Tool& t : table())
        if (t.index == index) {
            t.window = std::move(accessor);
            return true;
        }
    return false;
}

void clear_tool_windows() {
    for (Tool& t : table()) t.window = {};
}

QWidget* open_tool_window(const Tool& tool, QString* failure) {
    // A tool without an accessor leaves before openwindows and *failure are touched.
    if (!tool.window) return nullptr;
    // The name goes in before the accessor runs, so the window's open event already finds its own
    // tool listed.
    Module1::openwindows.append(tool.name);
    QWidget* w = nullptr;
    try {
        w = tool.window(true);
    } catch (const std::exception& e) {
        if (failure) *failure = QString::fromLocal8Bit(e.what());
    }
    if (!w) {
        // A window that could not be made must not block its tool.
        const qsizetype at = Module1::openwindows.lastIndexOf(tool.name);
        // The search runs from the end, so the entry appended above goes and an earlier equal one
        // stays. The place is looked up afresh because the accessor may have changed the list
        // meanwhile.
        if (at >= 0) Module1::openwindows.removeAt(at);
    }
    return w;
}

void remove_open_window(const QString& name) {
    for (qsizetype i = 0; i < Module1::openwindows.size(); ++i)
        if (Module1::openwindows[i].compare(name, Qt::CaseInsensitive) == 0) {
            Module1::openwindows.removeAt(i);
            // One close takes off one entry: with "page" listed twice, the second stays. Stopping
            // here also means the loop never goes on with indexes shifted by the removal.
            return;
        }
}

}  // namespace app
