#include "simulation/tick.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "small_world.h"

namespace quillow {
namespace {

using testing::drawsSince;
using testing::SmallWorld;
using testing::smallWorld;

constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();

// Steps the world once and returns how many values the tick drew.
int stepCountingDraws(SmallWorld& s, RandomStream& random) {
    const RandomStream before = random;
    stepWorld(s.world, s.geometry, s.model, random);
    return drawsSince(before, random);
}

TEST(StepWorldTest, EmptyWorldSetsTheCountAndDrawsNothing) {
    World world;
    Geometry geometry;
    geometry.cellCount = 99;
    const Model model = makeModel();
    RandomStream random(1);
    const RandomStream before = random;
    stepWorld(world, geometry, model, random);
    EXPECT_EQ(geometry.cellCount, 0);
    EXPECT_EQ(drawsSince(before, random), 0);
}

TEST(StepWorldTest, FirstPassMarksEveryKindButWaterAndAgesOrganisms) {
    auto s = smallWorld("WW");
    s.at(1).pending = 1;
    s.at(2).kind = 12345;  // no kind at all: marked, but never acts
    s.at(2).age = 10;
    s.at(2).food = 10;
    RandomStream random(1);
    EXPECT_EQ(stepCountingDraws(s, random), 0);
    EXPECT_EQ(s.geometry.cellCount, 2);
    EXPECT_EQ(s.at(1).pending, 0);
    EXPECT_EQ(s.at(2).pending, 1);
    EXPECT_EQ(s.at(2).age, 10);
    EXPECT_EQ(s.at(2).food, 10);
}

struct SurvivalCase {
    char kind;
    int32_t age;
    int32_t maxAge;
    int32_t food;
    bool lives;
};

TEST(StepWorldTest, OrganismsDieOfAgeOrHungerBeforeAnythingElse) {
    // A lone cell: every neighbour is beyond the edge, so a living plant is
    // anchored with nowhere to seed and a living animal only draws its hunger.
    const SurvivalCase cases[] = {
        {'P', 1000, 5000, 51, true},
        {'P', 1000, 5000, 50, false},
        {'P', 4950, 5000, 3000, true},
        {'P', 4951, 5000, 3000, false},
        {'A', 1000, 11760, 51, true},
        {'A', 1000, 11760, 50, false},
        {'A', 11710, 11760, 3000, true},
        {'A', 11711, 11760, 3000, false},
        {'P', 1000, 5000, int32Min, false},
        {'A', int32Max, int32Max, 3000, true},  // age saturates at the limit
    };
    for (const SurvivalCase& c : cases) {
        auto s = smallWorld(std::string(1, c.kind));
        s.at(1).age = c.age;
        s.at(1).maxAge = c.maxAge;
        s.at(1).food = c.food;
        const int32_t kind = s.at(1).kind;
        RandomStream random(4);
        const int draws = stepCountingDraws(s, random);
        const Occupant& o = s.at(1);
        if (c.lives) {
            EXPECT_EQ(o.kind, kind) << c.kind << " age " << c.age << " food " << c.food;
            EXPECT_EQ(o.pending, 1);
            EXPECT_EQ(draws, c.kind == 'A' ? 1 : 0);
        } else {
            EXPECT_EQ(o.kind, detritus) << c.kind << " age " << c.age << " food " << c.food;
            EXPECT_EQ(o.pending, 0);
            EXPECT_EQ(draws, 0);  // and the new detritus does not dissolve this tick
        }
        EXPECT_EQ(o.age, c.age == int32Max ? int32Max : c.age + 50);
    }
}

struct LightCase {
    int32_t H;
    int32_t y;
    int32_t food;  // before the tick
    int32_t maxFood;
    int32_t after;
};

TEST(StepWorldTest, PlantsGainLightByDepthUpToTheirCap) {
    const LightCase cases[] = {
        {768, 0, 100, 5000, 250},    // 200 at the top
        {770, 616, 100, 5000, 211},  // 616 × falloff lies just below 40: gain 161
        {768, 752, 100, 5000, 202},  // floor(48.96): gain 152
        {768, 0, 4900, 5000, 5000},  // cut to the cap exactly
        {768, 0, 4850, 5000, 5000},
        {768, 0, int32Max, int32Max, int32Max},
        {768, -768, 100, 5000, 300},  // above the top: more than full light
        {768, int32Min, 100, int32Max, 139810384},
        {768, int32Max, 100, 5000, -139809883},
        {1, int32Max, 100, 5000, int32Min},  // far below any food value: pinned
        {1, int32Min, 100, 5000, 5000},
    };
    for (const LightCase& c : cases) {
        auto s = smallWorld("P");
        s.geometry.lightFalloff = computeLightFalloff(c.H);
        s.world[0].position.y = c.y;
        s.at(1).food = c.food;
        s.at(1).maxFood = c.maxFood;
        s.at(1).breedFood = int32Max;  // no seeding
        RandomStream random(1);
        stepWorld(s.world, s.geometry, s.model, random);
        EXPECT_EQ(s.at(1).kind, plant);
        EXPECT_EQ(s.at(1).food, c.after) << "H " << c.H << " y " << c.y;
    }
}

struct SeedingCase {
    int32_t age;
    int32_t maturityAge;
    int32_t food;
    int32_t breedFood;
    int32_t maxFood;
    bool seeds;
};

TEST(StepWorldTest, AnchoredPlantsSeedOnceMatureAndFed) {
    // Left column: the west places are beyond the edge and anchor; the first
    // water neighbour is the east cell. At y = 0 a plant gains 200.
    const SeedingCase cases[] = {
        {950, 1000, 3000, 1000, 5000, true},   {949, 1000, 3000, 1000, 5000, false},
        {2000, 1000, 850, 1000, 5000, true},   {2000, 1000, 849, 1000, 5000, false},
        {2000, 1000, 4000, 1000, 1000, true},  // capped food still breeds
        {2000, 1000, 4000, 1001, 1000, false},
    };
    for (const SeedingCase& c : cases) {
        auto s = smallWorld("PW");
        s.at(1).age = c.age;
        s.at(1).maturityAge = c.maturityAge;
        s.at(1).food = c.food;
        s.at(1).breedFood = c.breedFood;
        s.at(1).maxFood = c.maxFood;
        RandomStream random(1);
        const int draws = stepCountingDraws(s, random);
        if (c.seeds) {
            EXPECT_EQ(draws, 4) << c.age << " " << c.food;
            EXPECT_EQ(s.at(2).kind, plant);
            // The seedling is passed over: not aged or fed until next tick.
            EXPECT_EQ(s.at(2).age, 1000);
            EXPECT_EQ(s.at(2).food, 100);
            EXPECT_EQ(s.at(1).age, 1000);
            EXPECT_EQ(s.at(1).food, 100);
            EXPECT_EQ(s.at(1).pending, 0);
        } else {
            EXPECT_EQ(draws, 0) << c.age << " " << c.food;
            EXPECT_EQ(s.at(2).kind, water);
            EXPECT_EQ(s.at(1).pending, 1);
        }
    }
}

TEST(StepWorldTest, OnlyDetritusOrTheSideAndBottomEdgesAnchor) {
    struct Case {
        const char* picture;
        int32_t plantAt;
        int32_t seedlingAt;  // 0: no seed
    };
    const Case cases[] = {
        {"WWW/WPW/WWW", 5, 0},  // water all round
        {"WPW/WWW", 2, 0},      // top row: the places above do not anchor
        {"WWW/WPO/WWW", 5, 4},  // detritus east; the first water is west
        {"WWW/OPW/WWW", 5, 1},  // the first water neighbour is north-west
        {"WPW", 2, 1},          // a single row: south places are beyond the edge
        {"PO/OO", 1, 0},        // anchored, but no water: nothing more
    };
    for (const Case& c : cases) {
        auto s = smallWorld(c.picture);
        Occupant& p = s.at(c.plantAt);
        p.age = 2000;
        p.food = 3000;
        const int32_t foodBefore = p.food;
        RandomStream random(1);
        stepWorld(s.world, s.geometry, s.model, random);
        for (int32_t k = 1; k <= static_cast<int32_t>(s.world.size()); ++k) {
            const bool expectPlant = k == c.plantAt || k == c.seedlingAt;
            EXPECT_EQ(s.at(k).kind == plant, expectPlant) << c.picture << " cell " << k;
        }
        if (c.seedlingAt == 0) {
            EXPECT_EQ(s.at(c.plantAt).pending, 1) << c.picture;
            EXPECT_GT(s.at(c.plantAt).food, foodBefore - 50) << c.picture;
        }
    }
}

// A seed whose first two values make chanceOneIn(250) hold, or miss.
uint32_t seedForDecay(bool hit) {
    for (uint32_t seed = 0;; ++seed) {
        std::mt19937 g(seed);
        const uint32_t a = g() % 250;
        if ((a == g() % 250) == hit) {
            return seed;
        }
    }
}

TEST(StepWorldTest, DetritusDissolvesByChanceAndKeepsItsFields) {
    for (bool hit : {true, false}) {
        auto s = smallWorld("O");
        s.at(1).age = 777;
        Occupant expected = s.at(1);
        RandomStream random(seedForDecay(hit));
        EXPECT_EQ(stepCountingDraws(s, random), 2);
        expected.kind = hit ? water : detritus;
        expected.pending = hit ? 0 : 1;
        EXPECT_TRUE(testing::sameOccupant(s.at(1), expected)) << hit;
    }
}

TEST(StepWorldTest, AnAnimalAtItsCapIsNeverHungry) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
        auto s = smallWorld("AP");
        s.at(1).food = s.at(1).maxFood + 50;
        RandomStream random(seed);
        ASSERT_EQ(stepCountingDraws(s, random), 1);  // the hunger draw; nowhere to wander
        ASSERT_EQ(s.at(1).kind, animal);
        ASSERT_EQ(s.at(2).kind, plant);
    }
}

