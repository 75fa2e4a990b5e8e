// The blank-page window: blank pages at the beginning, after listed pages
// and up to a multiple of four, and then after every two pages.
#include <QLineEdit>

#include "controls/page_list.h"
#include "pdf_tools/blank_page.h"
#include "screens/scenes.h"

KELVORY_SCENE(blank_page) {
    auto* w = dynamic_cast<blank_page*>(shots.open_tool(114));
    if (!w) return;
    w->fblanks()->setText("1");
    w->ablanks()->setText("1");
    w->pg_after()->setText("4,8,12");
    w->lblanks()->setText("2");
    w->mblanks()->setText("4");
    shots.shoot(QStringLiteral("blank_page"), w);

    w->vblanks()->setText("1");
    w->vpage()->setText("2");
    shots.shoot(QStringLiteral("blank_page_every"), w);
    w->close();
}
