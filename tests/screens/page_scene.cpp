// The page tools window: a page list under "Select Pages" with its backs,
// the split hint of "Split into N Files", the sections of "Interleave", and
// the progress bar on the action button during a run.
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "pdf_tools/page.h"
#include "screens/scenes.h"

KELVORY_SCENE(page) {
    auto* w = dynamic_cast<page*>(shots.open_tool(107));
    if (!w) return;
    w->ex_pages()->setText("1,5-7,10");
    w->back()->setChecked(true);
    shots.shoot(QStringLiteral("page"), w);

    w->even_odd(6)->click();
    w->ex_pages()->setText("1-20,35-60,70-80");
    shots.shoot(QStringLiteral("page_split"), w);

    w->even_odd(4)->click();
    w->inter_pages()->setText("3");
    shots.shoot(QStringLiteral("page_interleave"), w);

    w->even_odd(8)->click();
    w->action_button()->setText(QStringLiteral("Separating Color pages in Brochure.pdf"));
    w->pdf_file()->setText(QStringLiteral("Brochure.pdf"));
    w->progress()->setMaximum(48);
    w->progress()->setValue(29);
    w->progress()->setVisible(true);
    shots.shoot(QStringLiteral("page_running"), w);
    w->progress()->setVisible(false);
    w->action_button()->setText(QStringLiteral("Extract PDF"));
    w->close();
}
