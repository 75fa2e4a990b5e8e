// The earlier function forms as tables of text in and text out: every
// function of both tables, the table-order passes that decide how nested
// calls come out, and the calls that cannot be evaluated, which stay.

#include <gtest/gtest.h>

#include <QString>

#include <random>

#include "earlier/function_forms.h"
#include "shared/words.h"
#include "support/qstring_print.h"

namespace {

struct Case {
    const char* in;
    const char* out;
};

class FunctionForms : public ::testing::Test {
protected:
    FunctionForms() { ctx.randomizer = &rng; }

    QString brace(const QString& text) { return earlier::call_function2(ctx, text); }
    QString paren(const QString& text) { return earlier::call_function1(ctx, text); }

    void expect_brace(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.in);
            EXPECT_EQ(brace(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
        }
    }
    void expect_paren(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.in);
            EXPECT_EQ(paren(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
        }
    }

    std::mt19937_64 rng{7};
    vd::RunContext ctx;
};

}  // namespace

TEST_F(FunctionForms, EveryBraceFunction)
{
    expect_brace({
        {"@@chr{65}", "A"},
        {"@@CHR{65}", "A"},
        {"@@chr_hex{4a}", "J"},
        {"@@chr_hex{004A}", "J"},
        {"@@asc_hex{J}", "74"},
        {"@@hex{J}", "004A"},
        {"@@in_words{21}", "Twenty One"},
        {"@@trim{ a b }", "a b"},
        {"@@ltrim{ a b }", "a b "},
        {"@@rtrim{ a b }", " a b"},
        {"@@single_space{a   b  c}", "a b c"},
        {"@@reverse_text{abc}", "cba"},
        {"@@reverse_text{கொம்பு}", "பும்கொ"},
        {"@@reverse_text{नमस्ते}", "स्तेमन"},
        {"@@reverse_text{കേരളത്തിൽ}", "ൽത്തിളരകേ"},
        {"@@no_space{ a b }", "ab"},
        {"@@in_words_upper{21}", "TWENTY ONE"},
        {"@@in_words_lower{21}", "twenty one"},
        {"@@in_digits{3.14}", "Three Point One Four"},
        {"@@in_digits_upper{0}", "ZERO"},
        {"@@in_digits_lower{21}", "two one"},
        {"@@mid{abcdef~2~3}", "bcd"},
        {"@@left{abcdef~2}", "ab"},
        {"@@right{abcdef~2}", "ef"},
        {"@@field{a,b,c~,~2}", "b"},
        {"@@upper{abc}", "ABC"},
        {"@@lower{ABC}", "abc"},
        {"@@title{big red box}", "Big Red Box"},
        {"@@replace{Banana~A~o}", "Bonono"},
        {"@@if{ Yes = yes ~on~off}", "on"},
        {"@@if{10>9~on~off}", "off"},
        {"@@if{b>A~on~off}", "on"},
        {"@@if{a=b~on~off}", "off"},
        {"@@spell{ab~1}", "ba"},
        {"@@spell{ab~0}", "ba"},
        {"@@spell{ab~2}", "ab"},
        {"@@spell{abc~-1}", "abc"},
        {"@@spell{a~3}", "a"},
        {"@@sum{1.2~2~3}", "003"},
        {"@@sum{1.5~2~0}", "3.5"},
        {"@@sum{4}", "0000"},
        {"@@sum{-2.5~3}", "-003"},
        {"@@sum{2.5~0.5}", "3"},
        {"@@mul{2~3~0}", "6"},
        {"@@mul{5}", "00001"},
        {"@@mod{7~3}", "1"},
        {"@@mod{-7~3}", "-1"},
        {"@@mod{7~2.5}", "1"},
        {"@@mod{7~0}", "0"},
        {"@@min{5~ 3~3}", " 3"},
        {"@@max{007~7~2}", "007"},
    });
    EXPECT_EQ(brace("@@date{x}"), Module1::current_date_string());
    EXPECT_TRUE(ctx.error_lines.isEmpty());
}

TEST_F(FunctionForms, EveryParenthesisFunction)
{
    expect_paren({
        {"@@chr(65)", "A"},
        {"@@chr_hex(4A)", "J"},
        {"@@asc_hex(J)", "74"},
        {"@@hex(J)", "004A"},
        {"@@in_words(21)", "Twenty One"},
        {"@@trim( ab )", "ab"},
        {"@@ltrim( ab )", "ab "},
        {"@@rtrim( ab )", " ab"},
        {"@@single_space(a   b)", "a b"},
        {"@@no_space( a b )", "ab"},
        {"@@in_words_upper(21)", "TWENTY ONE"},
        {"@@in_words_lower(21)", "twenty one"},
        {"@@in_digits(21)", "Two One"},
        {"@@in_digits_upper(21)", "TWO ONE"},
        {"@@in_digits_lower(21)", "two one"},
        {"@@mid(abcdef~2~3)", "bcd"},
        {"@@field(a-b-c~-~3)", "c"},
        {"@@upper(abc)", "ABC"},
        {"@@lower(ABC)", "abc"},
        {"@@title(big box)", "Big Box"},
        {"@@replace(Banana~a~o)", "Bonono"},
        {"@@if(a=A~same~other)", "same"},
        {"@@if(b>a~after~before)", "after"},
        // The argument ends at the first ")".
        {"@@upper(f(x))", "F(X)"},
        // Not in this table, or of the other form: they stay.
        {"@@chr{65}", "@@chr{65}"},
        {"@@left(abc~1)", "@@left(abc~1)"},
        {"@@sum(1~2~0)", "@@sum(1~2~0)"},
        {"@@date(x)", "@@date(x)"},
        {"@@reverse_text(ab)", "@@reverse_text(ab)"},
    });
}

