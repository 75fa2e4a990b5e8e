// Random limits typed far beyond any sensible value: every draw still lies
// within the row's limits and the draws still differ from one another.

#include <cmath>
#include <set>

#include "effects_fixture.h"
#include "variable_data/render/effects_frame.h"
#include "variable_data/render/effects_renderers.h"

using namespace effects_test;
using namespace vd::render;

namespace {

const QString kFontCell = kFont + QStringLiteral("*Normal");
const QString kBlack = QStringLiteral("0 0 0 1,None,0,100,100,0");
// 10^20: more than a 64-bit integer holds.
const QString kHuge = QStringLiteral("100000000000000000000");

TEST_F(EffectsTest, SwingLimitsBeyondTheIntegerRangeStillDrawWithinThem)
{
    row({QStringLiteral("Text Swing"), QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("L"),
         QStringLiteral("0"), {}, kHuge + u',' + kHuge, QString(20, u'x'), kFontCell, QStringLiteral("12"), kBlack});
    write_var_stext(*ctx_);
    finish();
    // Each character: its advance, its vertical shift, its turn, from the
    // line's origin. (The PDF layer holds numbers written to the page
    // within 10^15.)
    std::set<long long> turns;
    int up = 0, down = 0;
    const auto runs = text_runs();
    ASSERT_EQ(runs.size(), 20u);
    for (const auto& t : runs) {
        const double shift = t.at.f - 500;
        if (shift > 0) ++up;
        if (shift < 0) ++down;
        turns.insert(std::llround(std::atan2(t.at.b, t.at.a) * 1e4));
    }
    EXPECT_EQ(up + down, 20);
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
    EXPECT_GE(turns.size(), 10u);  // twenty draws from a range that wide nearly all differ
}

TEST_F(EffectsTest, RandomAngleLimitBeyondTheIntegerRangeStillTurnsEachCharacterItsOwnWay)
{
    row({QStringLiteral("Text Random"), QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("LB"),
         kHuge + QStringLiteral(",2x3"), QStringLiteral("90"), QStringLiteral("60"), QStringLiteral("ABCDEF"),
         kFontCell, QStringLiteral("10"), kBlack});
    write_var_rtext(*ctx_);
    finish();
    EXPECT_TRUE(run_.error_lines.isEmpty()) << run_.error_lines.join('\n').toStdString();
    std::set<std::pair<long long, long long>> turns;
    for (const Op& o : ops_named("cm"))
        if (o.nums.size() == 6 && o.nums[4] == 0 && o.nums[5] == 0)
            turns.insert({std::llround(o.nums[0] * 1e4), std::llround(o.nums[1] * 1e4)});
    EXPECT_GE(turns.size(), 3u);
}

}  // namespace
