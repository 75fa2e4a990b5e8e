// The option interlocks both imposition windows keep alike: the grid
// counts and the rotation box, the automatic sheet size, the two centring
// options, the "Switch" of width and height and the scale in percent.
// Ticking or unticking a box from here runs that box's own handler at once,
// nested, when its state really changes.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "controls/measure.h"
#include "imposition/window/impose_window.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/units.h"

namespace {

void set_texts(std::initializer_list<QLineEdit*> fields, const QString& text)
{
    for (QLineEdit* f : fields) f->setText(text);
}

void set_enabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

double number(const QLineEdit* f) { return Module1::read_number(f->text()); }

}  // namespace

void impose_window::columns_TextChange()
{
    if (!rows_->text().isEmpty() || !columns_->text().isEmpty()) {
        auto_rotate_->setChecked(false);
        auto_rotate_->setText(QStringLiteral("Rotate"));
    } else {
        auto_rotate_->setChecked(true);
        auto_rotate_->setText(QStringLiteral("Auto Rotate"));
    }
    if (!rows_->text().isEmpty() && !columns_->text().isEmpty()) {
        auto__->setEnabled(true);
    } else {
        auto__->setChecked(false);
        auto__->setEnabled(false);
    }
}

void impose_window::rows_TextChange() { columns_TextChange(); }

void impose_window::auto_Action()
{
    if (auto__->isChecked()) {
        if (!(number(rows_) > 0 && number(columns_) > 0)) {
            dialogs::seam().message(QStringLiteral("Rows and Columns should be more than 0"));
            auto__->setChecked(false);
            return;
        }
        set_texts({sh_wd_, sh_ht_, prt_wd_, prt_ht_}, QStringLiteral("Auto"));
        set_enabled({sh_wd_, sh_ht_, prt_wd_, prt_ht_}, false);
        fit_page_->setChecked(false);
    } else {
        set_enabled({sh_wd_, sh_ht_, prt_wd_, prt_ht_}, true);
    }
}

void impose_window::margin_option_changed(QCheckBox* box, QCheckBox* other)
{
    if (box->isChecked()) {
        // The other option goes first, so that the switch ends as a fresh tick.
        other->setChecked(false);
        set_texts({xg_, yg_, left_margin_, bottom_margin_}, QString());
        set_enabled({xg_, yg_, left_margin_, bottom_margin_}, false);
        inner_->setChecked(true);
    } else {
        set_texts({xg_, yg_}, QString());
        set_enabled({xg_, yg_, left_margin_, bottom_margin_}, true);
        inner_->setChecked(false);
    }
}

void impose_window::equal_margins_Action() { margin_option_changed(equal_margins_, centre_page_); }

void impose_window::BevelButton1_Action() { switch_sizes(); }

void impose_window::percent_Action()
{
    if (QLabel* l = unit_label(scale_label())) l->setText(percent_->isChecked() ? QStringLiteral("%") : Module1::pref_unit);
}

void impose_window::top_strip_Action() {}

void impose_window::switch_sizes()
{
    const QString sheet = sh_wd_->text();
    sh_wd_->setText(sh_ht_->text());
    sh_ht_->setText(sheet);
    const QString print = prt_wd_->text();
    prt_wd_->setText(prt_ht_->text());
    prt_ht_->setText(print);
    sh_wd_->setFocus();
    sh_wd_->selectAll();
}
