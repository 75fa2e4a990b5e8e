// Random functions and the list of values drawn with the flag "u".

#include <QRegularExpression>
#include <QSet>

#include "language_fixture.h"

using langtest::LanguageTest;

namespace {

// The pattern is anchored at both ends, so "[0-9]{4}" rejects "12345" and "12a4" instead of
// finding a match inside them.
bool all_of(const QString& s, const char* pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern))).match(s).hasMatch();
}

}  // namespace

TEST_F(LanguageTest, RandomRangeDrawsWholeNumbersInTheRange)
{
    struct Range {
        const char* call;
        int low, high;
    };
    // Besides plain limits, the table covers fractions cut to whole numbers (1.9 to 3.9 draws 1 to
    // 3), a missing closing "~" and limits in reverse order.
    const Range ranges[] = {
        {"@@randomr{1~6~}", 1, 6},     {"@@randomr{-3~3~}", -3, 3}, {"@@randomr{1.9~3.9~}", 1, 3},
        {"@@randomr{1~100~}", 1, 100}, {"@@randomr{1~6}", 1, 6},    {"@@randomr{6~1~}", 1, 6},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.call);
        QSet<int> seen;
        for (int i = 0; i < 400; ++i) {
            const QString v = call(r.call);
            // Refuses an empty result, leading zeros and "-0", none of which toInt would reveal in
            // the range checks below.
            ASSERT_TRUE(all_of(v, "-?[1-9][0-9]*|0")) << v.toStdString();
            const int n = v.toInt();
            ASSERT_GE(n, r.low);
            ASSERT_LE(n, r.high);
            seen.insert(n);
        }
        // 400 draws practically reach each value of a range of six or seven. Over 1 to 100 they
        // would on average miss one or two, so only the limits are checked there.
        if (r.high - r.low < 10)
            EXPECT_EQ(seen.size(), r.high - r.low + 1);
    }
    EXPECT_EQ(call("@@randomr{7~7~}"), "7");
    EXPECT_TRUE(ctx.u_array.isEmpty());
}

TEST_F(LanguageTest, RandomDigitsAndLetters)
{
    bool leading_zero = false;
    bool letter = false, digit = false;
    for (int i = 0; i < 300; ++i) {
        const QString n = call("@@randomn{4~}");
        ASSERT_TRUE(all_of(n, "[0-9]{4}")) << n.toStdString();
        // About one draw in ten starts with 0. Seeing one shows that the digits stay text of fixed
        // length and do not pass through a number that would lose the zero.
        leading_zero |= n.startsWith('0');
        const QString a = call("@@randoma{8~}");
        ASSERT_TRUE(all_of(a, "[0-9A-Z]{8}")) << a.toStdString();
        letter |= a.contains(QRegularExpression("[A-Z]"));
        digit |= a.contains(QRegularExpression("[0-9]"));
    }
    EXPECT_TRUE(leading_zero);
    EXPECT_TRUE(letter);
    EXPECT_TRUE(digit);
    expect_calls({
        {"@@randomn{0~}", ""},
        {"@@randomn{u}", ""},
        {"@@randomn{-3~u}", ""},
        {"@@randoma{0~}", ""},
        {"@@randoma{}", ""},
    });
    EXPECT_EQ(call("@@randomn{6}").size(), 6);
    EXPECT_TRUE(ctx.u_array.isEmpty());
}

TEST_F(LanguageTest, UniqueFlagKeepsValuesDistinctWithinOneCard)
{
    QSet<QString> values;
    // Three flagged draws from three values must use up the range, so a single repeat would leave
    // the set short.
    for (int i = 0; i < 3; ++i)
        values.insert(call("@@randomr{1~3~u}"));
    EXPECT_EQ(values, (QSet<QString>{"1", "2", "3"}));
    EXPECT_EQ(ctx.u_array.size(), 3);

    // The next card: the run empties the list.
    ctx.u_array.clear();
    values.clear();
    for (int i = 0; i < 3; ++i)
        values.insert(call("@@randomr{1~3~U}"));
    EXPECT_EQ(values.size(), 3);

    // One list for all three functions.
    ctx.u_array.clear();
    // Takes five of the ten digits. The five flagged draws from 0 to 9 that follow have to find
    // the other five, which brings the list to ten different values.
    for (int i = 0; i < 5; ++i)
        call("@@randomn{1~u}");
    for (int i = 0; i < 5; ++i) {
        const QString v = call("@@randomr{0~9~u}");
        EXPECT_EQ(ctx.u_array.count(v), 1);
    }
    EXPECT_EQ(QSet<QString>(ctx.u_array.begin(), ctx.u_array.end()).size(), 10);
    EXPECT_TRUE(ctx.error_lines.isEmpty());

    // A value drawn without the flag is not recorded.
    ctx.u_array.clear();
    call("@@randomr{0~9~}");
    EXPECT_TRUE(ctx.u_array.isEmpty());
}

