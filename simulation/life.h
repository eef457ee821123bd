// The life events of the world: a death, the two births, a move and a meal.
// Cells are given by 1-based index; the caller guarantees distinct, valid
// indices and the kinds each event expects.
#pragma once

#include <cstdint>

#include "simulation/model.h"
#include "simulation/random.h"

namespace quillow {

constexpr int32_t birthAge = 1000;
constexpr int32_t plantBirthFood = 100;
constexpr int32_t animalBirthFood = 1000;
constexpr int32_t mutationOdds = 400;
constexpr int32_t traitStep = 10;
constexpr int32_t mealFood = 300;

// The organism in the cell dies and leaves detritus.
void killCell(World& world, int32_t cell);

// The plant in parent seeds into the water cell child.
void spawnPlant(World& world, int32_t parent, int32_t child, const TraitBounds& bounds,
                RandomStream& random);

// The animal in parent breeds into the water cell child.
void spawnAnimal(World& world, int32_t parent, int32_t child, const TraitBounds& bounds,
                 RandomStream& random);

// The animal in from steps into the water cell to.
void moveAnimal(World& world, int32_t from, int32_t to);

// The animal in from steps onto the plant in to and eats it.
void eatPlant(World& world, int32_t from, int32_t to);

}  // namespace quillow
