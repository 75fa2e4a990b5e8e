// The step copy of "++": stepped coordinates, renumbered references, "Next
// Page" rows and the step text moving on, as a table of cases.

#include "variable_data/editor/step_copy.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"

using namespace vd::editor;

namespace {

QStringList row(const QString& type, const QString& x, const QString& y, const QString& text,
                const QString& condition = {})
{
    return {type, x, y, "LB", "0", "5", "4", text, "Arial*Bold", "10", "0 0 0 1,None,.25,100,100,0", condition};
}

TEST(StepCopy, SteppedCoordinates)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{12.5, "12.50"}, {12, "12"}, {12.004, "12"}, {12.05, "12.05"}, {-3, "-3"},
                 {-0.001, "0"},   {0.1, "0.10"}, {-2.5, "-2.50"}, {1234567.5, "1234567.50"}};
    for (const auto& c : cases) EXPECT_EQ(stepped_coordinate(c.value), c.text) << c.value;
}

TEST(StepCopy, OneRowThroughTheCases)
{
    const struct {
        const char* step;
        QStringList source;
        QStringList copy;  // X, Y, Text, If of the copy
        const char* step_after;
    } cases[] = {
        // Coordinates: a step of 0 keeps the cell as it is written.
        {"2.5,0", row("Text", "10", "7.125", "a"), {"12.50", "7.125", "a", ""}, "2.5,0"},
        {"2,0", row("Text", "10", "x", "a"), {"12", "x", "a", ""}, "2,0"},
        {"0.004,0", row("Text", "12", "", "a"), {"12", "", "a", ""}, "0.004,0"},
        {"0,-3", row("Text", "1", "", "a"), {"1", "-3", "a", ""}, "0,-3"},
        {"1mm,2in", row("Text", "1", "1", "a"), {"2", "3", "a", ""}, "1mm,2in"},
        {"", row("Text", "1.234", "5", "a"), {"1.234", "5", "a", ""}, ""},
        {"0,0", row("Text", "1", "2", "[1]"), {"1", "2", "[1]", ""}, "0,0"},
        // Renumbering: every occurrence in Text and If, the If also alone.
        {"0,20,1", row("Text", "5", "10", "[1] and [1]", "[1]=x"), {"5", "30", "[2] and [2]", "[2]=x"}, "0,20,2"},
        {"0,0,1", row("Text", "5", "10", "fixed", "[1]<>\"\""), {"5", "10", "fixed", "[2]<>\"\""}, "0,0,2"},
        {"0,0,1", row("Text", "5", "10", "[11] [1]"), {"5", "10", "[11] [2]", ""}, "0,0,2"},
        // Parentheses win when the Text cell holds one; brackets stay then.
        {"0,0,1", row("PDF", "0", "0", "a.pdf(1) [1]", "[1] (1)"), {"0", "0", "a.pdf(2) [1]", "[1] (2)"}, "0,0,2"},
        {"0,0,1", row("PDF", "0", "0", "a.pdf", "(1)"), {"0", "0", "a.pdf", "(1)"}, "0,0,2"},
        // A target number: every press the same, the step text stays.
        {"0,0,3,7", row("Text", "0", "0", "[3][7]"), {"0", "0", "[7][7]", ""}, "0,0,3,7"},
        // A trailing comma is an empty fourth field; it is not kept.
        {"5,5,2,", row("Text", "1", "1", "[2]"), {"6", "6", "[3]", ""}, "5,5,3"},
        {"5,5,2,,9", row("Text", "1", "1", "[2]"), {"6", "6", "[3]", ""}, "5,5,3"},
        // Zero or a name renumbers to the number after it but never moves on.
        {"0,0,0", row("Text", "1", "1", "[0]"), {"1", "1", "[1]", ""}, "0,0,0"},
        {"0,0,Name", row("Text", "1", "1", "[name] [Name]"), {"1", "1", "[1] [1]", ""}, "0,0,Name"},
        {"0,0,-2", row("Text", "1", "1", "[-2]"), {"1", "1", "[-1]", ""}, "0,0,-2"},
        // Blanks are part of the source number.
        {"0,0, 1", row("Text", "1", "1", "[1] [ 1]"), {"1", "1", "[1] [2]", ""}, "0,0,2"},
        {"0,0,1.5", row("Text", "1", "1", "[1.5]"), {"1", "1", "[2.5]", ""}, "0,0,2.5"},
        // "Next Page" takes the page after its own, whatever the numbers say.
        {"0,0,1,9", row("Next Page", "", "", "3", "[1]"), {"", "", "4", "[9]"}, "0,0,1,9"},
        {"0,0", row("next page", "", "", "x"), {"", "", "1", ""}, "0,0"},
        {"0,0", row("H_Next Page", "", "", "3"), {"", "", "3", ""}, "0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + c.source.join('|').toStdString());
        const StepCopy s = step_copy({c.source}, {true}, c.step);
        ASSERT_EQ(s.copies.size(), 1);
        const QStringList& copy = s.copies.first();
        ASSERT_EQ(copy.size(), 12);
        EXPECT_EQ((QStringList{copy[1], copy[2], copy[7], copy[11]}), c.copy);
        // Every other cell is the source's.
        for (int col : {0, 3, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(copy[col], c.source[col]) << col;
        EXPECT_EQ(s.step_text, c.step_after);
    }
}

TEST(StepCopy, SelectedRowsInTableOrderAndNothingSelected)
{
    QList<QStringList> rows;
    for (int i = 0; i < 5; ++i) rows << row("Text", QString::number(i), "0", QStringLiteral("[%1]").arg(i));
    const StepCopy s = step_copy(rows, {false, true, false, true}, "1,0,1");
    ASSERT_EQ(s.copies.size(), 2);
    EXPECT_EQ(s.copies[0][1], "2");
    EXPECT_EQ(s.copies[0][7], "[2]");
    EXPECT_EQ(s.copies[1][1], "4");
    EXPECT_EQ(s.copies[1][7], "[3]");
    EXPECT_EQ(s.step_text, "1,0,2");

    const StepCopy none = step_copy(rows, {}, "0,0,4");
    EXPECT_TRUE(none.copies.isEmpty());
    EXPECT_EQ(none.step_text, "0,0,5");
    // Short rows read their missing cells as empty.
    const StepCopy short_row = step_copy({{"Text", "1"}}, {true}, "1,1");
    ASSERT_EQ(short_row.copies.size(), 1);
    EXPECT_EQ(short_row.copies[0], (QStringList{"Text", "2", "1", "", "", "", "", "", "", "", "", ""}));
}

}  // namespace
