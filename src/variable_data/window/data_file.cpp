// The data file of the window: the plain and the grouped reading, the data
// button and the encoding popup that start them, and the check before a run.

#include "variable_data/job/data_check.h"
#include "variable_data/job/data_reader.h"
#include "variable_data/window/variable_data.h"

#include "shared/dialogs.h"
#include "shared/encodings.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/units.h"

#include <QFileInfo>
#include <QHeaderView>

#include <cmath>

QString variable_data::csv_to_tsv(const QString& line) const {
    return vdjob::csv_to_tsv(line, text_sep_->text());
}

// On success `source` stands at the first data record: just after the heading if the operator
// confirmed one, otherwise back at the first line. On false the caller must stop; filedata and
// head are already empty by then, so no records of an earlier file remain.
bool variable_data::open_data(vdjob::LineSource& source, QString* heading) {
    filedata.clear();
    head.clear();
    if (data_file.isEmpty())
        data_file = dialogs::seam().open_file(QStringLiteral("Select Data File"), text_filter());
    // Fixes the field separator for this reading: the heading is converted with it here, and both
    // callers pass the same member on to the record readers.
    m_field_sep = field_sep_->text();
    if (data_file.isEmpty()) {
        field_names_->setEnabled(false);
        num_start_->setFocus();
        return false;
    }
    datafile_name_->setText(QFileInfo(data_file).fileName());
    const encodings::Encoding encoding = encodings::from_name(in_file_encoding_->currentText());
    encodings::ReadFault fault;
    std::optional<vdjob::LineSource> opened = vdjob::LineSource::open(data_file, encoding, &fault);
    if (!opened) {
        data_file_unreadable(fault);
        return false;
    }
    source = std::move(*opened);
    // The byte order mark is dropped before the conversion, so that it cannot become part of the
    // first field's name.
    const QString first = vdjob::convert_separator(vdjob::drop_bom(source.read_line()),
                                                   m_field_sep, text_sep_->text());
    if (read_failed(source)) return false;
    // A first line of megabytes is shown by its start.
    if (Module1::confirm(Module1::shown_part(first) + QLatin1Char('\r') + QStringLiteral("Is this a heading ?"))) {
        *heading = first;
    } else {
        // The same file read again from its first line (held as it was
        // read: a pipe cannot be read again).
        heading->clear();
        if (!source.rewind()) {
            data_file_unreadable(source.fault());
            return false;
        }
    }
    return true;
}

// The message names the path, so it is built before data_file is cleared. With the path empty, the
// next open_data asks for a file instead of trying the same one again.
void variable_data::data_file_unreadable(const encodings::ReadFault& fault) {
    dialogs::seam().message(Module1::read_refusal(data_file, fault));
    data_file.clear();
    filedata.clear();
    head.clear();
    datafile_name_->setText(QStringLiteral("None"));
    field_names_->setEnabled(false);
}

// Called after a read, because a file that opened can still fail halfway. Callers test it before
// they move the records into filedata, so a partial reading is never kept.
bool variable_data::read_failed(const vdjob::LineSource& source) {
    if (!source.fault()) return false;
    data_file_unreadable(source.fault());
    return true;
}

// `made` is the number of names really built and is used in the second message only. Both messages
// can appear for one file, the shortened names first.
void variable_data::report_names_kept(const vdjob::NamesKept& kept, qsizetype made) {
    const QString most = QString::number(vdjob::max_names_bytes / (1024 * 1024)) + QStringLiteral(" MB.");
    if (kept.cut)
        dialogs::seam().message(QStringLiteral("Field names hold the first ") +
                                QString::number(vdjob::max_name_length) +
                                QStringLiteral(" characters of longer heading fields: whole, they would "
                                               "take more than ") + most);
    if (kept.full)
        dialogs::seam().message(QStringLiteral("Only the first ") + QString::number(made) +
                                QStringLiteral(" field names are made: more would take more than ") + most);
}

