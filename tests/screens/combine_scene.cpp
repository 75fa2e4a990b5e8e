// The combine window with a job in its list: three PDFs concatenated with
// blank pages, the placing options of a logo on chosen pages, and the
// progress bar on the action button during a run.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "controls/measure.h"
#include "controls/page_list.h"
#include "pdf_tools/combine.h"
#include "platform/pdf/pdf_engine.h"
#include "screens/scenes.h"

namespace {

QString make_pdf(const QString& folder, const QString& name, int pages) {
    const QString path = folder + u'/' + name;
    pdf::PdfEngine e;
    e.CreateNewPDF(path);
    for (int i = 0; i < pages; ++i) {
        e.Append();
        e.SetPageWidth(595);
        e.SetPageHeight(842);
    }
    e.CloseFile();
    return path;
}

}  // namespace

KELVORY_SCENE(combine) {
    auto* w = dynamic_cast<combine*>(shots.open_tool(106));
    if (!w) return;
    const QString dir = shots.scratch();
    w->file_list_DropObject({make_pdf(dir, "Brochure cover.pdf", 2), make_pdf(dir, "Brochure inner pages.pdf", 14),
                             make_pdf(dir, "Order form.pdf", 1)});
    w->add_blank()->click();
    w->multiples()->setText("4");
    shots.shoot(QStringLiteral("combine"), w);

    w->place()->click();
    w->plx()->setText("-10.00");
    w->ply()->setText("15.00");
    w->align()->setCurrentText(QStringLiteral("Right Bottom"));
    w->scale_factor()->setText("40");
    w->pages()->setText("1,5-7,10");
    shots.shoot(QStringLiteral("combine_place"), w);

    // The action button as a run shows it.
    w->action_button()->setText(QStringLiteral("Merging PDFs"));
    w->progress()->setMaximum(14);
    w->progress()->setValue(9);
    w->progress()->setVisible(true);
    shots.shoot(QStringLiteral("combine_running"), w);
    w->progress()->setVisible(false);
    w->action_button()->setText(QStringLiteral("Combine PDF"));
    w->close();
}
