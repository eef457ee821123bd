// Whole worlds run for a few hundred ticks: the invariants every tick keeps,
// and determinism from a seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "reference_tick.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "simulation/tick.h"
#include "small_world.h"

namespace quillow {
namespace {

// One run: seed, world size in pixels and cell size. The width of a cell comes before its height
// here, the reverse of the parameters of makeGeometry.
struct RunCase {
    uint32_t seed;
    int32_t W;
    int32_t H;
    int32_t cellWidth;
    int32_t cellHeight;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing case, so it
// has to stay in the namespace of RunCase.
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << "seed " << c.seed << " " << c.W << "x" << c.H << " cells " << c.cellWidth << "x"
        << c.cellHeight;
}

// A created world together with everything stepWorld needs. The stream goes on into the ticks from
// where creation left it, so the seed and sizes settle the whole run.
struct SeededWorld {
    Model model = makeModel();
    Geometry geometry;
    World world;
    RandomStream random;

    // createWorld reads the geometry, so the cell sizes and the rectangle have to be set before
    // the call.
    explicit SeededWorld(const RunCase& c) : random(c.seed) {
        geometry.cellWidth = c.cellWidth;
        geometry.cellHeight = c.cellHeight;
        geometry.worldRect = Rect{0, 0, c.W, c.H};
        geometry.lightFalloff = computeLightFalloff(c.H);
        createWorld(world, geometry.worldRect, geometry, model, random);
    }
};

// Takes doubles because the trait bounds are doubles; an int32 converts to double without loss.
bool within(int32_t value, double low, double high) { return value >= low && value <= high; }

// What holds for every cell after every tick.
void expectInvariants(const World& world, const World& created, const Model& model) {
    ASSERT_EQ(world.size(), created.size());
    const TraitBounds& b = model.bounds;
    for (size_t i = 0; i < world.size(); ++i) {
        const Cell& c = world[i];
        // Positions and neighbour lists are fixed at creation. Ticks change only the occupants.
        ASSERT_EQ(c.position.x, created[i].position.x);
        ASSERT_EQ(c.position.y, created[i].position.y);
        ASSERT_EQ(c.neighbours, created[i].neighbours);
        const Occupant& o = c.occupant;
        ASSERT_TRUE(o.kind == water || o.kind == detritus || o.kind == plant || o.kind == animal);
        // Only water is held to this. A plant that had its turn without breeding can keep pending
        // at 1 until the next tick.
        if (o.kind == water) {
            ASSERT_EQ(o.pending, 0) << i;
        }
        if (o.kind != plant && o.kind != animal) {
            continue;
        }
        // A living organism has had its turn or was just written by an event.
        ASSERT_GE(o.food, 1) << i;
        ASSERT_LE(o.food, o.maxFood) << i;
        ASSERT_LE(o.age, o.maxAge) << i;
        ASSERT_TRUE(within(o.maturityGene, 1, 3) && within(o.maxAgeGene, 1, 3)) << i;
        if (o.kind == plant) {
            // No event changes breedFood or maxFood and children inherit them, so the template
            // values hold for every generation.
            ASSERT_EQ(o.breedFood, 1000);
            ASSERT_EQ(o.maxFood, 5000);
            ASSERT_TRUE(within(o.maturityAge, b.plantMaturityLow, b.plantMaturityHigh)) << i;
            ASSERT_TRUE(within(o.maxAge, b.plantMaxAgeLow, b.plantMaxAgeHigh)) << i;
        } else {
            ASSERT_EQ(o.breedFood, 8000);
            ASSERT_EQ(o.maxFood, 10000);
            ASSERT_TRUE(within(o.maturityAge, b.animalMaturityLow, b.animalMaturityHigh)) << i;
            ASSERT_TRUE(within(o.maxAge, b.animalMaxAgeLow, b.animalMaxAgeHigh)) << i;
        }
    }
}

class WorldRunTest : public ::testing::TestWithParam<RunCase> {};

// Runs the same case twice: once with the invariants checked after each tick, then once without,
// and compares the two end states.
TEST_P(WorldRunTest, TicksKeepTheInvariantsAndRepeatFromTheSeed) {
    SeededWorld first(GetParam());
    SeededWorld second(GetParam());
    // Kept as the baseline for the size, positions and neighbours, which must not change in any
    // tick.
    const World created = first.world;
    for (int tick = 0; tick < 250; ++tick) {
        stepWorld(first.world, first.geometry, first.model, first.random);
        ASSERT_EQ(first.geometry.cellCount, static_cast<int32_t>(created.size()));
        expectInvariants(first.world, created, first.model);
        // An ASSERT inside expectInvariants leaves only that function. Without this check the loop
        // would go on and report the same fault for later ticks.
        if (HasFatalFailure()) {
            FAIL() << "after tick " << tick + 1;
        }
    }
    for (int tick = 0; tick < 250; ++tick) {
        stepWorld(second.world, second.geometry, second.model, second.random);
    }
    ASSERT_EQ(first.world.size(), second.world.size());
    for (size_t i = 0; i < first.world.size(); ++i) {
        ASSERT_TRUE(testing::sameCell(first.world[i], second.world[i])) << i;
    }
    // Equal generator states show that both runs also took the same number of draws, which equal
    // cells alone would not prove.
    EXPECT_TRUE(first.random.gen == second.random.gen);
}

// The cases include a single column (16 x 800), a single row (800 x 16), cells wider than high,
// and sizes that leave spare pixels: 300 x 200 in cells of 32 holds 9 columns and 6 rows.
INSTANTIATE_TEST_SUITE_P(
    SeedsAndGrids, WorldRunTest,
    ::testing::Values(RunCase{1, 1024, 768, 16, 16}, RunCase{2, 640, 480, 8, 8},
                      RunCase{3, 1366, 768, 16, 16}, RunCase{4, 1024, 770, 8, 8},
                      RunCase{5, 16, 800, 16, 16}, RunCase{6, 800, 16, 16, 16},
                      RunCase{7, 1024, 768, 32, 16}, RunCase{8, 300, 200, 32, 32}));

// A world such as only a file could hold: any kind value, fields anywhere in
// the int32 range, any y, and neighbour entries that point anywhere in the
// world (the cell itself and far cells included), as long as the entries are
// -2, -1 or 1..N and plants and animals have maxFood and maxAge of at least 1.
World strangeWorld(uint32_t seed, int32_t n) {
    RandomStream random(seed);
    // Shifts the range 1..count down to 0..count - 1, ready for use as an index or an offset.
    auto pick = [&random](int32_t count) { return randomUpTo(random, count) - 1; };
    // Mixes four sources: the whole int32 range, the hundred values at either end, and a moderate
    // range from -1000 to 10999. The ends bring out sums that would overflow.
    auto anyValue = [&random, &pick]() {
        switch (pick(4)) {
            case 0:
                return static_cast<int32_t>(random.gen());
            case 1:
                return std::numeric_limits<int32_t>::max() - pick(100);
            case 2:
                return std::numeric_limits<int32_t>::min() + pick(100);
            default:
                return pick(12000) - 1000;
        }
    };
    // Plants and detritus are listed twice, so each has two chances in seven. 4242 matches none of
    // the four kinds.
    const int32_t kinds[] = {water, detritus, plant, animal, plant, detritus, 4242};
    World world(static_cast<size_t>(n));
    for (Cell& cell : world) {
        Occupant& o = cell.occupant;
        // A braced list is evaluated from left to right, so the draws fall on the fields in a
        // fixed order and a seed gives the same world everywhere. The genes range over 0 to 3.
        o = Occupant{anyValue(), kinds[pick(7)], anyValue(), anyValue(), pick(4),
                     anyValue(), pick(4),        anyValue(), anyValue(), anyValue()};
        if (pick(2) == 0) {  // often values the rules care about
            o.age = pick(6000);
            o.maturityAge = pick(2000);
            o.food = pick(3000) - 100;
            o.breedFood = pick(2000);
        }
        if (o.kind == plant || o.kind == animal) {
            // Both values become the range of a draw during an animal's turn, and a remainder by 0
            // is undefined.
            o.maxFood = std::max(o.maxFood, 1);
            o.maxAge = std::max(o.maxAge, 1);
            // Small limits for half of the organisms make deaths, full stomachs and movement
            // common within a few ticks.
            if (pick(2) == 0) {
                o.maxFood = 1 + pick(6000);
                o.maxAge = 1 + pick(8000);
            }
        }
        cell.position = Position{anyValue(), pick(3) == 0 ? anyValue() : pick(800)};
        for (int32_t& entry : cell.neighbours) {
            // One entry in ten is beyondEdge and one in ten aboveTop; the others name a random
            // cell, which may be the cell itself or a repeat.
            const int32_t roll = pick(10);
            entry = roll == 0 ? beyondEdge : roll == 1 ? aboveTop : 1 + pick(n);
        }
    }
    return world;
}

// Runs stepWorld and the reference side by side from equal copies and compares them after each
// tick, so a failure names the first tick and cell that differ.
TEST(StrangeWorldTest, TheSweepMatchesTwoPlainPasses) {
    const Model model = makeModel();
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // Gives sizes from 1 to 97; seed 1 makes 1 + 7 = 8 cells.
        const int32_t n = 1 + static_cast<int32_t>(seed * 7 % 97);
        World world = strangeWorld(seed, n);
        World expected = world;
        Geometry geometry;
        // 50.0 is the falloff of a world one pixel high, far steeper than the rest, so light fades
        // within a few pixels.
        geometry.lightFalloff =
            seed % 3 == 0 ? 50.0 : computeLightFalloff(static_cast<int32_t>(seed * 37));
        Geometry expectedGeometry = geometry;
        RandomStream random(seed);
        RandomStream expectedRandom(seed);
        for (int tick = 0; tick < 30; ++tick) {
            stepWorld(world, geometry, model, random);
            testing::referenceStepWorld(expected, expectedGeometry, model, expectedRandom);
            ASSERT_EQ(geometry.cellCount, n);
            for (size_t i = 0; i < world.size(); ++i) {
                ASSERT_TRUE(testing::sameCell(world[i], expected[i]))
                    << "seed " << seed << " tick " << tick + 1 << " cell " << i + 1;
            }
            // Catches a sweep that takes a draw more or less even when no cell differs yet.
            ASSERT_TRUE(random.gen == expectedRandom.gen)
                << "seed " << seed << " tick " << tick + 1;
        }
    }
}

// The same comparison on an ordinary world of 80 x 50 = 4000 cells, run for longer and compared
// once at the end.
TEST(StrangeWorldTest, CreatedWorldsMatchTwoPlainPassesToo) {
    SeededWorld run(RunCase{9, 640, 400, 8, 8});
    World expected = run.world;
    Geometry expectedGeometry = run.geometry;
    // Copied after creation, so both runs continue from the same point of the stream.
    RandomStream expectedRandom = run.random;
    for (int tick = 0; tick < 300; ++tick) {
        stepWorld(run.world, run.geometry, run.model, run.random);
        testing::referenceStepWorld(expected, expectedGeometry, run.model, expectedRandom);
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(testing::sameCell(run.world[i], expected[i])) << i + 1;
    }
    EXPECT_TRUE(run.random.gen == expectedRandom.gen);
}

}  // namespace
}  // namespace quillow
