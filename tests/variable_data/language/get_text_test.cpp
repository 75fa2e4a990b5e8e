// Filling field texts: references between the field markers and the
// built-in tokens.

#include "language_fixture.h"
#include "shared/words.h"

using langtest::LanguageTest;

namespace {

class GetTextTest : public LanguageTest {
protected:
    GetTextTest() { set_data({"Name", "City"}, {"Smith\tLeeds", "Jones\tYork"}); }
};

}  // namespace

TEST_F(GetTextTest, DataFieldsByNameAndNumber)
{
    // The first "]" is paired with the nearest "[" before it. If there is none, the text up to and
    // including the "]" is dropped, which leaves " b Smith". "[[Name]]" becomes "[Smith]" and then
    // nothing, since an unknown name gives an empty text.
    expect_fills({
        {"Mr. [Name]", "Mr. Smith"},
        {"[City]", "Leeds"},
        {"[city]", "Leeds"},
        {"[CITY], [name]", "Leeds, Smith"},
        {"[Nmae]", ""},
        {"a ] b [Name]", " b Smith"},
        {"[]", ""},
        {"[ Name ]", ""},
        {"no markers", "no markers"},
        {"", ""},
        {"[Name", "[Name"},
        {"[[Name]]", ""},
        {"x [Name] y [City] z", "x Smith y Leeds z"},
    });

    set_data({"1", "2"}, {"Smith\tLeeds"});
    expect_fills({
        {"[1] [2]", "Smith Leeds"},
        {"[3]", ""},
    });
}

TEST_F(GetTextTest, RecordWithFewerFieldsOrNoRecordGivesEmptyFields)
{
    record = "Smith";
    expect_fills({{"[Name]/[City]", "Smith/"}});
    record.clear();
    ctx.konstant.set("Shop", "Acme");
    // Only the field is lost with the record; the constant and the token do not depend on it.
    expect_fills({{"[Name][Shop][$card]", "Acme0"}});
}

TEST_F(GetTextTest, OtherMarkers)
{
    ctx.v_start = "<<";
    ctx.v_end = ">>";
    expect_fills({
        {"<<Name>>", "Smith"},
        {"[Name]", "[Name]"},
        {"<<<Name>>", "<Smith"},
        {"a>>b<<City>>", "bLeeds"},
    });

    ctx.v_start = "%";
    ctx.v_end = "%";
    // With one marker for both ends, the first "%" is already an end without a start before it and
    // is dropped. The second then takes "Name" with it.
    expect_fills({{"%Name%", ""}});

    // Without a marker nothing is filled, and a text that holds the other
    // marker is reported.
    ctx.v_start = "";
    ctx.v_end = "]";
    expect_fills({{"[Name]", "[Name]"}, {"plain", "plain"}});
    EXPECT_EQ(ctx.error_lines.size(), 1);
    ctx.v_start = "[";
    ctx.v_end = "";
    expect_fills({{"[Name]", "[Name]"}});
    EXPECT_EQ(ctx.error_lines.size(), 2);
    ctx.v_start = "";
    expect_fills({{"[Name]", "[Name]"}});
    EXPECT_EQ(ctx.error_lines.size(), 2);
}

TEST_F(GetTextTest, LookupOrderVariablesTokensConstantsFields)
{
    ctx.konstant.set("City", "Constant City");
    expect_fills({{"[City]", "Constant City"}});
    ctx.vars.set("city", "Variable City");
    expect_fills({{"[City]", "Variable City"}});

    ctx.cv = 4;
    ctx.konstant.set("$card", "constant");
    expect_fills({{"[$card]", "4"}});
    ctx.vars.set("$CARD", "variable");
    expect_fills({{"[$card]", "variable"}});

    // A constant that looks like a token but is none.
    ctx.konstant.set("$shop", "Acme");
    expect_fills({{"[$shop]", "Acme"}});
}

