// The set editor of the Preferences window: its unit, showing a set, adding,
// deleting and clearing sets, the standard sizes and "Switch", moving sets
// in their lists, and plate mode.

#include "preferences/defaults.h"

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "controls/up_down_arrows.h"
#include "settings/set_records.h"
#include "settings/text_files.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/scan_defaults.h"
#include "shared/units.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The match is on the end of the text and ignores letter case, so "10IN" counts as a length with a
// unit while a bare "10" does not.
bool ends_with_unit(const QString& text, std::initializer_list<const char*> units)
{
    for (const char* u : units)
        if (text.endsWith(QLatin1String(u), Qt::CaseInsensitive))
            return true;
    return false;
}

// Gives the first popup row whose text equals the name in any letter case, or -1. Both callers
// leave the popup as it is on -1, so an unknown unit never deselects the current one.
int unit_row(const QComboBox* unit, const QString& name)
{
    for (int i = 0; i < unit->count(); ++i)
        if (unit->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

}  // namespace

// Goes by the selection, not by the list's current row, because a Qt list can have a current row
// while nothing is selected.
int defaults::selected_row(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

// ---------------------------------------------------------------------------
// Units

void defaults::unit_Change()
{
    // A popup without a selected row keeps the unit in force (the fields
    // could not be written in no unit).
    if (unit_->currentIndex() < 0)
        return;
    // The popup already shows the new unit here, so the old one is read from a caption. This must
    // come before load_units, which overwrites the captions.
    last_units = unit_label_[0]->text();
    load_units();
    // Each number gets the old unit appended before it is converted: going from mm to cm, "210.00"
    // is handed over as "210.00mm". Module1::pref_unit must already hold the new unit, which is
    // why load_units runs first.
    for (QLineEdit* f : std::initializer_list<QLineEdit*>{sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_,
                                                         bleed_length_, bleed_offset_})
        f->setText(Module1::convert_units(f->text() + last_units));
    // The plate lengths are written in the same unit, so they move with it:
    // a plate set is never stored under a unit its numbers are not in.
    for (QLineEdit* f : {pl_wd_, pl_ht_, pl_o_, pl_g_})
        if (!f->text().trimmed().isEmpty())
            f->setText(Module1::convert_units(f->text() + last_units));
}

// Keeps the captions and Module1::pref_unit on the same unit. The captions also serve as the
// record of the unit the fields are written in, which the next unit_Change reads back.
void defaults::load_units()
{
    for (QLabel* caption : unit_label_)
        caption->setText(unit_->currentText());
    Module1::pref_unit = unit_->currentText();
}

// ---------------------------------------------------------------------------
// Set display

void defaults::set_name_TextChange()
{
    // Every change of the name refills the editor: a known name shows its set, any other resets
    // the fields through load_new. Code that fills in a set must therefore write the name first
    // and the lengths afterwards.
    const QString name = set_name_->text();
    if (settings::find_set_name(Module1::default_group_name, name) >= 0 ||
        settings::find_set_name(Module1::default_plate_name, name) >= 0)
        load_defaults(name);
    else
        load_new();
}

void defaults::paper_names_Change()
{
    // Only the name is written here; the set appears through set_name_TextChange. QLineEdit
    // reports no change when the text stays the same, so choosing a set whose name already stands
    // in the field does not reload it.
    const int row = selected_row(paper_names_);
    if (row >= 0)
        set_name_->setText(paper_names_->item(row)->text());
}

void defaults::plate_names_Change()
{
    const int row = selected_row(plate_names_);
    if (row >= 0)
        set_name_->setText(plate_names_->item(row)->text());
}

void defaults::cut_color_picker_Change()
{
    // A picker with no row selected (a stored colour it does not offer)
    // gives no colour value.
    const int row = cut_color_picker_->currentIndex();
    cut_mark_color_->setText(row < 0 ? QString() : cut_color_picker_->color_value(row));
}

// Finds the set's record and writes its values into the fields line by line, each line being split
// as name:key:value. The lines are applied in stored order, and that order matters because some of
// them set off other handlers.
void defaults::load_defaults(const QString& name)
{
    if (name.isEmpty()) {
        set_name_->clear();
        load_new();
    } else {
        QString record;
        // The sheet sets are searched first, so a name that exists in both lists shows the sheet
        // set, even when it was chosen in the plate list.
        qsizetype at = settings::find_set_name(Module1::default_group_name, name);
        if (at >= 0) {
            record = Module1::default_group_val.value(at);
        } else {
            at = settings::find_set_name(Module1::default_plate_name, name);
            if (at >= 0)
                record = Module1::default_plate_val.value(at);
        }
        const struct {
            const char* key;
            QLineEdit* field;
        } lengths[] = {
            {"pl_wd", pl_wd_},   {"pl_ht", pl_ht_},   {"pl_o", pl_o_},
            {"pl_g", pl_g_},     {"sh_wd", sh_wd_},   {"sh_ht", sh_ht_},
            {"prt_wd", prt_wd_}, {"prt_ht", prt_ht_}, {"bleed", bleed_},
            {"bleed_length", bleed_length_},          {"bleed_offset", bleed_offset_},
        };
        for (const QString& line : Module1::split_line(record)) {
            // QStringList::value gives an empty string for a part that is not there, so a line
            // with fewer than three parts is read without going out of range.
            const QStringList parts = line.split(u':');
            if (parts.value(0).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const QString key = parts.value(1);
            const QString value = parts.value(2);
            // Selecting another row runs unit_Change, which converts whatever the fields hold at
            // that moment. The unit line therefore has to precede the lengths: with cm in force
            // and a set stored in mm, a width of 210 loaded first would be taken as 210 cm and
            // turned into 2100 mm.
            if (key == u"pref_unit") {
                // A unit the popup does not offer leaves the unit in force.
                const int row = unit_row(unit_, value);
                if (row >= 0)
                    unit_->setCurrentIndex(row);
                continue;
            }
            if (key == u"cut_mark_color") {
                cut_color_picker_->set_color(value);
                continue;
            }
            for (const auto& l : lengths) {
                if (key != QLatin1String(l.key))
                    continue;
                // An empty value must stay empty and not become a zero, since any text in a plate
                // field, even "0.00", switches the editor into plate mode.
                if (value.isEmpty()) {
                    l.field->clear();
                } else {
                    // The value as stored, in the set's own unit; only the
                    // cut-mark offset keeps a minus sign.
                    const double v = Module1::read_number(value);
                    l.field->setText(Module1::fixed_text(l.field == bleed_offset_ ? v : std::fabs(v), 2));
                }
                break;
            }
        }
    }
    sh_wd_->selectAll();
    // With a set shown, the focus goes to the sheet width, whose text was just selected so that
    // typing replaces it.
    if (set_name_->text().isEmpty())
        set_name_->setFocus();
    else
        sh_wd_->setFocus();
}

// Gives the editor its starting values for a name that has no set yet. The name and the unit are
// left alone, so it can run while the operator is still typing the name.
void defaults::load_new()
{
    // Emptying the last filled plate field runs plate_field_changed, which calls this method
    // again. The inner call finds the plate fields already empty, so they raise no further change
    // and the nesting ends there.
    for (QLineEdit* f : {pl_wd_, pl_ht_, pl_o_, pl_g_})
        f->clear();
    // Must follow the plate fields: leaving plate mode calls enable_sheet, which writes 320.00 x
    // 475.00 and other sheet values, and these are removed again here.
    for (QLineEdit* f : std::initializer_list<QLineEdit*>{sh_wd_, sh_ht_, prt_wd_, prt_ht_})
        f->clear();
    bleed_->setText(QStringLiteral("0.00"));
    bleed_length_->setText(QStringLiteral("1mm"));
    bleed_offset_->setText(QStringLiteral("1mm"));
    cut_color_picker_->set_color(QStringLiteral("Black"));
}

// Leaves the editor without a set. Unlike load_new it also empties the name and the three bleed
// fields, and selects the picker's first colour instead of asking for "Black".
void defaults::clear_fields()
{
    // The name goes first because its change runs load_new, which writes bleed values; the loops
    // below then empty those as well.
    set_name_->clear();
    for (QLineEdit* f : {pl_wd_, pl_ht_, pl_o_, pl_g_})
        f->clear();
    for (QLineEdit* f : std::initializer_list<QLineEdit*>{sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_,
                                                         bleed_length_, bleed_offset_})
        f->clear();
    cut_color_picker_->setCurrentIndex(cut_color_picker_->count() > 0 ? 0 : -1);
    save_button_->setEnabled(true);
}

// ---------------------------------------------------------------------------
// Adding, deleting, clearing

void defaults::add_button_Action()
{
    const QString name = set_name_->text();
    // An empty answer means the name can be used; otherwise the answer is the message shown to the
    // operator, and nothing is stored.
    const QString problem = settings::set_name_problem(name);
    if (!problem.isEmpty()) {
        dialogs::seam().message(problem);
        return;
    }
    // The plate width decides which list is searched for an existing set, so a name used only by
    // the other kind of set raises no question.
    const bool plate = !pl_wd_->text().isEmpty();
    const QStringList& names = plate ? Module1::default_plate_name : Module1::default_group_name;
    if (settings::find_set_name(names, name) >= 0 &&
        !Module1::confirm(QStringLiteral("Replace existing ") + name + QStringLiteral(" ?"))) {
        // The list keeps its selected row (setting it again is no change).
        QListWidget* list = plate ? plate_names_ : paper_names_;
        list->setCurrentRow(selected_row(list));
        return;
    }
    add_setting();
    save_button_->setEnabled(true);
    UpDownArrows1_->setEnabled(false);
}

// Passes the field texts on together with Module1::pref_unit, the unit they are written in. It
// asks nothing itself; the name check and the question about replacing are in add_button_Action.
void defaults::add_setting()
{
    settings::SetFields f;
    f.pl_wd = pl_wd_->text();
    f.pl_ht = pl_ht_->text();
    f.pl_o = pl_o_->text();
    f.pl_g = pl_g_->text();
    f.sh_wd = sh_wd_->text();
    f.sh_ht = sh_ht_->text();
    f.prt_wd = prt_wd_->text();
    f.prt_ht = prt_ht_->text();
    f.bleed = bleed_->text();
    f.bleed_length = bleed_length_->text();
    f.bleed_offset = bleed_offset_->text();
    // The colour goes into the set by its name in the picker, not by the value shown in
    // cut_mark_color_, and load_defaults hands that name back to set_color.
    f.cut_mark_color = cut_color_picker_->currentIndex() < 0 ? QString() : cut_color_picker_->currentText();
    const QString name = set_name_->text();
    const settings::AddedSet added = settings::add_set(name, f, Module1::pref_unit);
    // A row is appended only when a set was added, to the list of the kind that add_set reports.
    // Row i must keep showing set i, since delete_set and move_set use the row as the index into
    // the names and records.
    if (added.added)
        (added.plate ? plate_names_ : paper_names_)->addItem(name);
}

void defaults::delete_set(QListWidget* list, QStringList& names, QStringList& records)
{
    // Nothing to delete without a selected row.
    const int row = selected_row(list);
    if (row < 0)
        return;
    const QString name = list->item(row)->text();
    if (!Module1::confirm(QStringLiteral("Delete ") + name + QStringLiteral(" ?")))
        return;
    // Row i shows set i, so the set goes at the row's own place: the three
    // lists stay in step even when two names differ only in letter case.
    if (row < names.size())
        names.removeAt(row);
    if (row < records.size())
        records.removeAt(row);
    {
        // Removing the item can move the selection to a neighbour, which would load that set in
        // the middle of the deletion. With the signals blocked and the current row at -1, choosing
        // row 0 below is a real change and shows the first set once.
        const QSignalBlocker block(list);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete list->takeItem(row);
        list->clearSelection();
        list->setCurrentRow(-1);
    }
    // Comes before the new selection, because clearing afterwards would wipe the set just shown.
    // It also empties the name, so the first set's name counts as a change.
    clear_fields();
    if (list->count() > 0)
        list->setCurrentRow(0);
    else
        set_name_->setFocus();
}

void defaults::del_paper_Action()
{
    delete_set(paper_names_, Module1::default_group_name, Module1::default_group_val);
}

void defaults::del_plate_Action()
{
    delete_set(plate_names_, Module1::default_plate_name, Module1::default_plate_val);
}

void defaults::clear_button_Action()
{
    // The file is rewritten before anything in memory is touched. If reading or writing fails, the
    // method returns with the sets and both lists as they were.
    if (!Module1::confirm(QStringLiteral("Clear all Defaults sizes ?")))
        return;
    // The file loses its sets at once; its default-font and MySQL lines stay,
    // so the next start keeps the default font and the MySQL defaults.
    const QString path = Module1::defaults_folder;
    QString kept, error;
    if (QFileInfo::exists(path)) {
        QString text;
        // Stops here on a failed read, since going on would overwrite the file without the font
        // and MySQL lines that should be kept.
        if (!settings::read_text_file(path, &text, &error)) {
            dialogs::seam().message(settings::unable_to_read(path, error));
            return;
        }
        const Module1::DefaultsContent content = Module1::parse_defaults_text(text);
        const QStringList lines = settings::text_lines(text);
        // The font line is the first line and the MySQL line the second, and the second is kept
        // only along with the first. A file with both followed by sets shrinks to two lines; one
        // without a font line, or a missing file, ends up empty.
        if (content.has_font_line && !lines.isEmpty()) {
            kept += lines[0] + u'\n';
            if (content.has_sql_line && lines.size() > 1)
                kept += lines[1] + u'\n';
        }
    }
    if (!settings::write_text_file(path, kept, &error)) {
        dialogs::seam().message(settings::unable_to_write(path, error));
        return;
    }
    Module1::default_group_name.clear();
    Module1::default_group_val.clear();
    Module1::default_plate_name.clear();
    Module1::default_plate_val.clear();
    for (QListWidget* list : {paper_names_, plate_names_}) {
        const QSignalBlocker block(list);
        list->clear();
    }
    clear_fields();
    set_name_->setFocus();
}

// ---------------------------------------------------------------------------
// Standard sizes and "Switch"

void defaults::standard_sizes_Change()
{
    struct Size {
        const char* sh_wd;
        const char* sh_ht;
        const char* prt_wd;
        const char* prt_ht;
        const char* bleed_offset;
    };
    // Rows 1 to 4: "A5", "A4", "A3", "19x26".
    static const Size sizes[] = {
        {"148.50mm", "210.00mm", "148.50mm", "210.00mm", "1.00mm"},
        {"210.00mm", "297.00mm", "210.00mm", "297.00mm", "1.00mm"},
        {"297.00mm", "420.00mm", "297.00mm", "420.00mm", "1.00mm"},
        {"660.00mm", "480.00mm", "635.00mm", "455.00mm", "1.00"},
    };
    const int row = standard_sizes_->currentIndex();
    // Row 0 holds no size, and -1 means no selection. The upper limit keeps the index inside the
    // table if the popup has more rows than there are sizes.
    if (row <= 0 || row > int(std::size(sizes)))
        return;
    const QString size = standard_sizes_->currentText();
    if (!Module1::confirm(QStringLiteral("Are you sure you want to add standard size : ") + size +
                          QStringLiteral(" ?")))
        return;
    // Written before the sizes because its change loads an existing set of that name or the
    // starting values, either of which would overwrite them.
    set_name_->setText(size);
    // The unit also has to be settled before the lengths are written, as a change of row would
    // convert them.
    const int unit = unit_row(unit_, Module1::pref_unit);
    if (unit >= 0)
        unit_->setCurrentIndex(unit);
    // The table starts at row 1, so row 2, "A4", takes sizes[1], 210.00mm x 297.00mm.
    const Size& s = sizes[row - 1];
    sh_wd_->setText(QString::fromLatin1(s.sh_wd));
    sh_ht_->setText(QString::fromLatin1(s.sh_ht));
    prt_wd_->setText(QString::fromLatin1(s.prt_wd));
    prt_ht_->setText(QString::fromLatin1(s.prt_ht));
    bleed_->setText(QStringLiteral("0.00"));
    bleed_length_->setText(QStringLiteral("1.00mm"));
    bleed_offset_->setText(QString::fromLatin1(s.bleed_offset));
    cut_color_picker_->set_color(QStringLiteral("Black"));
    // Going through the button gives a standard size the same name check and the same question
    // about replacing as a set typed by hand.
    add_button_->click();
    // This runs the handler once more, which returns at once for row 0. It also lets the same size
    // be chosen again, since the popup reports only a change of row.
    standard_sizes_->setCurrentIndex(0);
    // New sets are appended, so one just added is in the last row. With an empty list the row is
    // -1, which selects nothing.
    paper_names_->setCurrentRow(paper_names_->count() - 1);
}

void defaults::PushButton4_Action()
{
    // Both widths are held back because the heights overwrite them first: a sheet of 210.00 x
    // 297.00 becomes 297.00 x 210.00, and the print size turns with it.
    const QString w = sh_wd_->text(), pw = prt_wd_->text();
    sh_wd_->setText(sh_ht_->text());
    sh_ht_->setText(w);
    prt_wd_->setText(prt_ht_->text());
    prt_ht_->setText(pw);
}

// ---------------------------------------------------------------------------
// Reordering

void defaults::move_set(QListWidget* list, QStringList& names, QStringList& records, int step)
{
    const int i = selected_row(list);
    const int j = i + step;
    // Both ends need checking: without a selection i is -1, and a step of 1 would still give the
    // valid row 0 for j.
    if (i < 0 || j < 0 || j >= list->count())
        return;
    const QString text = list->item(i)->text();
    // The texts change places while the items stay where they are. The names and records are
    // swapped to match, so the row still serves as the index of the set.
    list->item(i)->setText(list->item(j)->text());
    list->item(j)->setText(text);
    if (i < names.size() && j < names.size())
        names.swapItemsAt(i, j);
    if (i < records.size() && j < records.size())
        records.swapItemsAt(i, j);
    // The selection follows the moved set, so repeated clicks on an arrow carry it further.
    list->setCurrentRow(j);
    save_button_->setEnabled(true);
}

void defaults::UpDownArrows1_Up()
{
    move_set(paper_names_, Module1::default_group_name, Module1::default_group_val, -1);
}

void defaults::UpDownArrows1_Down()
{
    move_set(paper_names_, Module1::default_group_name, Module1::default_group_val, 1);
}

void defaults::UpDownArrows2_Up()
{
    move_set(plate_names_, Module1::default_plate_name, Module1::default_plate_val, -1);
}

void defaults::UpDownArrows2_Down()
{
    move_set(plate_names_, Module1::default_plate_name, Module1::default_plate_val, 1);
}

// ---------------------------------------------------------------------------
// Plate mode

void defaults::plate_field_changed(QLineEdit* sender)
{
    // One filled field of the four is enough for plate mode, so the sheet fields come back only
    // when the last plate field has been emptied.
    const bool plate = !pl_wd_->text().isEmpty() || !pl_ht_->text().isEmpty() ||
                       !pl_o_->text().isEmpty() || !pl_g_->text().isEmpty();
    if (!plate) {
        // load_new empties the sheet fields, so it has to run before enable_sheet, which fills
        // them.
        load_new();
        enable_sheet();
        return;
    }
    disable_sheet();
    // A plate length typed with "in", "mm" or "cm" is written in the
    // preferred unit; the new text raises one more change, which finds a
    // number (or nothing) and changes nothing more.
    const QString text = sender->text();
    // Conversion waits for a complete unit: while "25mm" is being typed, "25m" is left alone and
    // the second m sets it off.
    if (ends_with_unit(text, {"in", "mm", "cm"}))
        sender->setText(Module1::convert_units(text));
}

void defaults::pl_wd_TextChange() { plate_field_changed(pl_wd_); }
void defaults::pl_ht_TextChange() { plate_field_changed(pl_ht_); }
void defaults::pl_o_TextChange() { plate_field_changed(pl_o_); }
void defaults::pl_g_TextChange() { plate_field_changed(pl_g_); }

void defaults::disable_sheet()
{
    const std::initializer_list<QWidget*> sheet = {sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_,
                                                   bleed_length_, bleed_offset_, cut_color_picker_};
    // Disabled fields are still read by add_setting, so they are emptied to keep sheet sizes out
    // of a plate set.
    for (QLineEdit* f : std::initializer_list<QLineEdit*>{sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_,
                                                         bleed_length_, bleed_offset_})
        f->clear();
    cut_color_picker_->setCurrentIndex(cut_color_picker_->count() > 0 ? 0 : -1);
    for (QWidget* w : sheet)
        w->setEnabled(false);
}

void defaults::enable_sheet()
{
    // These are starting values only. When load_defaults moves from a plate set to a sheet set,
    // the sheet values read after the emptied plate values replace them.
    sh_wd_->setText(QStringLiteral("320.00"));
    sh_ht_->setText(QStringLiteral("475.00"));
    prt_wd_->setText(QStringLiteral("315.00"));
    prt_ht_->setText(QStringLiteral("450.00"));
    bleed_->setText(QStringLiteral("0.00"));
    bleed_length_->setText(QStringLiteral("1.00"));
    bleed_offset_->setText(QStringLiteral("1.00"));
    cut_color_picker_->set_color(QStringLiteral("Black"));
    for (QWidget* w : std::initializer_list<QWidget*>{sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_,
                                                     bleed_length_, bleed_offset_, cut_color_picker_})
        w->setEnabled(true);
}
