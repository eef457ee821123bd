// The headless backend: memory instead of a screen, a queue instead of input.
#include "platform/headless.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/toolkit_state.h"

namespace quillow {

namespace {

// Adding 36, half of 72, before the integer division rounds to the nearest pixel: 11 points give
// (1056 + 36) / 72 = 15, where plain truncation of 14.67 would give 14. A size of zero or less
// falls back to 16 pixels.
int32_t fontPixelHeight(const FontSpec& font) {
    // Points at 96 dots per inch, as the platform's fonts are sized.
    return font.points > 0 ? (font.points * 96 + 36) / 72 : 16;
}

}  // namespace

// Negative sizes become 0 because makeFullscreen hands these values to resize, where a negative
// number cast to size_t would ask for an enormous buffer.
HeadlessBackend::HeadlessBackend(int32_t screenWidth, int32_t screenHeight)
    : screenWidth_(std::max(0, screenWidth)), screenHeight_(std::max(0, screenHeight)) {}

void HeadlessBackend::pushChar(int32_t code, int32_t shift) {
    queue_.push_back(characterMessage(code, shift));
}

void HeadlessBackend::pushMouse(int32_t message, int32_t x, int32_t y, uint32_t timeMs,
                                int32_t shift, int32_t wheel) {
    queue_.push_back(mouseMessage(message, x, y, timeMs, shift, wheel));
}

void HeadlessBackend::pushCloseRequest() {
    RawMessage m;
    m.kind = RawKind::closeRequest;
    queue_.push_back(m);
}

void HeadlessBackend::push(const RawMessage& message) { queue_.push_back(message); }

void HeadlessBackend::setPointer(Point screenPos) { pointer_ = screenPos; }

// Before createWindow the client area is 0 by 0, so every position reads as outside. The bounds
// check must come first, since the index is not checked again.
int32_t HeadlessBackend::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= client_.width || y >= client_.height) {
        return -1;
    }
    return fromPixel(pixels_[static_cast<size_t>(y) * static_cast<size_t>(client_.width) +
                             static_cast<size_t>(x)]);
}

int32_t HeadlessBackend::screenPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= client_.width || y >= client_.height) {
        return -1;
    }
    return fromPixel(screen_[static_cast<size_t>(y) * static_cast<size_t>(client_.width) +
                             static_cast<size_t>(x)]);
}

PixelRect HeadlessBackend::textBox(int32_t x, int32_t y, std::string_view text,
                                   const FontSpec& font) {
    const int32_t h = fontPixelHeight(font);
    // Worked out in 64 bits so that a long text cannot overflow; the edges are then capped at
    // INT32_MAX. Three characters at 24 points from x = 10 are 16 pixels wide each, so the right
    // edge, which is exclusive, is 58.
    const int64_t w = static_cast<int64_t>(h / 2) * static_cast<int64_t>(text.size());
    return PixelRect{x, y, static_cast<int32_t>(std::min<int64_t>(x + w, INT32_MAX)),
                     static_cast<int32_t>(std::min<int64_t>(int64_t{y} + h, INT32_MAX))};
}

// Both buffers start again at zero, so a drawing does not survive a change of size. frame_ points
// into pixels_ and has to be set after the assign, which may move the storage.
void HeadlessBackend::resize(int32_t width, int32_t height) {
    client_.width = width;
    client_.height = height;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels_.assign(n, 0);
    screen_.assign(n, 0);
    frame_ = Framebuffer{pixels_.data(), width, height, width};
}

bool HeadlessBackend::createWindow(std::string_view title, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
    created_ = true;
    title_ = std::string(title);
    client_.x = x == CW_USEDEFAULT ? 0 : x;
    client_.y = y == CW_USEDEFAULT ? 0 : y;
    resize(width, height);
    windowEvents.push_back({HeadlessAction::created, steps_});
    return true;
}

void HeadlessBackend::showWindow() {
    shown_ = true;
    windowEvents.push_back({HeadlessAction::shown, steps_});
}