// Row 0 is a prompt, so head[0] sits at popup row 1, and the record list takes its column count
// from the popup's rows less one. The new button caption also matters: data_button_Action reads it
// to decide that its next press clears the file.
void variable_data::fill_field_names() {
    field_names_->clear();
    field_names_->addItem(QStringLiteral("Select Field"));
    // A popup of a million rows helps no one and costs gigabytes: it holds the
    // first names, and says so; every name still works in the field texts.
    field_names_->addItems(head.mid(0, vdjob::max_popup_names));
    field_names_->setCurrentIndex(0);
    field_names_->setEnabled(true);
    data_button_->setText(QStringLiteral("Clear Data File"));
    if (head.size() > vdjob::max_popup_names)
        dialogs::seam().message(QStringLiteral("The field list shows the first ") +
                                QString::number(vdjob::max_popup_names) + QStringLiteral(" of ") +
                                QString::number(head.size()) + QStringLiteral(" field names."));
}

void variable_data::select_datafile() {
    vdjob::LineSource source;
    QString heading;
    if (!open_data(source, &heading)) return;

    // The names come from the heading, or are the numbers of the fields when
    // there is none or records are of several lines.
    vdjob::NamesKept kept;
    const auto heading_names = [&] {
        vdjob::HeadingFields fields = vdjob::heading_fields(heading);
        kept = fields.kept;
        head = std::move(fields.fields);
    };
    // The fraction is dropped before the test: "2.7" reads records of 2 lines, while "0.5" becomes
    // 0 and is refused.
    const double n = std::trunc(Module1::read_number(group_->text()));
    if (n < 1) {
        // A record of no lines would never reach the end of the file.
        heading_names();
        dialogs::seam().message(QStringLiteral("Invalid group info"));
    } else {
        // The limit is applied before the cast, because converting a double beyond the range of
        // int is undefined; 5000000 lines become 1000000.
        const int lines = n > 1e6 ? 1000000 : static_cast<int>(n);
        vdjob::PlainRecords read =
            vdjob::read_plain_records(source, lines, m_field_sep, text_sep_->text());
        if (read_failed(source)) return;
        filedata = std::move(read.records);
        if (!filedata.isEmpty()) {
            Module1::d = vdjob::record_fields(filedata.last());
            datacount = filedata.size();
            if (use_as_template_->isChecked()) pg_qty_->setText(QString::number(datacount));
        }
        // A heading names the fields of one line only. With records of 3 lines and a heading of 2
        // names, the later fields would have no name, so numbers up to the widest record are used.
        // A file without records keeps its heading names.
        if (!filedata.isEmpty() && (heading.isEmpty() || lines > 1))
            head = vdjob::numbered_names(read.widest, &kept);
        else
            heading_names();
    }
    report_names_kept(kept, head.size());
    fill_field_names();
}

void variable_data::group_datafile() {
    vdjob::LineSource source;
    QString heading_line;
    if (!open_data(source, &heading_line)) return;

    const vdjob::GroupSetting rule = vdjob::parse_group_setting(group_->text());
    // open_data has already emptied filedata, so a refused setting leaves no records, and
    // data_button_Action then leaves the row range alone.
    if (rule.limit > vdjob::max_group_lines) {
        dialogs::seam().message(QStringLiteral("Invalid group info"));
        return;
    }
    int key = rule.key_number;
    if (rule.key_is_name) {
        // A key given by name is turned into its field number in the heading line. Field numbers
        // start at 1, which leaves 0 free to mean that the name was not found.
        key = vdjob::key_number_in_line(rule.key_name, heading_line);
        if (key == 0) {
            dialogs::seam().message(QStringLiteral("Invalid field name"));
            return;
        }
    }
    vdjob::GroupedRecords read =
        vdjob::group_records(source, rule.limit, key, m_field_sep, text_sep_->text());
    if (read_failed(source)) return;
    filedata = std::move(read.records);
    if (!filedata.isEmpty()) {
        Module1::d = std::move(read.first_d);
        dialogs::seam().message(QStringLiteral("Maximum Lines : ") + QString::number(read.longest));
        datacount = filedata.size();
        if (use_as_template_->isChecked()) pg_qty_->setText(QString::number(datacount));
        // A set limit fixes how many lines get names: with a limit of 5 and a longest group of 3,
        // names are made for 5 positions. A limit of 0 means that none was set, and the longest
        // group counts.
        const qsizetype positions = rule.limit > 0 ? rule.limit : read.longest;
        const vdjob::HeadingFields heading = vdjob::heading_fields(heading_line);
        const qsizetype wanted = vdjob::grouped_name_count(heading, read.first_width, positions);
        const qsizetype bound = vdjob::grouped_name_bound(read);
        vdjob::NamesKept kept;
        head = vdjob::grouped_names(heading, read.first_width, positions, bound, &kept);
        report_names_kept(kept, head.size());
        // Skipped when kept.full is set, since report_names_kept has then already said that the
        // names stop early.
        if (!kept.full && wanted > bound)
            dialogs::seam().message(QStringLiteral("Only the first ") + QString::number(bound) +
                                    QStringLiteral(" field names are made: the widest record has ") +
                                    QString::number(read.widest) + QStringLiteral(" fields."));
    }
    fill_field_names();
}

