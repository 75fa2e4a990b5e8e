// The Preferences window's part of the settings store: saving and reading
// "defaults.txt", the default font, the MySQL fields, the export and import
// of the defaults, and the CUSTOM COLORS page.

#include "preferences/defaults.h"

#include "controls/color_box.h"
#include "services/file_types.h"
#include "settings/colour_list.h"
#include "settings/defaults_file.h"
#include "settings/mysql_password.h"
#include "settings/text_files.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/scan_defaults.h"
#include "shared/units.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The filter of the export and import dialogs: the plain-text file type.
QString text_filter() { return app::FileTypes1::Text().qt_filter(); }

double number_of(const QLineEdit* field) { return Module1::read_number(field->text()); }

int slider_position(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::trunc(v), 0.0, 100.0));
}

}  // namespace

bool defaults::save_defaults()
{
    const QString problem = settings::items_problem(
        {Module1::default_font, default_style, sql_host_->text(), sql_port_->text(),
         sql_db_->text(), sql_user_->text()});
    if (!problem.isEmpty()) {
        dialogs::seam().message(problem);
        return false;
    }

    Module1::default_sql_host = sql_host_->text();
    Module1::default_sql_port = sql_port_->text();
    Module1::default_sql_db = sql_db_->text();
    Module1::default_sql_user = sql_user_->text();
    Module1::default_sql_pass = sql_pass_->text();
    // The password goes to the credential store only; without one it is kept
    // for this run, and the operator is told once.
    if (!settings::store_mysql_password(Module1::default_sql_pass) &&
        settings::take_password_warning())
        dialogs::seam().message(settings::password_not_stored_message);

    const QString text = settings::defaults_file_text(
        Module1::default_font, default_style, default_size, Module1::default_sql_host,
        Module1::default_sql_port, Module1::default_sql_db, Module1::default_sql_user,
        Module1::default_group_val, Module1::default_plate_val);
    QString error;
    if (!settings::write_text_file(Module1::defaults_folder, text, &error)) {
        dialogs::seam().message(settings::unable_to_write(Module1::defaults_folder, error));
        return false;
    }
    return true;
}

void defaults::read_defaults()
{
    const QString path = Module1::defaults_folder;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        Module1::default_group_name.clear();
        Module1::default_group_val.clear();
        Module1::default_plate_name.clear();
        Module1::default_plate_val.clear();
        fill_set_lists();
        return;
    }
    QString text, error;
    if (!settings::read_text_file(path, &text, &error)) {
        // The sets in memory are kept, so that a later save cannot replace
        // the file's sets with none.
        dialogs::seam().message(settings::unable_to_read(path, error));
        fill_set_lists();
        return;
    }
    const Module1::DefaultsContent content = Module1::parse_defaults_text(text);
    if (content.has_font_line) {
        Module1::default_font = content.font_family;
        default_style = content.font_style;
        default_size = Module1::read_number(content.font_size);
        Module1::default_sql_host = content.sql_host;
        Module1::default_sql_port = content.sql_port;
        Module1::default_sql_db = content.sql_db;
        Module1::default_sql_user = content.sql_user;
        if (!content.has_sql_line)
            Module1::default_sql_pass.clear();
        else if (!content.sql_pass.isEmpty())
            Module1::default_sql_pass = content.sql_pass;  // an old file; the next save moves it
        else
            Module1::default_sql_pass = settings::stored_mysql_password(Module1::default_sql_pass);
    }
    Module1::default_group_name = content.group_name;
    Module1::default_group_val = content.group_val;
    Module1::default_plate_name = content.plate_name;
    Module1::default_plate_val = content.plate_val;
    fill_set_lists();
}

// The list boxes show the set lists, with no row selected; refilling them
// raises no change.
void defaults::fill_set_lists()
{
    for (QListWidget* list : {paper_names_, plate_names_}) {
        const QSignalBlocker block(list);
        list->clear();
    }
    paper_names_->addItems(Module1::default_group_name);
    plate_names_->addItems(Module1::default_plate_name);
}

void defaults::font_menu_Change()
{
    if (font_menu_->currentIndex() < 0)
        return;
    Module1::default_font = font_menu_->currentText();
    save_button_->setEnabled(true);
}

void defaults::style_menu_Change()
{
    if (style_menu_->currentIndex() < 0)
        return;
    default_style = style_menu_->currentText();
    save_button_->setEnabled(true);
}

void defaults::font_size_TextChange()
{
    default_size = Module1::read_number(font_size_->text());
    save_button_->setEnabled(true);
}

