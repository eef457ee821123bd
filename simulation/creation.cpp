/*
 * Builds a random world in row-major order. For each cell createWorld draws an occupant, works out
 * its eight neighbour indices with cellIndexAt and shuffles them. Everything is drawn from one
 * stream, so adding, dropping or reordering a draw changes every later cell made from the same
 * seed.
 */
#include "simulation/creation.h"

#include <utility>

namespace quillow {

namespace {

// The cuts are cumulative limits on one roll of 1..10000: 1..2000 gives detritus, 2001..4000 a
// plant and, in the upper zone, 4001..4199 an animal. The animal test is strict, so 4200 is
// already water.
constexpr int32_t creationRoll = 10000;
constexpr int32_t detritusCut = 2000;
constexpr int32_t plantCut = 4000;
constexpr int32_t animalCut = 4200;

// A new organism: its template with a random age and food (1..ageRange,
// 1..foodRange) and two random genes, drawn in this order.
Occupant newOrganism(const Occupant& base, int32_t ageRange, int32_t foodRange,
                     RandomStream& random) {
    Occupant occupant = base;
    occupant.age = randomUpTo(random, ageRange);
    occupant.food = randomUpTo(random, foodRange);
    occupant.maturityGene = randomUpTo(random, 3);
    occupant.maxAgeGene = randomUpTo(random, 3);
    return occupant;
}

Occupant newOccupant(const Model& model, bool upperZone, RandomStream& random) {
    const int32_t roll = randomUpTo(random, creationRoll);
    if (roll <= detritusCut) {
        // Detritus and water also start from the plant template and change just the kind, so they
        // carry its age, food and traits.
        Occupant occupant = model.cellTemplate.occupant;
        occupant.kind = model.colours.detritusColour;
        return occupant;
    }
    if (roll <= plantCut) {
        return newOrganism(model.cellTemplate.occupant, 5000, 5000, random);
    }
    if (upperZone && roll < animalCut) {
        return newOrganism(model.animalTemplate.occupant, 11760, 10000, random);
    }
    Occupant occupant = model.cellTemplate.occupant;
    occupant.kind = model.colours.waterColour;
    return occupant;
}

}  // namespace

int32_t cellIndexAt(const Geometry& geometry, int32_t x, int32_t y) {
    const int32_t W = geometry.worldRect.width;
    const int32_t H = geometry.worldRect.height;
    // 64-bit so that no place near the int32 limits can overflow the tests.
    if (x < 0 || int64_t{x} > int64_t{W} - geometry.cellWidth) {
        return beyondEdge;
    }
    if (int64_t{y} > int64_t{H} - geometry.cellHeight) {
        return beyondEdge;
    }
    if (y < 0) {
        return aboveTop;
    }
    // Must agree with the order in which createWorld appends cells. In a 1024 × 768 world with
    // cells of 16 a row holds 64, so (16, 16) gives 1 + 1 + 1 × 64 = 66.
    const int32_t rowLength = W / geometry.cellWidth;
    return x / geometry.cellWidth + 1 + (y / geometry.cellHeight) * rowLength;
}

void shuffleList(std::span<int32_t> list, RandomStream& random) {
    const auto n = static_cast<int32_t>(list.size());
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t j = randomUpTo(random, n);
        if (j != i) {
            std::swap(list[i - 1], list[j - 1]);
        }
    }
}

void createWorld(World& world, const Rect& rect, const Geometry& geometry, const Model& model,
                 RandomStream& random) {
    // Cleared before the size test, so a rectangle too small for one cell leaves an empty world,
    // not the old one.
    world.clear();
    const int32_t W = rect.width;
    const int32_t H = rect.height;
    const int32_t cw = geometry.cellWidth;
    const int32_t ch = geometry.cellHeight;
    const int32_t half = H / 2;  // floor(0.5 × H) for every H the grid can have rows in
    if (W < cw || H < ch) {
        return;
    }
    world.reserve(static_cast<size_t>(W / cw) * static_cast<size_t>(H / ch));
    // 64-bit steps so that a rectangle near the int32 limits cannot overflow.
    for (int64_t y64 = rect.top; y64 <= int64_t{H} - ch; y64 += ch) {
        for (int64_t x64 = rect.left; x64 <= int64_t{W} - cw; x64 += cw) {
            const auto x = static_cast<int32_t>(x64);
            const auto y = static_cast<int32_t>(y64);
            Cell cell{};
            // For a height of 768 half is 384, so with cells of 16 the first 24 of 48 rows can
            // receive animals.
            cell.occupant = newOccupant(model, y < half, random);
            cell.position = Position{x, y};
            // Listed clockwise from the left; after the shuffle an entry's place no longer tells
            // its direction. Off-grid markers stay in the list, so it always has eight entries.
            cell.neighbours = {
                cellIndexAt(geometry, x - cw, y), cellIndexAt(geometry, x - cw, y - ch),
                cellIndexAt(geometry, x, y - ch), cellIndexAt(geometry, x + cw, y - ch),
                cellIndexAt(geometry, x + cw, y), cellIndexAt(geometry, x + cw, y + ch),
                cellIndexAt(geometry, x, y + ch), cellIndexAt(geometry, x - cw, y + ch),
            };
            shuffleList(cell.neighbours, random);
            world.push_back(cell);
        }
    }
}

}  // namespace quillow
