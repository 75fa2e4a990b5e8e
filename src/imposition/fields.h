#pragma once

// Reading the fields of an imposition window: numbers, counts and lengths
// from the texts the operator typed, as every imposition writer reads them.
//
// A field's number is the number its text begins with (Module1::read_number):
// a text that begins with no number, the empty text included, reads as 0, and
// anything after the number (a unit, say) is ignored. A field is empty only
// when its text is exactly empty.
//
// Everything here is free of state and safe on any thread.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>

namespace imposition {

// The number a field's text begins with (0 when there is none).
double field_number(QStringView text);

// A count as a 64-bit integer: the value with its fraction dropped toward
// zero. A value that is not finite or lies outside the 64-bit range (a zero
// divisor, a huge typed number) is the most negative 64-bit integer, which
// every "at least one" test then refuses.
qint64 whole_count(double value);

// A typed count: the field's number with its fraction dropped.
qint64 typed_count(QStringView text);

// As many as fit: the floor of a quotient, as a count (whole_count rules).
qint64 fit_count(double quotient);

// A length in the unit (the preferred unit of the job) to points, rounded to
// two decimals, the sign dropped (length_points) or kept (signed_points), as
// Module1::points and Module1::spoints give it, read back as a number.
double length_points(double value, QStringView unit);
double signed_points(double value, QStringView unit);
// The same for the number of a field.
double length_points(QStringView text, QStringView unit);
double signed_points(QStringView text, QStringView unit);

// Millimetres to points, rounded to two decimals (Module1::mm read back):
// 5 mm is 14.17 pt.
double mm_points(double millimetres);

// Four fractions cyan, magenta, yellow, black of a colour value text: the
// text cut at every single blank, the first four pieces read as numbers; a
// missing, empty or non-numeric piece is 0 ("1 1 1 1" is the registration
// colour).
std::array<double, 4> colour_array(QStringView text);

}  // namespace imposition
