// Where the program's files live: one directory stands for the root of
// drive C, "c:\", for every file that goes there. And how they are opened,
// read and saved: only regular files, never with a wait, never half made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillow {

// Where the program's data lives: $XDG_DATA_HOME when that is an absolute
// path, else .local/share under the home ($HOME when absolute, else the home
// the password database gives the user). Empty when there is no home at all:
// then the program has no files, never any relative to the current directory.
std::filesystem::path dataDirectory();

// dataDirectory()/quillow/, created on first use; returned even when it
// cannot be created, so that opens in it fail and their callers fall back.
// Empty when there is no data directory.
std::filesystem::path driveRootDirectory();

// A file of the program's in the drive-root directory; an empty path, which
// every open and save below refuses, when there is no such directory.
std::filesystem::path driveFile(const std::filesystem::path& driveRoot, std::string_view name);

// What stands at a path, links followed: nothing at all, a regular file, or
// anything else (a directory, FIFO, device, socket, or a link that leads
// nowhere). A dangling link is not nothing: it is never written through.
enum class PathKind { nothing, regular, other };
PathKind pathKind(const std::filesystem::path& path);

// open(2) for the program's own files, which must be regular files: anything
// else cannot be opened (-1), and a FIFO is never waited on. A link to a
// regular file is followed. With O_CREAT a file is made only where nothing
// at all stands; O_TRUNC empties a regular file only once it is known to be
// one. The descriptor is blocking and close-on-exec.
int openRegularFile(const std::filesystem::path& path, int flags);

// Writes every byte, through short writes and interrupts; false at the
// first error (ENOSPC, EFBIG, ...), with some of the bytes perhaps written.
bool writeAll(int fd, const void* data, size_t size);

// Reads up to size bytes, through short reads and interrupts, until the end
// of the file or an error; the count read.
size_t readUpTo(int fd, void* data, size_t size);

enum class FileRead {
    read,
    nothing,     // nothing at all at the path
    notRegular,  // something other than a regular file stands there
    tooLarge,    // larger than the caller's limit; not read at all
    failed,      // it could not be opened or read, or memory ran out
};

// The whole of a regular file of at most maxBytes bytes into text.
FileRead readRegularFile(const std::filesystem::path& path, uint64_t maxBytes, std::string& text);

// The save of every writer: puts text in the file's place, all or nothing.
// The text goes to a temporary file beside the file (beside a link's target,
// so that a link stays a link), which is flushed and renamed over it, with
// the permission bits of the file it replaces (0666 less the umask for a new
// one). The temporary file is locked for the whole save, so two saves of one
// file at once both succeed and one whole text stands at the end. Nothing is
// written, and false comes back, when the file exists but cannot be opened
// for writing or is not a regular file, when a link leads nowhere, and for an
// empty path. Leftovers of earlier saves of the same file that were cut short
// are removed first. On failure the old file is as it was.
bool replaceFile(const std::filesystem::path& path, std::string_view text);

// Makes the file with the text, whole or not at all, only where nothing at
// all stands at its path; never over anything, never through a link. False
// when it was not made.
bool createNewFile(const std::filesystem::path& path, std::string_view text);

// The name a save of `fileName` gives its temporary file, without the six
// characters that make it unique: hidden, and marked so that nothing else
// could be taken for one.
std::string temporaryFilePrefix(std::string_view fileName);

}  // namespace quillow
