// The start-up constants of the world: kind colours, cell templates, trait
// bounds and the light falloff. Set once before any world exists.
#pragma once

#include <cstdint>

#include "simulation/model.h"

namespace quillow {

constexpr double defaultTraitSpread = 0.4;

KindColours makeKindColours();
Cell makeCellTemplate(const KindColours& colours);
Cell makeAnimalTemplate(const KindColours& colours);
TraitBounds computeTraitBounds(double traitSpread);

// In the order the program's start-up sets them: colours, traitSpread, the
// two templates, the eight bounds.
Model makeModel();

// (200 / H) / 4, which is 50 / H; H is the world's height in pixels.
double computeLightFalloff(int32_t H);

// The geometry of a world over {0, 0, W, H} with cells of the given size and
// its light set from H (0 for a world without height, which holds no cell);
// cellCount stays 0 until the first tick sets it.
Geometry makeGeometry(int32_t W, int32_t H, int32_t cellHeight, int32_t cellWidth);

}  // namespace quillow
