// The numbering writers of the data generator: sequential, random, calendar
// and skip numbering, and the add modes that merge new values into an
// existing data file.

#include "data_tools/data_generator_engine.h"

#include "data_tools/line_reader.h"
#include "data_tools/output_file.h"
#include "platform/files/safe_file.h"
#include "shared/helpers.h"
#include "shared/units.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <charconv>
#include <cmath>
#include <memory>

namespace data_tools {

namespace {

// Records between two yields.
constexpr qint64 yield_every = 4096;
// The bound that stands for "to the end of the old file" in the add modes.
constexpr double add_mode_bound = 999999999;

double number_of(const QString& text) { return Module1::read_number(text); }

// A value written as a whole number (rounded half away from zero) of at
// least width digits, zeros on the left.
void append_whole(QByteArray& out, double v, qsizetype width) {
    const double r = std::round(v);
    char digits[400];
    char* end;
    if (std::fabs(r) < 9.0e18) {
        const qint64 whole = qint64(std::fabs(r));
        end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
    } else {
        const int n = std::snprintf(digits, sizeof digits, "%.0f", std::fabs(r));
        end = digits + (n > 0 ? std::min<int>(n, sizeof digits - 1) : 0);
    }
    if (r < 0) out.append('-');
    const qsizetype len = end - digits;
    if (width > len) out.append(width - len, '0');
    out.append(digits, len);
}

// Every character (UTF-8 sequence) of the text a field of its own.
QByteArray spread_characters(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i > 0 && (c & 0xC0) != 0x80) out.append('\t');
        out.append(char(c));
    }
    return out;
}

// Distinct values that get_number can give, as a real number (may be huge).
double distinct_values(const RandomSpec& spec) {
    const qint64 l = whole_number(spec.no_digits);
    auto arrangements = [](double alphabet, qint64 length) {
        double n = 1;
        for (qint64 i = 0; i < length && n < 1e300; ++i) n *= alphabet - double(i);
        return std::max(n, 0.0);
    };
    if (spec.random_numbers && spec.unique_digits) return l <= 0 ? 1 : arrangements(10, l);
    if (spec.random_numbers) {
        const double low = double(whole_number(spec.min_num));
        const double high = double(whole_number(spec.max_num));
        return high >= low ? high - low + 1 : 0;
    }
    if (spec.unique_digits) return l <= 0 ? 1 : arrangements(36, l);
    return l <= 0 ? 1 : std::pow(36.0, double(std::min<qint64>(l, 200)));
}

QString count_text(double n) {
    return n < 9.0e15 ? QString::number(qint64(n)) : QString::number(n, 'g', 3);
}

RandomSpec random_spec(const NumberingOptions& o) {
    const qint64 d = whole_number(o.no_digits);
    RandomSpec s;
    s.fs = Module1::replicate(QStringLiteral("0"), d);
    s.min_num = o.start_num;
    s.max_num = Module1::replicate(QStringLiteral("9"), d);
    s.no_digits = o.no_digits;
    s.random_numbers = o.random_numbers;
    s.unique_digits = o.unique_digits;
    return s;
}

// The records a plain run writes for a Count (positions 1, 2, ... not above it).
double records_for(double count) { return count >= 1 ? std::floor(count) : 0; }

QString unique_message(double available) {
    return QStringLiteral("Unique values: only ") + count_text(available) +
           QStringLiteral(" different values can be drawn with these options, fewer than the records asked for.");
}

QString unique_bound_message() {
    return QStringLiteral("Unique values: at most 10,000,000 records can be drawn without repeats in one run.");
}

// A drawn value as a 64-bit key for the unique test. Exact for a random
// number (its value) and for a value of up to 12 digits and capital letters
// (one base-37 digit a character); any longer value is keyed by a hash of
// its text, so two values of one hash count as one and the later is drawn
// again: no value repeats, at the cost of a rare extra draw.
quint64 value_key(const QString& value, const RandomSpec& spec) {
    if (spec.random_numbers && !spec.unique_digits) return quint64(value.toLongLong());
    if (value.size() <= 12) {
        quint64 key = 0;
        bool plain = true;
        for (QChar c : value) {
            const char16_t u = c.unicode();
            const quint64 digit = u >= u'0' && u <= u'9' ? u - u'0' + 1 : u >= u'A' && u <= u'Z' ? u - u'A' + 11 : 0;
            if (digit == 0) {
                plain = false;
                break;
            }
            key = key * 37 + digit;
        }
        if (plain) return key;
    }
    return quint64(qHash(QStringView(value), size_t(0x9E3779B97F4A7C15ull)));
}

