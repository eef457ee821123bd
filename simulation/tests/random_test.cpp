/*
 * Checks the random stream against std::mt19937 and the two draws built on it, randomUpTo and
 * chanceOneIn. Most of it runs a reference generator from the same seed in step with the stream,
 * so a draw too many or too few shows up at the next comparison.
 */
#include "simulation/random.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "small_world.h"

namespace quillow {
namespace {

using testing::drawsSince;

TEST(RandomTest, MatchesTheStandardMersenneTwisterBitForBit) {
    for (uint32_t seed : {0u, 1u, 5489u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        RandomStream random(seed);
        std::mt19937 reference(seed);
        // Several refills of the 624-word state.
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(random.gen(), reference()) << "seed " << seed << " value " << i;
        }
    }
}

// The largest n also guards the arithmetic: the remainder is at most 2147483646, so adding 1 still
// fits in int32.
TEST(RandomTest, RandomUpToIsTheValueModNPlusOne) {
    RandomStream random(42);
    std::mt19937 reference(42);
    const std::array<int32_t, 9> ns{1, 2, 3, 250, 400, 5000, 10000, 11760, 2147483647};
    for (int round = 0; round < 200; ++round) {
        for (int32_t n : ns) {
            const uint32_t v = reference();
            ASSERT_EQ(randomUpTo(random, n),
                      static_cast<int32_t>(v % static_cast<uint32_t>(n)) + 1);
        }
    }
}

// With n = 1 the result is certain, yet the value must be taken. Skipping it would shift all later
// draws and change the course of a seeded world.
TEST(RandomTest, OneAndOnlyDrawsStillTakeTheirValues) {
    RandomStream random(7);
    const RandomStream start = random;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(randomUpTo(random, 1), 1);
    }
    EXPECT_EQ(drawsSince(start, random), 100);

    const RandomStream before = random;
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(chanceOneIn(random, 1));
    }
    // A chance takes two draws, so 50 of them use 100 values.
    EXPECT_EQ(drawsSince(before, random), 100);
}

TEST(RandomTest, ChanceOneInComparesTwoConsecutiveDraws) {
    RandomStream random(3);
    std::mt19937 reference(3);
    for (int i = 0; i < 2000; ++i) {
        const uint32_t a = reference() % 400;
        const uint32_t b = reference() % 400;
        ASSERT_EQ(chanceOneIn(random, 400), a == b);
    }
}

TEST(RandomTest, DrawsAreRoughlyUniform) {
    RandomStream random(11);
    // Four slots let the results 1 to 3 serve as indices; slot 0 must stay empty.
    std::array<int, 4> counts{};
    for (int i = 0; i < 30000; ++i) {
        ++counts[static_cast<size_t>(randomUpTo(random, 3))];
    }
    EXPECT_EQ(counts[0], 0);
    for (int v = 1; v <= 3; ++v) {
        EXPECT_NEAR(counts[static_cast<size_t>(v)], 10000, 400) << v;
    }
    int hits = 0;
    for (int i = 0; i < 400000; ++i) {
        hits += chanceOneIn(random, 400) ? 1 : 0;
    }
    // 400000 tries at 1 in 400 give 1000 expected hits with a standard deviation near 32, so 130
    // is about four deviations. The fixed seed makes the outcome repeatable.
    EXPECT_NEAR(hits, 1000, 130);
}

}  // namespace
}  // namespace quillow
