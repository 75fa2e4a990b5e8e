// The job settings file of the window: Save, Load and the three readers.

#include "variable_data/job/job_format.h"
#include "variable_data/window/variable_data.h"

#include "platform/files/safe_file.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/text_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTextStream>

namespace {

}  // namespace

// ---- Writing -----------------------------------------------------------------------

void variable_data::save_settings_Action() {
    const QString path = dialogs::seam().save_file(QStringLiteral("Save"),
                                                   QStringLiteral("variable_data.txt"), text_filter());
    // An empty path means that no file was chosen, so nothing is built or written.
    if (path.isEmpty()) return;
    // The design is written whole to a new file that replaces the old one
    // only once every byte is on the disk, so a failed save leaves the old
    // file as it was.
    QByteArray bytes;
    // The stream writes into the local bytes, so it has to be released before this method returns.
    // write_script reaches it through this shared pointer and takes no argument.
    Module1::script_file_out = std::make_shared<QTextStream>(&bytes, QIODevice::WriteOnly);
    // load_settings_Action sets the same encoding, so text outside ASCII reads back as it was
    // typed.
    Module1::script_file_out->setEncoding(QStringConverter::Utf8);
    write_script();
    // QTextStream holds text back in its own buffer; the flush moves the tail of the item line
    // into bytes before they go to disk.
    Module1::script_file_out->flush();
    Module1::script_file_out.reset();
    int code = 0;
    if (!files::write_file_safely(path, bytes, nullptr, &code))
        dialogs::seam().message(Module1::io_error(QStringLiteral("Unable to save "), path, code));
}

// Writes the header line and then a single line of key~value| items. script_file_out must be set
// beforehand, because it is dereferenced at once. The keys have to match those known to
// load_script and apply_item, since a key that neither knows is skipped on load without a message.
void variable_data::write_script() {
    QTextStream& out = *Module1::script_file_out;
    // The header has to be the first line: Load compares it, ignoring case, before it looks at
    // anything else.
    out << vdjob::header_line << '\n';
    out << "variable_box~" << vdjob::field_table_value(field_rows()) << '|';
    const auto text = [&](const char* key, const QLineEdit* f) {
        out << key << '~' << f->text() << '|';
    };
    const auto check = [&](const char* key, const QCheckBox* c) {
        out << key << '~' << Module1::one_zero(c->isChecked()) << '|';
    };
    // A popup is stored by row number and not by caption, so reordering its entries changes what
    // saved files select. With nothing selected the number is -1.
    const auto row = [&](const char* key, const QComboBox* p) {
        out << key << '~' << p->currentIndex() << '|';
    };
    text("num_start", num_start_);
    text("digits", digits_);
    text("skip", skip_);
    check("of_pages", of_pages_);
    text("prefix_text", prefix_text_);
    text("suffix_text", suffix_text_);
    text("group", group_);
    row("font_name", font_name_);
    // The row number written here has no effect on load: apply_item sets this picker to "None"
    // whenever it meets the key.
    row("text_color_picker", text_color_picker_);
    text("text_col", text_col_);
    check("over_print", over_print_);
    text("fill_opacity", fill_opacity_);
    row("stroke_color_picker", stroke_color_picker_);
    text("stroke_col", stroke_col_);
    text("stroke_opacity", stroke_opacity_);
    text("stroke_width", stroke_width_);
    check("use_as_template", use_as_template_);
    check("place_template", place_template_);
    text("pg_no", pg_no_);
    text("qty_field_name", qty_field_name_);
    text("multiples", multiples_);
    // reverse_Action mirrors the start corner, so start is written after reverse and the stored
    // corner has the last word when the items are applied in file order.
    check("reverse", reverse_);
    row("start", start_);
    row("colrow", colrow_);
    // layout_Action resets the column and row counts, the card size, the gutters and the margins.
    // Their items come after this one, so the stored values are set later than such a reset.
    check("layout", layout_);
    check("auto_rotate", auto_rotate_);
    text("sheetx", sheetx_);
    text("sheety", sheety_);
    text("printx", printx_);
    text("printy", printy_);
    text("cols", cols_);
    text("rows", rows_);
    text("cardx", cardx_);
    text("cardy", cardy_);
    text("gutterx", gutterx_);
    text("guttery", guttery_);
    text("marginl", marginl_);
    text("marginb", marginb_);
    // cut_stack_Action clears pg_set, which is why pg_set follows it in the line.
    check("cut_stack", cut_stack_);
    text("qty_per_file", qty_per_file_);
    text("pg_set", pg_set_);
    text("bleed", bleed_);
    // Restoring this row runs reg_mark_Change, which fills the mark's width, height and offset
    // with presets. The three items that hold the saved values must therefore stay behind it, or
    // the presets would replace them.
    row("reg_mark", reg_mark_);
    text("rm_width", rm_width_);
    text("rm_height", rm_height_);
    text("rm_offset", rm_offset_);
    row("rm_align", rm_align_);
    text("rm_stroke", rm_stroke_);
    text("var_start", var_start_);
    text("var_end", var_end_);
    text("missing_glyph", missing_glyph_);
    check("ignore_linebreak", ignore_linebreak_);

    // Just the angles are stored, in row order; fill_orientation numbers the positions again on
    // load. A cell without an item adds an empty string, so the angles after it keep their
    // positions.
    QStringList angles;
    for (int r = 0; r < orientation_->rowCount(); ++r) {
        const QTableWidgetItem* item = orientation_->item(r, 1);
        angles.append(item ? item->text() : QString());
    }
    out << "orientation~" << vdjob::orientation_value(angles) << '|';

    // A missing cell is saved as empty text, so a half-filled constant still takes its place in
    // the list.
    QList<vdjob::Constant> constants;
    for (int r = 0; r < konstants_->rowCount(); ++r) {
        const QTableWidgetItem* name = konstants_->item(r, 0);
        const QTableWidgetItem* value = konstants_->item(r, 1);
        constants.append({name ? name->text() : QString(), value ? value->text() : QString()});
    }
    out << "konstants~" << vdjob::constants_value(constants) << '|';
    // The line break comes after the closing "|". readLine drops it again, which lets Load test
    // that the item line ends with "|".
    out << '\n';
}

