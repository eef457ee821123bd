// Where the program's files live: one directory stands for the root of
// drive C, "c:\", for every file that goes there.
#pragma once

#include <filesystem>

namespace quillow {

// $XDG_DATA_HOME/quillow/, or ~/.local/share/quillow/ when XDG_DATA_HOME is
// unset or not an absolute path. Created on first use; returned even when it
// cannot be created, so that opens in it fail and their callers fall back.
std::filesystem::path driveRootDirectory();

}  // namespace quillow
