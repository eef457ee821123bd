#include "replay/recorder.h"

#include "platform/files.h"
#include "replay/banner.h"

namespace quillow {

namespace {

// Tested from the last rule back so that the first matching one wins,
// without branches that the world's random kinds would defeat.
unsigned kindCode(const KindColours& colours, int32_t kind) {
    unsigned code = 3;
    code = kind == colours.plantColour ? 2 : code;
    code = kind == colours.detritusColour ? 1 : code;
    code = kind == colours.waterColour ? 0 : code;
    return code;
}

// Opens the movie file for a new recording; false when it cannot be created.
bool startRecording(ProgramState& state) {
    showBanner(state, "RECORDING " + std::to_string(movieLength) + " FRAMES");
    state.movieName = movieFileName(state);
    state.movieFile = openRegularStream(state.driveRoot / state.movieName, "wb");
    return state.movieFile != nullptr;
}

}  // namespace

void encodeWorldFrame(const World& world, const KindColours& colours, std::vector<uint8_t>& bytes) {
    const size_t whole = world.size() / 4;
    const size_t rest = world.size() % 4;
    bytes.resize(whole + (rest > 0 ? 1 : 0));
    const Cell* cell = world.data();
    for (size_t j = 0; j < whole; ++j, cell += 4) {
        bytes[j] = static_cast<uint8_t>(kindCode(colours, cell[0].occupant.kind) << 6 |
                                        kindCode(colours, cell[1].occupant.kind) << 4 |
                                        kindCode(colours, cell[2].occupant.kind) << 2 |
                                        kindCode(colours, cell[3].occupant.kind));
    }
    if (rest > 0) {
        unsigned last = 0;  // the cells missing from the group are code 0
        for (size_t i = 0; i < rest; ++i) {
            last |= kindCode(colours, cell[i].occupant.kind) << (6 - 2 * i);
        }
        bytes[whole] = static_cast<uint8_t>(last);
    }
}

std::string movieFileName(const ProgramState& state) {
    return "mov" + std::to_string(state.geometry.cellCount) + ".fil";
}

void closeMovieFile(ProgramState& state) {
    if (state.movieFile != nullptr) {
        std::fclose(state.movieFile);
        state.movieFile = nullptr;
    }
}

void endRecording(ProgramState& state) {
    showBanner(state, "RECORDING IS DONE");
    state.movieMode = movieIdle;
    closeMovieFile(state);
    state.movieFrame = 0;
}

void recordMovieFrame(ProgramState& state) {
    if (state.movieFrame == 0 && !startRecording(state)) {
        state.movieMode = movieIdle;  // silently off; a later `m` tries again
        return;
    }
    std::vector<uint8_t>& bytes = state.movieBuffer;
    encodeWorldFrame(state.world, state.model.colours, bytes);
    // One write and a flush per frame, so a run cut short leaves whole frames only.
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), state.movieFile);
        std::fflush(state.movieFile);
    }
    state.movieFrame += 1;
    if (state.movieFrame == movieLength || state.animalCount == 0) {
        endRecording(state);
    }
}

}  // namespace quillow