TEST(StepWorldTest, AHungryAnimalEatsItsFirstPlantNeighbourAndItsTurn) {
    // Cell 2 is the animal's first plant neighbour; the meal takes its turn.
    auto s = smallWorld("APP");
    s.at(1).food = 51;  // 1 after the upkeep: hungry unless the draw is 1
    s.at(1).maxFood = int32Max;
    RandomStream random(2);
    EXPECT_EQ(stepCountingDraws(s, random), 1);
    EXPECT_EQ(s.at(1).kind, water);
    EXPECT_EQ(s.at(1).food, 1);
    EXPECT_EQ(s.at(2).kind, animal);
    EXPECT_EQ(s.at(2).food, 301);  // not charged again from its new cell
    EXPECT_EQ(s.at(2).age, 1050);
    EXPECT_EQ(s.at(2).pending, 0);
    EXPECT_EQ(s.at(3).kind, plant);
    EXPECT_EQ(s.at(3).age, 1050);
}

TEST(StepWorldTest, MatureFedAnimalsBreedIntoTheirFirstWater) {
    auto s = smallWorld("WAW");
    s.at(2).age = 5000;
    s.at(2).food = 8050;
    RandomStream random(1);
    EXPECT_EQ(stepCountingDraws(s, random), 4);
    EXPECT_EQ(s.at(1).kind, animal);  // west comes first
    EXPECT_EQ(s.at(3).kind, water);
    EXPECT_EQ(s.at(1).age, 1000);
    EXPECT_EQ(s.at(1).food, 1000);
    EXPECT_EQ(s.at(2).age, 1000);
    EXPECT_EQ(s.at(2).food, 1000);
}