// ---- Loading -----------------------------------------------------------------------

void variable_data::load_settings_Action() {
    const QString path = dialogs::seam().open_file(QStringLiteral("Load"), text_filter());
    if (path.isEmpty()) return;
    encodings::ReadFault fault;
    const std::optional<QByteArray> bytes = encodings::TextReader::read_bytes(path, &fault);
    // No bytes means the read failed; the message is built from the fault, and the window keeps
    // its present settings.
    if (!bytes) {
        dialogs::seam().message(Module1::read_refusal(path, fault));
        return;
    }
    // The readers share this stream through read_item_line. The reference taken below is valid
    // until the pointer is reset, which happens on the refusal path as well as at the end.
    Module1::script_file = std::make_shared<QTextStream>(*bytes);
    Module1::script_file->setEncoding(QStringConverter::Utf8);
    QTextStream& in = *Module1::script_file;

    // A file must start with the header line and hold its item line; in the
    // current format the item line ends with the "|" of its last item, so a
    // file cut off during a copy is refused before anything is changed.
    bool valid = in.readLine().compare(vdjob::header_line, Qt::CaseInsensitive) == 0 && !in.atEnd();
    if (valid) {
        // The item line is read here just to test it, so its start is remembered for the reader
        // that runs later.
        const qint64 at = in.pos();
        const QString line = in.readLine();
        // With old_script ticked the closing "|" is not required. An empty item line passes as
        // well, and then the readers get no text to work on.
        if (!old_script_->isChecked() && !line.isEmpty() && !line.endsWith(QLatin1Char('|')))
            valid = false;
        // Without this step back the chosen reader would begin after the item line and find no
        // items.
        in.seek(at);
    }
    if (!valid) {
        Module1::script_file.reset();
        dialogs::seam().message(QStringLiteral("Invalid file."));
        return;
    }

    // The old format replaces the field rows even when the table is filled. In the current format
    // a filled table gets the file's rows added and its other settings are ignored: with 3 rows
    // present and 2 in the file, the table ends with 5 rows and the sheet sizes stay. An empty
    // table gets the full load.
    if (old_script_->isChecked())
        load_script_old();
    else if (variable_box_->rowCount() > 0)
        append_script();
    else
        load_script();

    // The readers finish by selecting the last field row; this moves the selection to the first
    // one.
    if (variable_box_->rowCount() > 0) {
        crow = 0;
        select_field_row(0);
    }
    Module1::script_file.reset();
}

// Takes the next line of the shared stream, so a second call would return the line after the
// items. When no stream is set it returns an empty string.
QString variable_data::read_item_line() {
    if (!Module1::script_file) return QString();
    return Module1::script_file->readLine();
}

