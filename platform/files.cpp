#include "platform/files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quillow {

namespace {

std::filesystem::path dataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    // Without a home the current directory is the only place left.
    const std::filesystem::path base = home != nullptr && *home != '\0' ? home : ".";
    return base / ".local" / "share";
}

}  // namespace

std::filesystem::path driveRootDirectory() {
    const std::filesystem::path dir = dataHome() / "quillow";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    // The trailing separator: file names are joined straight onto it.
    return dir / "";
}

}  // namespace quillow
