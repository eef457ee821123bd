// The save of every writer: a temporary file beside the real one, flushed,
// then renamed into its place.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/files.h"

namespace quillow {

namespace {

// mkstemp's six characters.
constexpr size_t uniqueLength = 6;

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t wrote = ::write(fd, text.data(), text.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

// The mode a plain fopen(path, "w") would have given a new file.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

std::filesystem::path directoryOf(const std::filesystem::path& path) {
    const std::filesystem::path directory = path.parent_path();
    return directory.empty() ? "." : directory;
}

// Makes the rename itself survive a crash; a failure here loses nothing.
void syncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isUniquePart(std::string_view text) {
    if (text.size() != uniqueLength) return false;
    for (const char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

// Removes the temporary files that earlier saves of this file left when a
// kill cut them short. A save under way holds a lock on its own, so a
// second program saving the same file at this moment keeps its file.
void removeLeftovers(const std::filesystem::path& directory, std::string_view fileName) {
    const std::string prefix = temporaryFilePrefix(fileName);
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 ||
            !isUniquePart(std::string_view(name).substr(prefix.size()))) {
            continue;
        }
        const int fd =
            ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(entry.path().c_str());
        }
        ::close(fd);
    }
}

// Writes the text to a new temporary file beside `target`, flushed to disk
// and with the given mode; false (and no file) when that fails.
bool writeTemporary(const std::filesystem::path& target, std::string_view text, mode_t mode,
                    std::string& tempPath) {
    const std::filesystem::path directory = directoryOf(target);
    const std::string fileName = target.filename().string();
    removeLeftovers(directory, fileName);
    tempPath =
        (directory / (temporaryFilePrefix(fileName) + std::string(uniqueLength, 'X'))).string();
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Held until the file is closed: it marks the save as under way.
    ::flock(fd, LOCK_EX);
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && writeAll(fd, text);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tempPath.c_str());
    }
    return ok;
}

// The file a save replaces: the path itself, or where its links lead. False
// for a link that leads nowhere.
bool saveTarget(const std::filesystem::path& path, std::filesystem::path& target) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        target = path;
        return true;
    }
    std::error_code error;
    target = std::filesystem::canonical(path, error);
    return !error;
}

// An existing file that cannot be opened for writing means no save.
bool openableForWriting(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// rename() that never replaces anything; a hard link where the file system
// cannot do that.
bool renameWithoutReplacing(const std::string& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

}  // namespace

std::string temporaryFilePrefix(std::string_view fileName) {
    std::string prefix = ".";
    prefix += fileName;
    prefix += ".quillow-tmp-";
    return prefix;
}

bool replaceFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::path target;
    if (!saveTarget(path, target)) return false;
    mode_t mode = newFileMode();
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || !openableForWriting(target)) return false;
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    std::string tempPath;
    if (!writeTemporary(target, text, mode, tempPath)) return false;
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return false;
    }
    syncDirectory(directoryOf(target));
    return true;
}

bool createNewFile(const std::filesystem::path& path, std::string_view text) {
    if (pathKind(path) != PathKind::nothing) return false;
    std::string tempPath;
    if (!writeTemporary(path, text, newFileMode(), tempPath)) return false;
    if (!renameWithoutReplacing(tempPath, path)) {
        ::unlink(tempPath.c_str());
        return false;
    }
    syncDirectory(directoryOf(path));
    return true;
}

}  // namespace quillow
