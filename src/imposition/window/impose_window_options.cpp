// The option interlocks both imposition windows keep alike: the grid
// counts and the rotation box, the automatic sheet size, the two centring
// options and the "Switch" of width and height. Ticking or unticking a box
// from here runs that box's own handler at once, nested, when its state
// really changes.

#include <QCheckBox>
#include <QLineEdit>

#include "controls/measure.h"
#include "imposition/window/impose_window.h"
#include "shared/dialogs.h"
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

void impose_window::grid_counts_changed(QCheckBox* auto_rotate)
{
    if (!rows_->text().isEmpty() || !columns_->text().isEmpty()) {
        auto_rotate->setChecked(false);
        auto_rotate->setText(QStringLiteral("Rotate"));
    } else {
        auto_rotate->setChecked(true);
        auto_rotate->setText(QStringLiteral("Auto Rotate"));
    }
    if (!rows_->text().isEmpty() && !columns_->text().isEmpty()) {
        auto__->setEnabled(true);
    } else {
        auto__->setChecked(false);
        auto__->setEnabled(false);
    }
}

void impose_window::auto_size_changed(QCheckBox* fit)
{
    if (auto__->isChecked()) {
        if (!(number(rows_) > 0 && number(columns_) > 0)) {
            dialogs::seam().message(QStringLiteral("Rows and Columns should be more than 0"));
            auto__->setChecked(false);
            return;
        }
        set_texts({sh_wd_, sh_ht_, prt_wd_, prt_ht_}, QStringLiteral("Auto"));
        set_enabled({sh_wd_, sh_ht_, prt_wd_, prt_ht_}, false);
        fit->setChecked(false);
    } else {
        set_enabled({sh_wd_, sh_ht_, prt_wd_, prt_ht_}, true);
    }
}

void impose_window::margin_option_changed(QCheckBox* box, QCheckBox* other, QLineEdit* xg, QLineEdit* yg,
                                          QCheckBox* inner)
{
    if (box->isChecked()) {
        // The other option goes first, so that the switch ends as a fresh tick.
        other->setChecked(false);
        set_texts({xg, yg, left_margin_, bottom_margin_}, QString());
        set_enabled({xg, yg, left_margin_, bottom_margin_}, false);
        inner->setChecked(true);
    } else {
        set_texts({xg, yg}, QString());
        set_enabled({xg, yg, left_margin_, bottom_margin_}, true);
        inner->setChecked(false);
    }
}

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
