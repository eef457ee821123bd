// Making a new random world, and the grid geometry it rests on.
#pragma once

#include <cstdint>
#include <span>

#include "simulation/model.h"
#include "simulation/random.h"

namespace quillow {

// The 1-based index of the cell whose top-left corner is (x, y), or
// beyondEdge / aboveTop for a place off the grid. The side tests come first,
// so a place above the top and beyond a side is beyondEdge. Cell sizes are
// at least 1.
int32_t cellIndexAt(const Geometry& geometry, int32_t x, int32_t y);

// Reorders the list in place; takes exactly one draw per element.
void shuffleList(std::span<int32_t> list, RandomStream& random);

// Replaces the world with a new random one over rect (whose width and height
// must match geometry.worldRect).
void createWorld(World& world, const Rect& rect, const Geometry& geometry, const Model& model,
                 RandomStream& random);

}  // namespace quillow
