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

constexpr int32_t desktopColourIndex = 1;

void setUpGeometry(ProgramState& state) {
    displayWindow(state.toolkit, state.Window1, "fullscreen");
    state.clientRect = getClientSize(state.toolkit, state.Window1);
    const int32_t W = state.clientRect.width;
    const int32_t H = state.clientRect.height;
    state.geometry.worldRect = Rect{0, 0, W, H};
    // A window without height holds no cell, so no tick ever reads it.
    state.geometry.lightFalloff = H > 0 ? computeLightFalloff(H) : 0.0;
}

void dispatchMovie(ProgramState& state) {
    if (state.movieMode == movieRecording) {
        recordMovieFrame(state);
    } else if (state.movieMode == moviePlaying) {
        playMovie(state);
    }
}

void runTicks(ProgramState& state) {
    while (state.running == 1) {
        stepWorld(state.world, state.geometry, state.model, state.random);
        drawWorld(state);
        dispatchMovie(state);
        if (state.animalCount == 0) {
            // Extinction: straight back to the world loop, no message step.
            state.world.clear();
            return;
        }
        if (state.running == 1) doEvents(state.toolkit, 0);
    }
}

}  // namespace

void runWorld(ProgramState& state) {
    setUpGeometry(state);
    if (state.keepWorld == 1 && state.worldLoaded == 0) loadWorld(state);

    while (state.running == 1) {
        setWindowBackground(state.toolkit, state.Window1,
                            getSystemColor(state.toolkit, desktopColourIndex));
        if (state.world.empty()) {
            createWorld(state.world, state.geometry.worldRect, state.geometry, state.model,
                        state.random);
        }
        if (state.world.empty()) {
            // The window holds not one whole cell: there is nothing to run,
            // so sleep until a message comes (a key, a click or a close).
            waitEvents(state.toolkit);
            continue;
        }
        drawWorld(state);
        runTicks(state);
    }
    systemBeep(state.toolkit, MB_ICONINFORMATION);
}

}  // namespace quillow
