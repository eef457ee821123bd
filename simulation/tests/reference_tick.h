// The tick as two plain passes over the world, exactly as its rules read:
// the model that the single-sweep stepWorld must match value for value.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "simulation/life.h"
#include "simulation/model.h"
#include "simulation/random.h"
#include "simulation/tick.h"

namespace quillow::testing {

// Callers add in 64 bits and bring the result back here, so a sum beyond the int32 range stops at
// the limit instead of wrapping.
inline int32_t referenceSaturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Returns the first match in the cell's own shuffled order as an index from 1. 0 means none, which
// lets callers test the result directly in an if.
inline int32_t referenceFirst(const World& world, const Cell& cell, int32_t kind) {
    for (int32_t entry : cell.neighbours) {
        if (entry > 0 && world[static_cast<size_t>(entry - 1)].occupant.kind == kind) {
            return entry;
        }
    }
    return 0;
}

inline bool referenceAnchored(const World& world, const Cell& cell) {
    for (int32_t entry : cell.neighbours) {
        // The test for entry > 0 must come before the lookup, since the markers are negative. An
        // aboveTop entry does not anchor.
        if (entry == beyondEdge ||
            (entry > 0 && world[static_cast<size_t>(entry - 1)].occupant.kind == detritus)) {
            return true;
        }
    }
    return false;
}

inline void referenceStepWorld(World& world, Geometry& geometry, const Model& model,
                               RandomStream& random) {
    const auto n = static_cast<int32_t>(world.size());
    geometry.cellCount = n;
    // The first pass marks, ages and feeds off every organism before any turn is taken, so a turn
    // already sees its later neighbours aged.
    for (Cell& cell : world) {
        Occupant& o = cell.occupant;
        // Detritus is marked as well, because its decay is a turn of its own.
        o.pending = o.kind != water ? 1 : 0;
        if (o.kind == plant || o.kind == animal) {
            o.age = referenceSaturate(int64_t{o.age} + ageStep);
            o.food = referenceSaturate(int64_t{o.food} - foodUpkeep);
        }
    }
    for (int32_t i = 1; i <= n; ++i) {
        Cell& cell = world[static_cast<size_t>(i - 1)];
        Occupant& o = cell.occupant;
        // Events clear pending in the cells they write. A child or a moved animal in a later cell
        // is thus passed over and gets no second turn in the same tick.
        if (o.pending == 0) {
            continue;
        }
        if (o.kind == detritus) {
            if (chanceOneIn(random, decayOdds)) {
                o.kind = water;
                o.pending = 0;
            }
        } else if (o.kind == plant) {
            // Age equal to maxAge is still alive, and so is food of exactly 1.
            if (o.age > o.maxAge || o.food < 1) {
                killCell(world, i);
                continue;
            }
            const double depth = std::floor(cell.position.y * geometry.lightFalloff);
            // Converting a double outside the int64 range is undefined, so depth is bounded before
            // the cast below.
            const double gain = fullLight - std::clamp(depth, -1e15, 1e15);
            o.food = referenceSaturate(
                std::min<int64_t>(o.food + static_cast<int64_t>(gain), o.maxFood));
            if (o.age < o.maturityAge || o.food < o.breedFood || !referenceAnchored(world, cell)) {
                continue;
            }
            if (const int32_t j = referenceFirst(world, cell, water)) {
                spawnPlant(world, i, j, model.bounds, random);
            }
        } else if (o.kind == animal) {
            if (o.age > o.maxAge || o.food < 1) {
                killCell(world, i);
                continue;
            }
            // A ripe, well-fed animal without water beside it does not lose its turn; it goes on
            // to hunger and movement.
            if (o.age >= o.maturityAge && o.food >= o.breedFood) {
                if (const int32_t j = referenceFirst(world, cell, water)) {
                    spawnAnimal(world, i, j, model.bounds, random);
                    continue;
                }
            }
            // Drawn even if no plant is near, to keep the stream in step. With food 2500 and
            // maxFood 10000, about three rolls in four exceed the food, while a full animal never
            // eats.
            const int32_t hunger = randomUpTo(random, o.maxFood);
            if (o.food < hunger) {
                if (const int32_t j = referenceFirst(world, cell, plant)) {
                    eatPlant(world, i, j);
                    continue;
                }
            }
            for (int32_t entry : cell.neighbours) {
                // Each water neighbour costs one draw until a roll falls below the age, so older
                // animals move more readily. The kind is tested first, so other neighbours take no
                // draw.
                if (entry > 0 && world[static_cast<size_t>(entry - 1)].occupant.kind == water &&
                    o.age > randomUpTo(random, o.maxAge)) {
                    moveAnimal(world, i, entry);
                    break;
                }
            }
        }
    }
}

}  // namespace quillow::testing