TEST_F(LanguageTest, ExhaustedUniqueSetEndsAndIsReported)
{
    ctx.cv = 5;
    ctx.cr = 0;
    EXPECT_EQ(call("@@randomr{7~7~u}"), "7");
    EXPECT_EQ(call("@@randomr{7~7~u}"), "");
    ASSERT_EQ(ctx.error_lines.size(), 1);
    EXPECT_TRUE(ctx.error_lines[0].startsWith("Card 5 Line 1 : ")) << ctx.error_lines[0].toStdString();

    ctx.error_lines.clear();
    ctx.u_array.clear();
    // Ten flagged draws use up all single digits, so the eleventh returns an empty text and writes
    // the one error line counted below.
    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE(call("@@randomn{1~u}").isEmpty());
    EXPECT_EQ(call("@@randomn{1~u}"), "");
    EXPECT_EQ(call("@@randoma{1~u}").size(), 1);  // the letters are still free
    EXPECT_EQ(ctx.error_lines.size(), 1);

    // "$reset" in a text lets the values be drawn again.
    ctx.error_lines.clear();
    // The list still holds "7" from the digits drawn above, so without the reset this draw would
    // come back empty.
    EXPECT_EQ(lang.fill("[$reset]@@randomr{7~7~u}", QString()), "7");
    EXPECT_TRUE(ctx.error_lines.isEmpty());
}

TEST_F(LanguageTest, SeededSourceGivesRepeatableDraws)
{
    // Combines four random functions, so one that drew from a source other than rng would break
    // the equality below.
    const char* text = "@@randomr{1~1000000~} @@randomn{12~} @@randoma{12~} @@spell{abcdefgh~3}";
    rng.seed(42);
    const QString first = call(text);
    rng.seed(42);
    EXPECT_EQ(call(text), first);
    rng.seed(43);
    EXPECT_NE(call(text), first);
}

TEST_F(LanguageTest, SpellSwapsNeighbours)
{
    // The number is a count of swaps: two swaps turn "ab" back into "ab". Zero and unreadable text
    // act as one swap, a negative count as none. The emoji is two UTF-16 units and has to move as
    // one character.
    expect_calls({
        {"@@spell{ab}", "ba"},
        {"@@spell{ab~2}", "ab"},
        {"@@spell{ab~0}", "ba"},
        {"@@spell{ab~x}", "ba"},
        {"@@spell{abc~-1}", "abc"},
        {"@@spell{x~5}", "x"},
        {"@@spell{~5}", ""},
        {"@@spell{😀b}", "b😀"},
    });
    // With "acb" twice as likely, 3000 draws give about 2000 against 1000. The bounds of 1.5 and
    // 2.5 times leave room for chance yet exclude an even split.
    int bac = 0, acb = 0;
    for (int i = 0; i < 3000; ++i) {
        const QString v = call("@@spell{abc}");
        ASSERT_TRUE(v == "bac" || v == "acb") << v.toStdString();
        (v == "bac" ? bac : acb)++;
    }
    // The last pair is swapped twice as often.
    EXPECT_GT(acb, bac * 3 / 2);
    EXPECT_LT(acb, bac * 5 / 2);
}

TEST_F(LanguageTest, HugeCountsAreBoundedAndReported)
{
    // Each call returns a bounded text instead of running through its count, and the three
    // together leave three error lines. The limit for format is doubled because it receives two
    // huge counts.
    EXPECT_EQ(call("@@randomn{999999999~}").size(), vd::language::kMaxGeneratedLength);
    EXPECT_EQ(call("@@spell{ab~99999999999}").size(), 2);
    EXPECT_LE(call("@@format{1~999999999~999999999~}").size(), 2 * vd::language::kMaxGeneratedLength + 1);
    EXPECT_EQ(ctx.error_lines.size(), 3);
}
