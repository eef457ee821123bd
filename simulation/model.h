// The world model: kinds, occupants, cells, templates, trait bounds and
// the grid geometry. Plain data only; everything here is owned by the caller.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quillow {

// A kind is its colour value in the 0x00BBGGRR form: the saved form and the
// drawing colour at once.
enum Kind : int32_t {
    water = 0x00FF0000,
    detritus = 0x00000000,
    plant = 0x0000FF00,
    animal = 0x000000FF,
};

enum Gene : int32_t {
    driftUp = 1,
    driftDown = 2,
    driftNone = 3,
};

// Neighbour entries that name no cell.
constexpr int32_t beyondEdge = -2;
constexpr int32_t aboveTop = -1;

// Ten signed 32-bit fields, in the order of the saved-world file.
struct Occupant {
    int32_t pending;
    int32_t kind;
    int32_t age;
    int32_t maturityAge;
    int32_t maturityGene;
    int32_t maxAge;
    int32_t maxAgeGene;
    int32_t food;
    int32_t breedFood;
    int32_t maxFood;
};

struct Position {
    int32_t x;
    int32_t y;
};

struct Cell {
    Occupant occupant;
    Position position;
    std::array<int32_t, 8> neighbours;  // 1-based cell indices, beyondEdge or aboveTop
};

// Cells in row-major order; cell index k (1-based) is world[k - 1].
using World = std::vector<Cell>;

struct Rect {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

struct KindColours {
    int32_t waterColour;
    int32_t detritusColour;
    int32_t plantColour;
    int32_t animalColour;
};

struct TraitBounds {
    double plantMaturityLow;
    double plantMaturityHigh;
    double plantMaxAgeLow;
    double plantMaxAgeHigh;
    double animalMaturityLow;
    double animalMaturityHigh;
    double animalMaxAgeLow;
    double animalMaxAgeHigh;
};

// Constants fixed once at start-up and read by creation and births.
struct Model {
    KindColours colours;
    double traitSpread;
    Cell cellTemplate;
    Cell animalTemplate;
    TraitBounds bounds;
};

// Grid geometry: set by the options and the main routine, read by the world.
struct Geometry {
    int32_t cellHeight = 16;
    int32_t cellWidth = 16;
    Rect worldRect{0, 0, 0, 0};
    double lightFalloff = 0.0;
    int32_t cellCount = 0;
};

}  // namespace quillow
