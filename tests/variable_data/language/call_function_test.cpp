// Function calls in field texts: the evaluation order, malformed calls and
// the functions of the function table, as tables of text in and text out.

#include <QDate>

#include "language_fixture.h"
#include "shared/words.h"

using langtest::LanguageTest;

// A pass takes the first "}" and the nearest "@@" before it, so an inner call is done before the
// call around it. "@@sum{@@mul{2~3}~1}" becomes "@@sum{6~1}" and then "7". Names match in any
// letter case.
TEST_F(LanguageTest, CallsAreFoundInnermostFirstAndLeftToRight)
{
    expect_calls({
        {"@@upper{abc}", "ABC"},
        {"@@UPPER{abc}", "ABC"},
        {"@@Upper{abc}", "ABC"},
        {"@@upper{@@left{abcdef~3}}", "ABC"},
        {"@@left{@@upper{abc}~2}", "AB"},
        {"@@upper{a} and @@lower{B}", "A and b"},
        {"@@upper{a~b}", "A~B"},
        {"@@sum{@@mul{2~3}~1}", "7"},
        {"x @@upper{@@lower{@@upper{deep}}} y", "x DEEP y"},
        {"", ""},
        {"no calls here", "no calls here"},
        {"@@SuM{1~2}", "3"},
        {"@@FORMAT{7~2~0~}", "07"},
        {"@@IF{a=A~y~n}", "y"},
        {"@@No_Space{a b}", "ab"},
        {"@@In_Words_Upper{0}", "ZERO"},
        {"text with } only", "text with } only"},
    });
}

// In "x}@@upper{abc}" the first "}" has no "@@" before it, and in "@@upper{x@@y}" the nearest "@@"
// has no brace after its name. Evaluation ends at such a place, even if a well-formed call
// follows.
TEST_F(LanguageTest, MalformedCallsAndUnknownNamesStayAsWritten)
{
    expect_calls({
        {"@@upper{abc", "@@upper{abc"},
        {"x}@@upper{abc}", "x}@@upper{abc}"},
        {"@@foo{x} @@upper{y}", "@@foo{x} @@upper{y}"},
        {"@@upper{y} @@foo{x}", "Y @@foo{x}"},
        {"@@upper {x}", "@@upper {x}"},
        {"@@ upper{x}", "@@ upper{x}"},
        {"@@{x}", "@@{x}"},
        {"@@upper{x@@y}", "@@upper{x@@y}"},
        {"@@upper}", "@@upper}"},
        {"@@randomd{6~u}", "@@randomd{6~u}"},
        // The unknown call stops the evaluation: calls after it stay.
        {"@@lower{A} @@nope{1} @@upper{b}", "a @@nope{1} @@upper{b}"},
    });
}

// A value is put back into the text before the next search, so it can build or close a call.
// Character 64 is "@", which makes "@@upper{x}" of the first text; character 125 is "}", which
// closes the open "@@upper{a". In "@@@upper{x}" the two signs nearest the name count, and the
// first stays as text.
TEST_F(LanguageTest, ValuesAreScannedAgainFromTheStart)
{
    expect_calls({
        {"@@chr{64}@upper{x}", "X"},
        {"@@@upper{x}", "@X"},
        // A value that closes a call of the text around it.
        {"@@upper{a@@chr{125} b", "A b"},
    });
}

TEST_F(LanguageTest, ArgumentsAreDividedAtTildeWithoutEscape)
{
    // The mid case has an empty start, which acts as 1 and gives "abc". In the field case the
    // empty second argument is the separator and "b" is the field number, read as 0, so no field
    // is found.
    expect_calls({
        // A "~" from a data value adds an argument: the count is 0.
        {"@@left{a~b~1}", ""},
        {"@@mid{abcdef~~3}", "abc"},
        {"@@field{a~~b~2}", ""},
    });
}