void variable_data::set_popup_row(QComboBox* popup, const QString& value) {
    const int index = vdjob::popup_index(value);
    // An index that names no row of the popup (a foreign or damaged file)
    // leaves the popup as it is.
    if (index < -1 || index >= popup->count()) return;
    // An index of -1 passes the check above and clears the selection. A popup with 4 entries
    // accepts -1 to 3 and ignores 4.
    popup->setCurrentIndex(index);
}

void variable_data::fill_field_table(const QList<QStringList>& rows, bool append) {
    // The table's own signals are held back until this method returns, so handlers connected to
    // them do not run on half-filled rows.
    const QSignalBlocker block(variable_box_);
    if (!append) variable_box_->setRowCount(0);
    for (const QStringList& cells : rows) {
        const int r = add_field_row();
        // Cells beyond field_columns are dropped. Empty or missing cells are not written, so they
        // keep what add_field_row put there.
        for (int c = 0; c < cells.size() && c < vdjob::field_columns; ++c)
            if (!cells.at(c).isEmpty()) set_cell(r, c, cells.at(c));
    }
}

// Replaces the whole list, unlike fill_field_table, which can also append. The table takes
// ownership of the items passed to setItem, so they are not deleted here.
void variable_data::fill_constants(const QString& value) {
    konstants_->setRowCount(0);
    for (const vdjob::Constant& k : vdjob::parse_constants(value)) {
        const int r = konstants_->rowCount();
        konstants_->insertRow(r);
        konstants_->setItem(r, 0, new QTableWidgetItem(k.first));
        konstants_->setItem(r, 1, new QTableWidgetItem(k.second));
    }
    konstants_->update();
}

void variable_data::fill_orientation(const QString& value) {
    orientation_->setRowCount(0);
    const QStringList angles = vdjob::parse_orientation(value);
    for (int i = 0; i < angles.size(); ++i) {
        // Column 0 is made from the place in the list, counted from 1, so the third angle gets the
        // number 3.
        orientation_->insertRow(i);
        orientation_->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        orientation_->setItem(i, 1, new QTableWidgetItem(angles.at(i)));
    }
    orientation_->update();
}

// Sets one control from one item, comparing the key without case. Setting a control can fire its
// change handlers between two items, so a later item overrides what an earlier one's handler
// filled in. first_format marks a file read by load_script_old.
void variable_data::apply_item(const QString& key_text, const QString& value, bool first_format) {
    const QString key = key_text.toLower();
    // Each entry in the table sets exactly one of the three pointers, and the code at the end acts
    // on the first one that is not null.
    struct Target {
        QLineEdit* text = nullptr;
        QCheckBox* check = nullptr;
        QComboBox* row = nullptr;
        bool current_only = false;  // an item the first format does not have
    };
    // Keys must be lower case here, because the lookup uses the lowered key. A new setting needs
    // an entry here and a matching line in write_script. The two colour pickers are absent because
    // they are handled separately below.
    const QHash<QString, Target> targets = {
        {"num_start", {num_start_}},
        {"digits", {digits_}},
        {"skip", {skip_}},
        {"of_pages", {nullptr, of_pages_}},
        {"prefix_text", {prefix_text_}},
        {"suffix_text", {suffix_text_}},
        {"group", {group_}},
        {"font_name", {nullptr, nullptr, font_name_}},
        {"text_col", {text_col_}},
        {"over_print", {nullptr, over_print_}},
        {"fill_opacity", {fill_opacity_}},
        {"stroke_col", {stroke_col_}},
        {"stroke_opacity", {stroke_opacity_}},
        {"stroke_width", {stroke_width_}},
        {"use_as_template", {nullptr, use_as_template_}},
        {"place_template", {nullptr, place_template_}},
        {"pg_no", {pg_no_}},
        {"qty_field_name", {qty_field_name_}},
        {"multiples", {multiples_}},
        {"reverse", {nullptr, reverse_}},
        {"start", {nullptr, nullptr, start_}},
        {"colrow", {nullptr, nullptr, colrow_}},
        {"layout", {nullptr, layout_}},
        {"auto_rotate", {nullptr, auto_rotate_}},
        {"sheetx", {sheetx_}},
        {"sheety", {sheety_}},
        {"printx", {printx_}},
        {"printy", {printy_}},
        {"cols", {cols_}},
        {"rows", {rows_}},
        {"cardx", {cardx_}},
        {"cardy", {cardy_}},
        {"gutterx", {gutterx_}},
        {"guttery", {guttery_}},
        {"marginl", {marginl_}},
        {"marginb", {marginb_}},
        {"cut_stack", {nullptr, cut_stack_, nullptr, true}},
        {"qty_per_file", {qty_per_file_, nullptr, nullptr, true}},
        {"pg_set", {pg_set_, nullptr, nullptr, true}},
        {"bleed", {bleed_}},
        {"reg_mark", {nullptr, nullptr, reg_mark_}},
        {"rm_width", {rm_width_}},
        {"rm_height", {rm_height_}},
        {"rm_offset", {rm_offset_}},
        {"rm_align", {nullptr, nullptr, rm_align_}},
        {"rm_stroke", {rm_stroke_, nullptr, nullptr, true}},
        {"var_start", {var_start_}},
        {"var_end", {var_end_}},
        {"missing_glyph", {missing_glyph_, nullptr, nullptr, true}},
        {"ignore_linebreak", {nullptr, ignore_linebreak_, nullptr, true}},
    };

    if (key == QLatin1String("text_color_picker")) {
        // The stored row is not used: the text colour starts from "None".
        text_color_picker_->setCurrentIndex(text_color_picker_->findText(
            QStringLiteral("None"), Qt::MatchFixedString));
        text_color_picker_->update();
        return;
    }
    // A stored value that begins with "Linear" names a gradient and selects that entry; other
    // values are taken as a row number.
    if (key == QLatin1String("stroke_color_picker")) {
        if (value.left(6).compare(QLatin1String("Linear"), Qt::CaseInsensitive) == 0)
            stroke_color_picker_->setCurrentIndex(stroke_color_picker_->findText(
                QStringLiteral("Gradient"), Qt::MatchFixedString));
        else
            set_popup_row(stroke_color_picker_, value);
        stroke_color_picker_->update();
        return;
    }
    const auto it = targets.constFind(key);
    // An unknown key is passed over, so one foreign item does not stop the rest of the load.
    if (it == targets.constEnd()) return;
    // The control keeps its present value when a first-format file carries an item of the current
    // format.
    if (first_format && it->current_only) return;
    if (it->text) {
        it->text->setText(value);
        it->text->update();
    } else if (it->check) {
        // setChecked emits toggled just when the state changes, so a box that already matches the
        // file does not run its handler.
        it->check->setChecked(Module1::true_false(value));
        it->check->update();
    } else if (it->row) {
        set_popup_row(it->row, value);
        it->row->update();
    }
}

