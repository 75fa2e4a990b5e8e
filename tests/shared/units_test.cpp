/*
 * Checks the conversion of lengths between points and the preferred unit, the reading and writing
 * of number text, and the globals as they stand before start-up. The shorter forms of the
 * converters take their unit from the global Module1::pref_unit, so tests that depend on it set it
 * through a scoped guard. The longer forms are given the unit, and one test runs such a form on
 * several threads at once. Most tests walk a table of rows, with a trace naming the row that
 * failed. The check that the preferred unit starts out empty holds after other tests only because
 * the guards put back what they found.
 */
#include "shared/module1.h"
#include "shared/units.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// Sets the preferred unit for one test and puts the old one back.
class PrefUnit {
public:
    // The initialiser list saves the old unit before the body overwrites the global. Saved
    // afterwards, old_ would hold the test's own unit and nothing would be restored.
    explicit PrefUnit(const QString& unit) : old_(Module1::pref_unit) { Module1::pref_unit = unit; }
    // Runs on every way out of the scope, the early return of a failed ASSERT included.
    ~PrefUnit() { Module1::pref_unit = old_; }

private:
    QString old_;
};

// One length x in the given unit, with both texts expected of it. The first drops the sign and the
// second keeps it: -10 mm is 28.35 and -28.35.
struct UnitCase {
    const char* unit;
    double x;
    const char* points;   // Module1::points
    const char* spoints;  // Module1::spoints and Module1::pointss
};

TEST(Lengths, PreferredUnitToPoints) {
    // An inch is 72 points or 25.4 mm, so 10 mm is 10 / 25.4 * 72 = 28.346, written 28.35. Whole
    // results carry no decimals: 2 in is 144, not 144.00. An unrecognised unit gives an empty
    // text, which differs from the 0 of a zero length.
    const UnitCase cases[] = {
        {"mm", 10, "28.35", "28.35"},
        {"mm", -10, "28.35", "-28.35"},
        {"mm", 210, "595.28", "595.28"},
        {"mm", 297, "841.89", "841.89"},
        {"in", 1, "72", "72"},
        {"in", -0.5, "36", "-36"},
        {"cm", 2.54, "72", "72"},
        {"pt", 12.3456, "12.35", "12.35"},
        {"MM", 10, "28.35", "28.35"},   // letter case of the unit ignored
        {"In", 2, "144", "144"},
        {"mm", 0, "0", "0"},
        {"", 10, "", ""},                // unrecognised units
        {"px", 10, "", ""},
        {"mmm", 10, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.x));
        // Lives for one pass of the loop, so the global is restored before the next row sets its
        // own unit.
        PrefUnit u(c.unit);
        EXPECT_EQ(Module1::points(c.x), c.points);
        EXPECT_EQ(Module1::spoints(c.x), c.spoints);
        EXPECT_EQ(Module1::pointss(c.x), c.spoints);
        // The forms taking the unit agree with the global.
        EXPECT_EQ(Module1::spoints(c.x, QString(c.unit)), c.spoints);
        EXPECT_EQ(Module1::points(c.x, QString(c.unit)), c.points);
    }
}

TEST(Lengths, MillimetresToPointsIgnoreThePreferredUnit) {
    for (const char* unit : {"mm", "in", "", "bogus"}) {
        PrefUnit u(unit);
        // 5 mm is 5 / 25.4 * 72 = 14.173 points. Unlike points(), mm() keeps the sign of a
        // negative length.
        EXPECT_EQ(Module1::mm(5), "14.17");
        EXPECT_EQ(Module1::smm(5), "14.17");
        EXPECT_EQ(Module1::mm(-5), "-14.17");
        EXPECT_EQ(Module1::smm(-5), "-14.17");
        EXPECT_EQ(Module1::mm(25.4), "72");     // plain number text: no decimals
        EXPECT_EQ(Module1::smm(25.4), "72.00");  // the pattern: always two
        EXPECT_EQ(Module1::smm(0), "0.00");
    }
}

// A length of p points, with the number and the text expected in the preferred unit. An
// unrecognised unit gives the number 0 but an empty text.
struct PrefCase {
    const char* unit;
    double p;
    double value;
    const char* text;
};

