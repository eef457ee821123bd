// The narrow interface between the common toolkit code and a backend (SDL for
// the real program, headless for tests). The toolkit draws into the backend's
// framebuffer and turns raw messages into events; a backend only opens the
// window, puts pixels on the screen and delivers input in the Windows-like
// form below.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit.h"

namespace quillow {

// A pixel rectangle, x1..x2 - 1 by y1..y2 - 1; empty when x1 >= x2 or y1 >= y2.
struct PixelRect {
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

inline bool isEmpty(const PixelRect& r) { return r.x1 >= r.x2 || r.y1 >= r.y2; }

// Client-area pixels as 0x00RRGGBB values, row after row; `pitch` is the
// distance between rows in pixels. Valid until the next backend call that
// changes the window (create, fullscreen, destroy).
struct Framebuffer {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

// What changed since the last present: the changed rectangles while they
// are few and small enough to be worth updating one by one, and their
// bounding box always. Once `overflowed`, `rects` is empty and `bounds`
// covers everything drawn since, changed or not.
struct DirtyArea {
    PixelRect bounds{0, 0, 0, 0};
    std::vector<PixelRect> rects;
    int64_t rectArea = 0;
    bool overflowed = false;
};

// What a present puts on the screen: the changed rectangles while they are
// kept, their bounding box once they overflowed. Every backend presents
// this, so that what tests see on the headless screen is what reaches a
// real one.
std::span<const PixelRect> rectsToPresent(const DirtyArea& dirty);

enum class RawKind { character, mouse, closeRequest };

// One input message. character: `code` is the character code. mouse: `code`
// is WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN or
// WM_RBUTTONUP or WM_MOUSEWHEEL (the toolkit itself turns a quick second
// press into a double-click), x and y are client pixels, `wheel` is in
// notches (positive away from the user), `timeMs` a millisecond clock that
// only has to be steady. closeRequest: the window system asks the window to
// close.
struct RawMessage {
    RawKind kind = RawKind::character;
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t shift = 0;  // SHIFT_MASK | CONTROL_MASK | ALT_MASK
    int32_t wheel = 0;
    uint32_t timeMs = 0;
};

// A character or mouse message as both backends queue it.
inline RawMessage characterMessage(int32_t code, int32_t shift) {
    return RawMessage{.kind = RawKind::character, .code = code, .shift = shift};
}
inline RawMessage mouseMessage(int32_t message, int32_t x, int32_t y, uint32_t timeMs,
                               int32_t shift, int32_t wheel) {
    return RawMessage{.kind = RawKind::mouse,
                      .code = message,
                      .x = x,
                      .y = y,
                      .shift = shift,
                      .wheel = wheel,
                      .timeMs = timeMs};
}

struct FontSpec {
    std::string face;
    int32_t points = 0;
    int32_t attributes = 0;  // FONT_BOLD | FONT_ITALIC
};

class Backend {
public:
    virtual ~Backend() = default;

    // A hidden window whose client area is width x height. Only one window
    // is ever made. x or y may be CW_USEDEFAULT.
    virtual bool createWindow(std::string_view title, int32_t x, int32_t y, int32_t width,
                              int32_t height) = 0;
    virtual void showWindow() = 0;
    // Borderless, covering the screen; the framebuffer then has the screen's size.
    virtual void makeFullscreen() = 0;
    virtual void destroyWindow() = 0;
    virtual ClientRect clientRect() = 0;
    // Read for every rectangle drawn, so not a virtual call: each backend
    // keeps `frame_` current whenever its window or surface changes.
    const Framebuffer& framebuffer() const { return frame_; }

    // Puts the changed pixels on the screen. With `beforeWait` false the
    // backend may skip a present that comes too soon after the last one (the
    // screen cannot show it anyway); it returns whether it presented, and
    // the toolkit keeps the area for the next call when it did not.
    virtual bool present(const DirtyArea& dirty, bool beforeWait) = 0;

    // The next input message, if one is pending.
    virtual bool pollMessage(RawMessage& message) = 0;
    // Blocks until a message arrives; false when none ever can.
    virtual bool waitMessage(RawMessage& message) = 0;

    virtual Point pointerScreenPos() = 0;
    virtual void beep(int32_t type) = 0;
    virtual void sleep(double seconds) = 0;

    // Draws the text into the framebuffer, top-left at (x, y), in `colour`
    // (0x00RRGGBB) on a transparent background, clipped to the framebuffer.
    // Returns the pixels it may have changed.
    virtual PixelRect drawText(int32_t x, int32_t y, std::string_view text, uint32_t colour,
                               const FontSpec& font) = 0;

protected:
    Framebuffer frame_;
};

}  // namespace quillow
