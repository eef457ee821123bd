#include "shell/main_routine.h"

#include "replay/player.h"
#include "replay/recorder.h"
#include "shell/drawing.h"
#include "shell/saved_world.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "simulation/tick.h"

namespace quillow {

namespace {

void dispatchMovie(ProgramState& state) {
    if (state.movieMode == movieRecording) {
        recordMovieFrame(state);
    } else if (state.movieMode == moviePlaying) {
        playMovie(state);
    }
}

}  // namespace

void setUpGeometry(ProgramState& state) {
    displayWindow(state.toolkit, state.Window1, "fullscreen");
    state.clientRect = getClientSize(state.toolkit, state.Window1);
    state.geometry = makeGeometry(state.clientRect.width, state.clientRect.height,
                                  state.geometry.cellHeight, state.geometry.cellWidth);
}

bool beginWorld(ProgramState& state) {
    setWindowBackground(state.toolkit, state.Window1, getSystemColor(state.toolkit, COLOR_DESKTOP));
    if (state.world.empty()) {
        createWorld(state.world, state.geometry.worldRect, state.geometry, state.model,
                    state.random);
    }
    if (state.world.empty()) {
        return false;
    }
    drawWorld(state);
    return true;
}

bool runTick(ProgramState& state) {
    stepWorld(state.world, state.geometry, state.model, state.random);
    drawWorld(state);
    dispatchMovie(state);
    if (state.animalCount == 0) {
        // Extinction: straight back to the world loop, no message step.
        state.world.clear();
        return false;
    }
    if (state.running == 1) doEvents(state.toolkit, 0);
    return true;
}

void runWorld(ProgramState& state) {
    setUpGeometry(state);
    if (state.keepWorld == 1 && state.worldLoaded == 0) loadWorld(state);

    while (state.running == 1) {
        if (!beginWorld(state)) {
            // The window holds not one whole cell: there is nothing to run,
            // so sleep until a message comes (a key, a click or a close).
            waitEvents(state.toolkit);
            continue;
        }
        while (state.running == 1) {
            if (!runTick(state)) break;  // extinction: a fresh world
        }
    }
    systemBeep(state.toolkit, MB_ICONINFORMATION);
}

}  // namespace quillow
