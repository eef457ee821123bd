#include "replay/player.h"

#include <fcntl.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "replay/banner.h"
#include "replay/codec.h"
#include "replay/recorder.h"
#include "state/cell_rectangle.h"

namespace quillow {

namespace {

int32_t letterColour(const KindColours& colours, char letter) {
    switch (letter) {
        case 'W':
            return colours.waterColour;
        case 'O':
            return colours.detritusColour;
        case 'P':
            return colours.plantColour;
        default:
            return colours.animalColour;
    }
}

size_t frameBytes(int32_t cellCount) { return (static_cast<size_t>(cellCount) + 3) / 4; }

// Opens the movie for the current cell count; false (after its banner) when
// there is none.
bool startPlayback(ProgramState& state) {
    state.movieName = movieFileName(state);
    state.movieFile = openRegularFile(driveFile(state.driveRoot, state.movieName), O_RDONLY);
    if (state.movieFile < 0) {
        state.movieMode = movieIdle;
        showBanner(state, "NO MOVIE FILE");
        return false;
    }
    showBanner(state, "MOVIE PLAYBACK");
    sleepSeconds(state.toolkit, 1.0);
    return true;
}

// Reads one frame, decodes it and draws its letters; a short or missing
// frame draws nothing.
void playFrameStep(ProgramState& state) {
    const size_t wanted = frameBytes(state.geometry.cellCount);
    std::vector<uint8_t>& bytes = state.movieBuffer;
    bytes.resize(wanted);
    const size_t got = readUpTo(state.movieFile, bytes.data(), wanted);
    std::string& letters = state.movieLetters;
    decodeMovieFrame(state.bitWeights, movieAlphabet, std::span(bytes.data(), got), letters);
    // A whole frame's last byte may carry padding beyond the last cell; a
    // short frame keeps four letters a byte, fewer than the cells, and so
    // draws nothing.
    if (got == wanted) {
        letters.resize(static_cast<size_t>(state.geometry.cellCount));
    }
    drawMovieFrame(state, letters);
}

void endPlayback(ProgramState& state) {
    showBanner(state, "MOVIE DONE");
    state.movieMode = movieIdle;
    closeMovieFile(state);
    state.movieFrame = 0;
}

}  // namespace

void drawMovieFrame(ProgramState& state, std::string_view letters) {
    if (letters.size() != state.world.size()) {
        return;
    }
    // The pen of every possible letter, so that a frame costs one look-up a
    // cell rather than a test that its random letters would defeat.
    std::array<int32_t, 256> pens{};
    for (size_t c = 0; c < pens.size(); ++c) {
        pens[c] = letterColour(state.model.colours, static_cast<char>(c));
    }
    for (size_t i = 0; i < letters.size(); ++i) {
        paintCell(state, state.world[i].position, pens[static_cast<uint8_t>(letters[i])]);
    }
}

void playMovie(ProgramState& state) {
    // A playback runs whole inside one call, so a frame count on entry can
    // only be a recording's. Never read the file being written: finish that
    // recording, then play it from its start.
    if (state.movieFrame != 0) {
        endRecording(state);
        state.movieMode = moviePlaying;
    }
    if (!startPlayback(state)) {
        return;
    }
    while (state.movieMode != movieIdle && state.running != 0) {
        playFrameStep(state);
        state.movieFrame += 1;
        const bool done = state.movieFrame == movieLength;
        if (done) {
            endPlayback(state);
        }
        doEvents(state.toolkit, 0);
        if (done) {
            break;
        }
    }
}

}  // namespace quillow
