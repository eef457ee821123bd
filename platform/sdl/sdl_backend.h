// The real backend: one SDL2 window on the display (X11, or Wayland where SDL
// offers it), a framebuffer put on the screen by SDL's window surface, text
// through SDL_ttf and the beep through SDL audio.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace quillow {

// nullptr, with SDL's reason in `error`, when no display can be opened.
std::unique_ptr<Backend> createSdlBackend(std::string& error);

}  // namespace quillow
