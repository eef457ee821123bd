// The saved world: one file per cell size in the drive-root directory,
// holding the world's text form on one line.
#pragma once

#include <string>

#include "simulation/model.h"
#include "state/program_state.h"
#include "worldtext/world_file.h"

namespace quillow {

// "qw" + cellHeight + cellWidth + ".fil", e.g. qw1616.fil.
std::string worldFileName(const Geometry& geometry);

// The close-time save and the start-time load of the program's world. The
// save refuses by itself any path that is not a regular file, so what the
// load found to be none is left as it was.
void saveWorld(const ProgramState& state);
void loadWorld(ProgramState& state);

}  // namespace quillow
