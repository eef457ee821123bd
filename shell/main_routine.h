// The main routine: full screen, geometry, the saved world, then the world
// loop and the tick loop until the window closes.
#pragma once

#include "state/program_state.h"

namespace quillow {

void runWorld(ProgramState& state);

}  // namespace quillow
