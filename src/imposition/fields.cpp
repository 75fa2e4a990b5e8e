/*
 * Turns typed field texts into numbers, counts and point lengths, with every count passing through
 * one range check before its cast.
 */
#include "imposition/fields.h"

#include <cmath>
#include <limits>

#include "shared/colour_spec.h"
#include "shared/units.h"

namespace imposition {

double field_number(QStringView text) { return Module1::read_number(text); }

qint64 whole_count(double value)
{
    // 2^63 is exactly representable; every double below it in magnitude
    // converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    // The bounds are uneven because -2^63 fits in a qint64 while 2^63 is one too many; casting an
    // unfit value would be undefined.
    if (!std::isfinite(value) || value >= kLimit || value < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

qint64 typed_count(QStringView text) { return whole_count(field_number(text)); }

// Flooring first keeps a slight shortfall negative: -0.5 gives -1, where the cast alone would give
// 0, and grid_page treats those two differently.
qint64 fit_count(double quotient) { return whole_count(std::floor(quotient)); }

double length_points(double value, QStringView unit)
{
    return Module1::read_number(Module1::points(value, unit));
}

double signed_points(double value, QStringView unit)
{
    return Module1::read_number(Module1::spoints(value, unit));
}

// A unit inside the text has no effect: "5 mm" counts as 5 of the given unit.
double length_points(QStringView text, QStringView unit) { return length_points(field_number(text), unit); }

double signed_points(QStringView text, QStringView unit) { return signed_points(field_number(text), unit); }

double mm_points(double millimetres) { return Module1::read_number(Module1::mm(millimetres)); }

std::array<double, 4> colour_array(QStringView text) { return vd::editor::parse_colour_value(text); }

}  // namespace imposition
