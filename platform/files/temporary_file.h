// The steps of a save, which replaceFile and createNewFile put together: a
// temporary file beside the real one, locked for as long as its save is
// under way, so that another save clearing leftovers never takes it for one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quillow {

struct TemporaryFile {
    int fd = -1;       // open for writing and locked (flock, exclusive) until closed
    std::string path;  // its name; empty while it has none
};

// A new temporary file for a save of `fileName` in `directory`. Unnamed
// (O_TMPFILE) when `unnamed` and the file system allows, so that it is
// locked before it has a name; otherwise named at once, locked, and made
// anew should a leftover clearer have taken it before the lock. False when
// none can be made.
bool openTemporaryFile(const std::filesystem::path& directory, std::string_view fileName,
                       bool unnamed, TemporaryFile& temp);

// Writes the text, gives the file its mode and flushes it to disk.
bool fillTemporaryFile(const TemporaryFile& temp, std::string_view text, mode_t mode);

// Gives an unnamed file its temporary name in `directory`; nothing to do for
// a named one.
bool nameTemporaryFile(TemporaryFile& temp, const std::filesystem::path& directory,
                       std::string_view fileName);

// Puts the file at `target`, which must be free: never replaces anything
// that stands there, not even a link that leads nowhere.
bool placeWithoutReplacing(TemporaryFile& temp, const std::filesystem::path& target);

// Removes the name the file still has, then closes it, which ends the lock.
void discardTemporaryFile(TemporaryFile& temp);

// Removes the temporary files of saves of `fileName` that a kill cut short:
// those that no save holds locked and that are still the file locked.
void removeLeftovers(const std::filesystem::path& directory, std::string_view fileName);

}  // namespace quillow
