// The sheet set and plate set popups, the unit popup and the job
// description file of the imposition windows.

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "imposition/presets.h"
#include "imposition/window/impose_window.h"
#include "services/small_dialogs.h"
#include "settings/text_files.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/units.h"

namespace {

bool is_text(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Empties and fills a popup without running its change handler.
void fill_popup(QComboBox* popup, const QString& first, const QStringList& names)
{
    // Adding the first row to an empty QComboBox selects it, so the index goes back to -1 while
    // signals are still blocked. Left at 0, a later choice of row 0 would be no change and its
    // handler would not run.
    const QSignalBlocker block(popup);
    popup->clear();
    popup->addItem(first);
    popup->addItems(names);
    popup->setCurrentIndex(-1);
}

}  // namespace

// ---- Sheet sets and plate sets ----------------------------------------------------

void impose_window::init_defaults()
{
    // The fixed row comes first, then the saved names. With two saved sheet sets the popup has
    // three rows and row 1, the first saved set, is chosen below; with none, only "Custom" at row
    // 0 is left.
    fill_popup(set_names_, QStringLiteral("Custom"), Module1::default_group_name);
    fill_popup(plate_names_, QStringLiteral("None"), Module1::default_plate_name);
    // Selecting a row loads it.
    set_names_->setCurrentIndex(set_names_->count() > 1 ? 1 : 0);
    plate_names_->setCurrentIndex(0);
}

void impose_window::set_names_Change()
{
    if (set_names_->currentIndex() < 0) return;
    const QString name = set_names_->currentText();
    load_defaults(name);
    if (!is_text(name, "Custom")) {
        // A named set switches the automatic sheet size off and locks it; "Custom" unlocks it
        // again but does not check it.
        auto__->setChecked(false);
        auto__->setEnabled(false);
    } else {
        auto__->setEnabled(true);
    }
}

// "Custom" writes the fixed values of custom_sheet(), a stored name writes the lines of its
// record, and an unknown name leaves the sizes alone. In each case the grid is cleared and the
// width gets the focus.
void impose_window::load_defaults(const QString& name)
{
    if (is_text(name, "Custom")) {
        for (const auto& [field, text] : custom_sheet()) field->setText(text);
        cut_color_picker_->set_color(QStringLiteral("Black"));
    } else if (const auto record = imposition::set_record(name, Module1::default_group_name,
                                                          Module1::default_group_val)) {
        const QList<QPair<const char*, QLineEdit*>> targets = {
            {"sh_wd", sh_wd_},   {"sh_ht", sh_ht_},   {"prt_wd", prt_wd_},
            {"prt_ht", prt_ht_}, {"left_margin", left_margin_}, {"bottom_margin", bottom_margin_},
            {"bleed", bleed_},   {"bleed_length", bleed_length_}, {"bleed_offset", bleed_offset_},
        };
        for (const imposition::SetLine& line :
             imposition::set_lines(*record, set_names_->currentText(), Module1::pref_unit)) {
            // The color goes to the picker and skips the field table. A key found in neither place
            // is ignored, and a field without a line in the record keeps its text.
            if (line.key == QLatin1String("cut_mark_color")) {
                cut_color_picker_->set_color(line.value);
                continue;
            }
            for (const auto& [key, field] : targets) {
                if (line.key != QLatin1String(key)) continue;
                // A blank margin is a setting of its own (centre the layout), so an empty value
                // must stay blank for these two; the other fields take line.length even then.
                const bool margin = field == left_margin_ || field == bottom_margin_;
                field->setText(margin && line.value.isEmpty() ? QString() : line.length);
            }
        }
    }
    columns_->setText(QString());
    rows_->setText(QString());
    sh_wd_->selectAll();
    sh_wd_->setFocus();
}

void impose_window::load_plate(const QString& name)
{
    if (is_text(name, "None")) {
        plate_label_->setText(QString());
        return;
    }
    const auto record = imposition::set_record(name, Module1::default_plate_name, Module1::default_plate_val);
    if (!record) return;
    const imposition::PlateSet p = imposition::plate_set(
        imposition::set_lines(*record, plate_names_->currentText(), Module1::pref_unit));
    // Each entry is optional and is read only when present; an absent one leaves its member as it
    // was.
    if (p.pl_x) pl_x = *p.pl_x;
    if (p.pl_y) pl_y = *p.pl_y;
    if (p.pl_o) pl_o = *p.pl_o;
    if (p.pl_g) pl_g = *p.pl_g;
    if (p.label) plate_label_->setText(*p.label);
}

// The print width and cut mark offset come from virtual methods, so each window can have its own;
// the ups window gives 310.00mm and 1.00mm.
QList<QPair<QLineEdit*, QString>> impose_window::custom_sheet() const
{
    return {{sh_wd_, QStringLiteral("320.00mm")},     {sh_ht_, QStringLiteral("475.00mm")},
            {prt_wd_, custom_print_width()},          {prt_ht_, QStringLiteral("450.00mm")},
            {left_margin_, QString()},                {bottom_margin_, QString()},
            {bleed_, QStringLiteral("0.00")},         {bleed_length_, QStringLiteral("1.00mm")},
            {bleed_offset_, custom_cut_offset()}};
}

// ---- Units ------------------------------------------------------------------------

QList<QLineEdit*> impose_window::unit_fields() const
{
    QList<QLineEdit*> out = {sh_wd_, sh_ht_,        prt_wd_,       prt_ht_, left_margin_, bottom_margin_,
                             bleed_, bleed_length_, bleed_offset_, xg_,     yg_,          opa_dia_,
                             s_margin_, t_margin_,  w_margin_,     r_offset_};
    out << more_unit_fields();
    // As a percentage the scale is no length: with it in the list, 50 would turn into about 1.97
    // on a change from mm to in.
    if (!percent_->isChecked()) out << scale_x_ << scale_y_;
    return out;
}

void impose_window::units_shown()
{
    // Percentages stay percentages: the scale's label keeps "%".
    if (percent_->isChecked()) unit_label(scale_label())->setText(QStringLiteral("%"));
}

void impose_window::unit_Change()
{
    // The popup rests on its prompt row; choosing a unit re-expresses the
    // lengths and puts it back there (which runs this again, to no effect).
    if (unit_->currentIndex() <= 0) return;
    load_units();
    // Only now, because load_units takes the new unit from the popup's current row.
    unit_->setCurrentIndex(0);
}

void impose_window::load_units()
{
    // Read before show_unit changes the labels: label 0 tells which unit the field texts are in,
    // and pref_unit stands in when there is no such label.
    const QString old_unit = unit_label(0) ? unit_label(0)->text() : Module1::pref_unit;
    const QString new_unit = unit_->currentText();
    show_unit(new_unit);
    units_shown();
    // Set before the conversions below, because convert_units is handed only the length with its
    // old unit and not the target.
    Module1::pref_unit = new_unit;
    // A list of lengths ("3,5" in a gutter field) is re-expressed length by
    // length, so that it stays a list.
    for (QLineEdit* field : unit_fields()) {
        if (field->text().isEmpty()) continue;
        QStringList lengths = field->text().split(u',');
        // From mm to cm, "3,5" goes through as "3mm" and "5mm" and comes back as 0.3 and 0.5,
        // joined by a comma again.
        for (QString& l : lengths) l = Module1::convert_units(l + old_unit);
        field->setText(lengths.join(u','));
    }
    for (double* v : {&pl_x, &pl_y, &pl_o, &pl_g})
        *v = Module1::read_number(Module1::convert_units(Module1::number_text(*v) + old_unit));
}

// ---- Descriptions -----------------------------------------------------------------

void impose_window::edit_description(QLineEdit* field)
{
    // The dialog and this method share one global string, so it must be loaded before the dialog
    // opens and read back right after.
    Module1::get_input_text = field->text();
    app::show_get_input();
    field->setText(Module1::get_input_text);
}

bool impose_window::edit_job_desc()
{
    edit_description(job_desc_);
    return false;
}

bool impose_window::edit_plate_desc()
{
    // With "None" as the plate the field is disabled, and a click then does nothing.
    if (plate_desc_->isEnabled()) edit_description(plate_desc_);
    return false;
}

void impose_window::PushButton6_Action()
{
    // Despite its name, the value is used as the path of a file. The question is asked only when
    // that file exists, and a refusal ends without a message; an empty path goes straight to the
    // message below.
    const QString file = Module1::plate_desc_folder;
    if (!file.isEmpty() && QFileInfo::exists(file) &&
        !Module1::confirm(QStringLiteral("Replace existing description ?")))
        return;
    // Written whole through a temporary file: a failed save leaves the old
    // description as it was.
    if (file.isEmpty() || !settings::write_text_file(file, job_desc_->text() + u'|' + plate_desc_->text()))
        dialogs::seam().message(QStringLiteral("Unable to save description."));
}

void impose_window::PushButton7_Action()
{
    QString text;
    const QString file = Module1::plate_desc_folder;
    if (file.isEmpty() || !QFileInfo::exists(file) || !settings::read_text_file(file, &text)) {
        dialogs::seam().message(QStringLiteral("Saved description not available."));
        return;
    }
    // value() yields an empty string past the end of a list, so an empty file gives two empty
    // descriptions. "Job A|Plate B" gives "Job A" and "Plate B"; without the bar the plate
    // description is empty.
    const QString line = settings::text_lines(text).value(0);
    const QStringList parts = line.split(u'|');
    // Fills the placeholders of a template through the variable dialog; a
    // cancelled dialog leaves it as it was.
    auto filled = [](const QString& title, const QString& templ) {
        if (!templ.contains(u'{')) return templ;
        Module1::var_text_title = title;
        Module1::var_text_template = templ;
        app::show_get_variables();
        return Module1::var_text_template;
    };
    job_desc_->setText(filled(QStringLiteral("Data for Job Description"), parts.value(0)));
    if (!is_text(plate_names_->currentText(), "None"))
        plate_desc_->setText(filled(QStringLiteral("Data for Plate Description"), parts.value(1)));
}

void impose_window::plate_names_Change()
{
    if (is_text(plate_names_->currentText(), "None")) {
        plate_label_->setText(QString());
        plate_desc_->setText(QString());
        plate_desc_->setEnabled(false);
        plate_desc_size_->setEnabled(false);
        side_lay_->setChecked(false);
        side_lay_->setEnabled(false);
        sheet_outline_->setChecked(false);
        sheet_outline_->setEnabled(false);
        return;
    }
    if (plate_names_->currentIndex() >= 0) load_plate(plate_names_->currentText());
    // Each choice of a plate checks these marks afresh, even those the operator had unchecked, so
    // anything that sets both must set the plate first.
    r_mark_->setChecked(true);
    plate_desc_->setEnabled(true);
    plate_desc_size_->setEnabled(true);
    side_lay_->setChecked(true);
    side_lay_->setEnabled(true);
    sheet_outline_->setChecked(true);
    sheet_outline_->setEnabled(true);
}