TEST_F(LanguageTest, TextFunctions)
{
    // Counts lose their fraction, and a missing or negative one gives an empty text; a start below
    // 1 is raised to 1. asc_hex returns a decimal number ("€" gives 8364), while hex gives at
    // least four hexadecimal digits. chr{55296} is a surrogate, no character by itself, and gives
    // nothing. With an empty separator the whole text is field 1. replace ignores letter case,
    // deletes when its third argument is empty and changes nothing when that is absent.
    expect_calls({
        {"@@right{abcdef~2}", "ef"},
        {"@@right{abc~9}", "abc"},
        {"@@right{abc~0}", ""},
        {"@@right{abc}", ""},
        {"@@right{abc~-2}", ""},
        {"@@left{abcdef~2}", "ab"},
        {"@@left{abc~9}", "abc"},
        {"@@left{abc}", ""},
        {"@@left{abcdef~2.9}", "ab"},
        {"@@left{abcdef~-1}", ""},
        {"@@mid{abcdef~2~3}", "bcd"},
        {"@@mid{abcdef~2}", ""},
        {"@@mid{abcdef~5~10}", "ef"},
        {"@@mid{abcdef~9~2}", ""},
        {"@@mid{abcdef~0~2}", "ab"},
        {"@@mid{abcdef~2.7~2.2}", "bc"},
        {"@@upper{ab~cd}", "AB~CD"},
        {"@@upper{straße}", "STRASSE"},
        {"@@lower{ÄBC}", "äbc"},
        {"@@title{the quick fox}", "The Quick Fox"},
        {"@@title{o'neil and jean-luc}", "O'neil And Jean-Luc"},
        {"@@title{}", ""},
        {"@@chr{65}", "A"},
        {"@@chr{65.7}", "A"},
        {"@@chr{8364}", "€"},
        {"@@chr{128512}", "😀"},
        {"@@chr{}", ""},
        {"@@chr{-5}", ""},
        {"@@chr{55296}", ""},
        {"@@chr{99999999}", ""},
        {"@@chr_hex{41}", "A"},
        {"@@chr_hex{041}", "A"},
        {"@@chr_hex{4a}", "J"},
        {"@@chr_hex{20AC}", "€"},
        {"@@chr_hex{}", ""},
        {"@@chr_hex{12345}", ""},
        {"@@chr_hex{4G}", ""},
        {"@@asc_hex{A}", "65"},
        {"@@asc_hex{AB}", "65"},
        {"@@asc_hex{€}", "8364"},
        {"@@asc_hex{😀}", "128512"},
        {"@@asc_hex{}", ""},
        {"@@hex{A}", "0041"},
        {"@@hex{€}", "20AC"},
        {"@@hex{😀}", "1F600"},
        {"@@hex{}", ""},
        {"@@trim{  a b  }", "a b"},
        {"@@ltrim{  a b  }", "a b  "},
        {"@@rtrim{  a b  }", "  a b"},
        {"@@trim{\t a \t}", "a"},
        {"@@single_space{a    b  c}", "a b c"},
        {"@@single_space{  a}", " a"},
        {"@@single_space{a \t  b}", "a \t b"},
        {"@@no_space{a b c}", "abc"},
        {"@@no_space{a\tb}", "a\tb"},
        {"@@field{a,b,c~,~2}", "b"},
        {"@@field{a,b,c~,~1}", "a"},
        {"@@field{a,b,c~,~3}", "c"},
        {"@@field{a,b,c~,~5}", ""},
        {"@@field{a--b~--~2}", "b"},
        {"@@field{a,b~,~0}", ""},
        {"@@field{a,b~~1}", "a,b"},
        {"@@field{a,b~~2}", ""},
        {"@@field{,x~,~1}", ""},
        {"@@replace{Apple~a~o}", "opple"},
        {"@@replace{banana~an~AN}", "bANANa"},
        {"@@replace{banana~AN~x~ignored}", "bxxa"},
        {"@@replace{banana~a~}", "bnn"},
        {"@@replace{banana~a}", "banana"},
        {"@@replace{banana~~x}", "banana"},
    });
}

// A QString holds the emoji as two UTF-16 units. Counting units would make "😀ab~2" return the
// emoji alone and "ab😀~1" return half of it.
TEST_F(LanguageTest, TextFunctionsCountCharactersNotCodeUnits)
{
    expect_calls({
        {"@@left{😀ab~2}", "😀a"},
        {"@@right{ab😀~1}", "😀"},
        {"@@mid{a😀bc~2~2}", "😀b"},
    });
}

