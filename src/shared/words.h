#pragma once

// Numbers and dates as printable text: numbers in English words with the
// Indian grouping (thousand, lakh, crore) and billions above, numbers spelled
// character by character, Roman numerals, reversed text and today's date.
// No state and no globals: safe on any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace Module1 {

// The number at the start of a text, read as read_number reads it (blanks
// and tabs, an optional sign, digits, then a point and digits), kept as its
// decimal digits: nothing is rounded or lost, whatever its length. Views
// into the text; both empty when the text does not begin with a number.
struct DecimalText {
    bool negative = false;
    QStringView whole;     // the digits before the point, leading zeros kept
    QStringView fraction;  // the digits after it
};
DecimalText decimal_text(QStringView text);

// The number at the start of the text in words, with "Minus" for a negative
// value and both decimal digits spelled after "Point" when the two-decimal
// value has a fraction. letter_case is "Title", "Upper" or "Lower" (letter
// case of the word ignored); any other word gives "". The number is read
// from its digits and rounded to two decimals (halves away from zero) as
// decimal text, so every number is spelled exactly, whatever its length.
// Whole parts of more than eleven digits are written with the billions group
// holding all the leading digits.
QString in_words(const QString& number, const QString& letter_case);

// The characters of the text in words: digits "Zero" to "Nine", "." as
// "Point", "," as "Comma", "-" as "Minus"; blanks and tabs are skipped and
// any other character is written as it stands, each one a word. A text that
// reads as the number 0 gives the zero word.
QString in_digits(const QString& number, const QString& letter_case);

// The Roman numeral of 0 to 100 (0 gives ""), "?" above 100 and for a
// negative number; capitals when the first character of letter_case is "R",
// small letters otherwise.
QString roman(qint64 number, const QString& letter_case);

// Where each character of the text ends, as a reader of its script sees
// the characters (ICU's extended grapheme clusters): a letter with its
// combining marks or vowel signs, a Devanagari or Malayalam conjunct, a
// flag's two regional indicators, an emoji sequence, a CR LF are one
// character each; a Tamil consonant with pulli is a letter of its own. The
// last end is the text's size; none for an empty text.
QList<qsizetype> character_ends(QStringView text);

// The characters of the text (as character_ends gives them) in reverse
// order, each kept whole.
QString reverse_text(const QString& text);

// Today's local date as "DD-MM-YYYY".
QString current_date_string();

}  // namespace Module1
