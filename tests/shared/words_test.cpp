/*
 * Checks numbers spelled as words and digit by digit, Roman numerals, the reversal of text and the
 * text of today's date. Numbers to be spelled go in as text, which lets the tests use values
 * longer than any built-in type holds. The tests share no state and can run in any order; most
 * compare a table of inputs with exact results, while the Roman numerals are also decoded back to
 * numbers.
 */
#include "shared/words.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/qstring_print.h"

namespace {

// Serves both the words table and the digits table. The letter_case word selects the form of the
// result, and an unknown one gives an empty text.
struct WordsCase {
    const char* number;
    const char* letter_case;
    const char* words;
};

TEST(NumberWords, InWords) {
    // Below a billion the groups are crores (10,000,000), lakhs (100,000), thousands and hundreds:
    // 1234567 splits into 12 lakhs, 34 thousand and 567. Lakh and Crore take an s above one,
    // Billion does not. A fraction is rounded to two decimals and both digits are spoken, so 1.5
    // ends in Five Zero, while 19.999 becomes 20.00 and loses its fraction. A whole part of 0 is
    // left out before a fraction, and text without a number counts as zero.
    const WordsCase cases[] = {
        {"0", "Title", "Zero"},
        {"0", "Upper", "ZERO"},
        {"0", "Lower", "zero"},
        {"00", "Title", "Zero"},
        {"00", "Upper", "ZERO"},
        {"abc", "Lower", "zero"},
        {"", "Title", "Zero"},
        {"15", "Title", "Fifteen"},
        {"20", "Title", "Twenty"},
        {"21", "Title", "Twenty One"},
        {"105", "Title", "One Hundred Five"},
        {"5000", "Title", "Five Thousand"},
        {"100000", "Title", "One Lakh"},
        {"200000", "Title", "Two Lakhs"},
        {"1234567", "Title", "Twelve Lakhs Thirty Four Thousand Five Hundred Sixty Seven"},
        {"10000000", "Title", "One Crore"},
        {"20000000", "Title", "Two Crores"},
        {"990000000", "Title", "Ninety Nine Crores"},
        {"1000000000", "Title", "One Billion"},
        {"2500000000", "Title", "Two Billion Fifty Crores"},
        {"3000000000", "Title", "Three Billion"},
        {"99999999999", "Title",
         "Ninety Nine Billion Ninety Nine Crores Ninety Nine Lakhs Ninety Nine Thousand Nine "
         "Hundred Ninety Nine"},
        {"-2.05", "Title", "Minus Two Point Zero Five"},
        {"-2.05", "Upper", "MINUS TWO POINT ZERO FIVE"},
        {"-2.05", "Lower", "minus two point zero five"},
        {"1.5", "Title", "One Point Five Zero"},
        {"0.5", "Title", "Point Five Zero"},
        {"-0.5", "Title", "Minus Point Five Zero"},
        {"12.345", "Title", "Twelve Point Three Five"},  // two decimals, rounded
        {"19.999", "Title", "Twenty"},
        {"110", "Title", "One Hundred Ten"},
        {"1000", "Title", "One Thousand"},
        {"40", "Title", "Forty"},
        {"99", "Title", "Ninety Nine"},
        {"12 apples", "Title", "Twelve"},
        {"12", "", ""},
        {"12", "Sentence", ""},
        {"0", "", ""},
        {"12", "title", "Twelve"},  // the letter-case word in any letter case
        {"12", "UPPER", "TWELVE"},
        // Twelve whole digits and more: the billions hold the leading digits.
        {"123456789012", "Title",
         "One Hundred Twenty Three Billion Forty Five Crores Sixty Seven Lakhs Eighty Nine "
         "Thousand Twelve"},
        // Not 0, but 0.00 at two decimals: the zero word.
        {"0.004", "Title", "Zero"},
        {"-0.004", "Upper", "ZERO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.letter_case);
        EXPECT_EQ(Module1::in_words(c.number, c.letter_case), c.words);
    }
}

// Numbers of sixteen digits and more are spelled exactly, digit for digit,
// however long: no digit is lost to a rounding on the way.
TEST(NumberWords, LongNumbersAreSpelledExactly) {
    // The words for 999999999, the largest group of nine digits, reused below to build longer
    // results.
    const QString nine_digits =
        "Ninety Nine Crores Ninety Nine Lakhs Ninety Nine Thousand Nine Hundred Ninety Nine";
    // Digits are grouped in nines from the right, with Billion between groups. 9007199254740993
    // splits into 9007199 and 254740993. It is 2 to the power 53 plus 1, the first whole number a
    // double cannot hold, so a detour through one would end in Two instead of Three. The row for
    // -9223372036854775808 has a magnitude one above the largest signed 64-bit value, so negating
    // it in that type would overflow.
    const struct {
        const char* number;
        QString words;
    } cases[] = {
        // A billion billions: the billions group written by the same rule.
        {"1000000000000000000", "One Billion Billion"},
        {"2000000003000000000", "Two Billion Three Billion"},
        {"9007199254740993",
         "Ninety Lakhs Seven Thousand One Hundred Ninety Nine Billion Twenty Five Crores Forty Seven Lakhs "
         "Forty Thousand Nine Hundred Ninety Three"},
        {"999999999999999999", nine_digits + " Billion " + nine_digits},
        {"9223372036854775807",
         "Nine Billion Twenty Two Crores Thirty Three Lakhs Seventy Two Thousand Thirty Six Billion Eighty Five "
         "Crores Forty Seven Lakhs Seventy Five Thousand Eight Hundred Seven"},
        {"-9223372036854775808",
         "Minus Nine Billion Twenty Two Crores Thirty Three Lakhs Seventy Two Thousand Thirty Six Billion Eighty "
         "Five Crores Forty Seven Lakhs Seventy Five Thousand Eight Hundred Eight"},
        {"0009223372036854775807.004",
         "Nine Billion Twenty Two Crores Thirty Three Lakhs Seventy Two Thousand Thirty Six Billion Eighty Five "
         "Crores Forty Seven Lakhs Seventy Five Thousand Eight Hundred Seven"},
        {"1234567890123456.785", "Twelve Lakhs Thirty Four Thousand Five Hundred Sixty Seven Billion Eighty Nine "
                                 "Crores One Lakh Twenty Three Thousand Four Hundred Fifty Six Point Seven Nine"},
        // Rounding carries through every digit.
        {"999999999999999999.995", "One Billion Billion"},
        {"0.00000000000000000001", "Zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Module1::in_words(c.number, "Title"), c.words);
        // Deriving the capitals from the same row shows that letter case changes nothing else in a
        // long result.
        EXPECT_EQ(Module1::in_words(c.number, "Upper"), c.words.toUpper());
    }
    // Four hundred nines: four digits, then 44 groups of nine.
    QString many = "Nine Thousand Nine Hundred Ninety Nine";
    for (int i = 0; i < 44; ++i) many += " Billion " + nine_digits;
    // A value of 400 digits is beyond the range of a double, which ends near 1.8e308, so only work
    // on the digits themselves can give this result.
    EXPECT_EQ(Module1::in_words(QString(400, u'9'), "Title"), many);
    // A value of zero is one word however many zeros are written, not one word for each digit.
    EXPECT_EQ(Module1::in_digits(QString(400, u'0') + ".000", "Title"), "Zero");
}

TEST(NumberWords, InDigits) {
    // Characters are spoken one by one: a comma, point or minus sign has its own word, a blank is
    // dropped and a letter passes through as it is, so 12a gives One Two a. Unlike in_words, this
    // keeps the zero before a point and does not pad or round the fraction.
    const WordsCase cases[] = {
        {"3.14", "Title", "Three Point One Four"},
        {"1,000", "Title", "One Comma Zero Zero Zero"},
        {"1,000", "Upper", "ONE COMMA ZERO ZERO ZERO"},
        {"0.5", "Title", "Zero Point Five"},
        {"00", "Title", "Zero"},
        {"", "Title", "Zero"},
        {"", "Lower", "zero"},
        {"42", "Lower", "four two"},
        {"9876543210", "Title", "Nine Eight Seven Six Five Four Three Two One Zero"},
        {"42", "Other", ""},
        {"-7", "Title", "Minus Seven"},
        {"1 2", "Title", "One Two"},
        {"12a", "Title", "One Two a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.letter_case);
        EXPECT_EQ(Module1::in_digits(c.number, c.letter_case), c.words);
    }
}

// The number is 64 bits wide, and values outside 0 to 100 are valid input with a result of their
// own.
struct RomanCase {
    qint64 number;
    const char* letter_case;
    const char* roman;
};

TEST(RomanNumerals, Table) {
    // Zero gives an empty text, and numbers below 0 or above 100 give a question mark. In these
    // rows R and Roman select capitals, while r, x and an empty word give small letters.
    const RomanCase cases[] = {
        {4, "R", "IV"},    {4, "r", "iv"},       {0, "R", ""},     {100, "R", "C"},
        {101, "R", "?"},   {1, "R", "I"},        {9, "R", "IX"},   {14, "R", "XIV"},
        {40, "R", "XL"},   {49, "R", "XLIX"},    {90, "R", "XC"},  {99, "R", "XCIX"},
        {49, "r", "xlix"}, {38, "Roman", "XXXVIII"}, {38, "", "xxxviii"}, {12, "x", "xii"},
        {-1, "R", "?"},    {1000000, "R", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Module1::roman(c.number, c.letter_case), c.roman);
    }
}

TEST(RomanNumerals, EveryNumberUpToOneHundredReadsBack) {
    // Decode each numeral and compare: every entry of the table is right.
    auto value = [](QChar c) {
        switch (c.unicode()) {
        case 'I': return 1;
        case 'V': return 5;
        case 'X': return 10;
        case 'L': return 50;
        case 'C': return 100;
        }
        // Marks a character that is no numeral, such as the question mark given for numbers out of
        // range; the ASSERT_GT below then ends the test.
        return 0;
    };
    for (int n = 1; n <= 100; ++n) {
        const QString r = Module1::roman(n, "R");
        int total = 0;
        for (qsizetype i = 0; i < r.size(); ++i) {
            const int v = value(r[i]);
            ASSERT_GT(v, 0) << r.toStdString();
            // A smaller numeral before a larger one is subtracted: XIV is 10 - 1 + 5 = 14. The
            // bound is tested first, so the last character is added without reading past the end.
            if (i + 1 < r.size() && value(r[i + 1]) > v)
                total -= v;
            else
                total += v;
        }
        EXPECT_EQ(total, n) << r.toStdString();
        // The sum alone would accept IIII for 4, so the long spellings are ruled out separately.
        EXPECT_FALSE(r.contains("IIII") || r.contains("XXXX")) << r.toStdString();
        EXPECT_EQ(Module1::roman(n, "r"), r.toLower());
    }
}

TEST(TextHelpers, ReverseText) {
    EXPECT_EQ(Module1::reverse_text("abc"), "cba");
    EXPECT_EQ(Module1::reverse_text(""), "");
    // Characters change places but are not mirrored, so this does not become >>.
    EXPECT_EQ(Module1::reverse_text("<<"), "<<");
    // Reads the same both ways, but only if the accented letter, two bytes in UTF-8, is moved as
    // one character.
    EXPECT_EQ(Module1::reverse_text(QString::fromUtf8("\u00e9t\u00e9")), QString::fromUtf8("\u00e9t\u00e9"));
    // A character outside the basic plane stays whole.
    EXPECT_EQ(Module1::reverse_text(QString::fromUtf8("a\U0001F600b")), QString::fromUtf8("b\U0001F600a"));
    // So does each character as a reader sees it: a consonant with its vowel
    // sign or pulli (a Tamil consonant with pulli a letter of its own before
    // the next), a Devanagari or Malayalam conjunct, a letter with its
    // combining marks, a flag, an emoji sequence joined by ZWJ, a CR LF.
    const struct {
        // The expected text has the clusters in reverse order with the code points inside each one
        // unchanged. The flag row holds two pairs of regional indicators: the pairs change places,
        // but reversing inside a pair would name another region. In the row with combining marks,
        // both marks stay behind their e in the order they were stored.
        const char* text;
        const char* reversed;
    } clusters[] = {
        {"கொடி", "டிகொ"},
        {"தமிழ்", "ழ்மித"},
        {"கொம்பு", "பும்கொ"},
        {"தமிழ்நாடு", "டுநாழ்மித"},
        {"நுட்பம்", "ம்பட்நு"},
        {"नमस्ते", "स्तेमन"},
        {"क्षत्रिय", "यत्रिक्ष"},
        {"हिंदी", "दीहिं"},
        {"കേരളത്തിൽ", "ൽത്തിളരകേ"},
        {"മലയാളം", "ളംയാലമ"},
        {"ae\u0301\u0323z", "ze\u0301\u0323a"},
        {"\U0001F1EE\U0001F1F3\U0001F1EB\U0001F1F7", "\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F3"},
        {"a\U0001F468\u200D\U0001F469\u200D\U0001F467b", "b\U0001F468\u200D\U0001F469\u200D\U0001F467a"},
        {"a\r\nb", "b\r\na"},
    };
    for (const auto& c : clusters)
        EXPECT_EQ(Module1::reverse_text(QString::fromUtf8(c.text)), QString::fromUtf8(c.reversed)) << c.text;
}

TEST(DateText, TodayAsDayMonthYear) {
    // The date is taken on both sides of the call because midnight may pass in between; the text
    // may then carry either day.
    const QDate before = QDate::currentDate();
    const QString text = Module1::current_date_string();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(QRegularExpression("^\\d\\d-\\d\\d-\\d\\d\\d\\d$").match(text).hasMatch()) << text.toStdString();
    // Text that does not parse gives an invalid date, which equals neither of the two, so the last
    // check covers that too.
    const QDate read = QDate::fromString(text, "dd-MM-yyyy");
    EXPECT_TRUE(read == before || read == after);
}

}  // namespace