TEST_F(LanguageTest, SharedWordsAndDatePassThrough)
{
    expect_calls({
        {"@@in_words_upper{0}", "ZERO"},
        {"@@in_words{abc}", "Zero"},
        {"@@in_words_lower{0}", "zero"},
        {"@@reverse_text{abc}", "cba"},
        // What a reader sees as one character stays one, and in its order.
        {"@@reverse_text{கொடி}", "டிகொ"},
        {"@@reverse_text{கொம்பு}", "பும்கொ"},
        {"@@reverse_text{नमस्ते}", "स्तेमन"},
        {"@@reverse_text{കേരളത്തിൽ}", "ൽത്തിളരകേ"},
        {"@@reverse_text{x🇮🇳y}", "y🇮🇳x"},
        {"@@reverse_text{e\u0301t\u00e9}", "\u00e9te\u0301"},
    });
    // The whole argument text goes to the shared module, "~" included.
    EXPECT_EQ(call("@@in_words{1234567}"), Module1::in_words("1234567", "Title"));
    EXPECT_EQ(call("@@in_words_upper{21}"), Module1::in_words("21", "Upper"));
    EXPECT_EQ(call("@@in_digits{3.14}"), Module1::in_digits("3.14", "Title"));
    EXPECT_EQ(call("@@in_digits_lower{42}"), Module1::in_digits("42", "Lower"));
    EXPECT_EQ(call("@@in_digits_upper{1,000}"), Module1::in_digits("1,000", "Upper"));
    EXPECT_EQ(call("@@in_words{12~x}"), Module1::in_words("12~x", "Title"));
    // Numbers of 18 and 19 digits, digit for digit.
    const QString nine = "Ninety Nine Crores Ninety Nine Lakhs Ninety Nine Thousand Nine Hundred Ninety Nine";
    // A double would round this number up to 10^18. The words are built from groups of nine
    // digits, here 999999999 twice, parted by "Billion".
    EXPECT_EQ(call("@@in_words{999999999999999999}"), nine + " Billion " + nine);
    EXPECT_EQ(call("@@in_words_upper{9223372036854775807}"),
              "NINE BILLION TWENTY TWO CRORES THIRTY THREE LAKHS SEVENTY TWO THOUSAND THIRTY SIX BILLION EIGHTY FIVE "
              "CRORES FORTY SEVEN LAKHS SEVENTY FIVE THOUSAND EIGHT HUNDRED SEVEN");
    EXPECT_EQ(call("@@in_words_lower{-9223372036854775807.5}"),
              "minus nine billion twenty two crores thirty three lakhs seventy two thousand thirty six billion eighty "
              "five crores forty seven lakhs seventy five thousand eight hundred seven point five zero");

    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(call("@@date{}"), today);
    EXPECT_EQ(call("@@date{anything}"), today);
    EXPECT_EQ(call("@@DATE{~~}"), today);
}

TEST_F(LanguageTest, ArithmeticFunctions)
{
    // An argument that is no number counts as 0. Results show up to 15 significant digits, which
    // hides the binary error of 0.1 + 0.2. mod cuts both numbers to whole ones first: 17.9 and 5.9
    // give 17 mod 5 = 2, and 0.5 becomes a divisor of 0, for which the result is 0. The lowest
    // 64-bit number modulo -1 needs its own answer, since the C++ operator is undefined there. min
    // and max compare numbers but return the argument as written, the first among equals.
    expect_calls({
        {"@@sum{1~2~3}", "6"},
        {"@@sum{1.5~2.5}", "4"},
        {"@@sum{5}", "5"},
        {"@@sum{2~x}", "2"},
        {"@@sum{}", "0"},
        {"@@sum{0.1~0.2}", "0.3"},
        {"@@sum{-1.25~0.5}", "-0.75"},
        {"@@sum{.5~.25}", "0.75"},
        {"@@sum{12abc~3}", "15"},
        {"@@mul{2~3~4}", "24"},
        {"@@mul{2~x}", "0"},
        {"@@mul{}", "0"},
        {"@@mul{-2~3}", "-6"},
        {"@@div{100~4~5}", "5"},
        {"@@div{10~4}", "2.5"},
        {"@@div{9}", "9"},
        {"@@div{1~3}", "0.333333333333333"},
        {"@@div{1~0}", "INF"},
        {"@@div{-1~0}", "-INF"},
        {"@@div{0~0}", "NAN"},
        {"@@mod{17~5}", "2"},
        {"@@mod{17.9~5.9}", "2"},
        {"@@mod{17~0}", "0"},
        {"@@mod{17~0.5}", "0"},
        {"@@mod{17~5~3}", "2"},
        {"@@mod{-7~3}", "-1"},
        {"@@mod{7~-3}", "1"},
        {"@@mod{7}", "0"},
        {"@@mod{-9223372036854775808~-1}", "0"},
        {"@@abs{-2.5}", "2.5"},
        {"@@abs{7}", "7"},
        {"@@abs{-5~8}", "5"},
        {"@@abs{}", "0"},
        {"@@min{10~02~3}", "02"},
        {"@@max{10~02~3}", "10"},
        {"@@max{2~2.0}", "2"},
        {"@@min{2.0~2}", "2.0"},
        {"@@min{5~abc}", "abc"},
        {"@@max{-5~abc}", "abc"},
        {"@@min{ 7 ~ 3 }", " 3 "},
        {"@@min{}", ""},
        {"@@sum{12345678901234~1}", "12345678901235"},
        {"@@mul{1e3~2}", "2"},
    });
}

