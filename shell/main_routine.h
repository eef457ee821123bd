// The main routine: full screen, geometry, the saved world, then the world
// loop and the tick loop until the window closes.
#pragma once

#include "state/program_state.h"

namespace quillow {

void runWorld(ProgramState& state);

// The pieces of runWorld, for the benchmarks that time the program's own
// loop. Each runs as runWorld runs it.

// Switches Window1 to full screen and sets the geometry from its client area
// and the cell size that the options chose.
void setUpGeometry(ProgramState& state);
// The world loop's pass before its ticks: clears the window to the desktop
// colour, makes a world when there is none and draws it. False when the
// window holds not one whole cell, so that no world can be made.
bool beginWorld(ProgramState& state);
// One pass of the tick loop: step, draw, movie, then the extinction test and
// the message step. False after an extinction, which empties the world and
// takes no message.
bool runTick(ProgramState& state);

}  // namespace quillow
