/*
 * Turns window events into changes of the program state and requests to close. Opening settles the
 * options that runWorld needs, and activation then runs it. A click, a moved pointer or a key
 * without a movie meaning asks for the close, and the close handler clears running, which ends
 * both of runWorld's loops.
 */
#include "shell/handlers.h"

#include "shell/main_routine.h"
#include "shell/options.h"
#include "shell/saved_world.h"

namespace quillow {

void Window1_onClick(ProgramState& state, WindowId, Event, const EventParams&) {
    closeWindow(state.toolkit, state.Window1);
}

void Window1_onClose(ProgramState& state, WindowId, Event, const EventParams&) {
    state.running = 0;
    if (state.keepWorld == 1) saveWorld(state);
    // The close is already under way, so the toolkit ignores this request.
    closeMainWindow(state.toolkit);
}

void Window1_onKeyPress(ProgramState& state, WindowId, Event, const EventParams& params) {
    // A press without parameters counts as 0, which is neither movie key, so it closes the window.
    const int32_t c = params.empty() ? 0 : params[0];
    state.movieMode = movieIdle;
    if (c == keyRecord) {
        state.movieMode = movieRecording;
    } else if (c == keyPlay) {
        state.movieMode = moviePlaying;
    } else {
        closeWindow(state.toolkit, state.Window1);
    }
}

void Window1_onMouse(ProgramState& state, WindowId, Event, const EventParams&) {
    const Point p = getPointerScreenPos(state.toolkit);
    // A mouse event that reports the starting position is ignored; a change in either coordinate
    // is enough to close.
    if (p.x != state.startPointer.x || p.y != state.startPointer.y) {
        closeWindow(state.toolkit, state.Window1);
    }
}

void Window1_onOpen(ProgramState& state, WindowId, Event, const EventParams&) {
    const StartupOptions options =
        readStartupOptions(state.driveRoot, state.hasFirstWord, state.firstWord);
    state.keepWorld = options.keepWorld;
    state.geometry.cellHeight = options.cellHeight;
    state.geometry.cellWidth = options.cellWidth;
}

void Window1_onActivate(ProgramState& state, WindowId, Event, const EventParams&) {
    runWorld(state);
}

}  // namespace quillow
