// The "IMPOSE" window with a shop's sheet sets: a duplex booklet cut and
// stacked with OPA marks and a job slug, a flyer job of typed rows and
// columns repeated page-wise with L marks and a gutter per gap, and the
// action button as a running job shows it.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "screens/scenes.h"
#include "screens/sheet_sets.h"
#include "single_copy/window/single_copy.h"

KELVORY_SCENE(single_copy) {
    const screens::ScopedSheetSets sets({QStringLiteral("SRA3"), QStringLiteral("A3 Plus")},
                                        {screens::sheet_set(QStringLiteral("SRA3"), "320", "450", "310", "440"),
                                         screens::sheet_set(QStringLiteral("A3 Plus"), "330", "483", "320", "470")});
    auto* w = qobject_cast<single_copy*>(shots.open_tool(129));
    if (!w) return;

    // A booklet, duplex and cut and stacked, with OPA marks and a slug.
    w->fold_h()->setText(QStringLiteral("1"));
    w->job_desc()->setText(QStringLiteral("[filename]  [pagefb]  [date]"));
    w->opa()->setChecked(true);
    shots.shoot(QStringLiteral("single_copy"), w);

    // Flyers: four rows of two, each page once per sheet side, L marks,
    // gutters of 4 and 6 mm, the slug level under the grid.
    w->set_names()->setCurrentIndex(2);
    w->rows()->setText(QStringLiteral("4"));
    w->columns()->setText(QStringLiteral("2"));
    w->xg()->setText(QStringLiteral("4,6"));
    w->yg()->setText(QStringLiteral("5"));
    w->repeat()->setCurrentIndex(2);  // "Page Wise"
    w->duplex()->setChecked(false);
    w->cut_stack()->setChecked(false);
    w->top_down()->setChecked(false);
    w->lmark()->setChecked(true);
    w->cut_color_picker()->set_color(QStringLiteral("Magenta"));
    w->scale_x()->setText(QStringLiteral("98"));
    w->percent()->setChecked(true);
    w->job_location()->setCurrentIndex(1);
    w->layout()->setText(QStringLiteral("1-8"));
    shots.shoot(QStringLiteral("single_copy_flyers"), w);

    // The action button as a running job shows it.
    w->pdf_file()->setText(QStringLiteral("Parish magazine May 2026 (40 pages).pdf"));
    w->action_button()->setText(QStringLiteral("Laying out pages."));
    w->progress()->setMaximum(40);
    w->progress()->setValue(17);
    w->progress()->setVisible(true);
    shots.shoot(QStringLiteral("single_copy_running"), w);
    w->progress()->setVisible(false);
    w->action_button()->setText(QStringLiteral("Impose Single Copy"));
    w->pdf_file()->clear();
    w->close();
}
