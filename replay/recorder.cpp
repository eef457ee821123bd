#include "replay/recorder.h"

#include <vector>

#include "replay/banner.h"
#include "replay/codec.h"

namespace quillow {

namespace {

// Tested from the last rule back so that the first matching one wins,
// without branches that the world's random kinds would defeat.
char kindLetter(const KindColours& colours, int32_t kind) {
    char letter = 'A';
    letter = kind == colours.plantColour ? 'P' : letter;
    letter = kind == colours.detritusColour ? 'O' : letter;
    letter = kind == colours.waterColour ? 'W' : letter;
    return letter;
}

std::string frameLetters(const ProgramState& state) {
    std::string letters;
    letters.reserve(state.world.size());
    for (const Cell& cell : state.world) {
        letters.push_back(kindLetter(state.model.colours, cell.occupant.kind));
    }
    return letters;
}

// Opens the movie file for a new recording; false when it cannot be created.
bool startRecording(ProgramState& state) {
    showBanner(state, "RECORDING " + std::to_string(movieLength) + " FRAMES");
    state.movieName = movieFileName(state);
    state.movieFile = std::fopen((state.driveRoot / state.movieName).c_str(), "wb");
    return state.movieFile != nullptr;
}

}  // namespace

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
    const std::vector<uint8_t> bytes = encodeMovieFrame(movieAlphabet, frameLetters(state));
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
