#include "replay/player.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/banner.h"
#include "replay/codec.h"
#include "replay/recorder.h"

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

// A loaded world may carry any positions: the far corner is worked out wide
// so that it cannot overflow, and the window clips what lies outside.
int32_t farCorner(int32_t origin, int32_t size) {
    const int64_t corner = int64_t{origin} + size - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(corner, INT32_MIN, INT32_MAX));
}

size_t frameBytes(int32_t cellCount) { return (static_cast<size_t>(cellCount) + 3) / 4; }

// Opens the movie for the current cell count; false (after its banner) when
// there is none.
bool startPlayback(ProgramState& state) {
    state.movieName = movieFileName(state);
    state.movieFile = std::fopen((state.driveRoot / state.movieName).c_str(), "rb");
    if (state.movieFile == nullptr) {
        state.movieMode = movieIdle;
        showBanner(state, "NO MOVIE FILE");
        return false;
    }
    showBanner(state, "MOVIE PLAYBACK");
    sleepSeconds(state.toolkit, 1.0);
    return true;
}

// Reads and draws one frame; a short or missing frame draws nothing.
void playFrameStep(ProgramState& state) {
    const size_t wanted = frameBytes(state.geometry.cellCount);
    std::vector<uint8_t> bytes(wanted);
    if (wanted > 0) {
        bytes.resize(std::fread(bytes.data(), 1, wanted, state.movieFile));
    }
    std::string letters = decodeMovieFrame(movieAlphabet, bytes);
    if (bytes.size() == wanted) {
        // The last byte of a frame may carry padding beyond the last cell.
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
    const int32_t w = state.geometry.cellWidth;
    const int32_t h = state.geometry.cellHeight;
    for (size_t i = 0; i < letters.size(); ++i) {
        const Position& p = state.world[i].position;
        setPenColor(state.toolkit, state.Window1, letterColour(state.model.colours, letters[i]));
        drawRectangle(state.toolkit, state.Window1, 1, p.x, p.y, farCorner(p.x, w),
                      farCorner(p.y, h));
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
