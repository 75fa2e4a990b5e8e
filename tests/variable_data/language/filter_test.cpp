// The If condition of a field row.

#include "language_fixture.h"

using langtest::LanguageTest;

namespace {

struct FilterCase {
    const char* condition;
    bool drawn;
};

class FilterTest : public LanguageTest {
protected:
    void expect_filters(std::initializer_list<FilterCase> cases)
    {
        for (const FilterCase& c : cases) {
            SCOPED_TRACE(c.condition);
            EXPECT_EQ(filter(c.condition), c.drawn);
        }
    }
};

}  // namespace

TEST_F(FilterTest, ComparisonsOfTexts)
{
    // With a list, "=" holds if one entry matches and "<>" if none does. Only the outer blanks are
    // dropped, so in "b = A ^ B" the entries "A " and " B" do not match. ">=" is sought before
    // "=", so "1=1>=2" compares "1=1" with "2". A condition without an operator is true.
    expect_filters({
        {"b=A^B^C", true},
        {"B=a^b^c", true},
        {"c=A^B^C", true},
        {"d=A^B^C", false},
        {"d<>A^B^C", true},
        {"b<>A^B^C", false},
        {"b = A ^ B", false},
        {" b = A^B ", true},
        {"99>=100", true},
        {"100>=99", false},
        {"0099>=0100", false},
        {"-5>-3", true},
        {"abc=ABC", true},
        {"abc<ABC", false},
        {"abc<=ABC", true},
        {"a=<b", true},
        {"a<=b", true},
        {"b=>a", true},
        {"b>=a", true},
        {"a<b<c", true},
        {"c<b<a", false},
        {"1=1>=2", false},
        {"a<>b", true},
        {"a<>a", false},
        {"ab>a", true},
        {"a>ab", false},
        {"x=", false},
        {"=", true},
        {"<", false},
        {"x", true},
        {"", true},
        {"a=a=b", true},
    });
}

TEST_F(FilterTest, FunctionsAreEvaluatedBeforeTheComparison)
{
    // The unknown call stays as the same text on both sides and so equals itself. chr{61} yields
    // "=", which compares two empty sides and holds.
    expect_filters({
        {"@@sum{2~3}=5", true},
        {"@@sum{2~3}=6", false},
        {"@@upper{x}=X", true},
        {"@@nope{x}=@@nope{x}", true},
        // An operator that a value puts into the text takes part.
        {"@@chr{61}", true},
        {"@@lower{A}@@chr{60}b", true},
    });
}

TEST_F(FilterTest, ConditionIsFilledFromTheCurrentRecordWhenDataIsLoaded)
{
    set_data({"Name", "City"}, {"Smith\tLeeds", "Jones\tYork"});
    ctx.var_data = ctx.filedata[1];
    expect_filters({
        {"[City]=York", true},
        {"[City]=Leeds", false},
        {"[City]=Leeds^YORK", true},
        {"[Name]<>Jones", false},
    });

    // Without data the record is empty, whatever var_data holds.
    ctx.filedata.clear();
    // var_data still holds the Jones record here; the results show that it is used only while
    // records are loaded.
    expect_filters({
        {"[City]=York", false},
        {"[City]=", true},
    });
}
