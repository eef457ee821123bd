#include "replay/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/files/files.h"
#include "replay/banner.h"
#include "replay/codec.h"

namespace quillow {

namespace {

// The code of a kind's letter in movieAlphabet: the first of water,
// detritus and plant that matches, else animal. Tested from the last rule
// back, so that the world's random kinds meet as few branches as can be.
size_t kindCode(const KindColours& colours, int32_t kind) {
    size_t code = 3;
    code = kind == colours.plantColour ? 2 : code;
    code = kind == colours.detritusColour ? 1 : code;
    code = kind == colours.waterColour ? 0 : code;
    return code;
}

// Opens the movie file for a new recording; false when it cannot be created.
bool startRecording(ProgramState& state) {
    showBanner(state, "RECORDING " + std::to_string(movieLength) + " FRAMES");
    state.movieName = movieFileName(state);
    state.movieFile =
        openRegularFile(driveFile(state.driveRoot, state.movieName), O_WRONLY | O_CREAT | O_TRUNC);
    return state.movieFile >= 0;
}

// Cuts the file back to its first `frames` frames. Should the cut itself
// fail there is nothing more to do: the file is closed as it is.
bool cutToWholeFrames(int fd, int32_t frames, size_t frameBytes) {
    return ::ftruncate(fd, static_cast<off_t>(frames) * static_cast<off_t>(frameBytes)) == 0;
}

}  // namespace

void frameLetters(const World& world, const KindColours& colours, std::string& letters) {
    // Held in locals: a store through a char may alias anything, so the loop
    // would otherwise read the colours and the vectors' ends again per cell.
    const KindColours c = colours;
    const Cell* cell = world.data();
    const size_t count = world.size();
    letters.resize(count);
    char* out = letters.data();
    // Four cells a step, their letters stored in one go: a quarter of the
    // stores, and the four cells' reads overlap.
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const char four[4] = {movieAlphabet[kindCode(c, cell[i].occupant.kind)],
                              movieAlphabet[kindCode(c, cell[i + 1].occupant.kind)],
                              movieAlphabet[kindCode(c, cell[i + 2].occupant.kind)],
                              movieAlphabet[kindCode(c, cell[i + 3].occupant.kind)]};
        std::memcpy(out + i, four, sizeof four);
    }
    for (; i < count; ++i) {
        out[i] = movieAlphabet[kindCode(c, cell[i].occupant.kind)];
    }
}

std::string movieFileName(const ProgramState& state) {
    return "mov" + std::to_string(state.geometry.cellCount) + ".fil";
}

void closeMovieFile(ProgramState& state) {
    if (state.movieFile >= 0) {
        ::close(state.movieFile);
        state.movieFile = -1;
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
    frameLetters(state.world, state.model.colours, state.movieLetters);
    std::vector<uint8_t>& bytes = state.movieBuffer;
    encodeMovieFrame(state.bitWeights, movieAlphabet, state.movieLetters, bytes);
    // One write per frame, so a run cut short leaves whole frames only. A
    // frame that cannot be written whole (a full disk, a size limit) is cut
    // off again and ends the recording: every byte of the movie belongs to a
    // whole frame.
    if (!writeAll(state.movieFile, bytes.data(), bytes.size())) {
        cutToWholeFrames(state.movieFile, state.movieFrame, bytes.size());
        endRecording(state);
        return;
    }
    state.movieFrame += 1;
    if (state.movieFrame == movieLength || state.animalCount == 0) {
        endRecording(state);
    }
}

}  // namespace quillow
