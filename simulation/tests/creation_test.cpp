/*
 * Checks how a world is created: the index a place on the grid gets, how a list is shuffled, and
 * what createWorld writes into its cells. Geometries come from makeGeometry and templates from
 * makeModel. Where draws are counted, a RandomStream is copied before the call, and drawsSince
 * compares the copy with the advanced stream. The count matters as much as the result, since every
 * later value of a stream depends on how many were taken before it. Neighbour lists are sorted
 * before comparison wherever their shuffled order is not the point.
 */
#include "simulation/creation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "simulation/setup.h"
#include "small_world.h"

namespace quillow {
namespace {

using testing::drawsSince;

// Takes its argument by value, so the caller's list keeps its own order while the sorted copy is
// compared.
std::array<int32_t, 8> sorted(std::array<int32_t, 8> list) {
    std::sort(list.begin(), list.end());
    return list;
}

// A place in pixels and the result wanted for it: a cell index counted from 1, or a negative
// marker for a place off the grid.
struct IndexCase {
    int32_t x;
    int32_t y;
    int32_t expected;
};

TEST(CellIndexAtTest, NamesCellsAndOffGridPlaces) {
    // 1366 × 768 in 16 × 16 cells: 85 columns, 48 rows; 6 pixels spare at the right.
    const Geometry g = makeGeometry(1366, 768, 16, 16);
    // On the grid the index is row * 85 + column + 1: (1344, 752) is row 47, column 84, so 3995 +
    // 84 + 1 = 4080. x = 1360 lies inside the 1366 pixels but in no whole column, so it gives -2.
    // Above the top the answer is -1, but only for an x within the columns; the corner places
    // (-16, -16) and (1360, -16) give -2.
    const IndexCase cases[] = {
        {0, 0, 1},       {16, 0, 2},   {1344, 0, 85},  {0, 16, 86},     {1344, 752, 4080},
        {1360, 0, -2},   {-16, 0, -2}, {-16, -16, -2}, {1360, -16, -2}, {0, -16, -1},
        {1344, -16, -1}, {0, 768, -2}, {-16, 768, -2}, {16, 752, 3997},
    };
    for (const IndexCase& c : cases) {
        EXPECT_EQ(cellIndexAt(g, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

// Pins the exact draws as well as the order they produce: none for an empty list, and one per
// element otherwise, even for a single element that can only change places with itself.
TEST(ShuffleListTest, TakesOneDrawPerElementFromTheWholeRange) {
    RandomStream random(9);
    std::vector<int32_t> empty;
    RandomStream before = random;
    shuffleList(empty, random);
    EXPECT_EQ(drawsSince(before, random), 0);

    std::array<int32_t, 1> one{5};
    before = random;
    shuffleList(one, random);
    EXPECT_EQ(drawsSince(before, random), 1);
    EXPECT_EQ(one[0], 5);

    // Each step exchanges position i with a position drawn from all of 1..n.
    std::array<int32_t, 8> list{10, 20, 30, 40, 50, 60, 70, 80};
    std::array<int32_t, 8> expected = list;
    // Copied after the one-element shuffle, so it yields the same values that shuffleList is about
    // to draw.
    RandomStream reference = random;
    for (size_t i = 0; i < 8; ++i) {
        // The range stays at 8 for each step instead of shrinking as i advances. The plain
        // remainder is the position counted from 0.
        std::swap(expected[i], expected[reference.gen() % 8]);
    }
    before = random;
    shuffleList(list, random);
    EXPECT_EQ(drawsSince(before, random), 8);
    EXPECT_EQ(list, expected);
    // Exchanges can only reorder, so the sorted list must still hold the eight starting values.
    EXPECT_EQ(sorted(list), (std::array<int32_t, 8>{10, 20, 30, 40, 50, 60, 70, 80}));
}

// The grid has 1024 / 16 = 64 columns and 768 / 16 = 48 rows, hence 3072 cells stored row by row
// from the top left.
TEST(CreateWorldTest, LaysOutTheGridWithShuffledNeighbours) {
    const Model model = makeModel();
    const Geometry g = makeGeometry(1024, 768, 16, 16);
    World world;
    RandomStream random(1);
    createWorld(world, g.worldRect, g, model, random);
    ASSERT_EQ(world.size(), 3072u);
    for (int32_t k = 1; k <= 3072; ++k) {
        const Cell& c = world[static_cast<size_t>(k - 1)];
        const int32_t x = c.position.x;
        const int32_t y = c.position.y;
        // Cell k sits at vector position k - 1. For k = 65 this gives x = 64 % 64 * 16 = 0 and y =
        // 64 / 64 * 16 = 16, the start of the second row.
        ASSERT_EQ(x, (k - 1) % 64 * 16);
        ASSERT_EQ(y, (k - 1) / 64 * 16);
        // cellIndexAt has to invert the layout, because the neighbour entries are such indices.
        ASSERT_EQ(cellIndexAt(g, x, y), k);
        // The eight surrounding places, clockwise from the west. Edge cells get the markers -1 and
        // -2 here, just as cellIndexAt reports them.
        const std::array<int32_t, 8> compass{
            cellIndexAt(g, x - 16, y), cellIndexAt(g, x - 16, y - 16),
            cellIndexAt(g, x, y - 16), cellIndexAt(g, x + 16, y - 16),
            cellIndexAt(g, x + 16, y), cellIndexAt(g, x + 16, y + 16),
            cellIndexAt(g, x, y + 16), cellIndexAt(g, x - 16, y + 16)};
        ASSERT_EQ(sorted(c.neighbours), sorted(compass)) << k;
    }
    // Cell 1 is the top left corner: the three western places give -2, north and north-east give
    // -1, and east, south and south-east are 2, 65 and 66.
    EXPECT_EQ(sorted(world.front().neighbours),
              (std::array<int32_t, 8>{-2, -2, -2, -1, -1, 2, 65, 66}));
    // The last cell is the bottom right corner: the eastern and southern places are five times -2,
    // leaving north-west, north and west as cells.
    EXPECT_EQ(sorted(world.back().neighbours),
              (std::array<int32_t, 8>{-2, -2, -2, -2, -2, 3072 - 65, 3072 - 64, 3071}));
    // Shuffled once per cell: the lists are not all left in compass order.
    EXPECT_NE(world[100].neighbours, (std::array<int32_t, 8>{100, 36, 37, 38, 102, 166, 165, 164}));
}

// Uses 128 x 96 = 12288 cells, enough for the shares of the kinds to settle close to their
// expected values.
TEST(CreateWorldTest, OrganismsAndEmptyCellsFollowTheirTemplates) {
    const Model model = makeModel();
    const Geometry g = makeGeometry(1024, 768, 8, 8);
    World world;
    RandomStream random(5);
    const RandomStream start = random;
    createWorld(world, g.worldRect, g, model, random);
    int organisms = 0;
    int animals = 0;
    int detritusCells = 0;
    int plants = 0;
    for (const Cell& c : world) {
        const Occupant& o = c.occupant;
        EXPECT_EQ(o.pending, 0);
        if (o.kind == water || o.kind == detritus) {
            Occupant expected = model.cellTemplate.occupant;
            // Water and detritus share one template and differ from it in kind alone, so the other
            // fields must match it exactly.
            expected.kind = o.kind;
            EXPECT_TRUE(testing::sameOccupant(o, expected));
            detritusCells += o.kind == detritus ? 1 : 0;
            continue;
        }
        ++organisms;
        EXPECT_GE(o.maturityGene, 1);
        EXPECT_LE(o.maturityGene, 3);
        EXPECT_GE(o.maxAgeGene, 1);
        EXPECT_LE(o.maxAgeGene, 3);
        EXPECT_GE(o.age, 1);
        EXPECT_GE(o.food, 1);
        if (o.kind == animal) {
            ++animals;
            // 384 is half the height of 768; animals are placed only above it.
            EXPECT_LT(c.position.y, 384);
            // Age and food start anywhere from 1 up to the organism's own maximum, while
            // maturityAge, maxAge and breedFood are fixed.
            EXPECT_LE(o.age, 11760);
            EXPECT_LE(o.food, 10000);
            EXPECT_EQ(o.maturityAge, 5000);
            EXPECT_EQ(o.maxAge, 11760);
            EXPECT_EQ(o.breedFood, 8000);
        } else {
            ASSERT_EQ(o.kind, plant);
            ++plants;
            EXPECT_LE(o.age, 5000);
            EXPECT_LE(o.food, 5000);
            EXPECT_EQ(o.maturityAge, 1000);
            EXPECT_EQ(o.maxAge, 5000);
        }
    }
    // 9 draws a place, 4 more for each organism.
    const auto n = static_cast<int>(world.size());
    // Organisms cannot outnumber cells, so the expected total is at most 13 * n, below the 20 * n
    // passed as the third argument.
    EXPECT_EQ(drawsSince(start, random, 20 * n), 9 * n + 4 * organisms);
    // Shares: 20 % detritus, 20 % plants, 1.99 % of the upper half animals.
    EXPECT_NEAR(detritusCells, n / 5, n / 50);
    EXPECT_NEAR(plants, n / 5, n / 50);
    // Animals take the rolls 4001 to 4199, which is 199 of 10000. Of the 6144 upper cells that
    // makes about 122.
    EXPECT_NEAR(animals, n / 2 * 0.0199, 40);
}

// A stream whose next value gives this creation roll.
RandomStream streamWithNextRoll(int32_t roll) {
    RandomStream random(1);
    RandomStream probe = random;
    unsigned long long skip = 0;
    // Each test of the condition uses up one value of probe, and skip counts only the values that
    // failed. Discarding skip values from random therefore leaves the fitting one as its next;
    // skip stays 0 if the first value fits.
    while (static_cast<int32_t>(probe.gen() % 10000) + 1 != roll) {
        ++skip;
    }
    random.gen.discard(skip);
    return random;
}

// A creation roll from 1 to 10000, the half of the world the cell lies in, and the kind that must
// result.
struct RollCase {
    int32_t roll;
    bool upperZone;
    int32_t kind;
};

// Tries both sides of the cuts: up to 2000 is detritus, up to 4000 a plant, and 4001 to 4199 an
// animal in the upper zone. The same rolls in the lower zone, and higher ones in either, give
// water.
TEST(CreateWorldTest, RollCutsChooseTheKind) {
    const Model model = makeModel();
    const RollCase cases[] = {
        {1, true, detritus},  {2000, true, detritus}, {2001, false, plant}, {4000, true, plant},
        {4001, true, animal}, {4199, true, animal},   {4200, true, water},  {4001, false, water},
        {4199, false, water}, {10000, true, water},
    };
    for (const RollCase& c : cases) {
        // One cell; it lies in the upper zone unless half the height is 0.
        const Geometry g = c.upperZone ? makeGeometry(16, 16, 16, 16) : makeGeometry(1, 1, 1, 1);
        World world;
        // The kind roll must be the first draw createWorld takes for a cell, or the prepared value
        // would go elsewhere.
        RandomStream random = streamWithNextRoll(c.roll);
        createWorld(world, g.worldRect, g, model, random);
        ASSERT_EQ(world.size(), 1u);
        EXPECT_EQ(world[0].occupant.kind, c.kind) << c.roll << " upper " << c.upperZone;
    }
}

TEST(CreateWorldTest, SmallRectanglesGiveFewOrNoCells) {
    const Model model = makeModel();
    World world(3);  // the previous world is discarded
    RandomStream random(2);
    const RandomStream start = random;
    // 15 pixels hold no whole 16-pixel column, so there are no cells although the height would
    // give 48 rows.
    Geometry g = makeGeometry(15, 768, 16, 16);
    createWorld(world, g.worldRect, g, model, random);
    EXPECT_TRUE(world.empty());
    g = makeGeometry(1024, 15, 16, 16);
    createWorld(world, g.worldRect, g, model, random);
    EXPECT_TRUE(world.empty());
    // start was copied before both creations, so neither may have taken a draw.
    EXPECT_EQ(drawsSince(start, random), 0);

    // A single row: every southern place is beyond the edge.
    g = makeGeometry(64, 16, 16, 16);
    createWorld(world, g.worldRect, g, model, random);
    ASSERT_EQ(world.size(), 4u);
    // Cell 2 of four: cells 1 and 3 beside it, three places above at -1 and three below at -2.
    EXPECT_EQ(sorted(world[1].neighbours), (std::array<int32_t, 8>{-2, -2, -2, -1, -1, -1, 1, 3}));
}

}  // namespace
}  // namespace quillow
