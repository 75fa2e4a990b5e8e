// The PDF information window after a customer's files were dropped on it:
// the report of a leaflet whose pages are all alike, the report of a
// brochure with pages of three sizes, and the page box table of its cover.
#include <QLineEdit>
#include <QPushButton>

#include "pdf_tools/pdf_info.h"
#include "platform/pdf/pdf_engine.h"
#include "screens/scenes.h"

namespace {

// An A4 cover with bleed and trim boxes, A5 inner pages, one of them landscape.
bool make_brochure(const QString& file) {
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    for (int page = 1; page <= 6; ++page) {
        e.Append();
        if (page == 1) {
            e.SetPageWidth(612.28);
            e.SetPageHeight(858.9);
            e.SetBBox(3, 8.5, 8.5, 603.78, 850.4);
            e.SetBBox(1, 0, 0, 612.28, 858.9);
        } else {
            e.SetPageWidth(page == 4 ? 595.276 : 419.528);
            e.SetPageHeight(page == 4 ? 419.528 : 595.276);
        }
        e.SetFillColor(0.1, 0.6, 0, 0);
        e.Rectangle(20, 20, 200, 100, 3);
        e.EndPage();
    }
    return e.CloseFile();
}

// A leaflet of A4 pages.
bool make_leaflet(const QString& file) {
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    for (int page = 1; page <= 4; ++page) {
        e.Append();
        e.SetPageWidth(595.276);
        e.SetPageHeight(841.89);
        e.EndPage();
    }
    return e.CloseFile();
}

}  // namespace

KELVORY_SCENE(pdf_info) {
    auto* w = dynamic_cast<pdf_info*>(shots.open_tool(115));
    if (!w) return;
    const QString leaflet = shots.scratch() + QStringLiteral("/Leaflet.pdf");
    const QString file = shots.scratch() + QStringLiteral("/Brochure 2024 print.pdf");
    if (!make_leaflet(leaflet) || !make_brochure(file)) return;
    w->action_button_DropObject({leaflet});
    shots.shoot(QStringLiteral("pdf_info_uniform"), w);
    w->action_button_DropObject({file});
    shots.shoot(QStringLiteral("pdf_info"), w);
    w->page_no()->setText(QStringLiteral("1"));
    w->view_bbox()->click();
    shots.shoot(QStringLiteral("pdf_info_boxes"), w);
    w->close();
}
