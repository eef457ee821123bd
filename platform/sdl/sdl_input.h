// Turns SDL events into the toolkit's raw messages: character codes as a
// Windows window would get them, and Windows mouse message numbers.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"

namespace quillow {

struct InputTranslation {
    uint16_t mods = 0;     // modifier keys as the last key event left them
    int32_t pointerX = 0;  // last pointer position in the window, for the wheel
    int32_t pointerY = 0;
};

// Appends what the event means to the program (often nothing) to `out`.
void translateEvent(const SDL_Event& event, InputTranslation& tr, std::vector<RawMessage>& out);

}  // namespace quillow