void HeadlessBackend::makeFullscreen() {
    fullscreen_ = true;
    client_.x = 0;
    client_.y = 0;
    resize(screenWidth_, screenHeight_);
    windowEvents.push_back({HeadlessAction::madeFullscreen, steps_});
}

// Only the frame is dropped: pixels_, screen_ and client_ stay, so a test can still read the last
// picture after the window is gone.
void HeadlessBackend::destroyWindow() {
    destroyed_ = true;
    shown_ = false;
    frame_ = Framebuffer{};
    windowEvents.push_back({HeadlessAction::destroyed, steps_});
}

ClientRect HeadlessBackend::clientRect() { return client_; }

// Always reports success, so presentNow clears the dirty area after each call, with no refresh
// limit that could put a present off.
bool HeadlessBackend::present(const DirtyArea& dirty, bool beforeWait) {
    (void)beforeWait;
    const std::span<const PixelRect> rects = rectsToPresent(dirty);
    presented.assign(rects.begin(), rects.end());
    for (const PixelRect& r : rects) {
        copyToScreen(r);
    }
    ++presents_;
    return true;
}

void HeadlessBackend::copyToScreen(const PixelRect& r) {
    const int32_t x1 = std::max(0, r.x1);
    const int32_t x2 = std::min(r.x2, client_.width);
    // The x1 < x2 test keeps a rectangle that is empty or wholly beside the client area from
    // giving std::copy a reversed range. With a width of 8, columns -5 to 10 are cut to 0 to 8,
    // the end excluded.
    for (int32_t y = std::max(0, r.y1); y < std::min(r.y2, client_.height) && x1 < x2; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(client_.width);
        std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(x1)),
                  pixels_.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(x2)),
                  screen_.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(x1)));
    }
}

bool HeadlessBackend::takeMessage(RawMessage& message) {
    // Counted before onPoll runs, so the callback sees the number of the current step, and a
    // message it pushes into an empty queue is taken in that same step.
    ++steps_;
    if (onPoll) {
        onPoll(*this, steps_);
    }
    if (queue_.empty()) {
        return false;
    }
    message = queue_.front();
    queue_.pop_front();
    return true;
}

bool HeadlessBackend::pollMessage(RawMessage& message) { return takeMessage(message); }

bool HeadlessBackend::waitMessage(RawMessage& message) { return takeMessage(message); }

Point HeadlessBackend::pointerScreenPos() { return pointer_; }

void HeadlessBackend::beep(int32_t type) { beeps.push_back({type, steps_}); }

void HeadlessBackend::sleep(double seconds) {
    // The callback runs before the sleep is recorded, so it finds only earlier entries in
    // `sleeps`.
    if (onSleep) {
        onSleep(*this, seconds);
    }
    sleeps.push_back({seconds, steps_});
}

PixelRect HeadlessBackend::drawText(int32_t x, int32_t y, std::string_view text, uint32_t colour,
                                    const FontSpec& font) {
    // Recorded before any clipping, so text that falls wholly outside the framebuffer still
    // appears in `texts`. The colour arrives in the framebuffer's form and is converted for the
    // record.
    texts.push_back({std::string(text), x, y, fromPixel(colour), font, steps_});
    const PixelRect box = textBox(x, y, text, font);
    const int32_t h = box.y2 - box.y1;
    const int32_t w = h / 2;
    const Framebuffer fb = framebuffer();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            continue;
        }
        // The position follows from the index, so a skipped blank still takes up its width. 64
        // bits keep far-off characters from wrapping back into view before the loops clip them.
        const int64_t left = int64_t{x} + static_cast<int64_t>(i) * w;
        for (int64_t py = std::max<int64_t>(0, y); py < std::min<int64_t>(box.y2, fb.height);
             ++py) {
            for (int64_t px = std::max<int64_t>(0, left);
                 px < std::min<int64_t>(left + w, fb.width); ++px) {
                fb.pixels[py * fb.pitch + px] = colour;
            }
        }
    }
    return box;
}

}  // namespace quillow
