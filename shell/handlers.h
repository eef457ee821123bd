// The handlers of the main window's events. Each takes the toolkit's
// handler arguments after the program state; only the KeyPress handler reads
// them (its parameters' character code), the others use none.
#pragma once

#include "state/program_state.h"

namespace quillow {

constexpr int32_t keyRecord = 109;  // 'm'
constexpr int32_t keyPlay = 77;     // 'M'

void Window1_onClick(ProgramState& state, WindowId window, Event event, const EventParams& params);
void Window1_onClose(ProgramState& state, WindowId window, Event event, const EventParams& params);
// params[0] is the character code.
void Window1_onKeyPress(ProgramState& state, WindowId window, Event event,
                        const EventParams& params);
void Window1_onMouse(ProgramState& state, WindowId window, Event event, const EventParams& params);
// Settles keepWorld and the cell size before the window is shown.
void Window1_onOpen(ProgramState& state, WindowId window, Event event, const EventParams& params);
// Runs the whole life of the world.
void Window1_onActivate(ProgramState& state, WindowId window, Event event,
                        const EventParams& params);

}  // namespace quillow
