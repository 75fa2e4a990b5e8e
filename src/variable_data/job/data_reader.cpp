#include "variable_data/job/data_reader.h"

#include "shared/helpers.h"
#include "shared/units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vdjob {

namespace {

// A text that is its byte-order mark alone: a text of no line, as an empty
// one is (not one empty line, which would be a record). A file's mark is
// dropped as it is read.
bool mark_alone(const QString& text) { return text.size() == 1 && text.front() == QChar(0xFEFF); }

}  // namespace

LineSource::LineSource() = default;
LineSource::LineSource(const QString& text) : text_(mark_alone(text) ? QString() : text) {}
LineSource::~LineSource() = default;
LineSource::LineSource(LineSource&&) noexcept = default;
LineSource& LineSource::operator=(LineSource&&) noexcept = default;

std::optional<LineSource> LineSource::open(const QString& path, encodings::Encoding encoding,
                                           encodings::ReadFault* fault) {
    LineSource source;
    // A file that cannot be read at all gives no line.
    if (!source.file_.open(path, encoding) || (source.fill(), source.fault_)) {
        if (fault) *fault = source.fault_ ? source.fault_ : source.file_.fault();
        return std::nullopt;
    }
    return source;
}

bool LineSource::fill() {
    if (!file_.is_open()) return false;
    // The lines given so far are dropped; a long line being read is kept
    // where it stands, so that it grows without being copied per block.
    if (pos_ > 0) {
        text_.remove(0, pos_);
        scanned_ -= pos_;
        pos_ = 0;
        from_start_ = false;
    }
    if (file_.read(&text_, block_size)) return true;
    return stop();
}

bool LineSource::stop() {
    // A file read to its end stays open, to be read again on a rewind.
    fault_ = file_.fault();
    if (fault_) file_.close();
    return false;
}

bool LineSource::rewind() {
    after_cr_ = false;
    if (from_start_ && !fault_) {
        pos_ = scanned_ = 0;
        return true;
    }
    if (!file_.is_open() || !file_.rewind()) {
        if (file_.is_open()) stop();
        return false;
    }
    text_.clear();
    pos_ = scanned_ = 0;
    from_start_ = true;
    return true;
}

bool LineSource::at_end() {
    while (true) {
        if (pos_ < text_.size()) {
            if (!after_cr_) return false;
            after_cr_ = false;
            if (text_.at(pos_) != QLatin1Char('\n')) return false;
            ++pos_;
            scanned_ = std::max(scanned_, pos_);
            continue;
        }
        if (!fill()) return true;
    }
}

QString LineSource::read_line() {
    if (at_end()) return QString();
    while (true) {
        const QChar* const data = text_.constData();
        for (qsizetype i = std::max(scanned_, pos_); i < text_.size(); ++i) {
            const QChar c = data[i];
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                QString line = text_.mid(pos_, i - pos_);
                after_cr_ = c == QLatin1Char('\r');
                pos_ = scanned_ = i + 1;
                return line;
            }
        }
        scanned_ = text_.size();
        if (!fill()) {
            QString line = text_.mid(pos_);
            pos_ = scanned_ = text_.size();
            return line;
        }
    }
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
    // Most records hold neither: two scans, no replacing.
    if (!record.contains(QLatin1Char('[')) && !record.contains(QLatin1Char(']'))) return record;
    record.replace(QLatin1String("["), QLatin1String("(("));
    record.replace(QLatin1String("]"), QLatin1String("))"));
    return record;
}

QString drop_bom(const QString& line) {
    if (!line.isEmpty() && line.front() == QChar(0xFEFF)) return line.mid(1);
    return line;
}

qsizetype field_count(const QString& record) { return record.count(QLatin1Char('\t')) + 1; }

namespace {

// A record as it is kept: its markers replaced, and without the room that
// growing left behind it when it was joined from several lines or its
// markers were replaced (the records stay in memory while the data is
// loaded, a million of them or more).
QString kept_record(QString record, bool joined) {
    const qsizetype size = record.size();
    record = replace_markers(std::move(record));
    if (joined || record.size() != size) record.squeeze();
    return record;
}

}  // namespace