TEST(StepWorldTest, TurnsSeeWhatEarlierTurnsOfTheTickDid) {
    // The plant seeds into the animal's only water neighbour first, so the
    // animal cannot breed or wander; at its cap it is not hungry either.
    auto s = smallWorld("PWA");
    s.at(1).age = 2000;
    s.at(1).food = 3000;
    s.at(3).age = 6000;
    s.at(3).food = 10050;
    RandomStream random(1);
    EXPECT_EQ(stepCountingDraws(s, random), 4 + 1);
    EXPECT_EQ(s.at(2).kind, plant);
    EXPECT_EQ(s.at(3).kind, animal);
    EXPECT_EQ(s.at(3).pending, 1);

    // The first animal eats east and leaves water behind it, into which the
    // animal below, mature and fed, then breeds.
    auto t = smallWorld("AP/AO");
    t.at(1).food = 51;
    t.at(1).maxFood = int32Max;
    t.at(3).age = 5000;
    t.at(3).food = 8050;
    random = RandomStream(2);
    EXPECT_EQ(stepCountingDraws(t, random), 1 + 4 + 2);
    EXPECT_EQ(t.at(2).kind, animal);
    EXPECT_EQ(t.at(1).kind, animal);
    EXPECT_EQ(t.at(1).age, 1000);
    EXPECT_EQ(t.at(1).food, 1000);
}

