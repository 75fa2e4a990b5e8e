// The option interlocks of the "IMPOSE" window: the handlers that keep its
// grid fields, sheet sizes, centring, scaling, fitting, duplex, cut and
// stack, manual layout and mark options consistent while they change.
// Ticking or unticking a box from here runs that box's own handler at
// once, nested, when its state really changes.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "controls/measure.h"
#include "shared/module1.h"
#include "shared/units.h"
#include "single_copy/window/single_copy.h"

void single_copy::centre_page_Action()
{
    margin_option_changed(centre_page_, equal_margins_);
    sheet_centre_->setChecked(centre_page_->isChecked());
}

void single_copy::fit_page_Action()
{
    if (fit_page_->isChecked()) {
        auto__->setChecked(false);
        if (rows_->text().isEmpty() && columns_->text().isEmpty()) no_pg_->setText(QStringLiteral("1"));
    } else {
        no_pg_->setText(QString());
    }
}

void single_copy::no_pg_TextChange()
{
    // An odd number of sheets cannot carry both sides of every page.
    const double n = std::trunc(Module1::read_number(no_pg_->text()));
    if (std::fmod(n, 2) == 1) {
        duplex_->setChecked(false);
        cut_stack_->setChecked(false);
    }
    Label45_->setText(no_pg_->text() == QLatin1String("1") ? QStringLiteral("sheet") : QStringLiteral("sheets"));
}

void single_copy::fit_to_page_Action()
{
    if (fit_to_page_->isChecked()) auto__->setChecked(false);
}

void single_copy::duplex_Action()
{
    flip_back_->setChecked(false);
    if (duplex_->isChecked()) {
        flip_back_->setEnabled(true);
        cut_stack_->setChecked(true);
    } else {
        flip_back_->setEnabled(false);
    }
    cut_stack_->setEnabled(true);
}

void single_copy::cut_stack_Action()
{
    if (!cut_stack_->isChecked()) pages_per_stack_->setText(QString());
    pages_per_stack_->setEnabled(cut_stack_->isChecked());
}

void single_copy::layout_TextChange()
{
    // A manual layout always gets inner cut marks; without cut marks there
    // are none.
    const bool marks = cut_marks_->isChecked(), manual = !layout_field_->text().isEmpty();
    inner_->setChecked(marks && manual);
    inner_->setEnabled(marks && !manual);
}

void single_copy::cut_marks_Action()
{
    if (!cut_marks_->isChecked()) {
        inner_->setChecked(false);
        inner_->setEnabled(false);
    } else if (!layout_field_->text().isEmpty()) {
        inner_->setChecked(true);
        inner_->setEnabled(false);
    } else {
        inner_->setEnabled(true);
    }
}

void single_copy::job_desc_TextChange() {}  // typing changes only the text

bool single_copy::Label40_MouseDown(int, int) { return edit_job_desc(); }

bool single_copy::Label39_MouseDown(int, int) { return edit_plate_desc(); }
