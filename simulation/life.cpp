/*
 * Carries out births, deaths, moves and meals by rewriting occupants in place; a cell's position
 * and neighbours are left alone. Both births share spawn and differ in birth food and trait
 * bounds. Each event clears pending before it copies an occupant, so no copy carries an old mark
 * along.
 */
#include "simulation/life.h"

#include <algorithm>

namespace quillow {

namespace {

struct DriftBounds {
    double maturityLow;
    double maturityHigh;
    double maxAgeLow;
    double maxAgeHigh;
};

// A trait steps only while a whole step keeps it within its bounds, so it
// never leaves them. The bounds are reals; the comparison is by value.
int32_t driftTrait(int32_t trait, int32_t gene, double low, double high) {
    // With a high bound of 1400, a trait of 1390 steps to 1400 and then stays there. driftNone
    // falls through both tests.
    if (gene == driftUp && trait <= high - traitStep) {
        return trait + traitStep;
    }
    if (gene == driftDown && trait >= low + traitStep) {
        return trait - traitStep;
    }
    return trait;
}

// The parent is reset first and then copied, so both start with the same age and food. Each gene
// takes two draws for its odds and a third on a hit. A gene redrawn here already steers the drift
// below.
void spawn(World& world, int32_t parent, int32_t child, int32_t birthFood,
           const DriftBounds& bounds, RandomStream& random) {
    Occupant& from = world[parent - 1].occupant;
    from.age = birthAge;
    from.food = birthFood;
    from.pending = 0;

    Occupant& young = world[child - 1].occupant;
    young = from;
    if (chanceOneIn(random, mutationOdds)) {
        young.maturityGene = randomUpTo(random, 3);
    }
    if (chanceOneIn(random, mutationOdds)) {
        young.maxAgeGene = randomUpTo(random, 3);
    }
    young.maturityAge =
        driftTrait(young.maturityAge, young.maturityGene, bounds.maturityLow, bounds.maturityHigh);
    young.maxAge = driftTrait(young.maxAge, young.maxAgeGene, bounds.maxAgeLow, bounds.maxAgeHigh);
}

}  // namespace

void killCell(World& world, int32_t cell) {
    Occupant& occupant = world[cell - 1].occupant;
    occupant.kind = detritus;
    occupant.pending = 0;
}

void spawnPlant(World& world, int32_t parent, int32_t child, const TraitBounds& bounds,
                RandomStream& random) {
    spawn(world, parent, child, plantBirthFood,
          DriftBounds{bounds.plantMaturityLow, bounds.plantMaturityHigh, bounds.plantMaxAgeLow,
                      bounds.plantMaxAgeHigh},
          random);
}

void spawnAnimal(World& world, int32_t parent, int32_t child, const TraitBounds& bounds,
                 RandomStream& random) {
    spawn(world, parent, child, animalBirthFood,
          DriftBounds{bounds.animalMaturityLow, bounds.animalMaturityHigh, bounds.animalMaxAgeLow,
                      bounds.animalMaxAgeHigh},
          random);
}

// The copy must come before the old cell turns to water, or water would be moved.
void moveAnimal(World& world, int32_t from, int32_t to) {
    Occupant& mover = world[from - 1].occupant;
    mover.pending = 0;
    world[to - 1].occupant = mover;
    mover.kind = water;
}

void eatPlant(World& world, int32_t from, int32_t to) {
    Occupant& eater = world[from - 1].occupant;
    eater.pending = 0;
    Occupant& fed = world[to - 1].occupant;
    // The eater replaces the plant, whose own food is not counted. The gain is fixed and capped:
    // 9900 + 300 becomes 10000 when maxFood is 10000.
    fed = eater;
    // In 64 bits the meal cannot overflow, and after the cap it fits again.
    fed.food = static_cast<int32_t>(std::min<int64_t>(int64_t{fed.food} + mealFood, fed.maxFood));
    eater.kind = water;
}

}  // namespace quillow
