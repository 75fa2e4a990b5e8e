#pragma once

// Lengths and units: conversions between the preferred unit ("mm", "in", "cm"
// or "pt", Module1::pref_unit) and PDF points, typed lengths such as "12mm",
// and the number reading and number text forms that go with them.
//
// Every function is free of state and safe to call from any thread. The
// one-argument forms read Module1::pref_unit at each call; the forms that take
// a unit use the unit given (a worker thread passes the unit of its run
// context, so it never reads the global while the GUI thread may change it).
// A unit other than the four names (letter case ignored), the empty text
// included, is unrecognised: the converters then give the empty text or 0.

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace Module1 {

// The decimal number at the start of a text: optional leading blanks or tabs,
// an optional "-" or "+", digits, and an optional "." followed by more
// digits (the digits before the point may be missing: ".65" is 0.65).
// Reading stops at the first character that does not fit; a text that does
// not begin with a number reads as 0. No exponent is read.
double read_number(QStringView text);

// Plain number text: "." as the decimal point, a leading "-" when negative,
// no grouping, at most seven significant digits, no trailing zeros, a whole
// value without a point (72, 25.4, 28.999999999999996 gives 29). A value
// that rounds to zero is written "0". Not-finite values give "0".
QString number_text(double value);

// The pattern "-0.00" with the given number of decimals: a "-" when
// negative, at least one digit before the point, exactly that many digits
// after it, rounded half away from zero; decimals below 1 give the whole
// number with no point. A value that rounds to zero has no "-".
QString fixed_text(double value, int decimals);

// The value rounded to the given number of decimals: value × 10^n rounded
// to the nearest whole number (halves away from zero), divided by 10^n.
double round_decimal(double value, qint64 decimals);

// True for "mm", "in", "cm" or "pt", letter case ignored.
bool is_unit_name(QStringView text);

// A length in the preferred unit to points, rounded to two decimals, as plain
// number text; "" for an unrecognised unit. points drops the sign; spoints
// and pointss keep it (the two are the same function).
QString points(double x);
QString points(double x, QStringView unit);
QString spoints(double x);
QString spoints(double x, QStringView unit);
QString pointss(double x);
QString pointss(double x, QStringView unit);

// Millimetres to points whatever the preferred unit: mm rounds to two
// decimals and writes plain number text, smm writes the pattern "-0.00".
QString mm(double x);
QString smm(double x);

// Points to the preferred unit, rounded to two decimals; 0 (pref_units) or
// "" (pref_units_string, in the pattern "-0.00") for an unrecognised unit.
double pref_units(double p);
double pref_units(double p, QStringView unit);
QString pref_units_string(double p);
QString pref_units_string(double p, QStringView unit);

// A typed length ("12", "12mm", "12.5 cm", "1IN") in the preferred unit, in
// the pattern "-0.00" (convert_units) or with the given number of decimals
// (convert_unitsd). A number alone is taken to be in the preferred unit
// already; a bare unit name gives ""; a text with no unit at its end gives
// "0"; an unrecognised preferred unit gives "" for a text with a unit.
QString convert_units(const QString& text);
QString convert_units(const QString& text, QStringView unit);
QString convert_unitsd(const QString& text, qint64 decimals);
QString convert_unitsd(const QString& text, qint64 decimals, QStringView unit);

}  // namespace Module1
