// The sheet presets of the print-layout tab and the replay hooks.

#include "variable_data/job/sheet_presets.h"
#include "variable_data/window/variable_data.h"

#include "shared/module1.h"

// Fills the preset list with "Custom" and the group names, then applies one: the first group at
// row 1, or "Custom" at row 0 when there are no groups.
void variable_data::init_defaults() {
    {
        const QSignalBlocker block(set_names_);
        set_names_->clear();
        set_names_->addItem(QStringLiteral("Custom"));
        set_names_->addItems(Module1::default_group_name);
        // Starting from -1 makes the selection after the block a real change, so the popup's
        // change signal fires; the signals of the filling itself are blocked.
        set_names_->setCurrentIndex(-1);
    }
    // Selecting the row applies it.
    set_names_->setCurrentIndex(set_names_->count() > 1 ? 1 : 0);
}

void variable_data::load_defaults(const QString& name) {
    if (name.compare(QLatin1String("Custom"), Qt::CaseInsensitive) == 0) {
        for (QLineEdit* f : {sheetx_, sheety_, printx_, printy_}) f->setText(QString());
    } else {
        const vdjob::SheetSizes sizes = vdjob::sheet_set_sizes(
            name, Module1::default_group_name, Module1::default_group_val, Module1::pref_unit);
        // A size that the preset does not give leaves its field unchanged.
        if (sizes.sheetx) sheetx_->setText(*sizes.sheetx);
        if (sizes.sheety) sheety_->setText(*sizes.sheety);
        if (sizes.printx) printx_->setText(*sizes.printx);
        if (sizes.printy) printy_->setText(*sizes.printy);
    }
    cols_->setText(QStringLiteral("1"));
    rows_->setText(QStringLiteral("1"));
    sheetx_->selectAll();
    sheetx_->setFocus();
}

bool& variable_data::wait_flag() { return Module1::wait; }

void variable_data::Timer1_Action() {
    if (Module1::run_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0)
        script_button_->click();
}

void variable_data::script_button_Action() {
    if (Module1::files.isEmpty()) return;
    // While the flag is set the run does not start: the caption changes and the window stays open.
    if (wait_flag()) {
        action_button_->setText(QStringLiteral("RESUME"));
        return;
    }
    do_action();
    close();
}
