/*
 * Checks that a sheet set is found by name in any letter case and that its lengths come back as
 * text in the requested unit, with no value for a length the record lacks.
 */
#include "variable_data/job/sheet_presets.h"

#include <gtest/gtest.h>

using namespace vdjob;

TEST(SheetPresets, SizesInThePreferredUnit) {
    const QStringList names = {"A3", "Letter"};
    const QStringList records = {
        "A3:type:sheet\r\nA3:pref_unit:mm\r\nA3:sh_wd:254\r\nA3:sh_ht:508\r\nA3:prt_wd:127\r\n"
        "A3:prt_ht:25.4\r\nA3:bleed:3",
        "Letter:type:sheet\nLetter:sh_wd:8.5\nLetter:pref_unit:in\nLetter:sh_ht:11"};
    SheetSizes s = sheet_set_sizes("a3", names, records, "in");
    EXPECT_EQ(s.sheetx, QStringLiteral("10.00"));
    EXPECT_EQ(s.sheety, QStringLiteral("20.00"));
    EXPECT_EQ(s.printx, QStringLiteral("5.00"));
    EXPECT_EQ(s.printy, QStringLiteral("1.00"));
    // A length before the unit line is taken as it stands.
    s = sheet_set_sizes("Letter", names, records, "mm");
    // The width 8.5 precedes the unit line and stays 8.50, while the height after it is converted:
    // 11 in times 25.4 gives 279.40 mm.
    EXPECT_EQ(s.sheetx, QStringLiteral("8.50"));
    EXPECT_EQ(s.sheety, QStringLiteral("279.40"));
    EXPECT_FALSE(s.printx.has_value());
    EXPECT_FALSE(s.printy.has_value());
    s = sheet_set_sizes("None such", names, records, "mm");
    EXPECT_FALSE(s.sheetx.has_value());
}

TEST(SheetPresets, FirstOfTwoSetsWithOneNameAndBadUnit) {
    const QStringList names = {"S", "s"};
    const QStringList records = {"S:pref_unit:furlong\nS:sh_wd:5", "s:pref_unit:mm\ns:sh_wd:5"};
    // The second set would give 5.00, so "0" shows that the first is used and that its unknown
    // unit yields zero.
    EXPECT_EQ(sheet_set_sizes("S", names, records, "mm").sheetx, QStringLiteral("0"));
}
