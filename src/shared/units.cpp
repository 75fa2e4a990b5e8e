/*
 * Converts lengths between millimetres, centimetres, inches and points, and turns numbers into
 * text and back. Unit names become a Unit first, the arithmetic works on doubles, and number_text
 * or fixed_text writes the result. Typed text goes through typed_length, which splits off the
 * unit, reads the number and converts directly between the two units. The forms without a unit
 * argument pass pref_unit on to the same code, and nothing is kept between calls.
 */
#include "shared/units.h"

#include "shared/module1.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Module1 {

namespace {

// None stands for a name that is not recognised. Callers test for it before converting, so the 0
// that the conversion functions return for it is only a fallback.
enum class Unit { In, Mm, Cm, Pt, None };

Unit unit_of(QStringView u)
{
    // The name must be exact: "mm " with a blank has three characters and gives None, so callers
    // trim or cut the text first.
    if (u.size() != 2)
        return Unit::None;
    // Tested in the order in, mm, cm, pt; letter case ignored.
    if (u.compare(u"in", Qt::CaseInsensitive) == 0)
        return Unit::In;
    if (u.compare(u"mm", Qt::CaseInsensitive) == 0)
        return Unit::Mm;
    if (u.compare(u"cm", Qt::CaseInsensitive) == 0)
        return Unit::Cm;
    if (u.compare(u"pt", Qt::CaseInsensitive) == 0)
        return Unit::Pt;
    return Unit::None;
}

// A length in the unit to points, divide first, then multiply.
double to_points(double x, Unit u)
{
    switch (u) {
    case Unit::In: return x * 72;
    case Unit::Mm: return x / 25.4 * 72;
    case Unit::Cm: return x / 2.54 * 72;
    case Unit::Pt: return x;
    case Unit::None: break;
    }
    return 0;
}

// The inverse of to_points: 36 points give 0.5 in, 12.7 mm or 1.27 cm, not yet rounded.
double from_points(double p, Unit u)
{
    switch (u) {
    case Unit::In: return p / 72;
    case Unit::Mm: return p / 72 * 25.4;
    case Unit::Cm: return p / 72 * 2.54;
    case Unit::Pt: return p;
    case Unit::None: break;
    }
    return 0;
}

// A typed length v in unit `from` expressed in unit `to`, by the conversion
// table of typed lengths.
double convert_between(double v, Unit from, Unit to)
{
    // Equal units leave here, and typed_length passes neither unit as None, so the last return of
    // each case below serves the one target left. For example, 12 mm to inches is 12 / 25.4, about
    // 0.472.
    if (from == to)
        return v;
    switch (from) {
    case Unit::Mm:
        if (to == Unit::In) return v / 25.4;
        if (to == Unit::Cm) return v / 10;
        return v / 25.4 * 72;
    case Unit::In:
        if (to == Unit::Mm) return v * 25.4;
        if (to == Unit::Cm) return v * 2.54;
        return v * 72;
    case Unit::Cm:
        if (to == Unit::Mm) return v * 10;
        if (to == Unit::In) return v / 2.54;
        return v / 2.54 * 72;
    case Unit::Pt:
        if (to == Unit::Mm) return v / 72 * 25.4;
        if (to == Unit::In) return v / 72;
        return v / 72 * 2.54;
    case Unit::None: break;
    }
    return 0;
}

// ASCII digits only. QChar::isDigit also accepts digits of other scripts, which would not survive
// the cast to char in read_number.
inline bool is_digit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Adds one unit in the last place to a run of decimal digits (with an
// optional "." among them), carrying to the left; "9.99" gives "10.00".
void increment_digits(std::string& digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        char& c = digits[i];
        if (c == '.')
            continue;
        if (c == '9') {
            c = '0';
            continue;
        }
        ++c;
        return;
    }
    // Reached only when every digit was a 9 and has become 0, so the number grows by one place.
    digits.insert(digits.begin(), '1');
}

// The bounds are tested on the 64-bit value before it is narrowed: a bare cast would usually turn
// 4294967298 into 2. The upper bound also limits the zeros fixed_text may append.
int clamp_decimals(qint64 decimals)
{
    if (decimals < 0)
        return 0;
    if (decimals > 30)
        return 30;
    return int(decimals);
}

QString typed_length(const QString& text, int decimals, QStringView unit)
{
    // A number alone is already in the preferred unit.
    if (!text.isEmpty() && is_digit(text.back()))
        return fixed_text(read_number(text), decimals);
    if (is_unit_name(QStringView(text).trimmed()))
        return QString();
    // A plain number has returned by now whatever the unit is. From here on an unrecognised
    // preferred unit gives the empty text, even for "abc", which would otherwise give "0".
    const Unit pref = unit_of(unit);
    if (pref == Unit::None)
        return QString();
    if (text.size() >= 2) {
        const Unit typed = unit_of(QStringView(text).right(2));
        if (typed != Unit::None) {
            // "12.5 cm" leaves "12.5", which in mm is written "125.00" with two decimals. Letters
            // before the unit read as 0, so "abcmm" gives "0.00".
            const double v = read_number(QStringView(text).chopped(2).trimmed());
            return fixed_text(convert_between(v, typed, pref), decimals);
        }
    }
    // A fixed "0", whatever number of decimals was asked for. Empty text ends here too, as does
    // "12.", whose last character is not a digit.
    return QStringLiteral("0");
}

}  // namespace