void defaults::sql_host_TextChange() { save_button_->setEnabled(true); }
void defaults::sql_port_TextChange() { save_button_->setEnabled(true); }
void defaults::sql_db_TextChange() { save_button_->setEnabled(true); }
void defaults::sql_user_TextChange() { save_button_->setEnabled(true); }
void defaults::sql_pass_TextChange() { save_button_->setEnabled(true); }

void defaults::export_button_Action()
{
    const QString path = dialogs::seam().save_file(QStringLiteral("Export Defaults"),
                                                   settings::export_default_name, text_filter());
    if (path.isEmpty())
        return;
    // The program's own settings files are never overwritten by an export.
    const auto same_file = [](const QString& a, const QString& b) {
        if (a.isEmpty() || b.isEmpty())
            return false;
        const QFileInfo fa(a), fb(b);
        const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
        const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
        return ca == cb;
    };
    if (same_file(path, Module1::defaults_folder) || same_file(path, Module1::spot_folder) ||
        same_file(path, Module1::pref_folder)) {
        dialogs::seam().message(QStringLiteral("Please choose another file: ") +
                                QFileInfo(path).fileName() +
                                QStringLiteral(" holds the settings of Kelvory."));
        return;
    }
    const QString text =
        settings::export_file_text(Module1::default_font, default_style, default_size,
                                   Module1::default_group_val, Module1::default_plate_val);
    QString error;
    if (!settings::write_text_file(path, text, &error)) {
        dialogs::seam().message(settings::unable_to_write(path, error));
        return;
    }
    dialogs::seam().message(QStringLiteral("Defaults saved as ") + QFileInfo(path).fileName());
}

void defaults::import_button_Action()
{
    const QString path =
        dialogs::seam().open_file(QStringLiteral("Import Defaults"), text_filter());
    if (path.isEmpty())
        return;
    QString text, error;
    if (!settings::read_text_file(path, &text, &error)) {
        dialogs::seam().message(settings::unable_to_read(path, error));
        return;
    }
    // A refused file changes nothing: the sets are replaced only once the
    // header has been accepted.
    const std::optional<settings::ImportedDefaults> imported = settings::parse_export_text(text);
    if (!imported) {
        dialogs::seam().message(QStringLiteral("Invalid Default File"));
        return;
    }
    if (imported->has_font_line) {
        Module1::default_font = imported->font_family;
        default_style = imported->font_style;
        default_size = imported->font_size;
    }
    Module1::default_group_name = imported->group_name;
    Module1::default_group_val = imported->group_val;
    Module1::default_plate_name = imported->plate_name;
    Module1::default_plate_val = imported->plate_val;
    fill_set_lists();
    if (imported->has_font_line)
        show_font_controls();
    save_button_->setEnabled(true);
    dialogs::seam().message(QStringLiteral("Defaults imported.\rClick the Save Defaults Button to confirm."));
}