// Reads the current format in full, applying the items in file order; if a key occurs twice, the
// later one is applied over the earlier. var_add is true while the items are applied and is
// dropped before the last row is selected.
void variable_data::load_script() {
    var_add = true;
    const QString line = read_item_line();
    for (const vdjob::Item& item : vdjob::split_items(line)) {
        const QString key = item.key.toLower();
        if (key == QLatin1String("variable_box"))
            fill_field_table(vdjob::parse_field_table(item.value, vdjob::RowFormat::Current), false);
        else if (key == QLatin1String("orientation"))
            fill_orientation(item.value);
        else if (key == QLatin1String("konstants"))
            fill_constants(item.value);
        else
            apply_item(item.key, item.value, false);
    }
    var_add = false;
    // On an empty table this passes -1.
    select_field_row(variable_box_->rowCount() - 1);
}

// Differs from load_script in three ways: field rows are parsed in the First format, orientation
// items are skipped, and apply_item leaves out the items marked current_only.
void variable_data::load_script_old() {
    var_add = true;
    const QString line = read_item_line();
    for (const vdjob::Item& item : vdjob::split_items(line)) {
        const QString key = item.key.toLower();
        if (key == QLatin1String("variable_box"))
            fill_field_table(vdjob::parse_field_table(item.value, vdjob::RowFormat::First), false);
        else if (key == QLatin1String("konstants"))
            fill_constants(item.value);
        else if (key != QLatin1String("orientation"))
            apply_item(item.key, item.value, true);
    }
    var_add = false;
    select_field_row(variable_box_->rowCount() - 1);
}

// Adds the file's field rows below those present and skips every other item, so constants,
// orientation and layout stay as they are.
void variable_data::append_script() {
    var_add = true;
    const QString line = read_item_line();
    for (const vdjob::Item& item : vdjob::split_items(line)) {
        if (item.key.compare(QLatin1String("variable_box"), Qt::CaseInsensitive) != 0) continue;
        fill_field_table(vdjob::parse_field_table(item.value, vdjob::RowFormat::Current), true);
    }
    var_add = false;
    select_field_row(variable_box_->rowCount() - 1);
}