void variable_data::data_button_Action() {
    // The caption is the button's state: anything but "Select Data File" means that a file is
    // loaded, and this press clears it and resets the fields of the tab.
    if (data_button_->text().compare(QLatin1String("Select Data File"), Qt::CaseInsensitive) != 0) {
        {
            // Emptying and refilling the popup would otherwise emit index changes and run whatever
            // is connected to them halfway through the clearing.
            const QSignalBlocker block(field_names_);
            field_names_->clear();
            field_names_->addItem(QStringLiteral("Select Fields"));
            field_names_->setCurrentIndex(0);
        }
        field_names_->setEnabled(false);
        pg_qty_->setText(QStringLiteral("1"));
        data_button_->setText(QStringLiteral("Select Data File"));
        datafile_name_->setText(QStringLiteral("None"));
        data_file.clear();
        filedata.clear();
        datacount = 0;
        group_->setText(QStringLiteral("1"));
        view_rows_->setText(QString());
        drow.clear();
        data_list_->records()->clear(1);
        data_list_->setColumnWidth(0, data_list_->width());
        data_list_->horizontalHeader()->setVisible(false);
        field_sep_->setText(QString());
        text_sep_->setText(QString());
        row_number_->setText(QString());
        sort_fields_->setText(QString());
        return;
    }
    const QString g = group_->text();
    // Exactly "1" takes the plain reading; other texts without a star, such as "4", go straight to
    // the grouped one. A text with a star needs something on both sides of it, so "5*" and "*2"
    // are refused before a file is asked for.
    if (g == QLatin1String("1")) {
        select_datafile();
    } else if (!g.contains(QLatin1Char('*'))) {
        group_datafile();
    } else {
        const qsizetype star = g.indexOf(QLatin1Char('*'));
        const QString before = g.left(star);
        // Takes the part up to a second star, if there is one: "3*name*x" gives "name".
        const QString after = g.mid(star + 1).section(QLatin1Char('*'), 0, 0);
        if (before.isEmpty() || after.isEmpty()) {
            dialogs::seam().message(QStringLiteral("Invalid group info"));
            return;
        }
        group_datafile();
    }
    // A cancelled or failed reading leaves filedata empty, and the row range is then not touched;
    // 250 records give "1-250".
    if (!filedata.isEmpty())
        view_rows_->setText(QStringLiteral("1-") + QString::number(filedata.size()));
}

void variable_data::in_file_encoding_Change() {
    select_datafile();
    // data_file is still set, so select_datafile rereads the same file in the new encoding without
    // asking. The range must be written before the click, since view_data_button_Action works from
    // it and blanks it when there are no records.
    view_rows_->setText(QStringLiteral("1-") + QString::number(filedata.size()));
    view_data_button_->click();
}

bool variable_data::check_data() {
    v_start = m_var_start;
    v_end = m_var_end;
    const QStringList constant_names = konstant.keys();
    bool refers = false;
    // v_count is used as the index of the last row, held within m_var: with v_count 5 and 4 rows
    // the loop ends at row 3. An empty m_var gives -1, no row is looked at, and the check passes.
    const qint64 last = std::min<qint64>(v_count, m_var.size() - 1);
    for (qint64 r = 0; r <= last && !refers; ++r) {
        const QStringList& row = m_var.at(r);
        // Index 7 holds the row's text; a shorter row counts as having an empty one.
        const QString text = row.size() > 7 ? row.at(7) : QString();
        refers = vdjob::refers_to_data(text, m_var_start, m_var_end, constant_names).refers;
    }
    // The operator is asked only if some text needs data and no file is chosen; the loop has
    // stopped at the first such text.
    if (refers && data_file.isEmpty())
        return Module1::confirm(QStringLiteral("Data file not selected. Proceed ?"));
    return true;
}
