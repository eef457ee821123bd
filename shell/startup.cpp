/*
 * Creates the main window and the model, gives the program state its starting values, binds the
 * window's events to handlers and lets the toolkit run until the window closes. initProgram ends
 * in startProgram, which needs Window1 to exist already. From then on the program runs through the
 * handlers, which share the one ProgramState.
 */
#include "shell/startup.h"

#include "shell/handlers.h"
#include "simulation/setup.h"

namespace quillow {

namespace {

// The lambda keeps a reference to state, so state must outlive the attached handlers. The handler
// pointer is copied, because this parameter is gone by the time an event is raised.
void attach(ProgramState& state, Event event,
            void (*handler)(ProgramState&, WindowId, Event, const EventParams&)) {
    attachHandler(state.toolkit, state.Window1, event,
                  [&state, handler](WindowId window, Event raised, const EventParams& params) {
                      handler(state, window, raised, params);
                  });
}

}  // namespace

int initProgram(ProgramState& state) {
    state.Window1 = createEx(state.toolkit, WINDOW, windowTitle, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                             windowWidth, windowHeight, 0, 0);
    setWindowBackground(state.toolkit, state.Window1, getSystemColor(state.toolkit, COLOR_DESKTOP));
    state.model = makeModel();
    return startProgram(state);
}

void attachInputHandlers(ProgramState& state) {
    attach(state, Event::Click, Window1_onClick);
    attach(state, Event::Close, Window1_onClose);
    attach(state, Event::KeyPress, Window1_onKeyPress);
    attach(state, Event::Mouse, Window1_onMouse);
}

int startProgram(ProgramState& state) {
    // Taken before the window is ever shown: a pointer still standing here
    // later means the user has not touched the mouse.
    state.startPointer = getPointerScreenPos(state.toolkit);

    state.world.clear();
    state.keepWorld = 1;
    state.running = 1;
    state.worldLoaded = 0;
    state.movieMode = movieIdle;
    state.movieFrame = 0;

    attachInputHandlers(state);
    attach(state, Event::Open, Window1_onOpen);
    attach(state, Event::Activate, Window1_onActivate);

    WinMain(state.toolkit, state.Window1, 0);
    return 0;
}

}  // namespace quillow
