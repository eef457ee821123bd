/*
 * Checks the start-up values that worlds are built from: the trait bounds, the colours and
 * templates held by the model, and the light falloff. The doubles are compared exactly, because a
 * result a hair below a whole number would shift a bound or a floor by one.
 */
#include "simulation/setup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillow {
namespace {

TEST(SetupTest, TraitBoundsAreTheWholeNumbersNotOneLess) {
    // Each pair is a template's value times 0.6 and 1.4: the animals' maxAge of 11760 gives 7056
    // and 16464.
    const TraitBounds b = computeTraitBounds(0.4);
    EXPECT_EQ(b.plantMaturityLow, 600.0);
    EXPECT_EQ(b.plantMaturityHigh, 1400.0);
    EXPECT_EQ(b.plantMaxAgeLow, 3000.0);
    EXPECT_EQ(b.plantMaxAgeHigh, 7000.0);
    EXPECT_EQ(b.animalMaturityLow, 3000.0);
    EXPECT_EQ(b.animalMaturityHigh, 7000.0);
    EXPECT_EQ(b.animalMaxAgeLow, 7056.0);
    EXPECT_EQ(b.animalMaxAgeHigh, 16464.0);
}

TEST(SetupTest, ModelHoldsTheStartUpConstants) {
    const Model m = makeModel();
    // These numbers double as the kind values: the templates below carry 65280 and 255 in their
    // kind field.
    EXPECT_EQ(m.colours.waterColour, 16711680);
    EXPECT_EQ(m.colours.detritusColour, 0);
    EXPECT_EQ(m.colours.plantColour, 65280);
    EXPECT_EQ(m.colours.animalColour, 255);
    EXPECT_EQ(m.traitSpread, 0.4);

    const Occupant& p = m.cellTemplate.occupant;
    const Occupant& a = m.animalTemplate.occupant;
    // Laid out as an array so that one comparison covers the ten fields and a failure prints them
    // together.
    const std::array<int32_t, 10> plantFields{p.pending,      p.kind,   p.age,        p.maturityAge,
                                              p.maturityGene, p.maxAge, p.maxAgeGene, p.food,
                                              p.breedFood,    p.maxFood};
    const std::array<int32_t, 10> animalFields{
        a.pending, a.kind,       a.age,  a.maturityAge, a.maturityGene,
        a.maxAge,  a.maxAgeGene, a.food, a.breedFood,   a.maxFood};
    EXPECT_EQ(plantFields,
              (std::array<int32_t, 10>{0, 65280, 1000, 1000, 1, 5000, 1, 100, 1000, 5000}));
    EXPECT_EQ(animalFields,
              (std::array<int32_t, 10>{0, 255, 1000, 5000, 1, 11760, 1, 1000, 8000, 10000}));
    for (const Cell* c : {&m.cellTemplate, &m.animalTemplate}) {
        EXPECT_EQ(c->position.x, 0);
        EXPECT_EQ(c->position.y, 0);
        // The neighbours stay zero in a template, as they depend on where a cell lies.
        EXPECT_EQ(c->neighbours, (std::array<int32_t, 8>{}));
    }
    EXPECT_EQ(m.bounds.animalMaxAgeLow, computeTraitBounds(0.4).animalMaxAgeLow);
}

TEST(SetupTest, LightFalloffIsFiftyOverHeight) {
    for (int32_t H : {1, 2, 25, 50, 200, 600, 768, 770, 1080, 1440, 2160}) {
        const double falloff = computeLightFalloff(H);
        // Both forms agree to the last bit, since dividing by 4 is exact in binary and leaves a
        // single rounding.
        EXPECT_EQ(falloff, (200.0 / H) / 4.0) << H;
        EXPECT_EQ(falloff, 50.0 / H) << H;
    }
    EXPECT_EQ(computeLightFalloff(25), 2.0);
    // The double product lies just below 40, so the floor is 39.
    EXPECT_EQ(std::floor(616 * computeLightFalloff(770)), 39.0);
}

}  // namespace
}  // namespace quillow