TEST_F(LanguageTest, IfFunction)
{
    // The two sides are compared as texts, so 99>100 holds because "9" sorts after "1". Blanks
    // around the sides are dropped, but those in the chosen result stay. Without a third argument
    // a false condition gives an empty text. Calls in both branches are evaluated before "if"
    // runs, since inner calls go first; the condition merely picks one of the finished values.
    expect_calls({
        {"@@if{a=A~yes~no}", "yes"},
        {"@@if{a<>A~yes~no}", "no"},
        {"@@if{b=A^B~1~0}", "0"},
        {"@@if{99>100~big~small}", "big"},
        {"@@if{5 => 3~x~y}", "x"},
        {"@@if{5>=3~x~y}", "x"},
        {"@@if{3=<5~x~y}", "x"},
        {"@@if{3<=5~x~y}", "x"},
        {"@@if{5<3~x~y}", "y"},
        {"@@if{a=a~ yes ~no}", " yes "},
        {"@@if{a=b~yes}", ""},
        {"@@if{a=a~yes~no~ignored}", "yes"},
        {"@@if{@@upper{a}=A~@@sum{1~2}~@@sum{3~4}}", "3"},
        {"@@if{ x = x ~t~f}", "t"},
        {"@@if{abc=ABC~same~}", "same"},
        {"@@if{=~empty~}", "empty"},
        // The right side ends at the next occurrence of the operator.
        {"@@if{a=a=b~t~f}", "t"},
    });
}

TEST_F(LanguageTest, IfWithoutOperatorStopsAndIsReported)
{
    ctx.cv = 3;
    ctx.cr = 1;
    // The refused call stays in the text and evaluation ends there: the call before it is done,
    // the one after it is not.
    EXPECT_EQ(call("@@upper{a} @@if{abc~t~f} @@upper{b}"), "A @@if{abc~t~f} @@upper{b}");
    ASSERT_EQ(ctx.error_lines.size(), 1);
    EXPECT_TRUE(ctx.error_lines[0].startsWith("Card 3 Line 2 : ")) << ctx.error_lines[0].toStdString();
}

TEST_F(LanguageTest, IfAndFilterSeekOperatorsInTheirOwnOrders)
{
    // "=>" comes first for "if", "<=" first for the If cell.
    EXPECT_EQ(call("@@if{d=>c<=a~true~false}"), "true");
    // With "<=" sought first the sides are "d=>c" and "a", and "d" sorts after "a", so the result
    // is false. With "=>" first, "d" is compared with "c<=a", which holds.
    EXPECT_FALSE(filter("d=>c<=a"));
    // The If cell knows lists, "if" does not.
    EXPECT_EQ(call("@@if{b=A^B~true~false}"), "false");
    EXPECT_TRUE(filter("b=A^B"));
}

TEST_F(LanguageTest, FormatFunction)
{
    // The arguments are the number, the least count of whole digits, the count of decimals and the
    // mode. "r" or "R" rounds; anything else, even " r", cuts. Rounding follows the decimal
    // digits: 2.675 gives 2.68 although its binary value lies slightly below. A carry can add a
    // digit, as when 9.999 becomes 10.00. Whole digits beyond the least count are kept, and
    // negative counts act as 0.
    expect_calls({
        {"@@format{12~3~2~}", "012.00"},
        {"@@format{3.14159~2~3~x}", "03.141"},
        {"@@format{3.14159~2~3~r}", "03.142"},
        {"@@format{3.14159~2~3~R}", "03.142"},
        {"@@format{-3.14159~2~3~x}", "-03.141"},
        {"@@format{-3.14159~2~3~r}", "-03.142"},
        {"@@format{2.7~1~0~r}", "3"},
        {"@@format{-2.7~1~0~r}", "-3"},
        {"@@format{2.7~1~0~x}", "2"},
        {"@@format{1234.5~2~1~r}", "1234.5"},
        {"@@format{7~2~0~x}", "07"},
        {"@@format{-0.5~1~2~x}", "-0.50"},
        {"@@format{2.7~1~0~ r}", "2"},
        {"@@format{2.7~1~0}", "2"},
        {"@@format{9.999~1~2~r}", "10.00"},
        {"@@format{99.5~1~0~r}", "100"},
        {"@@format{2.675~1~2~r}", "2.68"},
        {"@@format{0.125~1~2~r}", "0.13"},
        {"@@format{0.5~0~2~x}", "0.50"},
        {"@@format{x~2~1~}", "00.0"},
        {"@@format{}", "0"},
        {"@@format{1.5~-3~-2~r}", "2"},
        {"@@format{0.0000001~1~9~x}", "0.000000100"},
        {"@@format{1e-7~1~2~x}", "1.00"},
        {"@@format{123456789012345678~1~2~}", "123456789012345680.00"},
    });
}