bool read_date(const QString& text, QDate* date) {
    const QStringList parts = text.split(u'-');
    auto piece = [&](int i) { return i < parts.size() ? whole_number(parts[i]) : 0; };
    const qint64 d = piece(0), m = piece(1), y = piece(2);
    if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1 || y > 9999) return false;
    *date = QDate(int(y), int(m), int(d));
    return date->isValid();
}

// The file a numbering run writes, by the add mode: new records alone, the
// old file followed by the records (Add Rows), or every old line merged with
// a new record (Add Column, Add to Data). Everything goes to a temporary
// file that replaces the chosen one at the end.
class NumberingFile {
public:
    NumberingFile(const NumberingOptions& o, const QString& path)
        : mode_(o.add), digit_column_(o.digit_column), path_(path), out_(path) {}

    // Empty when the file is ready, else the message.
    QString open(const QString& field_name) {
        if (mode_ == AddMode::Column || mode_ == AddMode::ToData) {
            if (!in_.open(path_)) return unable_to_read(path_);
        }
        if (!out_.open()) return error_message(out_);
        if (mode_ == AddMode::Rows) {
            // The old content exactly as it is, then the first line end.
            if (QFileInfo::exists(path_)) {
                QFile old(path_);
                if (!old.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !out_.copy_from(old))
                    return unable_to_read(path_);
            }
            out_.put('\n');
        }
        if (!field_name.isEmpty()) {
            const QByteArray name = field_name.toUtf8();
            if (mode_ == AddMode::Column) {
                QByteArrayView line;
                if (in_.next(&line)) out_.write(line);
                out_.put('\t');
            }
            out_.write(name);
            out_.put('\n');
        }
        return {};
    }

    // Writes one record of the new text, merged as the mode says.
    void record(QByteArrayView text, bool merge) {
        if (records_ > 0) out_.put('\n');
        ++records_;
        if (merge && mode_ == AddMode::Column) {
            QByteArrayView line;
            if (in_.next(&line)) out_.write(line);
            out_.put('\t');
            out_.write(text);
        } else if (merge && mode_ == AddMode::ToData) {
            QByteArrayView line;
            if (in_.next(&line)) out_.write(line);
            out_.write(text);
        } else if (digit_column_) {
            out_.write(spread_characters(text));
        } else {
            out_.write(text);
        }
    }

    // A raw line of its own (the calendar's column heading).
    void raw(QByteArrayView text) { out_.write(text); }

    bool merging() const { return mode_ == AddMode::Column || mode_ == AddMode::ToData; }
    // True when a merging run has used every old line.
    bool old_lines_done() { return in_.at_end(); }
    // True when the run cannot go on (a write or a read failed).
    bool broken() const { return out_.failed() || in_.failed(); }
    qint64 records() const { return records_; }

    // Puts the file in place; the message says how it went.
    Result finish(const QString& success) {
        Result r;
        r.records = records_;
        if (in_.failed()) {
            out_.cancel();
            r.message = unable_to_read(path_);
            return r;
        }
        in_.close();
        if (!out_.commit()) {
            r.message = error_message(out_);
            return r;
        }
        r.ok = true;
        r.message = success;
        return r;
    }

    Result fail(const QString& message) {
        out_.cancel();
        Result r;
        r.message = message;
        return r;
    }

private:
    AddMode mode_;
    bool digit_column_;
    QString path_;
    LineReader in_;
    files::SafeFile out_;
    qint64 records_ = 0;
};

void maybe_yield(const Yield& yield, qint64 n) {
    if (yield && n % yield_every == 0) yield();
}

Result calendar_run(const NumberingOptions& o, NumberingFile& file, const Yield& yield) {
    static const char* const months[] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
    static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    QDate from, to;
    read_date(o.num_prefix, &from);
    read_date(o.num_suffix, &to);
    file.raw("date\tday\tday_num\tmonth\tmon_num\tyear");
    QByteArray rec;
    qint64 n = 0;
    for (QDate d = from; d.isValid() && d <= to && !file.broken(); d = d.addDays(1)) {
        const int weekday = d.dayOfWeek() % 7 + 1;  // 1 Sunday ... 7 Saturday
        rec = QByteArray::number(d.day()) + '\t' + days[weekday - 1] + '\t' +
              QByteArray::number(weekday) + '\t' + months[d.month() - 1] + '\t' +
              QByteArray::number(d.month()) + '\t' + QByteArray::number(d.year());
        file.raw("\n");
        file.raw(rec);
        maybe_yield(yield, ++n);
    }
    Result r = file.finish(QString());  // a calendar ends without a message
    r.records = n;
    return r;
}

}  // namespace

