// Hand-made worlds for the tests: a picture of letters, one per cell
// (W water, O detritus, P plant, A animal), rows separated by '/'. Cells are
// 10 × 10 pixels and each neighbour list is in compass order (W, NW, N, NE,
// E, SE, S, SW), unshuffled, so a test knows which neighbour comes first.
#pragma once

#include <cstdint>
#include <string_view>

#include "simulation/creation.h"
#include "simulation/model.h"
#include "simulation/random.h"
#include "simulation/setup.h"

namespace quillow::testing {

struct SmallWorld {
    Model model = makeModel();
    Geometry geometry;
    World world;

    Occupant& at(int32_t index) { return world[index - 1].occupant; }
};

inline Occupant occupantFor(const Model& model, char letter) {
    switch (letter) {
        case 'P':
            return model.cellTemplate.occupant;
        case 'A':
            return model.animalTemplate.occupant;
        case 'O': {
            Occupant o = model.cellTemplate.occupant;
            o.kind = detritus;
            return o;
        }
        default: {
            Occupant o = model.cellTemplate.occupant;
            o.kind = water;
            return o;
        }
    }
}

inline SmallWorld smallWorld(std::string_view picture) {
    SmallWorld s;
    int32_t rows = 1;
    int32_t cols = 0;
    int32_t col = 0;
    for (char c : picture) {
        if (c == '/') {
            ++rows;
            col = 0;
        } else {
            ++col;
            cols = col > cols ? col : cols;
        }
    }
    s.geometry.cellWidth = 10;
    s.geometry.cellHeight = 10;
    s.geometry.worldRect = Rect{0, 0, cols * 10, rows * 10};
    s.geometry.lightFalloff = computeLightFalloff(rows * 10);
    int32_t x = 0;
    int32_t y = 0;
    for (char c : picture) {
        if (c == '/') {
            x = 0;
            y += 10;
            continue;
        }
        Cell cell{};
        cell.occupant = occupantFor(s.model, c);
        cell.position = Position{x, y};
        const Geometry& g = s.geometry;
        cell.neighbours = {cellIndexAt(g, x - 10, y), cellIndexAt(g, x - 10, y - 10),
                           cellIndexAt(g, x, y - 10), cellIndexAt(g, x + 10, y - 10),
                           cellIndexAt(g, x + 10, y), cellIndexAt(g, x + 10, y + 10),
                           cellIndexAt(g, x, y + 10), cellIndexAt(g, x - 10, y + 10)};
        s.world.push_back(cell);
        x += 10;
    }
    return s;
}

// How many values the stream has given since `before` was copied from it.
inline int drawsSince(RandomStream before, const RandomStream& after, int limit = 10000) {
    for (int n = 0; n <= limit; ++n) {
        if (before.gen == after.gen) {
            return n;
        }
        before.gen();
    }
    return -1;
}

inline bool sameOccupant(const Occupant& a, const Occupant& b) {
    return a.pending == b.pending && a.kind == b.kind && a.age == b.age &&
           a.maturityAge == b.maturityAge && a.maturityGene == b.maturityGene &&
           a.maxAge == b.maxAge && a.maxAgeGene == b.maxAgeGene && a.food == b.food &&
           a.breedFood == b.breedFood && a.maxFood == b.maxFood;
}

inline bool sameCell(const Cell& a, const Cell& b) {
    return sameOccupant(a.occupant, b.occupant) && a.position.x == b.position.x &&
           a.position.y == b.position.y && a.neighbours == b.neighbours;
}

}  // namespace quillow::testing