TEST_F(LanguageTest, NumbersReadAsTheirLeadingNumber)
{
    // Reading skips a leading blank and stops at the first character that cannot continue the
    // number, so "1,5" is 1 and the sum is 2. A sign or point without a digit gives 0.
    expect_calls({
        {"@@sum{12.5 apples~1}", "13.5"},
        {"@@sum{ 4~1}", "5"},
        {"@@sum{-~1}", "1"},
        {"@@sum{.~1}", "1"},
        {"@@sum{12.~1}", "13"},
        {"@@sum{+3~1}", "4"},
        {"@@sum{1,5~1}", "2"},
        {"@@sum{99999999999999999999~1}", "100000000000000000000"},
    });
}

TEST_F(LanguageTest, EvaluationStopsAtTheBoundOfCallsAndIsReported)
{
    using vd::language::kMaxFunctionPasses;
    ctx.cv = 2;
    ctx.cr = 4;
    // One call more than the bound allows, nested: the innermost are done.
    const QString nested = QString("@@upper{").repeated(kMaxFunctionPasses + 1) + "a" +
                           QString("}").repeated(kMaxFunctionPasses + 1);
    // Each pass removes one level from the inside, so when the passes are used up the outermost
    // call is left, already holding "A".
    EXPECT_EQ(lang.call_function(nested), "@@upper{A}");
    ASSERT_EQ(ctx.error_lines.size(), 1);
    EXPECT_TRUE(ctx.error_lines[0].startsWith("Card 2 Line 5 : ")) << ctx.error_lines[0].toStdString();

    // At the bound nothing is reported.
    ctx.error_lines.clear();
    const QString at_bound =
        QString("@@upper{").repeated(kMaxFunctionPasses) + "a" + QString("}").repeated(kMaxFunctionPasses);
    EXPECT_EQ(lang.call_function(at_bound), "A");
    EXPECT_TRUE(ctx.error_lines.isEmpty());

    // Many calls side by side end too, left to right, with one report.
    const QString flat = QString("@@upper{a}").repeated(kMaxFunctionPasses + 1);
    const QString out = lang.call_function(flat);
    EXPECT_TRUE(out.startsWith("AAAA"));
    EXPECT_TRUE(out.endsWith("@@upper{a}"));
    EXPECT_EQ(ctx.error_lines.size(), 1);
}

TEST_F(LanguageTest, ReplaceThatWouldGrowWithoutBoundIsRefused)
{
    // Replacing each of the 2000 letters by 1000 would build 2,000,000 characters. The call gives
    // its first argument back unchanged instead, with a single report.
    const QString text = "@@replace{" + QString(2000, 'a') + "~a~" + QString(1000, 'b') + "}";
    EXPECT_EQ(lang.call_function(text), QString(2000, 'a'));
    EXPECT_EQ(ctx.error_lines.size(), 1);
}

TEST_F(LanguageTest, OneFunctionIsCalledByItsNameOnItsArguments)
{
    // The result is an optional so that a caller can tell a call that gave no value from one whose
    // value is an empty text. The name is passed without "@@" and brace.
    EXPECT_EQ(lang.call_one(u"UPPER", u"abc"), std::optional<QString>("ABC"));
    EXPECT_EQ(lang.call_one(u"mid", u"abcdef~2~3"), std::optional<QString>("bcd"));
    EXPECT_EQ(lang.call_one(u"chr_hex", u"4a"), std::optional<QString>("J"));
    // The argument text is taken whole: braces and "@@" in it are not calls.
    EXPECT_EQ(lang.call_one(u"upper", u"@@lower{X}"), std::optional<QString>("@@LOWER{X}"));
    // Names outside the table, and calls without a value, give none.
    EXPECT_EQ(lang.call_one(u"foo", u"x"), std::nullopt);
    EXPECT_EQ(lang.call_one(u"upper{", u"x"), std::nullopt);
    EXPECT_EQ(lang.call_one(u"if", u"no operator~a~b"), std::nullopt);
}
