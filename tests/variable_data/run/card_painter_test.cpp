// How many numbers a random source drew between two of its states: what
// the run reads off every drawing that draws random numbers (the card after
// it starts that many numbers on).

#include <gtest/gtest.h>

#include <random>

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

}  // namespace
