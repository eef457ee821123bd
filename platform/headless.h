// A backend without a display, for tests: an in-memory framebuffer, a message
// queue that the test fills, and a record of everything the program asked of
// the platform. Sleeps take no real time.
//
// Use:
//     auto owned = std::make_unique<quillow::HeadlessBackend>();  // 1024 x 768 screen
//     quillow::HeadlessBackend& screen = *owned;                  // keep access
//     quillow::Toolkit tk(std::move(owned));
//     screen.pushChar('m');
//     screen.onPoll = [](quillow::HeadlessBackend& b, int step) {
//         if (step == 5) b.pushChar('M');                      // in the 5th message step
//     };
//
// Message steps: every time the toolkit asks the backend for a message (each
// doEvents that finds no quit message pending, and each message that WinMain's
// loop or waitEvents waits for) is one step, numbered from 1. `onPoll` runs at
// the start of each step, before the queue is looked at. A wait on an empty
// queue (after `onPoll`) returns "no message can ever come", which ends
// WinMain's loop instead of hanging the test.
//
// Pixels: `pixel` and `screenPixel` return 0x00BBGGRR values, the same form as
// the toolkit's colours (compare them with BRIGHTRED, rgb(0, 128, 128) ...).
// `pixel` is the drawing as it stands; `screenPixel` is what the presents
// put on the screen: only the rectangles the SDL backend would update
// (`presented` holds the last present's), so a change that would never
// reach a real screen is missing there too. Outside the client area both
// return -1.
//
// Text: each non-blank character is a solid block in the font colour, the
// font's pixel height high (points * 96 / 72, so 32 for 24 points) and half
// that wide; a blank leaves its block untouched. `textBox` gives the box.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/toolkit.h"

namespace quillow {

struct HeadlessText {
    std::string text;
    int32_t x;
    int32_t y;
    int32_t colour;  // 0x00BBGGRR
    FontSpec font;
    int step;  // message steps taken before it was drawn
};

struct HeadlessBeep {
    int32_t type;
    int step;
};

struct HeadlessSleep {
    double seconds;
    int step;
};

// The window's life, in order, with the message step at which it happened.
enum class HeadlessAction { created, shown, madeFullscreen, destroyed };
struct HeadlessWindowEvent {
    HeadlessAction action;
    int step;
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(int32_t screenWidth = 1024, int32_t screenHeight = 768);

    // Test controls.
    void pushChar(int32_t code, int32_t shift = 0);
    // A mouse message at client (x, y). It does not move the pointer: use
    // setPointer for what getPointerScreenPos reads.
    void pushMouse(int32_t message, int32_t x, int32_t y, uint32_t timeMs, int32_t shift = 0,
                   int32_t wheel = 0);
    void pushCloseRequest();
    void push(const RawMessage& message);
    void setPointer(Point screenPos);
    size_t pendingMessages() const { return queue_.size(); }

    std::function<void(HeadlessBackend&, int step)> onPoll;
    // Runs inside every sleepSeconds, before the (instant) sleep: the screen
    // is what the user sees during the wait.
    std::function<void(HeadlessBackend&, double seconds)> onSleep;

    // Read-back.
    int32_t pixel(int32_t x, int32_t y) const;
    int32_t screenPixel(int32_t x, int32_t y) const;
    static PixelRect textBox(int32_t x, int32_t y, std::string_view text, const FontSpec& font);

    int32_t screenWidth() const { return screenWidth_; }
    int32_t screenHeight() const { return screenHeight_; }
    int steps() const { return steps_; }
    int presents() const { return presents_; }
    bool windowCreated() const { return created_; }
    bool windowShown() const { return shown_; }
    bool windowFullscreen() const { return fullscreen_; }
    bool windowDestroyed() const { return destroyed_; }
    std::string windowTitle() const { return title_; }

    std::vector<HeadlessWindowEvent> windowEvents;
    std::vector<HeadlessBeep> beeps;
    std::vector<HeadlessSleep> sleeps;
    std::vector<HeadlessText> texts;
    std::vector<PixelRect> presented;  // the rectangles of the last present

    // Backend.
    bool createWindow(std::string_view title, int32_t x, int32_t y, int32_t width,
                      int32_t height) override;
    void showWindow() override;
    void makeFullscreen() override;
    void destroyWindow() override;
    ClientRect clientRect() override;
    bool present(const DirtyArea& dirty, bool beforeWait) override;
    bool pollMessage(RawMessage& message) override;
    bool waitMessage(RawMessage& message) override;
    Point pointerScreenPos() override;
    void beep(int32_t type) override;
    void sleep(double seconds) override;
    PixelRect drawText(int32_t x, int32_t y, std::string_view text, uint32_t colour,
                       const FontSpec& font) override;

private:
    void resize(int32_t width, int32_t height);
    bool takeMessage(RawMessage& message);
    void copyToScreen(const PixelRect& r);

    int32_t screenWidth_;
    int32_t screenHeight_;
    ClientRect client_{0, 0, 0, 0};
    std::vector<uint32_t> pixels_;  // 0x00RRGGBB, the drawing
    std::vector<uint32_t> screen_;  // 0x00RRGGBB, as last presented
    std::deque<RawMessage> queue_;
    Point pointer_{0, 0};
    int steps_ = 0;
    int presents_ = 0;
    bool created_ = false;
    bool shown_ = false;
    bool fullscreen_ = false;
    bool destroyed_ = false;
    std::string title_;
};

}  // namespace quillow