TEST(Lengths, PointsToPreferredUnit) {
    const PrefCase cases[] = {
        {"mm", 72, 25.4, "25.40"},
        {"in", 72, 1, "1.00"},
        {"cm", 72, 2.54, "2.54"},
        {"pt", 72, 72, "72.00"},
        {"mm", 100, 35.28, "35.28"},
        {"mm", 595.28, 210, "210.00"},
        {"in", -36, -0.5, "-0.50"},
        {"", 72, 0, ""},
        {"xx", 72, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.p));
        PrefUnit u(c.unit);
        // The number is rounded too, not just its text: 100 points are 35.2777... mm, and the row
        // expects 35.28. The comparison allows only a few units in the last place, so the
        // unrounded value would fail.
        EXPECT_DOUBLE_EQ(Module1::pref_units(c.p), c.value);
        EXPECT_EQ(Module1::pref_units_string(c.p), c.text);
    }
}

// Here unit is the preferred unit converted to; the unit converted from is read out of text.
struct TypedCase {
    const char* unit;
    const char* text;
    const char* result;
};

TEST(Lengths, TypedLengthsToPreferredUnit) {
    // The last two characters decide the unit, in any letter case: 12.5 cm becomes 125.00 in mm. A
    // unit alone gives an empty text. A unit after something that is no number gives 0.00, and so
    // does min, because it ends in "in". Text that neither ends in a unit nor is a number as a
    // whole gives a bare 0, as 12m does, and also 12 followed by a blank.
    const TypedCase cases[] = {
        {"mm", "12", "12.00"},
        {"mm", "-3.456", "-3.46"},
        {"mm", "1in", "25.40"},
        {"mm", "12.5 cm", "125.00"},
        {"mm", "72PT", "25.40"},
        {"mm", "mm", ""},
        {"mm", " cm ", ""},
        {"mm", "IN", ""},
        {"mm", "12m", "0"},
        {"mm", "max", "0"},
        {"mm", "12 ", "0"},
        {"mm", "", "0"},
        {"mm", "abc mm", "0.00"},
        {"mm", "min", "0.00"},
        {"mm", "12mm", "12.00"},
        {"mm", ".65", "0.65"},
        {"mm", "1IN", "25.40"},
        {"mm", "2 in", "50.80"},
        {"in", "25.4mm", "1.00"},
        {"in", "72pt", "1.00"},
        {"in", "3mm", "0.12"},
        {"in", "2.54cm", "1.00"},
        {"cm", "10mm", "1.00"},
        {"cm", "1in", "2.54"},
        {"cm", "72pt", "2.54"},
        {"pt", "25.4mm", "72.00"},
        {"pt", "1in", "72.00"},
        {"pt", "2.54cm", "72.00"},
        {"pt", "12", "12.00"},
        // An unrecognised preferred unit: a number alone still converts.
        {"", "12", "12.00"},
        {"", "12mm", ""},
        {"bogus", "1in", ""},
        {"bogus", "12m", ""},
        {"", "mm", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " [" + c.text + "]");
        PrefUnit u(c.unit);
        EXPECT_EQ(Module1::convert_units(c.text), c.result);
        // The form given the unit must follow the same rules, including those for an unrecognised
        // one.
        EXPECT_EQ(Module1::convert_units(c.text, QString(c.unit)), c.result);
    }
}

TEST(Lengths, TypedLengthsWithDecimals) {
    PrefUnit u("mm");
    // 595.28 / 72 * 25.4 is 210.0016, so a third decimal shows what two decimals would hide.
    EXPECT_EQ(Module1::convert_unitsd("595.28pt", 3), "210.002");
    EXPECT_EQ(Module1::convert_unitsd("12", 3), "12.000");
    EXPECT_EQ(Module1::convert_unitsd("1in", 1), "25.4");
    EXPECT_EQ(Module1::convert_unitsd("1in", 2), Module1::convert_units("1in"));
    // No decimals asked for: the whole number alone.
    EXPECT_EQ(Module1::convert_unitsd("12.6", 0), "13");
    // Negative decimals count as none here, whereas round_decimal takes them as places left of the
    // point.
    EXPECT_EQ(Module1::convert_unitsd("12.6", -4), "13");
    EXPECT_EQ(Module1::convert_unitsd("mm", 3), "");
    // The 0 for unreadable text is fixed and does not grow to 0.000 with the decimals asked for.
    EXPECT_EQ(Module1::convert_unitsd("max", 3), "0");
}

