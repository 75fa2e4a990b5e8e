// The numbering writers of the data generator: sequential, random, calendar
// and skip numbering, and the add modes that merge new values into an
// existing data file.

#include "data_tools/data_generator_engine.h"

#include "data_tools/line_reader.h"
#include "data_tools/output_file.h"
#include "platform/files/safe_file.h"
#include "shared/helpers.h"
#include "shared/units.h"
#include "shared/words.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace data_tools {

namespace {

// Records between two yields.
constexpr qint64 yield_every = 4096;
// The bound that stands for "to the end of the old file" in the add modes.
constexpr qint64 add_mode_bound = 999999999;

double number_of(const QString& text) { return Module1::read_number(text); }

// A whole number written with at least width digits, zeros on the left
// after its sign.
void append_padded(QByteArray& out, qint64 v, qsizetype width) {
    const quint64 magnitude = v < 0 ? quint64(-(v + 1)) + 1 : quint64(v);
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    if (v < 0) out.append('-');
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
            if (!in_.open(path_)) return unable_to_read(in_);
        }
        if (!out_.open()) return error_message(out_);
        if (mode_ == AddMode::Rows) {
            // The old content as it is (a UTF-16 file in UTF-8), then the
            // first line end.
            if (QFileInfo::exists(path_)) {
                LineReader old;
                if (!old.open(path_) || !copy_text(old, out_)) return unable_to_read(old);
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
            r.message = unable_to_read(in_);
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

// ---- Counting ---------------------------------------------------------------------

// Real numbers hold every whole number below this, and no fraction beyond.
constexpr double real_limit = 9007199254740992.0;  // 2^53

QString largest_number_message() {
    return QStringLiteral(
        "The numbers would pass 9223372036854775807, the largest number the data generator writes. "
        "Please lower the Start Number or the Count.");
}

QString smallest_number_message() {
    return QStringLiteral(
        "The Start Number is below -9223372036854775808, the smallest number the data generator writes.");
}

QString real_limit_message() {
    return QStringLiteral(
        "A Skip with a fraction is counted only below 9007199254740992. Please type a whole Skip.");
}

// a + b, false (and a unchanged) when it passes the 64-bit limits.
bool add(qint64& a, qint64 b) { return !__builtin_add_overflow(a, b, &a); }
bool add(double& a, double b) {
    a += b;
    return true;
}

// How a fraction compares with one half: -1 below, 0 equal, 1 above.
int against_half(QStringView fraction) {
    if (fraction.isEmpty() || fraction[0] != u'5') return fraction.isEmpty() || fraction[0] < u'5' ? -1 : 1;
    for (QChar c : fraction.mid(1))
        if (c != u'0') return 1;
    return 0;
}

// The numbers of a sequential or skip run: the Start Number plus a whole
// offset, 0 for the first, rounded half away from zero when the start has a
// fraction; exact 64-bit whole numbers throughout. A Skip with a fraction
// gives offsets with a fraction: those are counted in real numbers, below
// 2^53.
class Serial {
public:
    Serial(const NumberingOptions& o, bool skip_numbering)
        : start_(exact_number(o.start_num)),
          real_(skip_numbering && exact_number(o.skip).fraction),
          real_start_(number_of(o.start_num)) {
        const Module1::DecimalText d = Module1::decimal_text(o.start_num);
        sign_ = start_.fraction ? (d.negative ? -1 : 1) : 0;
        half_ = against_half(d.fraction);
    }

    bool real() const { return real_; }

    // Why a run whose offsets go up to last cannot be counted; empty when it
    // can.
    QString check(qint64 last) const {
        if (!start_.fits) return start_.whole < 0 ? smallest_number_message() : largest_number_message();
        if (real_) {
            const bool within = std::fabs(real_start_) + double(std::max<qint64>(last, 0)) < real_limit;
            return within ? QString() : real_limit_message();
        }
        // The numbers go up from the first.
        qint64 v = 0;
        if (!number(0, &v)) return start_.whole < 0 ? smallest_number_message() : largest_number_message();
        return last <= 0 || number(last, &v) ? QString() : largest_number_message();
    }

    // Appends the number at the offset with at least width digits; false
    // when it would pass the largest number.
    bool append(QByteArray& out, qint64 offset, qsizetype width) const {
        if (real_) return append(out, double(offset), width);
        qint64 v;
        if (!number(offset, &v)) return false;
        append_padded(out, v, width);
        return true;
    }
    bool append(QByteArray& out, double offset, qsizetype width) const {
        append_padded(out, qint64(std::round(real_start_ + offset)), width);
        return true;
    }

private:
    // The start plus the offset, rounded half away from zero: i, the start's
    // whole part plus the offset, and the start's fraction f (of the start's
    // sign) make i + f. Where f points away from zero (i and f of one sign,
    // or i = 0) it moves i one on when it reaches one half; where it points
    // toward zero, when it passes one half.
    bool number(qint64 offset, qint64* v) const {
        qint64 i = start_.whole;
        if (!add(i, offset)) return false;
        if (sign_ != 0) {
            const bool away = i == 0 || (i > 0) == (sign_ > 0);
            if ((away ? half_ >= 0 : half_ > 0) && !add(i, sign_)) return false;
        }
        *v = i;
        return true;
    }

    ExactNumber start_;
    bool real_;
    double real_start_;
    int sign_ = 0;  // the sign of the start's fraction, 0 for none
    int half_ = -1;  // how the fraction compares with one half
};

// Repeat each and Repeat after as the sequential count uses them.
struct Repeats {
    // Records that write one value (Repeat each + 1); 0 when the count never
    // comes back to zero (a Repeat each below 0, with a fraction or beyond
    // any run): every record of a round then writes its first value.
    qint64 period = 1;
    // Records after which the numbering starts again; 0: never (a Repeat
    // after that is not a whole number above 0).
    qint64 restart = 0;
};

Repeats repeats_of(const NumberingOptions& o) {
    const ExactNumber each = exact_number(o.repeat_each), after = exact_number(o.repeat_after);
    Repeats r;
    const bool counts = each.fits && !each.fraction && each.whole >= 0 &&
                        each.whole < std::numeric_limits<qint64>::max();
    r.period = counts ? each.whole + 1 : 0;
    r.restart = after.fits && !after.fraction && after.whole >= 1 ? after.whole : 0;
    return r;
}

// The offset of the last number of a sequential run of `records` records
// (-1 when it writes none): the values of a round go up once a period.
qint64 last_sequential_offset(qint64 records, const Repeats& rep) {
    const qint64 round = rep.restart > 0 ? std::min(records, rep.restart) : records;
    if (round < 1) return -1;
    if (rep.period == 0) return 0;
    return round / rep.period + (round % rep.period != 0) - 1;
}

// The offset of the last number of a skip run over `span` positions, runs of
// `run` numbers (whole; below 1, each number follows a gap) and gaps of
// `gap`: the number of the last position written, less one (-1 for none).
qint64 last_skip_offset(qint64 span, qint64 run, qint64 gap) {
    if (span < 1) return -1;
    qint64 cycle = run >= 1 ? run : 1;
    if (!add(cycle, gap)) cycle = std::numeric_limits<qint64>::max();
    if (run < 1) return span < cycle ? -1 : span / cycle * cycle - 1;
    const qint64 q = (span - 1) / cycle, rem = (span - 1) % cycle;
    return rem < run ? span - 1 : q * cycle + run - 1;
}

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
        QByteArray out;
        append_padded(out, in_range(low, high), spec.fs.size());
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
    const bool merging = o.add == AddMode::Column || o.add == AddMode::ToData;
    if (skip_numbering) {
        if (number_of(o.skip) < 0) return QStringLiteral("Skip should not be negative.");
        if (o.random_numbers || o.random_alpha || number_of(o.no_digits) == 0) return {};
        const Serial serial(o, true);
        if (serial.real()) return serial.check(merging ? add_mode_bound : whole_number(o.num_count));
        // The old file's length decides an added column's numbers: those
        // are checked as they are written.
        const qint64 span = merging ? 0 : whole_number(o.num_count);
        return serial.check(last_skip_offset(span, whole_number(o.skip_after), whole_number(o.skip)));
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
    if (!o.random_numbers && !o.random_alpha) {
        if (whole_number(o.no_digits) == 0) return {};
        const qint64 records = merging ? 0 : whole_number(o.num_count);
        return Serial(o, false).check(last_sequential_offset(records, repeats_of(o)));
    }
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
        // Sequential numbering, with its repetitions and restarts: `round`
        // values written so far since the (re)start, the record counter k,
        // and r the records left of the current value.
        const qint64 bound = file.merging() ? add_mode_bound : whole_number(o.num_count);
        const Repeats rep = repeats_of(o);
        const Serial serial(o, false);
        qint64 round = 0, r = 0, k = 0;
        for (qint64 pos = 1; pos <= bound && !file.broken(); ++pos) {
            if (r == 0) {
                ++round;
                r = rep.period > 0 ? rep.period : -1;
            }
            if (r > 0) --r;
            text = prefix;
            if (d != 0 && !serial.append(text, round - 1, fs.size())) return file.fail(largest_number_message());
            text += suffix;
            file.record(text, true);
            if (++k == rep.restart) round = k = r = 0;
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
    const double bound = file.merging() ? double(add_mode_bound) : number_of(o.num_count);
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
    if (o.random_numbers || o.random_alpha) return file.finish(data_file_created(path));
    const Serial serial(o, true);
    const qint64 run = whole_number(o.skip_after);
    // The positions in the span count from 1; the number of position p is
    // the start's plus p - 1. They are whole numbers but for a Skip with a
    // fraction.
    const auto count = [&](auto span, auto gap) {
        const bool no_number = number_of(o.no_digits) == 0;
        const QByteArray prefix = o.num_prefix.toUtf8();
        const QByteArray suffix = o.num_suffix.toUtf8();
        decltype(span) p = 1;
        qint64 r = 0;
        QByteArray text;
        while (p <= span && !file.broken()) {
            if (++r > run) {
                // The run is full: a gap.
                if (!add(p, gap) || p > span) break;
                r = 1;
            }
            text = prefix;
            if (!no_number && !serial.append(text, p - 1, fs.size())) return file.fail(largest_number_message());
            text += suffix;
            file.record(text, true);
            if (!add(p, decltype(p)(1))) break;
            if (file.merging() && file.old_lines_done()) break;
            maybe_yield(yield, file.records());
        }
        return file.finish(data_file_created(path));
    };
    if (serial.real()) return count(file.merging() ? double(add_mode_bound) : number_of(o.num_count), number_of(o.skip));
    return count(file.merging() ? add_mode_bound : whole_number(o.num_count), whole_number(o.skip));
}

}  // namespace data_tools
