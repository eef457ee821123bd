// The save of every writer: a temporary file beside the real one, locked
// from before it has a name until after it is renamed into its place.
//
// The steps, and what a kill at each leaves:
// 1. Leftovers of earlier saves that a kill cut short are removed: only
//    files that no save holds locked, and only while they are still the
//    file locked.
// 2. An unnamed file (O_TMPFILE) is made in the directory, locked, written,
//    given its mode and flushed. Killed here, the kernel frees it: nothing
//    is left.
// 3. It is linked under a temporary name. Killed here, that file is left,
//    unlocked, and the next save of the same file removes it.
// 4. It is renamed over the real file, still locked, and only then closed.
//    Killed after the rename, the new file stands and nothing else.
// Where the file system has no unnamed files, the temporary file is named
// from the start and locked at once; a leftover clearer that takes it in
// between makes the save start again with a new one, so that it is never
// lost either, and a kill leaves a named file for the next save to remove.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/files.h"
#include "platform/files/temporary_file.h"

namespace quillow {

namespace {

// The unique part of a temporary name: mkstemp's six characters.
constexpr size_t uniqueLength = 6;
// How often a clash of names, or a file taken before its lock, is tried
// again; each try that fails so means another save is at work right then.
constexpr int attempts = 100;

constexpr std::string_view nameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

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
    return text.size() == uniqueLength &&
           text.find_first_not_of(nameCharacters) == std::string_view::npos;
}

std::string uniquePart() {
    unsigned char bytes[uniqueLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the kernel's random bytes the clock serves: a clash only
        // costs another try.
        auto mix = static_cast<uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid());
        for (unsigned char& byte : bytes) {
            mix = mix * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string part;
    for (const unsigned char byte : bytes) {
        part += nameCharacters[byte % nameCharacters.size()];
    }
    return part;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while the name still leads to the open file itself.
bool nameIsFile(const std::string& name, int fd) {
    struct stat named {};
    struct stat open {};
    return ::lstat(name.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && sameFile(named, open);
}

// The open file's name through /proc, which linkat can give a second name.
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool openUnnamed(const std::filesystem::path& directory, TemporaryFile& temp) {
    // Naming it later goes through /proc; without /proc it would stay nameless.
    if (::access("/proc/self/fd", F_OK) != 0) return false;
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Nobody else can reach a file without a name, so the lock is had at once.
    ::flock(fd, LOCK_EX);
    temp.fd = fd;
    temp.path.clear();
    return true;
}

bool openNamed(const std::filesystem::path& directory, std::string_view fileName,
               TemporaryFile& temp) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string name =
            (directory / (temporaryFilePrefix(fileName) + std::string(uniqueLength, 'X'))).string();
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return false;
        // Between its making and this lock a leftover clearer may have
        // locked and removed it: then it is no longer ours, and another is
        // made.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && nameIsFile(name, fd)) {
            temp.fd = fd;
            temp.path = std::move(name);
            return true;
        }
        ::close(fd);
    }
    return false;
}

// Links the open file under `name`, where nothing may stand.
bool linkOpenFile(int fd, const std::string& name) {
    return ::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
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

// The text in a new locked temporary file beside `target`, unnamed where
// the file system allows.
bool writeTemporary(const std::filesystem::path& directory, std::string_view fileName,
                    std::string_view text, mode_t mode, TemporaryFile& temp) {
    removeLeftovers(directory, fileName);
    if (!openTemporaryFile(directory, fileName, true, temp)) return false;
    if (!fillTemporaryFile(temp, text, mode)) {
        discardTemporaryFile(temp);
        return false;
    }
    return true;
}

}  // namespace

bool openTemporaryFile(const std::filesystem::path& directory, std::string_view fileName,
                       bool unnamed, TemporaryFile& temp) {
    return (unnamed && openUnnamed(directory, temp)) || openNamed(directory, fileName, temp);
}

bool fillTemporaryFile(const TemporaryFile& temp, std::string_view text, mode_t mode) {
    return writeAll(temp.fd, text.data(), text.size()) && ::fchmod(temp.fd, mode) == 0 &&
           ::fsync(temp.fd) == 0;
}

bool nameTemporaryFile(TemporaryFile& temp, const std::filesystem::path& directory,
                       std::string_view fileName) {
    if (!temp.path.empty()) return true;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string name =
            (directory / (temporaryFilePrefix(fileName) + uniquePart())).string();
        if (linkOpenFile(temp.fd, name)) {
            temp.path = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool placeWithoutReplacing(TemporaryFile& temp, const std::filesystem::path& target) {
    if (temp.path.empty()) {
        // A link is never made over anything.
        return linkOpenFile(temp.fd, target.string());
    }
    if (::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        temp.path.clear();
        return true;
    }
    // A file system that cannot rename without replacing: a hard link, which
    // cannot replace either.
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(temp.path.c_str(), target.c_str()) != 0) return false;
    ::unlink(temp.path.c_str());
    temp.path.clear();
    return true;
}

void discardTemporaryFile(TemporaryFile& temp) {
    // Removed while still locked, so no other save can be at it meanwhile.
    if (!temp.path.empty()) ::unlink(temp.path.c_str());
    if (temp.fd >= 0) ::close(temp.fd);
    temp = TemporaryFile{};
}

void removeLeftovers(const std::filesystem::path& directory, std::string_view fileName) {
    const std::string prefix = temporaryFilePrefix(fileName);
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 ||
            !isUniquePart(std::string_view(name).substr(prefix.size()))) {
            continue;
        }
        const std::string path = it->path().string();
        // Opened for writing: where locks are emulated with fcntl's (NFS), an
        // exclusive lock needs a file open for writing.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        // A save under way holds its lock until its file is renamed away;
        // once the lock is had, the name must still be this file, or it is
        // no longer a leftover (that save has finished with it).
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && nameIsFile(path, fd)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

std::string temporaryFilePrefix(std::string_view fileName) {
    std::string prefix = ".";
    prefix += fileName;
    prefix += ".quillow-tmp-";
    return prefix;
}

bool replaceFile(const std::filesystem::path& path, std::string_view text) {
    if (path.empty()) return false;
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
    const std::filesystem::path directory = directoryOf(target);
    const std::string fileName = target.filename().string();
    TemporaryFile temp;
    if (!writeTemporary(directory, fileName, text, mode, temp)) return false;
    const bool saved = nameTemporaryFile(temp, directory, fileName) &&
                       ::rename(temp.path.c_str(), target.c_str()) == 0;
    if (saved) temp.path.clear();  // it is the real file now
    discardTemporaryFile(temp);
    if (saved) syncDirectory(directory);
    return saved;
}

bool createNewFile(const std::filesystem::path& path, std::string_view text) {
    // No look at the path first: the placing itself refuses whatever stands
    // there, even a link that leads nowhere, and so also what appears while
    // the text is written.
    if (path.empty()) return false;
    const std::filesystem::path directory = directoryOf(path);
    TemporaryFile temp;
    if (!writeTemporary(directory, path.filename().string(), text, newFileMode(), temp)) {
        return false;
    }
    const bool made = placeWithoutReplacing(temp, path);
    discardTemporaryFile(temp);
    if (made) syncDirectory(directory);
    return made;
}

}  // namespace quillow
