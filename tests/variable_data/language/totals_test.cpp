// Totals and counts over the records in memory.

#include "language_fixture.h"

using langtest::LanguageTest;

TEST_F(LanguageTest, TotalOverARangeOfRecords)
{
    // The "x" adds nothing, so the column gives 10 + 20 + 30 = 60. "2~9" starts at the second
    // record and ends with the list: 20 + 30 = 50. An end of 1 already covers the whole list here,
    // while "1~0" stops after the first record. Column names ignore case but not a leading blank.
    set_data({"Id", "Amount"}, {"1\t10", "2\t20", "3\t30", "4\tx"});
    expect_calls({
        {"@@total{Amount~1~1}", "60"},
        {"@@total{Amount~1~4}", "60"},
        {"@@total{Amount~1~99}", "60"},
        {"@@total{Amount~2~9}", "50"},
        {"@@total{Amount~1~0}", "10"},
        {"@@total{Amount~0~0}", "10"},
        {"@@total{Amount}", "10"},
        {"@@total{Amount~3~0}", "0"},
        {"@@total{amount~1~1}", "60"},
        {"@@total{ Amount~1~1}", "0"},
        {"@@total{Nope~1~1}", "0"},
        {"@@total{Amount~-2~5}", "60"},
        {"@@total{Amount~-2~-1}", "0"},
        {"@@total{Amount~9~9}", "0"},
        {"@@total{Id~1~1}", "10"},
    });
    set_data({"Amount"}, {"1.25", "2.5"});
    expect_calls({{"@@total{Amount~1~1}", "3.75"}});
    set_data({"Amount"}, {});
    expect_calls({
        {"@@total{Amount~1~1}", "0"},
        {"@@total{Amount~1~0}", "0"},
        {"@@total{Amount~-5~-1}", "0"},
    });
}

TEST_F(LanguageTest, CountsAsTextsAndAsNumbers)
{
    // As text only "9" is above "5", since "10" starts with a lower character; as numbers 9 and 10
    // both are. The empty cell counts as 0 for count_val. Unknown operators match nothing, and a
    // missing column reads as empty in all three records.
    set_data({"Qty", "City"}, {"9\tPune", "10\tDelhi", "\tpune"});
    expect_calls({
        {"@@count{Qty~>~5}", "1"},
        {"@@count_val{Qty~>~5}", "2"},
        {"@@count_val{Qty~=~0}", "1"},
        {"@@count{Qty~=~}", "1"},
        {"@@count{City~=~PUNE}", "2"},
        {"@@count{City~<>~Pune}", "1"},
        {"@@count{City~=>~A}", "0"},
        {"@@count{City~ = ~Pune}", "0"},
        {"@@count{City~~Pune}", "0"},
        {"@@count{City}", "0"},
        {"@@count{City~<~E}", "1"},
        {"@@count{City~<=~delhi}", "1"},
        {"@@count{City~>=~delhi}", "3"},
        {"@@count_val{Qty~<~10}", "2"},
        {"@@count_val{Qty~<=~10}", "3"},
        {"@@count_val{Qty~>=~9.5}", "1"},
        {"@@count_val{Qty~<>~9}", "2"},
        {"@@count_val{Qty~=<~9}", "0"},
        {"@@count{Nope~=~}", "3"},
    });
}

TEST_F(LanguageTest, CountAllListsDistinctValues)
{
    // Spellings that differ in case share one entry under the first spelling met. The three
    // arguments go before the value, between value and count, and after the count.
    set_data({"Qty", "City"}, {"9\tPune", "10\tDelhi", "\tpune"});
    expect_calls({
        {"@@count_all{City~~: ~}", "Pune: 2|Delhi: 1"},
        {"@@count_all{City}", "Pune2|Delhi1"},
        {"@@count_all{City~<~>~}", "<Pune>2|<Delhi>1"},
        {"@@count_all{Qty~~=}", "9=1|10=1|=1"},
        {"@@count_all{Nope~~:}", ":3"},
        {"@@count_all{City~[~]~;}", "[Pune]2;|[Delhi]1;"},
    });
    set_data({"City"}, {});
    expect_calls({
        {"@@count_all{City}", ""},
        {"@@count{City~=~}", "0"},
        {"@@count_val{City~=~0}", "0"},
    });
}
