// The saved world: one file per cell size in the drive-root directory,
// holding the world's text form on one line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "simulation/model.h"
#include "state/program_state.h"

namespace quillow {

// "qw" + cellHeight + cellWidth + ".fil", e.g. qw1616.fil.
std::string worldFileName(const Geometry& geometry);

// No screen's world comes near this (3840 x 2160 at 8 x 8 writes 14 MB): a
// larger file is refused without being read.
constexpr uint64_t maxWorldFileBytes = uint64_t{128} << 20;

// Replaces the file at path with the world's text, all or nothing, through
// the program's one save (replaceFile): the old file is never destroyed, and
// false comes back when the world was not saved.
bool writeWorldFile(const std::filesystem::path& path, const World& world);

enum class WorldFileStatus {
    loaded,
    missing,     // nothing at the path
    notRegular,  // a directory, FIFO, device, socket or dangling link
    notAWorld,   // unreadable, too large, not a world, or memory ran out
};

// Reads the file when it holds one well-formed world of the right shape;
// the world is untouched for any other status.
WorldFileStatus readWorldFileStatus(const std::filesystem::path& path, World& world);

// True and the world when the file holds one well-formed world of the right
// shape; false (world untouched) for a missing, unreadable or bad file.
bool readWorldFile(const std::filesystem::path& path, World& world);

// The close-time save and the start-time load of the program's world. A
// path where the load found no regular file is not saved over.
void saveWorld(const ProgramState& state);
void loadWorld(ProgramState& state);

}  // namespace quillow