// ---- Random values ------------------------------------------------------------

QString get_number(const RandomSpec& spec, Rng& rng) {
    auto in_range = [&rng](qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(rng);
    };
    const qint64 length = whole_number(spec.no_digits);
    QString result;
    if (spec.random_numbers && spec.unique_digits) {
        // Distinct digits: never more than there are.
        const qint64 n = std::min<qint64>(length, 10);
        bool used[10] = {};
        for (qint64 i = 0; i < n; ++i) {
            qint64 digit = in_range(0, 9);
            while (used[digit]) digit = in_range(0, 9);
            used[digit] = true;
            result += QChar(u'0' + char16_t(digit));
        }
        return result;
    }
    if (spec.random_numbers) {
        qint64 low = whole_number(spec.min_num), high = whole_number(spec.max_num);
        if (low > high) std::swap(low, high);
        // Written exactly for every 64-bit value, padded to the pattern fs.
        const qint64 v = in_range(low, high);
        const quint64 magnitude = v < 0 ? quint64(-(v + 1)) + 1 : quint64(v);
        const QByteArray digits = QByteArray::number(magnitude);
        QByteArray out;
        if (v < 0) out.append('-');
        if (spec.fs.size() > digits.size()) out.append(spec.fs.size() - digits.size(), '0');
        out.append(digits);
        return QString::fromLatin1(out);
    }
    // Digits and capital letters, a class drawn first (so a digit is as
    // likely as a letter), then the character.
    const qint64 n = spec.unique_digits ? std::min<qint64>(length, 36) : length;
    bool used[128] = {};
    for (qint64 i = 0; i < n; ++i) {
        char16_t c;
        for (;;) {
            c = in_range(1, 2) == 1 ? char16_t(u'0' + in_range(0, 9)) : char16_t(in_range(65, 90));
            if (!spec.unique_digits || !used[c]) break;
        }
        used[c] = true;
        result += QChar(c);
    }
    return result;
}

// ---- Checks -----------------------------------------------------------------------

bool is_skip_numbering(const NumberingOptions& o) { return number_of(o.skip_after) > 0; }

QString check_numbering(const NumberingOptions& o, bool skip_numbering) {
    if (skip_numbering) {
        if (number_of(o.skip) < 0) return QStringLiteral("Skip should not be negative.");
        return {};
    }
    if (o.calendar) {
        if (o.add == AddMode::Column || o.add == AddMode::ToData)
            return QStringLiteral(
                "A calendar cannot be merged into existing data. Please untick Add Column and Add to Data.");
        QDate d;
        if (!read_date(o.num_prefix, &d) || !read_date(o.num_suffix, &d))
            return QStringLiteral("Please type the Start Dt. and the End Dt. as day-month-year (30-12-2023).");
        return {};
    }
    if (!o.random_numbers && !o.random_alpha) return {};
    const RandomSpec spec = random_spec(o);
    const qint64 length = whole_number(o.no_digits);
    if (o.unique_digits && o.random_numbers && length > 10)
        return QStringLiteral("Digits should be at most 10 for random numbers without repeated digits.");
    if (o.unique_digits && !o.random_numbers && length > 36)
        return QStringLiteral(
            "Digits should be at most 36 for random values without repeated characters.");
    if (o.random_numbers && !o.unique_digits &&
        whole_number(spec.min_num) > whole_number(spec.max_num))
        return QStringLiteral("The Start Number is above ") +
               (spec.max_num.isEmpty() ? QStringLiteral("0") : spec.max_num) +
               QStringLiteral(", the largest random number of the Digits given.");
    if (o.unique && o.add != AddMode::Column && o.add != AddMode::ToData) {
        const double available = distinct_values(spec);
        const double records = records_for(number_of(o.num_count));
        if (records > available) return unique_message(available);
        if (records > double(max_unique_records)) return unique_bound_message();
    }
    return {};
}

// ---- Numbering ------------------------------------------------------------------

