// The saved-world file: a world's text form, read from a file and saved into
// one, for the program and quillow-sim alike.
#pragma once

#include <cstdint>
#include <filesystem>

#include "simulation/model.h"

namespace quillow {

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
    tooLarge,    // over maxWorldFileBytes; not read
    unreadable,  // it could not be opened or read, or memory ran out
    endsEarly,   // the text ends where a value had to begin
    notAWorld,   // not one well-formed world of the right shape
};

// Reads the file when it holds one well-formed world of the right shape;
// the world is untouched for any other status.
WorldFileStatus readWorldFileStatus(const std::filesystem::path& path, World& world);

// True and the world when the file holds one well-formed world of the right
// shape; false (world untouched) for a missing, unreadable or bad file.
bool readWorldFile(const std::filesystem::path& path, World& world);

}  // namespace quillow
