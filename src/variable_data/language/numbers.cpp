/*
 * Converts between text and numbers for the field language without keeping state, bringing doubles
 * into the 64-bit range and writing non-finite values as words.
 */
#include "variable_data/language/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "shared/units.h"

namespace vd::language {

double leading_number(QStringView text) { return Module1::read_number(text); }

std::int64_t whole_part(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    // This constant rounds to 2^63 as a double, which is already one too large; ">=" keeps it away
    // from the cast, which would be undefined.
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

QString number_text(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Room for the longest fixed form: the largest double has 309 digits, plus a sign.
    char buf[400];
    if (value == std::trunc(value)) {
        if (std::fabs(value) < 9.0e18)
            return QString::number(static_cast<qint64>(value));
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        return QString::fromLatin1(buf, res.ptr - buf);
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return QString::fromLatin1(buf, res.ptr - buf);
}

}  // namespace vd::language
