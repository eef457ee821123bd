// Whole worlds run for a few hundred ticks: the invariants every tick keeps,
// and determinism from a seed.
#include <gtest/gtest.h>

#include <vector>

#include "simulation/creation.h"
#include "simulation/setup.h"
#include "simulation/tick.h"
#include "small_world.h"

namespace quillow {
namespace {

struct RunCase {
    uint32_t seed;
    int32_t W;
    int32_t H;
    int32_t cellWidth;
    int32_t cellHeight;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << "seed " << c.seed << " " << c.W << "x" << c.H << " cells " << c.cellWidth << "x"
        << c.cellHeight;
}

struct SeededWorld {
    Model model = makeModel();
    Geometry geometry;
    World world;
    RandomStream random;

    explicit SeededWorld(const RunCase& c) : random(c.seed) {
        geometry.cellWidth = c.cellWidth;
        geometry.cellHeight = c.cellHeight;
        geometry.worldRect = Rect{0, 0, c.W, c.H};
        geometry.lightFalloff = computeLightFalloff(c.H);
        createWorld(world, geometry.worldRect, geometry, model, random);
    }
};

bool within(int32_t value, double low, double high) {
    return value >= low && value <= high;
}

// What holds for every cell after every tick.
void expectInvariants(const World& world, const World& created, const Model& model) {
    ASSERT_EQ(world.size(), created.size());
    const TraitBounds& b = model.bounds;
    for (size_t i = 0; i < world.size(); ++i) {
        const Cell& c = world[i];
        ASSERT_EQ(c.position.x, created[i].position.x);
        ASSERT_EQ(c.position.y, created[i].position.y);
        ASSERT_EQ(c.neighbours, created[i].neighbours);
        const Occupant& o = c.occupant;
        ASSERT_TRUE(o.kind == water || o.kind == detritus || o.kind == plant || o.kind == animal);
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

TEST_P(WorldRunTest, TicksKeepTheInvariantsAndRepeatFromTheSeed) {
    SeededWorld first(GetParam());
    SeededWorld second(GetParam());
    const World created = first.world;
    for (int tick = 0; tick < 250; ++tick) {
        stepWorld(first.world, first.geometry, first.model, first.random);
        ASSERT_EQ(first.geometry.cellCount, static_cast<int32_t>(created.size()));
        expectInvariants(first.world, created, first.model);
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
    EXPECT_TRUE(first.random.gen == second.random.gen);
}

INSTANTIATE_TEST_SUITE_P(SeedsAndGrids, WorldRunTest,
                         ::testing::Values(RunCase{1, 1024, 768, 16, 16}, RunCase{2, 640, 480, 8, 8},
                                           RunCase{3, 1366, 768, 16, 16}, RunCase{4, 1024, 770, 8, 8},
                                           RunCase{5, 16, 800, 16, 16}, RunCase{6, 800, 16, 16, 16},
                                           RunCase{7, 1024, 768, 32, 16}, RunCase{8, 300, 200, 32, 32}));

}  // namespace
}  // namespace quillow
