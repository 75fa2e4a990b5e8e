#include "variable_data/job/data_reader.h"

#include "shared/units.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vdjob {

LineSource::LineSource(const QString& text) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines_.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    if (start < n) lines_.append(text.mid(start));
}

std::optional<LineSource> LineSource::open(const QString& path, encodings::Encoding encoding,
                                           int* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.error();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.error();
        return std::nullopt;
    }
    return LineSource(encodings::decode(bytes, encoding));
}

QString LineSource::read_line() {
    if (at_end()) return QString();
    return lines_.at(next_++);
}

QString csv_to_tsv(const QString& line, const QString& text_sep) {
    const QChar q = text_sep == QLatin1String("\"") ? QLatin1Char('"') : QLatin1Char('\'');
    const QString q_comma = QString(q) + QLatin1Char(',');
    QString out;
    out.reserve(line.size() + 1);
    QStringView rest(line);
    while (!rest.isEmpty()) {
        if (rest.front() != q) {
            const qsizetype comma = rest.indexOf(QLatin1Char(','));
            out += QLatin1Char('\t');
            if (comma >= 0) {
                out += rest.left(comma);
                rest = rest.mid(comma + 1);
            } else {
                out += rest;
                rest = QStringView();
            }
        } else {
            rest = rest.mid(1);
            const qsizetype end = rest.indexOf(q_comma);
            out += QLatin1Char('\t');
            if (end >= 0) {
                out += rest.left(end);
                rest = rest.mid(end + 2);
            } else {
                if (rest.endsWith(q)) rest.chop(1);
                out += rest;
                rest = QStringView();
            }
        }
    }
    return out.mid(1);
}

QString convert_separator(const QString& line, const QString& separator, const QString& text_sep) {
    if (separator.isEmpty()) return line;
    if (separator == QLatin1String(",")) return csv_to_tsv(line, text_sep);
    QString out = line;
    out.replace(separator, QStringLiteral("\t"), Qt::CaseInsensitive);
    return out;
}

QString replace_markers(QString record) {
    record.replace(QLatin1String("["), QLatin1String("(("));
    record.replace(QLatin1String("]"), QLatin1String("))"));
    return record;
}

QString drop_bom(const QString& line) {
    if (!line.isEmpty() && line.front() == QChar(0xFEFF)) return line.mid(1);
    return line;
}

qsizetype field_count(const QString& record) { return record.count(QLatin1Char('\t')) + 1; }

PlainRecords read_plain_records(LineSource& source, int lines_per_record,
                                const QString& separator, const QString& text_sep) {
    PlainRecords out;
    const int n = std::max(lines_per_record, 1);
    while (!source.at_end()) {
        QString record;
        for (int j = 1; j <= n; ++j) {
            const QString line = convert_separator(source.read_line(), separator, text_sep);
            if (j == 1)
                record = drop_bom(line);
            else
                record += QLatin1Char('\t') + line;
            if (source.at_end() || line.isEmpty()) break;
        }
        out.widest = std::max(out.widest, field_count(record));
        out.last = record;
        out.records.append(replace_markers(record));
    }
    return out;
}

GroupSetting parse_group_setting(const QString& text) {
    GroupSetting rule;
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    const QString n_text = star < 0 ? text : text.left(star);
    const double n = std::trunc(Module1::read_number(n_text));
    rule.limit = n > 1e9 ? 1000000000 : (n < 0 ? 0 : static_cast<int>(n));
    if (star < 0) return rule;
    QString f = text.mid(star + 1);
    const qsizetype second = f.indexOf(QLatin1Char('*'));
    if (second >= 0) f = f.left(second);
    const double f_number = Module1::read_number(f);
    if (f_number > 0) {
        rule.key_number = f_number > 1e9 ? 1000000000 : static_cast<int>(std::trunc(f_number));
    } else {
        rule.key_is_name = true;
        rule.key_name = f;
    }
    return rule;
}

int key_number_of(const QString& name, const QStringList& heading) {
    for (qsizetype i = 0; i < heading.size(); ++i)
        if (heading.at(i).compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i + 1);
    return 0;
}

namespace {

QString key_of(const QString& line, int key_number) {
    if (key_number <= 0) return QString();
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() < key_number) return QString();
    return fields.at(key_number - 1);
}

}  // namespace

GroupedRecords group_records(LineSource& source, int limit, int key_number,
                             const QString& separator, const QString& text_sep) {
    GroupedRecords out;
    if (source.at_end()) return out;
    QString current = convert_separator(drop_bom(source.read_line()), separator, text_sep);
    bool first_run = true;
    bool have_line = true;      // current holds a line not yet put in a record
    bool past_end = false;      // current was read after the file's last line
    while (true) {
        const QString run_key = key_of(current, key_number);
        const QString run_first = current;
        QString record;
        qsizetype count = 0;
        while (key_of(current, key_number).compare(run_key, Qt::CaseInsensitive) == 0 &&
               (limit <= 0 || count < limit)) {
            if (record.isEmpty())
                record = current;
            else
                record += QLatin1Char('\t') + current;
            ++count;
            // Without a line limit a run ends with the file, so the empty
            // lines read past its end never make a run endless.
            if (limit <= 0 && source.at_end()) {
                current.clear();
                have_line = false;
                break;
            }
            past_end = source.at_end();
            current = convert_separator(source.read_line(), separator, text_sep);
        }
        out.widest = std::max(out.widest, field_count(record));
        out.records.append(replace_markers(record));
        if (first_run) {
            // The line that ended the first run gives the fields of one line.
            // When the file ended it there is no such line, and the run's own
            // first line gives them, so the names still fit the fields.
            const bool ended_by_line = have_line && !past_end;
            out.first_d = (ended_by_line ? current : run_first).split(QLatin1Char('\t'));
            first_run = false;
        }
        out.longest = std::max(out.longest, count);
        if (!have_line || source.at_end()) break;
    }
    if (have_line && !current.isEmpty()) {
        out.widest = std::max(out.widest, field_count(current));
        out.records.append(replace_markers(current));
    }
    return out;
}

qsizetype grouped_name_count(const QStringList& heading, qsizetype width, qsizetype positions) {
    const qsizetype per_line = heading.isEmpty() ? width : heading.size();
    if (per_line <= 0 || positions <= 0) return 0;
    // Saturates instead of overflowing.
    const qsizetype most = std::numeric_limits<qsizetype>::max();
    return positions > most / per_line ? most : positions * per_line;
}

QStringList grouped_names(const QStringList& heading, qsizetype width, qsizetype positions,
                          qsizetype limit) {
    QStringList names;
    names.reserve(std::min(grouped_name_count(heading, width, positions), std::max<qsizetype>(limit, 0)));
    QStringList trimmed;
    for (const QString& field : heading) trimmed.append(field.trimmed());
    for (qsizetype i = 1; i <= positions && names.size() < limit; ++i) {
        const QString suffix = QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
        if (!heading.isEmpty()) {
            for (qsizetype f = 0; f < trimmed.size() && names.size() < limit; ++f)
                names.append(trimmed.at(f) + suffix);
        } else {
            for (qsizetype f = 1; f <= width && names.size() < limit; ++f)
                names.append(QStringLiteral("Fld") + QString::number(f) + suffix);
        }
    }
    return names;
}

}  // namespace vdjob
