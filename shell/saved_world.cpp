#include "shell/saved_world.h"

#include <new>

#include "platform/files.h"
#include "worldtext/world_text.h"

namespace quillow {

std::string worldFileName(const Geometry& geometry) {
    return "qw" + std::to_string(geometry.cellHeight) + std::to_string(geometry.cellWidth) + ".fil";
}

bool writeWorldFile(const std::filesystem::path& path, const World& world) {
    try {
        return replaceFile(path, worldToText(world));
    } catch (const std::bad_alloc&) {
        return false;  // no memory for the text: the old file stays
    }
}

WorldFileStatus readWorldFileStatus(const std::filesystem::path& path, World& world) {
    try {
        std::string text;
        switch (readRegularFile(path, maxWorldFileBytes, text)) {
            case FileRead::read:
                break;
            case FileRead::nothing:
                return WorldFileStatus::missing;
            case FileRead::notRegular:
                return WorldFileStatus::notRegular;
            case FileRead::tooLarge:
            case FileRead::failed:
                return WorldFileStatus::notAWorld;
        }
        WorldTextResult result = readWorldText(text);
        if (result.status != 0) {
            return WorldFileStatus::notAWorld;
        }
        world = std::move(result.world);
        return WorldFileStatus::loaded;
    } catch (const std::bad_alloc&) {
        return WorldFileStatus::notAWorld;
    }
}

bool readWorldFile(const std::filesystem::path& path, World& world) {
    return readWorldFileStatus(path, world) == WorldFileStatus::loaded;
}

void saveWorld(const ProgramState& state) {
    // What the load found to be no regular file is left exactly as it was.
    if (state.worldFileRefused) {
        return;
    }
    // A failed save reports nothing: the close goes on and the next run
    // finds the previous file.
    writeWorldFile(state.driveRoot / worldFileName(state.geometry), state.world);
}

void loadWorld(ProgramState& state) {
    const WorldFileStatus status =
        readWorldFileStatus(state.driveRoot / worldFileName(state.geometry), state.world);
    state.worldFileRefused = status == WorldFileStatus::notRegular;
    if (status == WorldFileStatus::loaded) {
        state.worldLoaded = 1;
    }
}

}  // namespace quillow
