// The saved world: one file per cell size in the drive-root directory,
// holding the world's text form on one line.
#pragma once

#include <filesystem>
#include <string>

#include "simulation/model.h"
#include "state/program_state.h"

namespace quillow {

// "qw" + cellHeight + cellWidth + ".fil", e.g. qw1616.fil.
std::string worldFileName(const Geometry& geometry);

// Replaces the file at path with the world's text, all or nothing: the text
// goes to a temporary file beside it, which is flushed to disk and then
// renamed over the old one. On any failure the temporary file is removed,
// the old file is left as it was, and false comes back.
bool writeWorldFile(const std::filesystem::path& path, const World& world);

// True and the world when the file holds one well-formed world of the right
// shape; false (world untouched) for a missing, unreadable or bad file.
bool readWorldFile(const std::filesystem::path& path, World& world);

// The close-time save and the start-time load of the program's world.
void saveWorld(const ProgramState& state);
void loadWorld(ProgramState& state);

}  // namespace quillow
