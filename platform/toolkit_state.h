// What the toolkit keeps between calls: the one window, its handlers, pen,
// font, close state, press tracking and the area drawn since the last present.
// Internal to the platform library.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/toolkit.h"

namespace quillow {

// The last press of one button, for double-clicks and Clicks.
struct PressTrack {
    bool armed = false;
    uint32_t timeMs = 0;
    int32_t x = 0;
    int32_t y = 0;
};

struct ToolkitState {
    WindowId window = 0;  // the only window; 0 before createEx
    WindowId mainWindow = 0;
    bool shown = false;
    bool closing = false;  // Close handlers are running
    bool closed = false;   // destroyed
    bool quitPending = false;
    bool quitTaken = false;

    std::vector<std::pair<Event, Handler>> handlers;

    uint32_t background = 0xFFFFFF;  // 0x00RRGGBB, the framebuffer's form
    uint32_t pen = 0;
    uint32_t fontColour = 0;
    FontSpec font{"System", 12, 0};

    PressTrack leftDouble;   // double-click pairing, left button
    PressTrack rightDouble;  // double-click pairing, right button
    PressTrack leftClick;    // press awaiting its release for a Click

    DirtyArea dirty;
    int32_t changeTrend = 0;  // > 0: most rectangles drawn lately changed pixels
    uint32_t fillCount = 0;
};

// Colour forms: the toolkit's 0x00BBGGRR and the framebuffer's 0x00RRGGBB.
inline uint32_t toPixel(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline int32_t fromPixel(uint32_t pixel) {
    return static_cast<int32_t>(((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) |
                                ((pixel >> 16) & 0xFFu));
}

// Shared by the toolkit's source files.
inline bool windowAlive(const ToolkitState& st, WindowId id) {
    return st.window != 0 && id == st.window && !st.closed;
}
void raiseEvent(Toolkit& tk, WindowId id, Event event, const EventParams& params);
void markDirty(ToolkitState& st, const PixelRect& r, const Framebuffer& fb);
void markAllDirty(Toolkit& tk);
void clearToBackground(Toolkit& tk);
void presentNow(Toolkit& tk, bool beforeWait);

}  // namespace quillow