Result generate_data(const NumberingOptions& o, const QString& path, Rng& rng,
                     NumberState* state, const Yield& yield) {
    Result refused;
    refused.message = check_numbering(o, false);
    if (!refused.message.isEmpty()) return refused;

    NumberingFile file(o, path);
    if (const QString error = file.open(o.field_name); !error.isEmpty()) return file.fail(error);
    if (o.calendar) return calendar_run(o, file, yield);

    const qint64 d = whole_number(o.no_digits);
    const QString fs = Module1::replicate(QStringLiteral("0"), d);
    if (state) {
        state->set_fs = true;
        state->fs = fs;
    }
    const QByteArray prefix = o.num_prefix.toUtf8();
    const QByteArray suffix = o.num_suffix.toUtf8();
    QByteArray text;

    if (!o.random_numbers && !o.random_alpha) {
        // Sequential numbering, with its repetitions and restarts.
        const double bound = file.merging() ? add_mode_bound : number_of(o.num_count);
        const double each = number_of(o.repeat_each);
        const double after = number_of(o.repeat_after);
        double v = number_of(o.start_num) - 1, r = 0, k = 0;
        for (double pos = 1; pos <= bound && !file.broken(); pos += 1) {
            if (r == 0) {
                v += 1;
                r = each + 1;
            }
            r -= 1;
            text = prefix;
            if (d != 0) append_whole(text, v, fs.size());
            text += suffix;
            file.record(text, true);
            k += 1;
            if (k == after) {
                v = number_of(o.start_num) - 1;
                k = 0;
                r = 0;
            }
            if (file.merging() && file.old_lines_done()) break;
            maybe_yield(yield, file.records());
        }
        return file.finish(data_file_created(path));
    }

    // Random numbering: every value from get_number, drawn again while Unique
    // finds it written already.
    const RandomSpec spec = random_spec(o);
    if (state) {
        state->set_bounds = true;
        state->min_num = spec.min_num;
        state->max_num = spec.max_num;
    }
    const double bound = file.merging() ? add_mode_bound : number_of(o.num_count);
    const double available = o.unique ? distinct_values(spec) : 0;
    // The values drawn so far, as keys; a run of known length holds its
    // room from the start.
    QSet<quint64> used;
    if (o.unique && !file.merging()) used.reserve(qsizetype(std::min(records_for(bound), double(max_unique_records))));
    for (double pos = 1; pos <= bound && !file.broken(); pos += 1) {
        QString value = get_number(spec, rng);
        if (o.unique) {
            if (double(used.size()) >= available) return file.fail(unique_message(available));
            if (used.size() >= max_unique_records) return file.fail(unique_bound_message());
            quint64 key = value_key(value, spec);
            while (used.contains(key)) {
                value = get_number(spec, rng);
                key = value_key(value, spec);
            }
            used.insert(key);
        }
        text = prefix + value.toUtf8() + suffix;
        file.record(text, true);
        if (file.merging() && file.old_lines_done()) break;
        maybe_yield(yield, file.records());
    }
    return file.finish(data_file_created(path));
}

Result generate_skip_data(const NumberingOptions& o, const QString& path, NumberState* state,
                          const Yield& yield) {
    Result refused;
    refused.message = check_numbering(o, true);
    if (!refused.message.isEmpty()) return refused;

    NumberingFile file(o, path);
    if (const QString error = file.open(o.field_name); !error.isEmpty()) return file.fail(error);
    const QString fs = Module1::replicate(QStringLiteral("0"), whole_number(o.no_digits));
    if (state) {
        state->set_fs = true;
        state->fs = fs;
    }
    // Skip numbering is sequential only: with a random box ticked no record
    // is written.
    if (!o.random_numbers && !o.random_alpha) {
        const QByteArray prefix = o.num_prefix.toUtf8();
        const QByteArray suffix = o.num_suffix.toUtf8();
        const bool no_number = number_of(o.no_digits) == 0;
        const double start = number_of(o.start_num);
        const double gap = number_of(o.skip);
        const double span = file.merging() ? add_mode_bound : number_of(o.num_count);
        double v = start - 1, p = 1, r = 0;
        QByteArray text;
        while (p <= span && !file.broken()) {
            r += 1;
            const double run = number_of(o.skip_after);
            if (r > run) {
                v += gap;
                p += gap;
                r = 1;
                if (p > span) break;
            }
            v += 1;
            text = prefix;
            if (!no_number) append_whole(text, v, fs.size());
            text += suffix;
            file.record(text, true);
            p += 1;
            if (file.merging() && file.old_lines_done()) break;
            maybe_yield(yield, file.records());
        }
    }
    return file.finish(data_file_created(path));
}

}  // namespace data_tools
