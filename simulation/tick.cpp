#include "simulation/tick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "simulation/life.h"

namespace quillow {

namespace {

// The two passes run as one sweep. The first pass over a cell sets its
// pending mark and ages an organism; no turn ever reads another cell's age or
// food (scans read kinds only, and every event into another cell replaces
// its whole record), so the ageing can wait until the sweep reaches the cell,
// just before its turn. Only the mark must come earlier when a turn writes
// into a cell ahead of the sweep (a birth or a move into a later cell): the
// cells up to that one are marked then, and the sweep, arriving at a marked
// cell, finds a pending 0 where a write took it. The result is that of the
// two full passes, with the world walked once.
struct Sweep {
    Cell* cells;         // cell k is cells[k - 1]
    int32_t marked = 0;  // cells 1..marked have their pending mark
    // The last y whose light was worked out (none yet: no y is so low), and
    // that light.
    int64_t lightY = std::numeric_limits<int64_t>::min();
    int64_t light = 0;
};

constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();

// Makes a plant or an animal one tick older and hungrier; saturating, so any
// stored age or food is safe.
void ageOrganism(Occupant& occupant) {
    int32_t age = 0;
    int32_t food = 0;
    const bool ageOverflows = __builtin_add_overflow(occupant.age, ageStep, &age);
    const bool foodOverflows = __builtin_sub_overflow(occupant.food, foodUpkeep, &food);
    occupant.age = ageOverflows ? std::numeric_limits<int32_t>::max() : age;
    occupant.food = foodOverflows ? std::numeric_limits<int32_t>::min() : food;
}

// Marks the cells up to this one ahead of a write into it.
void markThrough(Sweep& sweep, int32_t cell) {
    for (; sweep.marked < cell; ++sweep.marked) {
        Occupant& occupant = sweep.cells[sweep.marked].occupant;
        occupant.pending = occupant.kind != water ? 1 : 0;
    }
}

const Occupant& occupantAt(const Sweep& sweep, int32_t entry) {
    return sweep.cells[entry - 1].occupant;
}

// The first entry, in stored order, whose cell is of this kind; 0 if none.
int32_t firstNeighbourOfKind(const Sweep& sweep, const Cell& cell, int32_t kind) {
    for (const int32_t entry : cell.neighbours) {
        if (entry > 0 && occupantAt(sweep, entry).kind == kind) {
            return entry;
        }
    }
    return 0;
}

bool isAnchored(const Sweep& sweep, const Cell& cell) {
    for (const int32_t entry : cell.neighbours) {
        if (entry == beyondEdge || (entry > 0 && occupantAt(sweep, entry).kind == detritus)) {
            return true;
        }
    }
    return false;
}

// fullLight − floor(y × lightFalloff), exact for every y the world can hold;
// a product beyond any food value (or not a number) is pinned to a bound far
// outside the int32 range, which gives the same capped result.
int64_t lightGain(int32_t y, double lightFalloff) {
    constexpr double limit = 1e15;
    const double depth = std::floor(y * lightFalloff);
    if (!(depth > -limit)) [[unlikely]] {
        return fullLight + static_cast<int64_t>(limit);
    }
    if (!(depth < limit)) [[unlikely]] {
        return fullLight - static_cast<int64_t>(limit);
    }
    return fullLight - static_cast<int64_t>(depth);
}

// The light of a row is the same for all its plants: work it out once a row.
int64_t lightAt(Sweep& sweep, int32_t y, double lightFalloff) {
    if (y != sweep.lightY) [[unlikely]] {
        sweep.light = lightGain(y, lightFalloff);
        sweep.lightY = y;
    }
    return sweep.light;
}

// randomUpTo(n) for the hunger draw: animals keep their template's maxFood,
// and a constant modulus is far cheaper than a division by a variable.
int32_t hungerDraw(RandomStream& random, int32_t maxFood) {
    constexpr int32_t usual = 10000;
    if (maxFood == usual) [[likely]] {
        return randomUpTo(random, usual);
    }
    return randomUpTo(random, maxFood);
}

void detritusTurn(Occupant& occupant, RandomStream& random) {
    if (chanceOneIn(random, decayOdds)) [[unlikely]] {
        occupant.kind = water;
        occupant.pending = 0;
    }
}

void plantTurn(Sweep& sweep, World& world, int32_t i, const Geometry& geometry, const Model& model,
               RandomStream& random) {
    Cell& cell = sweep.cells[i - 1];
    Occupant& occupant = cell.occupant;
    if (occupant.age > occupant.maxAge || occupant.food < 1) [[unlikely]] {
        killCell(world, i);
        return;
    }
    const int64_t fed =
        int64_t{occupant.food} + lightAt(sweep, cell.position.y, geometry.lightFalloff);
    // Kept at or above the int32 minimum (which only a light far below any
    // food value reaches), then capped at maxFood; either order gives the
    // same value, but in this one the compiler caps with a conditional move
    // instead of a branch that about one plant in four takes, in no pattern.
    occupant.food =
        static_cast<int32_t>(std::min<int64_t>(std::max(fed, int32Min), occupant.maxFood));
    if (occupant.age < occupant.maturityAge || occupant.food < occupant.breedFood) {
        return;
    }
    // Water is rare among a grown plant's neighbours, so look for it first:
    // without it, being anchored changes nothing.
    const int32_t j = firstNeighbourOfKind(sweep, cell, water);
    if (j == 0 || !isAnchored(sweep, cell)) {
        return;
    }
    markThrough(sweep, j);
    spawnPlant(world, i, j, model.bounds, random);
}

void animalTurn(Sweep& sweep, World& world, int32_t i, const Model& model, RandomStream& random) {
    const Cell& cell = sweep.cells[i - 1];
    const Occupant& occupant = cell.occupant;
    if (occupant.age > occupant.maxAge || occupant.food < 1) {
        killCell(world, i);
        return;
    }
    if (occupant.age >= occupant.maturityAge && occupant.food >= occupant.breedFood) {
        const int32_t j = firstNeighbourOfKind(sweep, cell, water);
        if (j > 0) {
            markThrough(sweep, j);
            spawnAnimal(world, i, j, model.bounds, random);
            return;
        }
    }
    const int32_t hunger = hungerDraw(random, occupant.maxFood);
    if (occupant.food < hunger) {
        const int32_t j = firstNeighbourOfKind(sweep, cell, plant);
        if (j > 0) {
            markThrough(sweep, j);
            eatPlant(world, i, j);
            return;
        }
    }
    for (const int32_t entry : cell.neighbours) {
        if (entry > 0 && occupantAt(sweep, entry).kind == water) {
            const int32_t r = randomUpTo(random, occupant.maxAge);
            if (occupant.age > r) {
                markThrough(sweep, entry);
                moveAnimal(world, i, entry);
                return;
            }
        }
    }
}

}  // namespace

void stepWorld(World& world, Geometry& geometry, const Model& model, RandomStream& random) {
    const auto n = static_cast<int32_t>(world.size());
    geometry.cellCount = n;
    Sweep sweep{world.data()};
    for (int32_t i = 1; i <= n; ++i) {
        Occupant& occupant = sweep.cells[i - 1].occupant;
        const int32_t kind = occupant.kind;
        if (sweep.marked < i) [[likely]] {
            sweep.marked = i;
            occupant.pending = kind != water ? 1 : 0;
        } else if (occupant.pending == 0) {
            continue;  // taken by a write earlier in this tick
        }
        if (kind == detritus) {
            detritusTurn(occupant, random);
        } else if (kind == plant) {
            ageOrganism(occupant);
            plantTurn(sweep, world, i, geometry, model, random);
        } else if (kind == animal) {
            ageOrganism(occupant);
            animalTurn(sweep, world, i, model, random);
        }
    }
}

}  // namespace quillow
