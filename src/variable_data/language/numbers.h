#pragma once

// Numbers of the field text language: how an argument is read as a number
// and how a number value is written back as text.

#include <QString>
#include <QStringView>

#include <cstdint>

namespace vd::language {

// The decimal number written at the start of a text, read as the shared
// module reads numbers (Module1::read_number): optional blanks, an optional
// sign, digits, and an optional "." followed by more digits. A text that does
// not begin with a number reads as 0.
double leading_number(QStringView text);

// A number's whole part, the fraction dropped toward zero (2.9 gives 2 and
// -2.9 gives -2), kept inside the signed 64-bit range; NaN gives 0.
std::int64_t whole_part(double value);

// leading_number followed by whole_part.
inline std::int64_t leading_whole(QStringView text) { return whole_part(leading_number(text)); }

// A number value as text: a whole number in decimal digits with a leading
// "-" when negative, any other number with up to fifteen significant digits
// and no trailing zeros; "INF", "-INF" and "NAN" for values that are not
// finite.
QString number_text(double value);

}  // namespace vd::language
