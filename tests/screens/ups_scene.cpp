// The "IMPOSE FOLD && FUSE" window with a shop's sheet sets: a work-and-turn
// job of business cards with OPA marks, a centred grid job with L marks and
// typed rows and columns, a work-and-tumble job, and the action button as a
// running job shows it.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "imposition/window/ups.h"
#include "screens/scenes.h"
#include "shared/module1.h"

namespace {

QString sheet_set(const QString& name, const char* w, const char* h, const char* pw, const char* ph)
{
    QString r = name + QStringLiteral(":type:sheet");
    const std::pair<const char*, QString> lines[] = {
        {"pref_unit", QStringLiteral("mm")}, {"sh_wd", QString::fromLatin1(w)},   {"sh_ht", QString::fromLatin1(h)},
        {"prt_wd", QString::fromLatin1(pw)}, {"prt_ht", QString::fromLatin1(ph)}, {"bleed", QStringLiteral("3")},
        {"bleed_length", QStringLiteral("4")}, {"bleed_offset", QStringLiteral("2")},
        {"cut_mark_color", QStringLiteral("Black")},
    };
    for (const auto& [key, value] : lines) r += u'\r' + name + u':' + QLatin1String(key) + u':' + value;
    return r;
}

}  // namespace

KELVORY_SCENE(ups) {
    const QStringList names = Module1::default_group_name, values = Module1::default_group_val;
    Module1::default_group_name = {QStringLiteral("SRA3"), QStringLiteral("A3 Plus"), QStringLiteral("13x19 Digital")};
    Module1::default_group_val = {sheet_set(QStringLiteral("SRA3"), "320", "450", "310", "440"),
                                  sheet_set(QStringLiteral("A3 Plus"), "330", "483", "320", "470"),
                                  sheet_set(QStringLiteral("13x19 Digital"), "330.2", "482.6", "320", "470")};
    struct Restore {
        QStringList names, values;
        ~Restore()
        {
            Module1::default_group_name = names;
            Module1::default_group_val = values;
        }
    } restore{names, values};
    auto* w = qobject_cast<ups*>(shots.open_tool(102));
    if (!w) return;

    // Work and turn: cards with their backs, a centre gap, OPA marks.
    w->cg()->setText(QStringLiteral("6"));
    w->xg()->setText(QStringLiteral("0"));
    w->yg()->setText(QStringLiteral("0"));
    w->fold_h()->setText(QStringLiteral("0"));
    w->job_desc()->setText(QStringLiteral("[filename]  sheet [pageof]  [date]"));
    w->opa()->setChecked(true);
    w->turn()->setChecked(false);
    w->turn()->setChecked(true);  // as a click gives it
    shots.shoot(QStringLiteral("ups"), w);

    // A grid of flyers: three rows of two, centred in their cells, L marks.
    w->turn()->setChecked(false);
    w->set_names()->setCurrentIndex(2);
    w->rows()->setText(QStringLiteral("3"));
    w->columns()->setText(QStringLiteral("2"));
    w->centre_page()->setChecked(true);
    w->lmark()->setChecked(true);
    w->scale_x()->setText(QStringLiteral("95"));
    w->scale_y()->setText(QStringLiteral("95"));
    w->percent()->setChecked(true);
    w->cut_color_picker()->set_color(QStringLiteral("Magenta"));
    w->head()->setChecked(true);
    shots.shoot(QStringLiteral("ups_grid"), w);

    // Work and tumble.
    w->head()->setChecked(false);
    w->centre_page()->setChecked(false);
    w->lmark()->setChecked(false);
    w->percent()->setChecked(false);
    w->scale_x()->clear();
    w->scale_y()->clear();
    w->set_names()->setCurrentIndex(1);
    w->tumble()->setChecked(true);
    w->flip_back()->setChecked(true);
    w->cg()->setText(QStringLiteral("8"));
    shots.shoot(QStringLiteral("ups_tumble"), w);

    // The action button as a running job shows it.
    w->pdf_file()->setText(QStringLiteral("Visiting cards Acme 2 sided.pdf"));
    w->action_button()->setText(QStringLiteral("Laying out pages."));
    w->progress()->setMaximum(40);
    w->progress()->setValue(26);
    w->progress()->setVisible(true);
    shots.shoot(QStringLiteral("ups_running"), w);
    w->progress()->setVisible(false);
    w->action_button()->setText(QStringLiteral("Impose Pages"));
    w->pdf_file()->clear();
    w->close();
}
