// The blank-PDF window: the size taken from a dropped PDF, and a count of
// pages to write.
#include <QLineEdit>

#include "controls/measure.h"
#include "pdf_tools/blank_pdf.h"
#include "platform/pdf/pdf_engine.h"
#include "screens/scenes.h"

KELVORY_SCENE(blank_pdf) {
    auto* w = dynamic_cast<blank_pdf*>(shots.open_tool(128));
    if (!w) return;
    shots.shoot(QStringLiteral("blank_pdf"), w);

    const QString letter = shots.scratch() + QStringLiteral("/Letterhead.pdf");
    pdf::PdfEngine e;
    e.CreateNewPDF(letter);
    e.Append();
    e.SetPageWidth(595.28);
    e.SetPageHeight(841.89);
    e.CloseFile();
    w->action_button1_DropObject({letter});
    w->page_nos()->setText("250");
    shots.shoot(QStringLiteral("blank_pdf_size"), w);
    w->close();
}
