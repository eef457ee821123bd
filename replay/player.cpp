#include "replay/player.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "replay/banner.h"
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
    state.movieFile = openRegularStream(state.driveRoot / state.movieName, "rb");
    if (state.movieFile == nullptr) {
        state.movieMode = movieIdle;
        showBanner(state, "NO MOVIE FILE");
        return false;
    }
    showBanner(state, "MOVIE PLAYBACK");
    sleepSeconds(state.toolkit, 1.0);
    return true;
}

// Reads one frame and paints it as drawMovieFrame paints its letters, the
// pens taken straight from the bytes; a short or missing frame draws nothing.
void playFrameStep(ProgramState& state) {
    const size_t wanted = frameBytes(state.geometry.cellCount);
    std::vector<uint8_t>& bytes = state.movieBuffer;
    bytes.resize(wanted);
    const size_t got = wanted > 0 ? std::fread(bytes.data(), 1, wanted, state.movieFile) : 0;
    // A whole frame's last byte may carry padding beyond the last cell; a
    // short one stands for four cells a byte read, as its letters would.
    const size_t cells = got == wanted ? static_cast<size_t>(state.geometry.cellCount) : 4 * got;
    if (cells != state.world.size()) {
        return;
    }
    const KindColours& c = state.model.colours;
    // In code order, the colours of the letters "WOPA".
    const std::array<int32_t, 4> pens{c.waterColour, c.detritusColour, c.plantColour,
                                      c.animalColour};
    for (size_t i = 0; i < cells; ++i) {
        const unsigned code = (bytes[i / 4] >> (6 - 2 * (i % 4))) & 3u;
        paintCell(state, state.world[i].position, pens[code]);
    }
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
    for (size_t i = 0; i < letters.size(); ++i) {
        paintCell(state, state.world[i].position, letterColour(state.model.colours, letters[i]));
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