PlainRecords read_plain_records(LineSource& source, int lines_per_record,
                                const QString& separator, const QString& text_sep) {
    PlainRecords out;
    const int n = std::max(lines_per_record, 1);
    while (!source.at_end()) {
        QString record;
        bool joined = false;
        for (int j = 1; j <= n; ++j) {
            const QString line = convert_separator(source.read_line(), separator, text_sep);
            if (j == 1) {
                record = drop_bom(line);
            } else {
                record += QLatin1Char('\t') + line;
                joined = true;
            }
            if (source.at_end() || line.isEmpty()) break;
        }
        out.widest = std::max(out.widest, field_count(record));
        out.records.append(kept_record(std::move(record), joined));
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

// Calls f with each TAB-separated field of the line in turn (none for an
// empty line) until f returns false.
template <typename F>
void each_field(QStringView line, F f) {
    if (line.isEmpty()) return;
    qsizetype start = 0;
    while (true) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        if (!f(line.mid(start, tab < 0 ? -1 : tab - start)) || tab < 0) return;
        start = tab + 1;
    }
}

}  // namespace

int key_number_in_line(const QString& name, QStringView heading_line) {
    qsizetype number = 0;
    qsizetype found = 0;
    each_field(heading_line, [&](QStringView field) {
        ++number;
        if (field.compare(name, Qt::CaseInsensitive) == 0) found = number;
        return found == 0;
    });
    return found > std::numeric_limits<int>::max() ? 0 : static_cast<int>(found);
}

namespace {

// Field key_number of a line (counted from 1); empty when there is none.
QStringView key_of(QStringView line, int key_number) {
    return key_number <= 0 ? QStringView() : Module1::tab_field(line, key_number - 1);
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
        const QString run_first = current;
        const QStringView run_key = key_of(run_first, key_number);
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
        out.records.append(kept_record(std::move(record), count > 1));
        if (first_run) {
            // The line that ended the first run gives the fields of one line.
            // When the file ended it there is no such line, and the run's own
            // first line gives them, so the names still fit the fields.
            const bool ended_by_line = have_line && !past_end;
            const QString& line = ended_by_line ? current : run_first;
            out.first_d = record_fields(line);
            out.first_width = field_count(line);
            first_run = false;
        }
        out.longest = std::max(out.longest, count);
        if (!have_line || source.at_end()) break;
    }
    if (have_line && !current.isEmpty()) {
        out.widest = std::max(out.widest, field_count(current));
        out.records.append(kept_record(current, false));
    }
    return out;
}

qsizetype grouped_name_count(const HeadingFields& heading, qsizetype width, qsizetype positions) {
    const qsizetype per_line = heading.count == 0 ? width : heading.count;
    if (per_line <= 0 || positions <= 0) return 0;
    // Saturates instead of overflowing.
    const qsizetype most = std::numeric_limits<qsizetype>::max();
    return positions > most / per_line ? most : positions * per_line;
}

