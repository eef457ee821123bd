#include "shell/saved_world.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "worldtext/world_text.h"

namespace quillow {

namespace {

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

// Makes the rename itself survive a crash; a failure here loses nothing.
void syncDirectory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool readWholeFile(const std::filesystem::path& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        text.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ok;
}

}  // namespace

std::string worldFileName(const Geometry& geometry) {
    return "qw" + std::to_string(geometry.cellHeight) + std::to_string(geometry.cellWidth) + ".fil";
}

bool writeWorldFile(const std::filesystem::path& path, const World& world) {
    const std::string text = worldToText(world);
    std::filesystem::path directory = path.parent_path();
    if (directory.empty()) directory = ".";

    std::string tempName = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0) return false;

    bool ok = ::fchmod(fd, newFileMode()) == 0;
    ok = ok && writeAll(fd, text);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempName.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tempName.c_str());
        return false;
    }
    syncDirectory(directory);
    return true;
}

bool readWorldFile(const std::filesystem::path& path, World& world) {
    std::string text;
    if (!readWholeFile(path, text)) return false;
    WorldTextResult result = readWorldText(text);
    if (result.status != 0) return false;
    world = std::move(result.world);
    return true;
}

void saveWorld(const ProgramState& state) {
    // A failed save reports nothing: the close goes on and the next run
    // finds the previous file.
    writeWorldFile(state.driveRoot / worldFileName(state.geometry), state.world);
}

void loadWorld(ProgramState& state) {
    if (readWorldFile(state.driveRoot / worldFileName(state.geometry), state.world)) {
        state.worldLoaded = 1;
    }
}

}  // namespace quillow
