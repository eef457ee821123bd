// Paints every cell of the world and recounts the animals.
#pragma once

#include "state/program_state.h"

namespace quillow {

// Each cell's rectangle leaves out its last pixel column and row, so the
// window background shows through as a one-pixel grid.
void drawWorld(ProgramState& state);

}  // namespace quillow