// Numbers of 18 and 19 digits in words, digit for digit, in both forms.
TEST_F(FunctionForms, LongNumbersInWordsAreExact)
{
    const QString nine = "Ninety Nine Crores Ninety Nine Lakhs Ninety Nine Thousand Nine Hundred Ninety Nine";
    const QString top = "Nine Billion Twenty Two Crores Thirty Three Lakhs Seventy Two Thousand Thirty Six Billion "
                        "Eighty Five Crores Forty Seven Lakhs Seventy Five Thousand Eight Hundred Seven";
    for (const QString& form : {QStringLiteral("{}"), QStringLiteral("()")}) {
        const auto call = [&](const char* name, const char* number) {
            const QString text = QStringLiteral("@@") + name + form[0] + number + form[1];
            return form[0] == u'{' ? brace(text) : paren(text);
        };
        SCOPED_TRACE(form.toStdString());
        EXPECT_EQ(call("in_words", "999999999999999999"), nine + " Billion " + nine);
        EXPECT_EQ(call("in_words", "9223372036854775807"), top);
        EXPECT_EQ(call("in_words_upper", "9223372036854775807"), top.toUpper());
        EXPECT_EQ(call("in_words_lower", "999999999999999999"), (nine + " Billion " + nine).toLower());
    }
    EXPECT_TRUE(ctx.error_lines.isEmpty());
}

TEST_F(FunctionForms, NestedCallsComeOutInTableOrder)
{
    expect_brace({
        // The inner function stands earlier in the table: inside-out.
        {"@@upper{@@trim{ ab }}", "AB"},
        // The outer one stands earlier: its argument ends at the inner "}".
        {"@@trim{@@upper{ ab }}", " AB"},
        // One call of a function per pass; the second waits for the next.
        {"@@chr{65}-@@chr{66}", "A-B"},
        // A result holding a call is evaluated like any text.
        {"@@lower{@@CHR{64}@chr{66}}", "B"},
        {"@@replace{x~x~@@chr{67}}", "C"},
    });
    expect_paren({
        {"@@upper(@@trim( ab ))", "AB"},
        {"@@trim(@@upper( ab ))", " AB"},
    });
}

TEST_F(FunctionForms, CallsThatCannotBeEvaluatedStayAndTheEvaluationEnds)
{
    expect_brace({
        {"", ""},
        {"no calls", "no calls"},
        {"@@foo{1} and @@", "@@foo{1} and @@"},
        {"@@upper{abc", "@@upper{abc"},
        {"@@chr_hex{}", "@@chr_hex{}"},
        {"@@chr_hex{12345}", "@@chr_hex{12345}"},
        {"@@chr_hex{zz}", "@@chr_hex{zz}"},
        // A call that stays does not hide a later call of the same function.
        {"@@chr_hex{zz} @@chr_hex{41}", "@@chr_hex{zz} A"},
        {"@@if{no operator~a~b}", "@@if{no operator~a~b}"},
        {"@@if{x~a~b} @@upper{y}", "@@if{x~a~b} Y"},
        // A condition with both operators: the equality decides.
        {"@@if{b>=b~yes~no}", "no"},
        {"@@if{a=a>b~yes~no}", "no"},
        {"@@if{a>b=a>b~yes~no}", "yes"},
    });
    expect_paren({
        {"@@upper(abc", "@@upper(abc"},
        {"@@chr_hex(g)", "@@chr_hex(g)"},
        {"@@if(none~a~b)", "@@if(none~a~b)"},
    });
    EXPECT_TRUE(ctx.error_lines.isEmpty());
}

TEST_F(FunctionForms, PassesThatWouldNeverEndAreCut)
{
    // One call of a function per pass: side by side, the calls would take
    // more passes (and scans of the text) than the bound allows.
    const QString many = QStringLiteral("@@upper{a}").repeated(earlier::kMaxFunctionPasses + 1);
    const QString out = brace(many);
    EXPECT_TRUE(out.startsWith(QStringLiteral("AAA")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("@@upper{a}")));
    ASSERT_EQ(ctx.error_lines.size(), 1);
    EXPECT_TRUE(ctx.error_lines[0].contains(QStringLiteral("do not come to an end")));

    // A digit count beyond the bound is cut to it and reported.
    ctx.error_lines.clear();
    const QString padded = brace(QStringLiteral("@@sum{1~99999999}"));
    EXPECT_EQ(padded.size(), 10000);
    EXPECT_TRUE(padded.endsWith(QLatin1Char('1')));
    EXPECT_EQ(ctx.error_lines.size(), 1);
}

TEST_F(FunctionForms, SpellDrawsFromTheRunsRandomSource)
{
    // Neighbouring characters swapped only: the letters stay the same.
    for (int i = 0; i < 50; ++i) {
        QString s = brace(QStringLiteral("@@spell{abcdef~3}"));
        std::sort(s.begin(), s.end());
        EXPECT_EQ(s, QStringLiteral("abcdef"));
    }
    std::mt19937_64 again{7};
    vd::RunContext other;
    other.randomizer = &again;
    ctx.randomizer = &rng;
    rng.seed(7);
    EXPECT_EQ(brace(QStringLiteral("@@spell{abcdefgh~5}")),
              earlier::call_function2(other, QStringLiteral("@@spell{abcdefgh~5}")));
}
