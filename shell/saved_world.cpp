#include "shell/saved_world.h"

#include "platform/files/files.h"

namespace quillow {

std::string worldFileName(const Geometry& geometry) {
    return "qw" + std::to_string(geometry.cellHeight) + std::to_string(geometry.cellWidth) + ".fil";
}

void saveWorld(const ProgramState& state) {
    // A failed save reports nothing: the close goes on and the next run
    // finds the previous file.
    writeWorldFile(driveFile(state.driveRoot, worldFileName(state.geometry)), state.world);
}

void loadWorld(ProgramState& state) {
    if (readWorldFileStatus(driveFile(state.driveRoot, worldFileName(state.geometry)),
                            state.world) == WorldFileStatus::loaded) {
        state.worldLoaded = 1;
    }
}

}  // namespace quillow