TEST(Lengths, UnicodeCharactersCountAsCharacters) {
    PrefUnit u("mm");
    // A non-ASCII character before the unit does not shift the last two
    // characters.
    EXPECT_EQ(Module1::convert_units(QString::fromUtf8("5\u00e9mm")), "5.00");
    // A single character is shorter than any unit and is no number, so it takes the same path as
    // other unreadable text.
    EXPECT_EQ(Module1::convert_units(QString::fromUtf8("\u00e9")), "0");
}

TEST(Lengths, RoundDecimal) {
    EXPECT_DOUBLE_EQ(Module1::round_decimal(28.346456, 2), 28.35);
    EXPECT_DOUBLE_EQ(Module1::round_decimal(28.346456, 0), 28);
    EXPECT_DOUBLE_EQ(Module1::round_decimal(-28.346456, 2), -28.35);
    // Negative decimals round to the left of the point: -2 rounds to hundreds.
    EXPECT_DOUBLE_EQ(Module1::round_decimal(1234.5, -2), 1200);
    // A half goes away from zero; rounding halves to even would give 2.
    EXPECT_DOUBLE_EQ(Module1::round_decimal(2.5, 0), 3);
    // Extreme decimals never give NaN or infinity.
    EXPECT_DOUBLE_EQ(Module1::round_decimal(1.25, 400), 1.25);
    // Scaling 1e300 by 1e20 would overflow a double, so the value has to come back unchanged.
    EXPECT_DOUBLE_EQ(Module1::round_decimal(1e300, 20), 1e300);
    EXPECT_EQ(Module1::round_decimal(1234.5, -400), 0);
    // NaN compares unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(Module1::round_decimal(NAN, 2)));
}

struct ReadCase {
    const char* text;
    double value;
};

