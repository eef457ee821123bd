#include "simulation/setup.h"

#include <cmath>

namespace quillow {

namespace {

// The product must be rounded to a double before the floor: carried at a
// wider precision (x87 registers, or a fused multiply-add) every bound would
// come out one lower. Storing it in a volatile double forces the rounding
// whatever the compiler or its flags.
double traitBound(double templateValue, double factor) {
    volatile double product = templateValue * factor;
    return std::floor(product);
}

Occupant templateOccupant(int32_t kind, int32_t maturityAge, int32_t maxAge, int32_t food,
                          int32_t breedFood, int32_t maxFood) {
    return Occupant{0, kind, 1000, maturityAge, driftUp, maxAge, driftUp, food, breedFood, maxFood};
}

}  // namespace

KindColours makeKindColours() { return KindColours{water, detritus, plant, animal}; }

Cell makeCellTemplate(const KindColours& colours) {
    return Cell{templateOccupant(colours.plantColour, 1000, 5000, 100, 1000, 5000), {0, 0}, {}};
}

Cell makeAnimalTemplate(const KindColours& colours) {
    return Cell{templateOccupant(colours.animalColour, 5000, 11760, 1000, 8000, 10000), {0, 0}, {}};
}

TraitBounds computeTraitBounds(double traitSpread) {
    const double down = 1.0 - traitSpread;
    const double up = 1.0 + traitSpread;
    TraitBounds bounds{};
    bounds.plantMaturityLow = traitBound(1000, down);
    bounds.plantMaturityHigh = traitBound(1000, up);
    bounds.plantMaxAgeLow = traitBound(5000, down);
    bounds.plantMaxAgeHigh = traitBound(5000, up);
    bounds.animalMaturityLow = traitBound(5000, down);
    bounds.animalMaturityHigh = traitBound(5000, up);
    bounds.animalMaxAgeLow = traitBound(11760, down);
    bounds.animalMaxAgeHigh = traitBound(11760, up);
    return bounds;
}

Model makeModel() {
    Model model{};
    model.colours = makeKindColours();
    model.traitSpread = defaultTraitSpread;
    model.cellTemplate = makeCellTemplate(model.colours);
    model.animalTemplate = makeAnimalTemplate(model.colours);
    model.bounds = computeTraitBounds(model.traitSpread);
    return model;
}

double computeLightFalloff(int32_t H) {
    // Each division is exact where it divides evenly, and the division by 4
    // of a double is exact anyway, so both forms agree with 200.0 / H / 4.
    return (200.0 / H) / 4.0;
}

Geometry makeGeometry(int32_t W, int32_t H, int32_t cellHeight, int32_t cellWidth) {
    Geometry geometry;
    geometry.cellHeight = cellHeight;
    geometry.cellWidth = cellWidth;
    geometry.worldRect = Rect{0, 0, W, H};
    // A world without height holds no cell, so no tick ever reads the light.
    geometry.lightFalloff = H > 0 ? computeLightFalloff(H) : 0.0;
    return geometry;
}

}  // namespace quillow
