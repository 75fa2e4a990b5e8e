// How many numbers a random source drew between two of its states: what
// the run reads off every drawing that draws random numbers (the card after
// it starts that many numbers on).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "variable_data/run/card_painter.h"

namespace {

TEST(RandomDraws, TheNumbersDrawnBetweenTwoStatesAreCountedUpToTheMost)
{
    const std::mt19937_64 from(20240611);
    // Within the source's first block of 312 numbers, across its end (where
    // the source makes its next block), many blocks on, and the most counted.
    for (const long long n : {0LL, 1LL, 5LL, 311LL, 312LL, 313LL, 1000LL, 65535LL, 65536LL}) {
        SCOPED_TRACE(n);
        std::mt19937_64 to = from;
        to.discard(static_cast<unsigned long long>(n));
        EXPECT_EQ(vd::run::draws_between(from, to), n);
        // From a state part of the way there, the rest.
        if (n >= 3) {
            std::mt19937_64 part = from;
            part.discard(3);
            EXPECT_EQ(vd::run::draws_between(part, to), n - 3);
        }
    }
    // Further than counted, behind, and another source's state: none.
    std::mt19937_64 far = from;
    far.discard(65537);
    EXPECT_EQ(vd::run::draws_between(from, far), -1);
    std::mt19937_64 behind = from;
    behind.discard(10);
    EXPECT_EQ(vd::run::draws_between(behind, from), -1);
    EXPECT_EQ(vd::run::draws_between(from, std::mt19937_64(7)), -1);
}

// A state some numbers on, reached by counting from a kept source or taken
// from the source itself, is the source drawn that many; and where a state
// tells how many numbers on from another it is, drawing that many from the
// other's source gives it (what the run draws on by, rather than copying).
TEST(RandomDraws, AStateSomeNumbersOnIsTheSourceDrawnThatMany)
{
    std::mt19937_64 drawn(20240611);
    const vd::run::RandomState first(drawn);
    vd::run::RandomState counted = first, given = first;
    std::vector<vd::run::RandomState> before{first};
    // Short steps, and steps past the most a state counts before the source
    // is kept anew, across the end of the source's block of 312 numbers.
    for (const long long step : {1LL, 5LL, 0LL, 40LL, 30LL, 300LL, 2LL, 64LL, 7LL}) {
        SCOPED_TRACE(step);
        drawn.discard(static_cast<unsigned long long>(step));
        counted = counted.advanced(step);
        given = given.advanced(step, drawn);
        EXPECT_TRUE(counted.engine() == drawn);
        EXPECT_TRUE(given.engine() == drawn);
        EXPECT_TRUE(counted == given);
        EXPECT_TRUE(given.holds(drawn));
        for (const vd::run::RandomState& earlier : before) {
            for (const vd::run::RandomState* now : {&counted, &given}) {
                const long long on = now->on_from(earlier);
                if (on < 0) continue;
                std::mt19937_64 from = earlier.engine();
                from.discard(static_cast<unsigned long long>(on));
                EXPECT_TRUE(from == drawn) << on;
            }
        }
        // From the state before: the step, or not known where the source
        // was kept anew.
        const long long on = given.on_from(before.back());
        EXPECT_TRUE(on == step || on == -1) << on;
        before.push_back(given);
    }
    // Counted on from its own kept source, a state tells the numbers; from
    // a later state, another source or none, it does not.
    const vd::run::RandomState two = first.advanced(2), nine = first.advanced(9);
    EXPECT_EQ(nine.on_from(two), 7);
    EXPECT_EQ(nine.on_from(first), 9);
    EXPECT_EQ(two.on_from(nine), -1);
    EXPECT_EQ(nine.on_from(vd::run::RandomState(std::mt19937_64(7))), -1);
    EXPECT_EQ(nine.on_from(vd::run::RandomState()), -1);
    EXPECT_EQ(vd::run::RandomState().on_from(first), -1);
}

}  // namespace