TEST(NumberText, ReadsTheNumberAtTheStart) {
    // Reading skips leading blanks and tabs, takes a sign, digits and one point, and stops at the
    // first character that does not fit. So 1,5 reads as 1, 3.14.15 as 3.14, and 1e3 as 1 because
    // exponents are not read. With no digit found the value is 0.
    const ReadCase cases[] = {
        {"12.5", 12.5},   {"12.5 mm", 12.5}, {"abc", 0},      {"", 0},
        {".65", 0.65},    {"-3.5", -3.5},    {"-.5", -0.5},   {"5.", 5},
        {"1,5", 1},       {"  7", 7},        {"+4", 4},       {"-", 0},
        {".", 0},         {"1e3", 1},        {"007", 7},      {"3.14.15", 3.14},
        {"\t2", 2},       {"x12", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(Module1::read_number(QString(c.text)), c.value);
    }
    // More digits than a Double holds reads as a huge value, not as 0.
    EXPECT_GT(Module1::read_number(QString(400, u'9')), 1e300);
}

struct TextCase {
    double value;
    const char* text;
};

TEST(NumberText, PlainNumberText) {
    // The value is cut to seven significant digits, then trailing zeros go: 123.4567891 becomes
    // 123.4568. Small and large values are written out without an exponent, negative zero loses
    // its sign, and NaN and infinity give 0.
    const TextCase cases[] = {
        {72, "72"},
        {25.4, "25.4"},
        {28.999999999999996, "29"},
        {28.35, "28.35"},
        {-28.35, "-28.35"},
        {0, "0"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {1234567, "1234567"},
        {12345678, "12345680"},  // seven significant digits, no exponent
        {0.0001234, "0.0001234"},
        {1e-9, "0.000000001"},
        {123.4567891, "123.4568"},
        {1e20, "100000000000000000000"},
        {NAN, "0"},
        {INFINITY, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Module1::number_text(c.value), c.text);
    }
}

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

TEST(NumberText, FixedPattern) {
    // As a double, 2.675 is stored slightly below that value, so rounding the stored bits would
    // give 2.67; the expected 2.68 needs rounding on the decimal digits. A result that rounds to
    // zero has no minus sign, and NaN or infinity is written as zero.
    const FixedCase cases[] = {
        {12.5, 2, "12.50"},  {-3.456, 2, "-3.46"}, {0, 2, "0.00"},     {-0.001, 2, "0.00"},
        // Halves, as the number is written in decimal, go away from zero.
        {0.125, 2, "0.13"},  {-0.125, 2, "-0.13"}, {2.675, 2, "2.68"},  {1.005, 2, "1.01"},
        {0.5, 0, "1"},       {9.995, 2, "10.00"},  {9.9949, 2, "9.99"}, {1e6, 2, "1000000.00"},
        {210.0016, 3, "210.002"}, {NAN, 2, "0.00"}, {-INFINITY, 2, "0.00"}, {12, 0, "12"},
        {0.1 + 0.2, 2, "0.30"}, {28.346456692913385, 2, "28.35"}, {1e-7, 3, "0.000"},
        {123456789012.345, 2, "123456789012.35"}, {99.5, 0, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Module1::fixed_text(c.value, c.decimals), c.text);
    }
}

TEST(Lengths, ConvertersAreSafeOnManyThreads) {
    // Each thread passes its own unit; the results never mix.
    std::vector<std::thread> threads;
    // Each thread counts in an element of its own, so the counters need no lock.
    std::vector<int> wrong(4, 0);
    const char* units[] = {"mm", "in", "cm", "pt"};
    const char* expected[] = {"28.35", "720", "283.46", "10"};
    // The index is captured by value because the loop goes on changing t while the threads run;
    // the arrays and counters are shared by reference.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const QString unit = units[t];
            for (int i = 0; i < 2000; ++i)
                if (Module1::spoints(10, unit) != expected[t])
                    ++wrong[t];
        });
    // Joining first makes the counters final before they are read, and keeps the locals alive
    // while threads still use them.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(Globals, BeforeStartUp) {
    // Before the main window opens every list is empty and the preferred
    // unit is unrecognised, so the converters give "" or 0.
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    EXPECT_TRUE(Module1::unit_array.isEmpty());
    EXPECT_TRUE(Module1::fonts.isEmpty());
    EXPECT_TRUE(Module1::files.isEmpty());
    EXPECT_FALSE(Module1::view_imposed);
    EXPECT_TRUE(Module1::pref_unit.isEmpty());
    EXPECT_EQ(Module1::points(10), "");
    EXPECT_EQ(Module1::pref_units(72), 0);
    // An exact comparison: the constant is the five-decimal value, and the next line rules out the
    // full-precision one.
    EXPECT_EQ(Module1::pi, 3.14159);
    EXPECT_NE(Module1::pi, M_PI);
}

TEST(Globals, StartPdfDecodesToTheBlankA4Page) {
    const QByteArray pdf = QByteArray::fromHex(Module1::startpdf.toLatin1());
    // The PDF is kept as hexadecimal text, two digits to a byte, so 668 characters decode to 334
    // bytes.
    EXPECT_EQ(Module1::startpdf.size(), 668);
    ASSERT_EQ(pdf.size(), 334);
    EXPECT_TRUE(pdf.startsWith("%PDF-1.5\r"));
    EXPECT_TRUE(pdf.endsWith("%%EOF"));
    // The header with its carriage return takes 9 bytes, so the first object starts at 9. A PDF's
    // cross-reference table finds objects by byte offset, so one byte added or lost would shift
    // them.
    EXPECT_EQ(pdf.indexOf("1 0 obj"), 9);
    EXPECT_EQ(pdf.indexOf("2 0 obj"), 56);
    EXPECT_EQ(pdf.indexOf("3 0 obj"), 107);
    EXPECT_EQ(pdf.indexOf("xref"), 194);
    EXPECT_NE(pdf.indexOf("/MediaBox[0.0 0.0 595.28 841.89]"), -1);
    // A PDF that qpdf and Poppler read as one A4 page.
    QTemporaryDir dir;
    const QString file = dir.filePath("start_pdfo.pdf");
    ASSERT_TRUE(testsupport::write_file(file, pdf));
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    EXPECT_EQ(testsupport::page_count(file), 1);
    // At 72 dots per inch a point is one pixel, so 595.28 by 841.89 points gives about 595 by 842
    // pixels.
    const QImage page = testsupport::render_page(file, 1, 72.0);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 595, 1);
    EXPECT_NEAR(page.height(), 842, 1);
}

}  // namespace