TEST_F(GetTextTest, ValuesAreScannedAgainAndReferencesCanBeAssembled)
{
    set_data({"Name", "City", "Name2", "Note"}, {"Smith\tLeeds\tSecond\tsee [City]"});
    ctx.cv = 2;
    // The inner reference is done first and gives "[Name2]", which is then looked up. The value of
    // Note is scanned like the text around it.
    expect_fills({
        {"[Note]", "see Leeds"},
        {"[Name[$card]]", "Second"},
    });
    ctx.vars.set("Name", "X");
    expect_fills({{"[Name]", "X"}});
}

TEST_F(GetTextTest, SelfReferencingValueEndsAndIsReported)
{
    ctx.cv = 7;
    ctx.cr = 2;
    ctx.vars.set("a", "[a]");
    const QString out = fill("x[a]y");
    EXPECT_EQ(out, "x[a]y");
    ASSERT_EQ(ctx.error_lines.size(), 1);
    EXPECT_TRUE(ctx.error_lines[0].startsWith("Card 7 Line 3 : ")) << ctx.error_lines[0].toStdString();

    // A value that grows at every pass ends too.
    ctx.error_lines.clear();
    ctx.vars.set("b", "b[b]");
    const QString grown = fill("[b]");
    EXPECT_EQ(ctx.error_lines.size(), 1);
    // Each pass turns "[b]" into "b[b]", one character more, so the length of the result follows
    // the count of substitutions.
    EXPECT_LE(grown.size(), vd::language::kMaxSubstitutions * 2 + 10);

    // A value that grows fast ends on the work it has caused.
    ctx.error_lines.clear();
    ctx.vars.set("c", "[c]" + QString(1000, 'x'));
    const QString fast = fill("[c]");
    EXPECT_EQ(ctx.error_lines.size(), 1);
    // The margin of 1003 is the length of one value, "[c]" and 1000 letters: the text may pass the
    // bound by the last value put in.
    EXPECT_LE(fast.size(), vd::language::kMaxTextLength + 1003);

    // Two constants that name each other.
    ctx.error_lines.clear();
    ctx.konstant.set("p", "[q]");
    ctx.konstant.set("q", "[p]");
    fill("[p]");
    EXPECT_EQ(ctx.error_lines.size(), 1);
}

TEST_F(GetTextTest, NumberingTokens)
{
    ctx.m_digits = "3";
    ctx.page_no = 1;
    expect_fills({{"Page [$number]", "Page 001"}});
    ctx.page_no = 2;
    expect_fills({{"Page [$auto]", "Page 002"}});

    ctx.page_no = 5;
    ctx.m_digits = "1";
    // The page number persists from one fill to the next, so the order of these lines matters. It
    // goes from 5 to 6, then down twice to 4; the save line raises it to 5 and restores 4.
    // "[$number+10]" adds for display and leaves the 4 alone.
    expect_fills({
        {"[$+1][$number]", "6"},
        {"[$number]", "6"},
        {"[$-1][$-1][$number]", "4"},
        {"[$save][$+1][$number][$restore][$number]", "54"},
        {"[$number+10]", "14"},
        {"[$number-1]", "3"},
        {"[$number+]", "4"},
        {"[$NUMBER+2]", "6"},
        {"[$number]", "4"},
    });

    ctx.m_skip = "10";
    ctx.page_no = 1;
    // The end number is the page number plus the skip less one: 1 + 10 - 1 = 10. After "[$skip]"
    // the range is 11 to 20, and "[$skip-]" returns to 1.
    expect_fills({{"[$number]-[$enumber]", "1-10"}, {"[$skip][$auto]-[$eauto]", "11-20"}, {"[$skip-][$number]", "1"}});

    ctx.m_prefix_text = "No. ";
    ctx.m_skip = "1";
    ctx.m_digits = "4";
    ctx.page_no = 7;
    expect_fills({{"[$number]", "No. 0007"}, {"[$prefix]|[$suffix]", "No. |"}});
    ctx.m_of_pages = true;
    ctx.m_pg_qty = "500";
    // With m_of_pages set the number is not padded to four digits, and a blank follows the
    // quantity even when the suffix is empty.
    expect_fills({{"[$number]", "No. 7 of 500 "}, {"[$enumber]", "No. 7 of 500 "}});
    ctx.m_suffix_text = "!";
    expect_fills({{"[$number]", "No. 7 of 500 !"}});
}

