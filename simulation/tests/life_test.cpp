/*
 * Checks the events that change cells: death, birth of plants and animals, movement and eating.
 * Each test builds a tiny world from a string with one letter per cell, sets fields through at(),
 * which counts from 1, and runs one event. The whole occupant of each cell involved is then
 * compared with an expected copy, so a field that should have stayed as it was is noticed too.
 * Births also draw random numbers, and seedWhere picks seeds whose first draws lead to the wanted
 * mutation outcome.
 */
#include "simulation/life.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "small_world.h"

namespace quillow {
namespace {

using testing::drawsSince;
using testing::sameOccupant;
using testing::smallWorld;

// The outcome of the four mutation draws a birth takes when neither gene
// mutates: both chances miss.
bool bothChancesMiss(uint32_t seed) {
    // Each chance compares two successive draws below 400. The declarators of one declaration are
    // initialised from left to right, so a to d follow the order of the stream.
    std::mt19937 g(seed);
    const uint32_t a = g() % 400, b = g() % 400, c = g() % 400, d = g() % 400;
    return a != b && c != d;
}

// Returns the lowest fitting seed, so the choice is the same on each run. There is no upper limit:
// the predicate must hold for some seed or the loop does not end.
uint32_t seedWhere(bool (*fits)(uint32_t)) {
    for (uint32_t seed = 0;; ++seed) {
        if (fits(seed)) {
            return seed;
        }
    }
}

TEST(KillCellTest, LeavesDetritusWithTheDeadOrganismsFields) {
    auto s = smallWorld("PA");
    s.at(1).pending = 1;
    // A value set by hand, so that the comparison shows the age surviving death instead of being
    // reset.
    s.at(1).age = 4321;
    s.at(2).pending = 1;
    Occupant expectedPlant = s.at(1);
    Occupant expectedAnimal = s.at(2);
    expectedPlant.kind = expectedAnimal.kind = detritus;
    expectedPlant.pending = expectedAnimal.pending = 0;
    killCell(s.world, 1);
    killCell(s.world, 2);
    EXPECT_TRUE(sameOccupant(s.at(1), expectedPlant));
    EXPECT_TRUE(sameOccupant(s.at(2), expectedAnimal));
}

// One birth: the parent's genes and traits before it, and the two traits the child must have after
// it.
struct BirthCase {
    char parentKind;
    int32_t maturityGene;
    int32_t maturityAge;
    int32_t maxAgeGene;
    int32_t maxAge;
    int32_t childMaturityAge;
    int32_t childMaxAge;
};

TEST(SpawnTest, ChildInheritsAndItsTraitsDriftWithinTheBounds) {
    // Gene 1 adds 10, gene 2 takes 10 away, and the other values used here (3, 7 and -1) change
    // nothing. A step that would cross a bound is dropped, not cut short: 1391 + 10 passes 1400,
    // so the child stays at 1391. Animals' maxAge therefore stops at 16460, below the bound 16464,
    // and at 7060, above 7056.
    const BirthCase cases[] = {
        // plants: maturity 600..1400, max age 3000..7000
        {'P', 1, 1390, 1, 6990, 1400, 7000},
        {'P', 1, 1400, 1, 7000, 1400, 7000},
        {'P', 2, 610, 2, 3010, 600, 3000},
        {'P', 2, 600, 2, 3000, 600, 3000},
        {'P', 3, 1000, 3, 5000, 1000, 5000},
        {'P', 7, 1000, -1, 5000, 1000, 5000},
        {'P', 1, 1391, 2, 3009, 1391, 3009},
        // animals: maturity 3000..7000, max age 7056..16464
        {'A', 1, 6990, 1, 16450, 7000, 16460},
        {'A', 1, 7000, 1, 16460, 7000, 16460},
        {'A', 2, 3010, 2, 7070, 3000, 7060},
        {'A', 2, 3000, 2, 7060, 3000, 7060},
    };
    // With both chances missing, the child keeps the parent's genes and the traits move by exactly
    // the genes given in the case.
    const uint32_t seed = seedWhere(bothChancesMiss);
    for (const BirthCase& c : cases) {
        auto s = smallWorld(c.parentKind == 'P' ? "PW" : "AW");
        Occupant& parent = s.at(1);
        parent.pending = 1;
        parent.age = 2500;
        parent.food = 4000;
        parent.maturityGene = c.maturityGene;
        parent.maturityAge = c.maturityAge;
        parent.maxAgeGene = c.maxAgeGene;
        parent.maxAge = c.maxAge;
        // Neither this nor the next value occurs in a template, so finding them in the child
        // proves they come from the parent.
        parent.breedFood = 123;
        parent.maxFood = 4567;
        // parent is a reference into the world and changes during the birth, hence the copy.
        const Occupant before = parent;
        RandomStream random(seed);
        const RandomStream start = random;
        if (c.parentKind == 'P') {
            spawnPlant(s.world, 1, 2, s.model.bounds, random);
        } else {
            spawnAnimal(s.world, 1, 2, s.model.bounds, random);
        }
        // Two draws for each of the two mutation chances; an unchanged gene takes no further draw.
        EXPECT_EQ(drawsSince(start, random), 4);

        Occupant expectedParent = before;
        // A birth clears pending and sets the parent back to age 1000, with food 100 for a plant
        // and 1000 for an animal. Its traits and genes stay.
        expectedParent.pending = 0;
        expectedParent.age = 1000;
        expectedParent.food = c.parentKind == 'P' ? 100 : 1000;
        EXPECT_TRUE(sameOccupant(s.at(1), expectedParent)) << c.maturityAge;

        // The child equals the parent as it is after the birth, genes included, except for the two
        // drifted traits.
        Occupant expectedChild = expectedParent;
        expectedChild.maturityAge = c.childMaturityAge;
        expectedChild.maxAge = c.childMaxAge;
        EXPECT_TRUE(sameOccupant(s.at(2), expectedChild))
            << c.parentKind << " " << c.maturityAge << " -> " << s.at(2).maturityAge << ", "
            << c.maxAge << " -> " << s.at(2).maxAge;
    }
}

// From 11760 it takes 470 steps of 10 to reach 16460 or 7060. A thousand generations go well past
// that, so the value must also hold still once there.
TEST(SpawnTest, LinesOfAnimalsClimbAndFallToTheLastWholeStep) {
    auto s = smallWorld("AW");
    const uint32_t seed = seedWhere(bothChancesMiss);
    for (int32_t gene : {1, 2}) {
        int32_t maxAge = 11760;
        for (int generation = 0; generation < 1000; ++generation) {
            // The child's maxAge is written back into the parent in cell 1 for the next round, so
            // one pair of cells stands for a whole line of descent.
            s.at(1).maxAgeGene = gene;
            s.at(1).maturityGene = 3;
            s.at(1).maxAge = maxAge;
            // Restarting from the same seed keeps both chances missing in every generation, so the
            // gene never mutates.
            RandomStream fresh(seed);
            spawnAnimal(s.world, 1, 2, s.model.bounds, fresh);
            maxAge = s.at(2).maxAge;
        }
        EXPECT_EQ(maxAge, gene == 1 ? 16460 : 7060);
    }
}

// First chance hits, the redrawn maturity gene is 1, the second chance misses.
bool firstGeneMutatesToUp(uint32_t seed) {
    std::mt19937 g(seed);
    // A hit redraws its gene at once, before the second chance is drawn, which makes five draws in
    // this order.
    const uint32_t a = g() % 400, b = g() % 400, gene = g() % 3 + 1, c = g() % 400, d = g() % 400;
    return a == b && gene == 1 && c != d;
}

// First chance misses, the second hits and redraws the max-age gene as 2.
bool secondGeneMutatesToDown(uint32_t seed) {
    std::mt19937 g(seed);
    const uint32_t a = g() % 400, b = g() % 400, c = g() % 400, d = g() % 400, gene = g() % 3 + 1;
    return a != b && c == d && gene == 2;
}

// A redrawn gene must act on the child being born, not first on the child's own offspring.
TEST(SpawnTest, AMutatedGeneSteersTheSameBirth) {
    auto s = smallWorld("PW");
    s.at(1).maturityGene = 3;
    s.at(1).maturityAge = 1000;
    s.at(1).maxAgeGene = 3;
    s.at(1).maxAge = 5000;
    RandomStream random(seedWhere(firstGeneMutatesToUp));
    RandomStream start = random;
    spawnPlant(s.world, 1, 2, s.model.bounds, random);
    EXPECT_EQ(drawsSince(start, random), 5);
    EXPECT_EQ(s.at(2).maturityGene, 1);
    // The parent's gene 3 would have left 1000 as it was; the redrawn gene 1 adds 10.
    EXPECT_EQ(s.at(2).maturityAge, 1010);
    EXPECT_EQ(s.at(2).maxAgeGene, 3);
    EXPECT_EQ(s.at(2).maxAge, 5000);
    // The parent's genes and traits stay as they were.
    EXPECT_EQ(s.at(1).maturityGene, 3);
    EXPECT_EQ(s.at(1).maturityAge, 1000);

    auto t = smallWorld("AW");
    t.at(1).maxAgeGene = 1;
    // start must be copied again after the reseeding, or the count would span two unrelated
    // streams.
    random = RandomStream(seedWhere(secondGeneMutatesToDown));
    start = random;
    spawnAnimal(t.world, 1, 2, t.model.bounds, random);
    EXPECT_EQ(drawsSince(start, random), 5);
    EXPECT_EQ(t.at(2).maturityGene, 1);
    EXPECT_EQ(t.at(2).maturityAge, 5010);
    EXPECT_EQ(t.at(2).maxAgeGene, 2);
    // The inherited gene 1 would have given 11770; the redrawn gene 2 gives 11760 - 10.
    EXPECT_EQ(t.at(2).maxAge, 11750);
    EXPECT_EQ(t.at(1).maxAgeGene, 1);
    EXPECT_EQ(t.at(1).maxAge, 11760);
}

TEST(MoveAnimalTest, TheAnimalArrivesWholeAndLeavesWater) {
    auto s = smallWorld("AW");
    s.at(1).pending = 1;
    s.at(1).age = 7777;
    s.at(1).food = 3333;
    s.at(1).maturityGene = 2;
    // Marks the target cell, so that a field left over from its former content would show in the
    // comparison.
    s.at(2).age = 1;
    Occupant expected = s.at(1);
    expected.pending = 0;
    moveAnimal(s.world, 1, 2);
    EXPECT_TRUE(sameOccupant(s.at(2), expected));
    // The cell left behind keeps the animal's old numbers; only kind and pending change.
    expected.kind = water;
    EXPECT_TRUE(sameOccupant(s.at(1), expected));
}

// Food and cap before the meal, and the food the eater has after it.
struct MealCase {
    int32_t food;
    int32_t maxFood;
    int32_t after;
};

// The result is the smaller of food + 300 and maxFood, so 20000 with a cap of 10000 falls to
// 10000. Near the int32 limits the sum must not wrap: big - 100 + 300 does not fit in 32 bits and
// has to end at the cap.
TEST(EatPlantTest, MealAddsThreeHundredUpToTheCap) {
    constexpr int32_t big = std::numeric_limits<int32_t>::max();
    const MealCase cases[] = {
        {100, 10000, 400},
        {9700, 10000, 10000},
        {9800, 10000, 10000},
        {20000, 10000, 10000},
        {big, big, big},
        {big - 100, big, big},
        {std::numeric_limits<int32_t>::min(), 10, -2147483348},
    };
    for (const MealCase& c : cases) {
        auto s = smallWorld("AP");
        s.at(1).pending = 1;
        s.at(1).food = c.food;
        s.at(1).maxFood = c.maxFood;
        s.at(2).age = 1;
        Occupant expected = s.at(1);
        expected.pending = 0;
        eatPlant(s.world, 1, 2);
        expected.food = c.after;
        EXPECT_TRUE(sameOccupant(s.at(2), expected)) << c.food << " -> " << s.at(2).food;
        expected.kind = water;
        // The cell the eater left keeps the food from before the meal; the gain appears only in
        // the cell of the eaten plant.
        expected.food = c.food;
        EXPECT_TRUE(sameOccupant(s.at(1), expected));
    }
}

}  // namespace
}  // namespace quillow
