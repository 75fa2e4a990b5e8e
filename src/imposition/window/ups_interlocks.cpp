// The layout option interlocks of the "IMPOSE FOLD && FUSE" window: the
// handlers that keep its layout choices, centring choices, grid fields and
// sheet size consistent while they change. Checking or unchecking a box
// from here runs that box's own handler at once, nested, when its state
// really changes.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/measure.h"
#include "imposition/window/ups.h"
#include "shared/module1.h"
#include "shared/units.h"

namespace {

void set_enabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

double number(const QLineEdit* f) { return Module1::read_number(f->text()); }

}  // namespace

void ups::centre_page_Action()
{
    margin_option_changed(centre_page_, equal_margins_);
    // sheet_centre_ follows centre_page_ both ways, which is why turn_Action and tumble_Action
    // uncheck centre_page_ before they check sheet_centre_.
    sheet_centre_->setChecked(centre_page_->isChecked());
    sheet_centre_->setVisible(centre_page_->isChecked());
}

void ups::rows_TextChange()
{
    columns_TextChange();
    const double r = number(rows_), c = number(columns_);
    // A checked fit_page_ survives only a half-given grid: 2 rows by 3 columns clears it, 0 by 0
    // clears it, 2 by 0 keeps it.
    if ((r > 0 && c > 0) || (r == 0 && c == 0)) fit_page_->setChecked(false);
}

void ups::do_switch() { switch_sizes(); }

void ups::mixed_Action()
{
    if (mixed_->isChecked()) {
        // The order counts. Unchecking turn_ or tumble_ can run duplex_layouts_off, which enables
        // and checks auto_rotate_ and enables head_; these two come later in the list, so they
        // still end up unchecked and disabled.
        for (QCheckBox* b : {turn_, tumble_, auto_rotate_, head_}) {
            b->setChecked(false);
            b->setEnabled(false);
        }
        return;
    }
    if (!head_->isChecked()) {
        set_enabled({turn_, tumble_, auto_rotate_}, true);
        auto_rotate_->setChecked(true);
    }
    if (!turn_->isChecked() && !tumble_->isChecked()) head_->setEnabled(true);
}

// Called once neither turn_ nor tumble_ is checked. It frees the choices they had locked, duplex_
// among them, and drops the sheet centre mark and blank filling.
void ups::duplex_layouts_off()
{
    auto_rotate_->setEnabled(true);
    auto_rotate_->setChecked(true);
    head_->setEnabled(true);
    mixed_->setEnabled(true);
    sheet_centre_->setChecked(false);
    sheet_centre_->setVisible(false);
    fill_blanks_->setChecked(false);
    fill_blanks_->setVisible(false);
    duplex_->setChecked(true);
    duplex_->setEnabled(true);
}

void ups::turn_Action()
{
    if (turn_->isChecked()) {
        centre_page_->setChecked(false);
        mixed_->setChecked(false);
        mixed_->setEnabled(false);
        auto_rotate_->setChecked(true);
        auto_rotate_->setEnabled(true);
        head_->setChecked(true);
        head_->setEnabled(true);
        // turn_ is already checked here, so the nested tumble_Action skips duplex_layouts_off and
        // nothing set so far is undone. tumble_Action relies on the same when it unchecks turn_.
        tumble_->setChecked(false);
        sheet_centre_->setChecked(true);
        sheet_centre_->setVisible(true);
        fill_blanks_->setVisible(true);
        fill_blanks_->setChecked(false);
        duplex_->setChecked(true);
        duplex_->setEnabled(false);
    } else if (!tumble_->isChecked()) {
        duplex_layouts_off();
    }
}

void ups::tumble_Action()
{
    if (tumble_->isChecked()) {
        centre_page_->setChecked(false);
        mixed_->setChecked(false);
        mixed_->setEnabled(false);
        auto_rotate_->setChecked(true);
        auto_rotate_->setEnabled(true);
        // If head_ was checked, the nested head_Action enables turn_ and tumble_, but mixed_ stays
        // disabled because tumble_ is checked.
        head_->setChecked(false);
        head_->setEnabled(false);
        turn_->setChecked(false);
        sheet_centre_->setChecked(true);
        sheet_centre_->setVisible(true);
        // Work and tumble always fills the blanks; the operator cannot
        // change that.
        fill_blanks_->setChecked(true);
        fill_blanks_->setVisible(false);
        duplex_->setChecked(true);
        duplex_->setEnabled(false);
    } else if (!turn_->isChecked()) {
        duplex_layouts_off();
    }
}

void ups::head_Action()
{
    if (head_->isChecked()) {
        mixed_->setChecked(false);
        mixed_->setEnabled(false);
        return;
    }
    if (!mixed_->isChecked()) set_enabled({turn_, tumble_}, true);
    // mixed_ is freed here only when turn_ and tumble_ are off too; head_ is already known to be
    // off at this point.
    if (!turn_->isChecked() && !tumble_->isChecked()) mixed_->setEnabled(true);
}

void ups::fit_page_Action()
{
    if (fit_page_->isChecked()) auto__->setChecked(false);
}

void ups::duplex_Action()
{
    if (duplex_->isChecked()) {
        flip_back_->setEnabled(true);
    } else {
        // Without duplex the flip option is cleared before it is locked, so it cannot stay checked
        // out of the operator's reach. Checking duplex_ again unlocks it but leaves it unchecked.
        flip_back_->setChecked(false);
        flip_back_->setEnabled(false);
    }
}