TEST_F(GetTextTest, NumberingStaysInsideTheWholeNumberRange)
{
    // A step too large for a whole number keeps the numbering at the end of
    // the range instead of wrapping round to the other sign.
    ctx.m_skip = "99999999999999999999";
    // The second line starts from the upper end of the range, where the first has left the page
    // number.
    expect_fills({
        {"[$skip][$+1][$number]", "9223372036854775807"},
        {"[$skip-][$skip-][$-1][$number]", "-9223372036854775808"},
    });
    ctx.m_skip = "1";
    ctx.m_start = "TR";
    ctx.m_rows = "-99999999999999999999";
    ctx.m_cols = "-99999999999999999999";
    ctx.shr = 5;
    ctx.shc = 5;
    // With the start "TR" both row and column are counted back from m_rows and m_cols, so the
    // subtraction here would pass the lower end of the range.
    expect_fills({{"[$row]|[$col]", "-9223372036854775808|-9223372036854775808"}});
}

TEST_F(GetTextTest, RomanNumbering)
{
    ctx.m_digits = "r";
    ctx.m_of_pages = true;
    ctx.m_pg_qty = "12";
    ctx.m_suffix_text = "S";
    ctx.page_no = 4;
    expect_fills({{"[$number]", "iv of xii S"}});
    ctx.m_digits = "R";
    ctx.m_of_pages = false;
    ctx.m_prefix_text = "P";
    expect_fills({{"[$number]", "PIVS"}, {"[$number+5]", "PIXS"}});
    EXPECT_EQ(fill("[$number]"), "P" + Module1::roman(4, "R") + "S");
    // The end number has no Roman form: the digit count is 0.
    ctx.m_skip = "1";
    expect_fills({{"[$enumber]", "P4S"}});
}

TEST_F(GetTextTest, CounterTokens)
{
    // The counter keeps its value between fills, so each line builds on the one before. A fraction
    // is cut: 4 and "+2.9" give 6. "=" with nothing after it sets 0.
    expect_fills({
        {"[$counter]", "0"},
        {"[$counter=5]", "5"},
        {"[$counter+1]", "6"},
        {"[$counter]", "6"},
        {"[$counter-2]", "4"},
        {"[$COUNTER+2.9]", "6"},
        {"[$counter=]", "0"},
    });
    EXPECT_EQ(ctx.counter, 0);
}

TEST_F(GetTextTest, CardSheetAndPlaceTokens)
{
    ctx.cv = 3;
    ctx.sheet_no = 2;
    expect_fills({{"[$card]/[$page]/[$PAGE]", "3/2/2"}});
    // Two sheet numbers share one leaf, the odd one being its front: sheets 3 and 4 are both leaf
    // 2.
    const std::pair<int, const char*> sheets[] = {{1, "1 Front"}, {2, "1 Back"}, {3, "2 Front"}, {4, "2 Back"}};
    for (const auto& [sheet, text] : sheets) {
        ctx.sheet_no = sheet;
        EXPECT_EQ(fill("[$pagefb]"), text);
    }

    ctx.m_cols = "3";
    ctx.m_rows = "2";
    struct Place {
        const char* start;
        int shr, shc;
        const char* out;
    };
    // shr counts from the bottom and shc from the left. A start at the top gives the row as m_rows
    // - shr + 1, and one at the right gives the column as m_cols - shc + 1. "TL" with 1 and 3 is
    // therefore row 2 - 1 + 1 = 2, column 3.
    const Place places[] = {
        {"TL", 2, 1, "1,1"}, {"TR", 2, 3, "1,1"}, {"BL", 1, 1, "1,1"}, {"BR", 1, 3, "1,1"},
        {"TL", 1, 3, "2,3"}, {"BR", 2, 1, "2,3"}, {"tl", 2, 2, "1,2"},
    };
    for (const Place& p : places) {
        ctx.m_start = p.start;
        ctx.shr = p.shr;
        ctx.shc = p.shc;
        SCOPED_TRACE(p.start);
        EXPECT_EQ(fill("[$row],[$col]"), p.out);
    }
}

