// One tick of the world.
#pragma once

#include "simulation/model.h"
#include "simulation/random.h"

namespace quillow {

constexpr int32_t ageStep = 50;
constexpr int32_t foodUpkeep = 50;
constexpr int32_t decayOdds = 250;
constexpr int32_t fullLight = 200;

// Advances the world by one tick in place: every occupant is marked and
// every plant and animal aged, then each marked occupant has its turn, in
// index order. Sets geometry.cellCount first. Allocates nothing. Any stored
// field values and any y are safe (the neighbour entries must be -2, -1 or
// 1..N and plants and animals must have maxFood and maxAge of at least 1):
// the light and the capped food are worked out in 64 bits, and age and food
// saturate at the int32 limits instead of overflowing. Saturation changes no
// decision but one: an age that reaches 2147483647 under a maxAge of
// 2147483647 never exceeds it.
void stepWorld(World& world, Geometry& geometry, const Model& model, RandomStream& random);

}  // namespace quillow