double read_number(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The digits as Latin-1 for from_chars; a short number (every number a
    // cell holds) needs no allocation.
    char small[64];
    std::string large;
    size_t len = 0;
    // The 65th character copies the full small buffer into large, and later ones go there. len
    // counts the characters in either buffer, and an empty large means that small holds them all.
    const auto push = [&](char c) {
        if (len < sizeof small) {
            small[len++] = c;
            return;
        }
        if (large.empty()) large.assign(small, len);
        large.push_back(c);
        ++len;
    };
    while (i < n && is_digit(text[i]))
        push(char(text[i++].unicode()));
    // A point counts only with a digit behind it: "12." reads as 12, and ".65" is passed on as
    // "0.65".
    if (i + 1 < n && text[i] == u'.' && is_digit(text[i + 1])) {
        if (len == 0)
            push('0');
        push('.');
        ++i;
        while (i < n && is_digit(text[i]))
            push(char(text[i++].unicode()));
    }
    if (len == 0)
        return 0;
    const char* const digits = large.empty() ? small : large.data();
    double v = 0;
    const auto res = std::from_chars(digits, digits + len, v);
    if (res.ec == std::errc::result_out_of_range)
        v = HUGE_VAL;  // more digits than a Double holds
    else if (res.ec != std::errc())
        return 0;
    // The sign is applied last, since only digits and the point were collected. "-0" therefore
    // gives a negative zero, which number_text and fixed_text both write without a sign.
    return negative ? -v : v;
}

QString number_text(double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // Seven significant digits, correctly rounded, then placed without an
    // exponent.
    char sci[40];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 6);
    const std::string s(sci, res.ptr);
    const bool negative = s[0] == '-';
    const auto e_pos = s.find('e');
    // Taken after rounding, so a carry is already in it: 9.9999999 becomes 1.000000e+01 and is
    // written "10".
    const int exponent = std::stoi(s.substr(e_pos + 1));
    std::string digits;
    for (auto k = negative ? 1u : 0u; k < e_pos; ++k)
        if (s[k] != '.')
            digits.push_back(s[k]);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    if (negative)
        out.push_back('-');
    // The exponent places the point: 1234.5 has digits "12345" and exponent 3, so four digits
    // stand before it. 100 has the single digit "1" and gets back the two zeros stripped above.
    if (exponent >= 0) {
        const auto whole = std::size_t(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole);
            out.push_back('.');
            out += digits.substr(whole);
        }
    } else {
        // 0.05 has exponent -2, so one zero goes between the point and the 5.
        out += "0.";
        out.append(std::size_t(-exponent - 1), '0');
        out += digits;
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString fixed_text(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    if (decimals < 0)
        decimals = 0;
    const bool negative = std::signbit(value);
    // The shortest decimal form that reads back as the value (the number as
    // it was typed or computed), rounded half away from zero at the decimals
    // asked for: 2.675 gives 2.68, 0.125 gives 0.13.
    char buf[400];
    // The buffer holds any finite double in this form: the largest has 309 digits, and the
    // smallest need fewer than 350 characters.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string digits(buf, res.ptr);
    std::size_t point = digits.find('.');
    if (point == std::string::npos) {
        point = digits.size();
        digits.push_back('.');
    }
    // keep counts the characters that stay, point included, so digits[keep] is the first one
    // dropped and must be read before the resize. For 2.675 at two decimals keep is 4, the dropped
    // digit is 5, and "2.67" becomes "2.68".
    const std::size_t keep = point + 1 + std::size_t(decimals);
    const bool round_up = digits.size() > keep && digits[keep] >= '5';
    if (digits.size() < keep)
        digits.append(keep - digits.size(), '0');
    digits.resize(keep);
    if (round_up)
        increment_digits(digits);
    if (decimals == 0)
        digits.pop_back();  // no point when no decimals are asked for
    // The sign depends on the rounded digits, not on the value: -0.004 at two decimals is "0.00".
    bool all_zero = true;
    for (char c : digits)
        if (c != '0' && c != '.') {
            all_zero = false;
            break;
        }
    QString text;
    text.reserve(qsizetype(digits.size()) + 1);
    if (negative && !all_zero)
        text.append(u'-');
    text.append(QLatin1StringView(digits.data(), qsizetype(digits.size())));
    return text;
}

double round_decimal(double value, qint64 decimals)
{
    if (!std::isfinite(value))
        return value;
    // A very negative decimals makes the factor 0, and going on would divide 0 by 0. A very large
    // one makes it infinite, and the product is then not finite, so the value comes back
    // unchanged.
    const double factor = std::pow(10.0, double(decimals));
    if (factor == 0)
        return 0;  // rounded to a power of ten beyond any Double
    const double product = value * factor;
    // From 2^52 up a double has no fractional bits, so rounding could change nothing.
    if (!std::isfinite(product) || std::fabs(product) >= 0x1p52)
        return value;  // already whole at that many decimals
    return std::round(product) / factor;
}

bool is_unit_name(QStringView text) { return unit_of(text) != Unit::None; }

QString points(double x) { return points(x, pref_unit); }
QString points(double x, QStringView unit)
{
    const Unit u = unit_of(unit);
    if (u == Unit::None)
        return QString();
    // number_text keeps seven significant digits, so large results lose decimals: 123456.78 is
    // written "123456.8".
    return number_text(std::fabs(round_decimal(to_points(x, u), 2)));
}

QString spoints(double x) { return spoints(x, pref_unit); }
QString spoints(double x, QStringView unit)
{
    const Unit u = unit_of(unit);
    if (u == Unit::None)
        return QString();
    return number_text(round_decimal(to_points(x, u), 2));
}

QString pointss(double x) { return spoints(x, pref_unit); }
QString pointss(double x, QStringView unit) { return spoints(x, unit); }

// The two differ in form: 25.4 gives "72" from mm and "72.00" from smm.
QString mm(double x) { return number_text(round_decimal(x / 25.4 * 72, 2)); }
QString smm(double x) { return fixed_text(x / 25.4 * 72, 2); }

double pref_units(double p) { return pref_units(p, pref_unit); }
double pref_units(double p, QStringView unit)
{
    const Unit u = unit_of(unit);
    // This 0 cannot be told from a real length of zero; pref_units_string returns the empty text
    // instead.
    if (u == Unit::None)
        return 0;
    return round_decimal(from_points(p, u), 2);
}

QString pref_units_string(double p) { return pref_units_string(p, pref_unit); }
QString pref_units_string(double p, QStringView unit)
{
    const Unit u = unit_of(unit);
    if (u == Unit::None)
        return QString();
    // Rounded as in pref_units, so both give the same number, and fixed_text then fills up the
    // decimals: 36 points in inches give "0.50".
    return fixed_text(round_decimal(from_points(p, u), 2), 2);
}

QString convert_units(const QString& text) { return typed_length(text, 2, pref_unit); }
QString convert_units(const QString& text, QStringView unit) { return typed_length(text, 2, unit); }
QString convert_unitsd(const QString& text, qint64 decimals)
{
    // Out-of-range counts are clamped, not refused: "12.7" with -1 decimals gives "13".
    return typed_length(text, clamp_decimals(decimals), pref_unit);
}
QString convert_unitsd(const QString& text, qint64 decimals, QStringView unit)
{
    return typed_length(text, clamp_decimals(decimals), unit);
}

}  // namespace Module1