TEST_F(GetTextTest, FileAndStackTokens)
{
    ctx.template_file = "/jobs/a/template.pdf";
    ctx.pdf_out = "/jobs/a/template_variable.pdf";
    expect_fills({{"[$infile]|[$outfile]|[$datafile]", "template.pdf|template_variable.pdf|"}});
    ctx.data_file = "/data/list.txt";
    expect_fills({{"[$datafile]", "list.txt"}});

    ctx.stack_number = "A2";
    ctx.cv = 2;
    expect_fills({{"[$stack]", "A2"}});
    ctx.stack_number.clear();
    expect_fills({{"[$stack]", ""}});
}

TEST_F(GetTextTest, AllFields)
{
    set_data({"Name", "Phone", "City"}, {"Smith\t555\tLeeds"});
    expect_fills({
        {"[$all]", "Smith|555|Leeds"},
        {"[$all-$phone]", "Smith|Leeds"},
        {"[$ALL-$Phone-$city]", "Smith"},
        {"[$all-$nothing]", "Smith|555|Leeds"},
        // "$all" followed at once by "-$" is the token, even with no name after it.
        {"[$all-$]", "Smith|555|Leeds"},
        {"[$ALL-$]", "Smith|555|Leeds"},
    });
    record.clear();
    // The number of fields comes from the names and not from the record, so three empty fields
    // leave two bars.
    expect_fills({{"[$all]", "||"}});

    set_data({"$all", "Name"}, {"x\tSmith"});
    // The token wins over the field of the same name, and the joined text leaves that field out.
    expect_fills({{"[$all]", "Smith"}});
}

TEST_F(GetTextTest, ResetEmptiesTheUniqueList)
{
    ctx.u_array = {"1", "2"};
    expect_fills({{"a[$reset]b", "ab"}});
    EXPECT_TRUE(ctx.u_array.isEmpty());
}

TEST_F(GetTextTest, FillEvaluatesCallsAfterReferences)
{
    set_data({"Name", "Qty"}, {"smith\t3"});
    EXPECT_EQ(lang.fill("@@upper{[Name]} x@@sum{[Qty]~2}", record), "SMITH x5");
    // A "~" from the data adds an argument.
    set_data({"Name"}, {"a~b"});
    // left receives "a", "b" and "1", reads its count from "b" as 0 and gives nothing, while upper
    // takes the argument text whole.
    EXPECT_EQ(lang.fill("@@upper{[Name]}|@@left{[Name]~1}", record), "A~B|");
}

TEST(NameMapTest, NamesCompareIgnoringLetterCase)
{
    vd::NameMap map;
    map.set("Name", "A");
    map.set("NAME", "B");
    ASSERT_EQ(map.size(), 1u);
    ASSERT_NE(map.find(u"name"), nullptr);
    EXPECT_EQ(*map.find(u"name"), "B");
    // Setting a name again in another letter case replaces the value but keeps the first spelling.
    EXPECT_EQ(map.entries()[0].first, "Name");
    // Apart from letter case the whole name must agree: neither a shorter name nor one with a
    // trailing blank is found.
    EXPECT_EQ(map.find(u"Nam"), nullptr);
    EXPECT_EQ(map.find(u"Name "), nullptr);
}
