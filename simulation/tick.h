// One tick of the world.
#pragma once

#include "simulation/model.h"
#include "simulation/random.h"

namespace quillow {

constexpr int32_t ageStep = 50;
constexpr int32_t foodUpkeep = 50;
constexpr int32_t decayOdds = 250;
constexpr int32_t fullLight = 200;

// Advances the world by one tick in place: pass 1 marks and ages every
// occupant, pass 2 gives each marked one its turn. Sets geometry.cellCount.
// Allocates nothing. Any stored field values are safe: sums saturate at the
// int32 limits instead of overflowing.
void stepWorld(World& world, Geometry& geometry, const Model& model, RandomStream& random);

}  // namespace quillow
