/*
 * One pass paints each cell and counts those of the animal colour; the total, stored at the end,
 * is what runTick tests for extinction.
 */
#include "shell/drawing.h"

#include <cstdint>

#include "state/cell_rectangle.h"

namespace quillow {

void drawWorld(ProgramState& state) {
    const int32_t animalColour = state.model.colours.animalColour;
    int32_t animalCount = 0;
    for (const Cell& cell : state.world) {
        // A cell's kind is its colour.
        paintCell(state, cell.position, cell.occupant.kind);
        if (cell.occupant.kind == animalColour) ++animalCount;
    }
    state.animalCount = animalCount;
}

}  // namespace quillow