// The font controls show the default font, style and size in force, without
// running their change handling.
void defaults::show_font_controls()
{
    const QSignalBlocker b1(font_menu_), b2(style_menu_), b3(font_size_);
    auto exact = [](QComboBox* menu, const QString& text) {
        for (int i = 0; i < menu->count(); ++i)
            if (menu->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    font_menu_->setCurrentIndex(exact(font_menu_, Module1::default_font));
    style_menu_->setCurrentIndex(exact(style_menu_, default_style));
    font_size_->setText(Module1::number_text(default_size));
}

// ---------------------------------------------------------------------------
// The CUSTOM COLORS tab

void defaults::field_changed(QLineEdit* field, QSlider* slider)
{
    slider->setValue(slider_position(number_of(field)));
    show_color();
}

void defaults::slider_changed(QSlider* slider, QLineEdit* field)
{
    field->setText(QString::number(slider->value()));
}

void defaults::cyan_TextChange() { field_changed(cyan_, cyan_slider_); }
void defaults::magenta_TextChange() { field_changed(magenta_, magenta_slider_); }
void defaults::yellow_TextChange() { field_changed(yellow_, yellow_slider_); }
void defaults::black_TextChange() { field_changed(black_, black_slider_); }
void defaults::cyan_GotFocus() { cyan_->selectAll(); }
void defaults::magenta_GotFocus() { magenta_->selectAll(); }
void defaults::yellow_GotFocus() { yellow_->selectAll(); }
void defaults::black_GotFocus() { black_->selectAll(); }
void defaults::cyan_slider_ValueChanged() { slider_changed(cyan_slider_, cyan_); }
void defaults::magenta_slider_ValueChanged() { slider_changed(magenta_slider_, magenta_); }
void defaults::yellow_slider_ValueChanged() { slider_changed(yellow_slider_, yellow_); }
void defaults::black_slider_ValueChanged() { slider_changed(black_slider_, black_); }

bool defaults::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        void (defaults::*handler)() = nullptr;
        if (watched == cyan_)
            handler = &defaults::cyan_GotFocus;
        else if (watched == magenta_)
            handler = &defaults::magenta_GotFocus;
        else if (watched == yellow_)
            handler = &defaults::yellow_GotFocus;
        else if (watched == black_)
            handler = &defaults::black_GotFocus;
        else if (watched == cut_mark_color_)
            handler = &defaults::cut_mark_color_GotFocus;
        if (handler) {
            (this->*handler)();
            // A click that gave the focus places the insertion point right
            // after this event: select again once it is done.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                QTimer::singleShot(0, this, [this, handler, watched] {
                    if (static_cast<QWidget*>(watched)->hasFocus())
                        (this->*handler)();
                });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void defaults::sname_TextChange()
{
    for (QLineEdit* f : {cyan_, magenta_, yellow_, black_})
        f->setText(QStringLiteral("0"));
}

bool defaults::spot_box_CellClick(int row, int column, int x, int y)
{
    if (row < 0 || row >= spot_box_->rowCount())
        return false;
    crow = row;
    auto cell = [this, row](int c) {
        const QTableWidgetItem* item = spot_box_->item(row, c);
        return item ? item->text() : QString();
    };
    sname_->setText(cell(0));
    const QString rest = cell(1);
    const qsizetype dash = rest.indexOf(u'-');
    const double type = Module1::read_number(dash < 0 ? rest : rest.left(dash));
    // Row 0 is a process colour; any other type is a spot colour, as the
    // readers of the colour list take it.
    color_type_->setCurrentIndex(std::trunc(type) == 0 ? 0 : 1);
    const QStringList parts = dash < 0 ? QStringList() : rest.mid(dash + 1).split(u' ');
    QLineEdit* fields[] = {cyan_, magenta_, yellow_, black_};
    for (int i = 0; i < 4; ++i) {
        const double x100 = i < parts.size() ? Module1::read_number(parts[i]) * 100 : 0.0;
        fields[i]->setText(Module1::number_text(x100));
    }
    return false;
}

void defaults::PushButton1_Action()
{
    const double c = number_of(cyan_), m = number_of(magenta_), y = number_of(yellow_),
                 k = number_of(black_);
    const QString name = sname_->text();
    if (name.contains(u'|')) {
        dialogs::seam().message(QStringLiteral("A color name cannot contain \"|\"."));
        return;
    }
    if (settings::black_with_other_inks(c, m, y, k) && !Module1::confirm(settings::black_question))
        return;
    const QString rest = QString::number(color_type_->currentIndex() < 0 ? 0 : color_type_->currentIndex()) +
                         u'-' + settings::color_value_text(c, m, y, k);
    for (int row = 0; row < spot_box_->rowCount(); ++row) {
        const QTableWidgetItem* item = spot_box_->item(row, 0);
        if ((item ? item->text() : QString()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!Module1::confirm(QStringLiteral("Update existing values ?")))
            return;
        spot_box_->setItem(row, 1, new QTableWidgetItem(rest));
        return;
    }
    const int row = spot_box_->rowCount();
    spot_box_->insertRow(row);
    spot_box_->setItem(row, 0, new QTableWidgetItem(name));
    spot_box_->setItem(row, 1, new QTableWidgetItem(rest));
}

void defaults::PushButton2_Action()
{
    QList<settings::SpotRow> rows;
    for (int row = 0; row < spot_box_->rowCount(); ++row) {
        const QTableWidgetItem* name = spot_box_->item(row, 0);
        const QTableWidgetItem* rest = spot_box_->item(row, 1);
        rows.append({name ? name->text() : QString(), rest ? rest->text() : QString()});
    }
    QString error;
    if (!settings::write_spot_file(Module1::spot_folder, rows, &error)) {
        dialogs::seam().message(settings::unable_to_write(Module1::spot_folder, error));
        return;
    }
    dialogs::seam().message(rows.isEmpty() ? QStringLiteral("Colors cleared.")
                                           : QStringLiteral("Colors saved."));
}

void defaults::PushButton3_Action()
{
    // A row number that no longer names a row (an empty list, or the last
    // row already removed) removes nothing.
    if (crow < 0 || crow >= spot_box_->rowCount())
        return;
    spot_box_->removeRow(int(crow));
}

void defaults::show_color()
{
    color_box_->set_fill_color(settings::preview_color(number_of(cyan_), number_of(magenta_),
                                                       number_of(yellow_), number_of(black_)));
}
