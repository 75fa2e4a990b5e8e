/*
 * Turns data records and field bindings into vCard text files. write_cards drives a run: each line
 * is split at TABs into atext, get_value resolves the bindings against it, card_items builds the
 * card's items, and the loop writes them with the separators of the chosen form. One file holds
 * all cards, or each record gets its own in a batch that is put in place at the end. The template
 * functions turn a table into one line of text and back.
 */
#include "data_tools/vcard_engine.h"

#include "data_tools/line_reader.h"
#include "data_tools/output_file.h"
#include "platform/files/file_names.h"
#include "platform/files/safe_file.h"
#include "shared/units.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <memory>

namespace data_tools::cards {

namespace {

// These are indexes into Table and Values, so the order must match field_names() and the rows of
// the window's table.
enum Row {
    first_name, second_name, org, title, cell, home, work,
    add1, add2, add3, city, pin, country, email, url,
};

// Parts joined by ";", the empty ones left out.
QByteArray joined(const Values& v, std::initializer_list<int> rows) {
    QByteArray out;
    for (int r : rows) {
        if (v[r].isEmpty()) continue;
        if (!out.isEmpty()) out += ';';
        out += v[r];
    }
    return out;
}

// The record number as the file name shows it: at least three digits.
QString record_number(qint64 n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// Whether a file of a per-card run would be the data file itself: the data
// file lies in the chosen folder under "<name>_<number>.txt" with a number
// the run can reach.
bool would_replace(const Job& job, const QString& data_path) {
    if (job.single_file) return same_file(output_path(job, 1), data_path);
    const QString file = files::FileName(data_path);
    const QString head = job.name + u'_';
    if (!file.startsWith(head) || !file.endsWith(QLatin1String(".txt"))) return false;
    const QString digits = file.mid(head.size(), file.size() - head.size() - 4);
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // The number must print back to the same digits: "card_007.txt" is a name the run writes,
    // while "card_7.txt" is not, as record 7 is written as "007".
    if (!ok || n < 1 || record_number(n) != digits) return false;
    return same_file(output_path(job, n), data_path);
}

}  // namespace

const std::array<QString, row_count>& field_names() {
    static const std::array<QString, row_count> names = {
        QStringLiteral("FIRST NAME"), QStringLiteral("SECOND NAME"), QStringLiteral("ORG"),
        QStringLiteral("TITLE"),      QStringLiteral("CELL"),        QStringLiteral("HOME"),
        QStringLiteral("WORK"),       QStringLiteral("ADD 1"),       QStringLiteral("ADD 2"),
        QStringLiteral("ADD 3"),      QStringLiteral("CITY"),        QStringLiteral("PIN"),
        QStringLiteral("COUNTRY"),    QStringLiteral("EMAIL"),       QStringLiteral("URL"),
    };
    return names;
}

// ---- The vCard template --------------------------------------------------------

QByteArray template_line(const Table& table) {
    // Always fifteen items, empty ones too, because a row is known by its place alone. A first row
    // bound to field 2 named "Phone" and a second with the fixed text "Ann" begin the line as
    // "2|Phone,|Ann,|".
    QByteArray line;
    for (int i = 0; i < row_count; ++i) {
        if (i > 0) line += ',';
        line += table[i].id.toUtf8();
        line += '|';
        line += table[i].description.toUtf8();
    }
    return line;
}

int row_a_template_cannot_keep(const Table& table) {
    for (int i = 0; i < row_count; ++i)
        for (const QString& cell : {table[i].id, table[i].description})
            if (cell.contains(u',') || cell.contains(u'|')) return i;
    return -1;
}

QString template_refusal(int row) {
    return QStringLiteral("Template not saved: ") + field_names()[row] +
           QStringLiteral(" holds \",\" or \"|\", which a template cannot keep.");
}

std::vector<Binding> parse_template(QByteArrayView line) {
    std::vector<Binding> items;
    if (line.isEmpty()) return items;
    const QString text = QString::fromUtf8(line);
    for (const QString& item : text.split(u',')) {
        // Items past the fifteenth are dropped. "2|Phone|x" gives ID "2" and description "Phone",
        // and an item without a bar is all ID.
        if (int(items.size()) == row_count) break;
        const qsizetype bar = item.indexOf(u'|');
        Binding b;
        if (bar < 0) {
            b.id = item;
        } else {
            b.id = item.left(bar);
            const qsizetype second = item.indexOf(u'|', bar + 1);
            b.description = second < 0 ? item.mid(bar + 1) : item.mid(bar + 1, second - bar - 1);
        }
        items.push_back(b);
    }
    return items;
}

// ---- Values and cards ----------------------------------------------------------

QByteArray get_value(const Binding& row, const QList<QByteArray>& atext) {
    if (row.id.isEmpty()) return row.description.toUtf8();
    const double n = std::trunc(Module1::read_number(row.id));
    // Written as a negation so that NaN is refused too. The range is tested in double, before the
    // cast, so a huge ID cannot overflow it; a record with three fields gives an empty value for
    // ID 3.
    if (!(n >= 0) || n >= double(atext.size())) return {};
    return atext[qsizetype(n)];
}

std::optional<std::vector<QByteArray>> card_items(const Values& v) {
    const QByteArray name = joined(v, {first_name, second_name});
    if (is_blank(name)) return std::nullopt;
    std::vector<QByteArray> items{"BEGIN:VCARD", "VERSION:3.0", "N:" + name};
    auto when_set = [&](const char* label, int row) {
        if (!v[row].isEmpty()) items.push_back(label + v[row]);
    };
    when_set("ORG:", org);
    when_set("TITLE:", title);
    when_set("TEL;TYPE=CELL,VOICE:", cell);
    when_set("TEL;TYPE=HOME,VOICE:", home);
    when_set("TEL;TYPE=WORK,VOICE:", work);
    // The address is written even when empty. ADD 1 "1 Hill Rd", city "Leeds" and pin "77" give
    // "ADR;TYPE=WORK:;;1 Hill Rd;Leeds-77".
    QByteArray address = "ADR;TYPE=WORK:;;" + joined(v, {add1, add2, add3, city});
    if (!v[pin].isEmpty()) address += '-' + v[pin];
    items.push_back(address);
    when_set(";", country);
    when_set("EMAIL:", email);
    when_set("URL:", url);
    items.push_back("END:VCARD");
    return items;
}

// ---- The data file -----------------------------------------------------------------

bool open_data(LineReader& reader, const QString& path) { return reader.open(path); }

// ---- The run -----------------------------------------------------------------------

QString output_path(const Job& job, qint64 record) {
    const QString name = job.single_file ? job.name + QStringLiteral(".txt")
                                         : job.name + u'_' + record_number(record) + QStringLiteral(".txt");
    return QDir(job.folder).filePath(name);
}

QString generated_message() { return QStringLiteral("VCARD Generated"); }

QString no_records_message() {
    return QStringLiteral("The data file has no records left to write. Choose the data file again.");
}

Result write_cards(const Job& job, const Table& table, LineReader* data, QList<QByteArray>* atext,
                   const Yield& yield) {
    Result r;
    // The folder the cards go into is held: every card lands in it,
    // whatever is renamed there meanwhile. Its first visit ends what a
    // killed run left half put in place there, before anything is written.
    const files::HeldFolder folder = files::HeldFolder::open(job.folder);
    const files::temporaries::Visit visit(job.folder);
    // Runs before any output is opened, as does the next test, so neither refusal starts a file. A
    // reader already at its end is told apart from a failed one by failed().
    if (data && (!data->is_open() || data->at_end())) {
        r.message = data->failed() ? unable_to_read(*data) : no_records_message();
        data->close();
        return r;
    }
    if (data && would_replace(job, data->path())) {
        r.message = output_among_inputs_message();
        return r;
    }
    // Card form puts each item on its own line and a blank line between cards; text form joins the
    // items with bars, one card a line.
    const QByteArray item_end = job.form == Form::Card ? "\n" : "|";
    const QByteArray separator = job.form == Form::Card ? "\n\n" : "\n";

    atext->clear();
    // A file per card: the files are synced together and put in place at
    // the end, all of them or, when the run fails, none: the cards of the
    // last run stay whole.
    files::SafeFileBatch batch;
    std::unique_ptr<files::SafeFile> out;
    // The one way out after a failure from here on. The message is an argument, so it is built
    // from out or data before they are cancelled or closed.
    auto give_up = [&](const QString& message) {
        if (out) out->cancel();
        if (data) data->close();
        batch.cancel();
        r.ok = false;
        r.message = message;
        return r;
    };
    auto start_file = [&](const QString& path) {
        out = std::make_unique<files::SafeFile>(path, job.single_file ? nullptr : &batch);
        return out->open();
    };
    // Commits the file; false when it could not be written.
    auto finish_file = [&] {
        if (!out->commit()) return false;
        ++r.files;
        return true;
    };

    Values values;
    QByteArray line;
    // n counts records, r.records only the cards written: a record without a name still uses up
    // its number, so with a file per card record 3 goes to "_003".
    for (qint64 n = 1;; ++n) {
        // Asked before a file is started, so the end of the data opens no extra file; failed()
        // then tells a broken read from a plain end.
        if (data && data->at_end()) {
            if (data->failed()) return give_up(unable_to_read(*data));
            break;
        }
        if (!job.single_file) {
            // Commits the file of the record before; start_file() would otherwise replace out
            // uncommitted. The last file is committed after the loop.
            if (out && !finish_file()) return give_up(error_message(*out));
            if (!start_file(output_path(job, n))) return give_up(error_message(*out));
        } else if (n == 1) {
            if (!start_file(output_path(job, n))) return give_up(error_message(*out));
        } else {
            out->write(separator);
        }
        if (data) {
            if (!data->next(&line)) return give_up(unable_to_read(*data));
            *atext = line.split('\t');
        }
        for (int row = 0; row < row_count; ++row) values[row] = get_value(table[row], *atext);
        if (const auto items = card_items(values)) {
            for (size_t i = 0; i < items->size(); ++i) {
                if (i > 0) out->write(item_end);
                out->write((*items)[i]);
            }
            ++r.records;
        }
        if (out->failed()) return give_up(error_message(*out));
        if (!data) break;
        if (yield) yield();
    }
    if (data) data->close();
    if (!finish_file()) return give_up(error_message(*out));
    if (!batch.finish()) {
        // The last file has been committed by now, so out is dropped to keep give_up() from
        // cancelling it.
        out.reset();
        return give_up(unable_to_write(batch.failed_target()));
    }
    r.ok = true;
    r.message = generated_message();
    return r;
}

}  // namespace data_tools::cards