TEST(StepWorldTest, WanderingDrawsOncePerWaterNeighbourReached) {
    // Neither mature nor hungry: the animal only wanders. Water lies west
    // (cell 1) and east (cell 3), in that order; the north places are off the
    // grid and draw nothing.
    int moves[4] = {};
    for (uint32_t seed = 0; seed < 64; ++seed) {
        auto s = smallWorld("WAW");
        s.at(2).age = 450;  // 500 on its turn
        s.at(2).maxAge = 1000;
        s.at(2).food = s.at(2).maxFood + 50;
        RandomStream random(seed);
        std::mt19937 reference(seed);
        reference();  // hunger
        int32_t expectedAt = 2;
        int expectedDraws = 1;
        for (int32_t j : {1, 3}) {
            ++expectedDraws;
            if (500 > static_cast<int32_t>(reference() % 1000) + 1) {
                expectedAt = j;
                break;
            }
        }
        ASSERT_EQ(stepCountingDraws(s, random), expectedDraws) << seed;
        ASSERT_EQ(s.at(expectedAt).kind, animal) << seed;
        for (int32_t k = 1; k <= 3; ++k) {
            ASSERT_EQ(s.at(k).kind == animal, k == expectedAt) << seed;
        }
        ++moves[expectedAt];
    }
    EXPECT_GT(moves[1], 0);
    EXPECT_GT(moves[2], 0);
    EXPECT_GT(moves[3], 0);
}

TEST(StepWorldTest, ExtremeStoredValuesAreSafe) {
    // Any stored field and any y: nothing may overflow.
    auto s = smallWorld("PAOW/APWA");
    for (Cell& c : s.world) {
        c.occupant.age = int32Max;
        c.occupant.maxAge = int32Max;
        c.occupant.maturityAge = int32Min;
        c.occupant.food = int32Max;
        c.occupant.maxFood = int32Max;
        c.occupant.breedFood = int32Min;
        c.occupant.maturityGene = int32Min;
        c.occupant.maxAgeGene = int32Max;
        c.occupant.pending = int32Min;
        c.position.y = c.position.x == 0 ? int32Min : int32Max;
    }
    s.world[7].occupant.food = int32Min;
    RandomStream random(1);
    for (int tick = 0; tick < 20; ++tick) {
        stepWorld(s.world, s.geometry, s.model, random);
    }
    EXPECT_EQ(s.geometry.cellCount, 8);
    for (const Cell& c : s.world) {
        const int32_t k = c.occupant.kind;
        EXPECT_TRUE(k == water || k == detritus || k == plant || k == animal);
    }
}

}  // namespace
}  // namespace quillow