namespace {

// The bytes a name takes beside its characters: its header and the
// allocator's, and its slot in the list.
constexpr qsizetype name_overhead = 64;

qsizetype name_bytes(qsizetype length) { return 2 * length + name_overhead; }

qsizetype digits(qsizetype n) {
    qsizetype d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

// The bytes of the first `limit` names made of the fields whole, counted
// until they pass max_names_bytes.
qsizetype whole_names_bytes(const QStringList& fields, qsizetype positions, qsizetype limit) {
    qsizetype chars = 0;
    for (const QString& f : fields) chars += f.size();
    const qsizetype per_line = fields.size();
    qsizetype bytes = 0;
    qsizetype made = 0;
    for (qsizetype i = 1; i <= positions && made < limit && bytes <= max_names_bytes; ++i) {
        const qsizetype suffix = digits(i) + 2;
        if (limit - made >= per_line) {
            bytes += 2 * chars + per_line * name_bytes(suffix);
            made += per_line;
        } else {
            for (qsizetype f = 0; made < limit; ++f, ++made) bytes += name_bytes(fields.at(f).size() + suffix);
        }
    }
    return bytes;
}

// Names appended while they fit max_names_bytes; the first that would pass
// it is refused and marks the names full.
class NameBudget {
public:
    NameBudget(QStringList& names, NamesKept& kept) : names_(names), kept_(kept) {}
    bool add(QString name) {
        bytes_ += name_bytes(name.size());
        if (bytes_ > max_names_bytes) {
            kept_.full = true;
            return false;
        }
        names_.append(std::move(name));
        return true;
    }

private:
    QStringList& names_;
    NamesKept& kept_;
    qsizetype bytes_ = 0;
};

}  // namespace

HeadingFields::HeadingFields(const QStringList& all) : count(all.size()) {
    fields.reserve(all.size());
    for (const QString& field : all) fields.append(field.trimmed());
}

HeadingFields heading_fields(QStringView line) {
    HeadingFields out;
    qsizetype whole = 0;
    each_field(line, [&](QStringView field) {
        ++out.count;
        whole += name_bytes(field.trimmed().size());
        return true;
    });
    const bool cut = whole > max_names_bytes;
    NameBudget budget(out.fields, out.kept);
    each_field(line, [&](QStringView field) {
        QStringView name = field.trimmed();
        if (cut && name.size() > max_name_length) {
            name = name.left(max_name_length);
            out.kept.cut = true;
        }
        return budget.add(name.toString());
    });
    return out;
}

QStringList numbered_names(qsizetype width, NamesKept* kept) {
    NamesKept how;
    QStringList names;
    NameBudget budget(names, how);
    for (qsizetype i = 1; i <= width && budget.add(QString::number(i)); ++i) {}
    if (kept) *kept = how;
    return names;
}

QStringList record_fields(QStringView record) {
    // An empty record holds one empty field, as a split gives it.
    if (record.isEmpty()) return {QString()};
    QStringList fields;
    each_field(record, [&](QStringView field) {
        fields.append(field.toString());
        return fields.size() < max_record_fields;
    });
    return fields;
}

QStringList grouped_names(const HeadingFields& heading, qsizetype width, qsizetype positions,
                          qsizetype limit, NamesKept* kept) {
    // Full only where the names themselves stop at the memory, not at `limit`.
    NamesKept how;
    how.cut = heading.kept.cut;
    const bool named = heading.count > 0;
    QStringList fields = heading.fields;
    // The names are whole when, whole, they fit. Fields that stopped at the
    // memory were cut already where they were long.
    if (named && !heading.kept.full && whole_names_bytes(fields, positions, limit) > max_names_bytes) {
        for (QString& field : fields) {
            if (field.size() <= max_name_length) continue;
            field.truncate(max_name_length);
            field.squeeze();
            how.cut = true;
        }
    }
    QStringList names;
    const qsizetype wanted = std::min(grouped_name_count(heading, width, positions), std::max<qsizetype>(limit, 0));
    names.reserve(std::min(wanted, max_names_bytes / name_overhead));
    NameBudget budget(names, how);
    const qsizetype per_line = named ? heading.count : width;
    bool stopped = false;
    for (qsizetype i = 1; i <= positions && names.size() < limit && !stopped; ++i) {
        const QString suffix = QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
        for (qsizetype f = 0; f < per_line && names.size() < limit; ++f) {
            if (named && f >= fields.size()) {
                // The heading's own fields stopped here.
                how.full = true;
                stopped = true;
                break;
            }
            QString name = named ? fields.at(f) + suffix
                                 : QStringLiteral("Fld") + QString::number(f + 1) + suffix;
            if (!budget.add(std::move(name))) {
                stopped = true;
                break;
            }
        }
    }
    if (kept) *kept = how;
    return names;
}

}  // namespace vdjob
