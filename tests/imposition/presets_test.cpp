// The rule for loading a sheet set or a plate set: which lines apply, in
// which unit their lengths are read, and what a plate set gives.

#include <gtest/gtest.h>

#include "imposition/presets.h"
#include "support/qstring_print.h"

using imposition::SetLine;

namespace {

QStringList keys(const QList<SetLine>& lines)
{
    QStringList k;
    for (const SetLine& l : lines) k << l.key;
    return k;
}

TEST(Presets, TheFirstSetOfTheNameGivesTheRecord)
{
    const QStringList names = {"A3", "sra3", "SRA3"};
    const QStringList records = {"a", "first", "second"};
    EXPECT_EQ(imposition::set_record("SRA3", names, records), QString("first"));
    EXPECT_EQ(imposition::set_record("B2", names, records), std::nullopt);
    // A name without a record (lists out of step) gives an empty record.
    EXPECT_EQ(imposition::set_record("x", {"x"}, {}), QString());
}

TEST(Presets, OnlyTheShownSetsLinesApplyInOrder)
{
    const QString record = "Card:type:sheet\rOther:sh_wd:1\r\nCARD:SH_WD:320:extra\nCard:prt_wd:300\rCard:sh_ht";
    const QList<SetLine> lines = imposition::set_lines(record, "card", "mm");
    EXPECT_EQ(keys(lines), (QStringList{"type", "sh_wd", "prt_wd", "sh_ht"}));
    EXPECT_EQ(lines[1].value, "320");  // a fourth field is ignored
    EXPECT_EQ(lines[1].length, "320.00");
    EXPECT_EQ(lines[3].value, "");
}

struct UnitCase {
    const char* record;
    const char* pref_unit;
    const char* length;  // of the "sh_wd" line
};

class SetUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(SetUnits, LengthsAreReadInTheUnitSoFar)
{
    const UnitCase& c = GetParam();
    QString length = "(none)";
    for (const SetLine& l : imposition::set_lines(c.record, "S", c.pref_unit))
        if (l.key == "sh_wd") length = l.length;
    EXPECT_EQ(length, c.length);
}

INSTANTIATE_TEST_SUITE_P(Table, SetUnits,
                         ::testing::Values(UnitCase{"S:pref_unit:mm\rS:sh_wd:320", "cm", "32.00"},
                                           UnitCase{"S:pref_unit:mm\rS:sh_wd:320", "in", "12.60"},
                                           UnitCase{"S:sh_wd:40\rS:pref_unit:mm", "cm", "40.00"},
                                           UnitCase{"S:pref_unit:in\rS:sh_wd:2", "mm", "50.80"},
                                           UnitCase{"S:pref_unit:mm\rS:sh_wd:", "mm", ""},
                                           UnitCase{"S:pref_unit:mm\rS:pref_unit:cm\rS:sh_wd:3", "mm", "30.00"}));

TEST(Presets, APlateSetGivesItsValuesAndLabel)
{
    auto plate = [](const QString& record, const QString& unit) {
        return imposition::plate_set(imposition::set_lines(record, "P", unit));
    };
    const auto a = plate("P:type:plate\rP:pref_unit:mm\rP:pl_wd:1030\rP:pl_ht:790\rP:pl_o:20\rP:pl_g:8", "mm");
    EXPECT_EQ(a.label, QString("1030.00x790.00"));
    EXPECT_EQ(a.pl_x, 1030);
    EXPECT_EQ(a.pl_y, 790);
    EXPECT_EQ(a.pl_o, 20);
    EXPECT_EQ(a.pl_g, 8);

    const auto b = plate("P:pref_unit:mm\rP:pl_ht:400\rP:pl_wd:520", "cm");
    EXPECT_EQ(b.label, QString("x40.00"));
    EXPECT_EQ(b.pl_x, 52);
    EXPECT_EQ(b.pl_o, std::nullopt);

    const auto c = plate("P:pref_unit:mm\rP:pl_wd:520", "mm");
    EXPECT_EQ(c.label, std::nullopt);  // no height line: the label stays
    EXPECT_EQ(c.pl_y, std::nullopt);
}

}  // namespace
