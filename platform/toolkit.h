// The window toolkit: the operations that the shell and the replay use, over
// one of two backends (SDL for the real program, headless for tests).
// Colours are 0x00BBGGRR values; coordinates are client pixels unless a name
// says screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillow {

class Backend;

using WindowId = int32_t;

constexpr int32_t WINDOW = 1;                 // the only window class we make
constexpr int32_t CW_USEDEFAULT = INT32_MIN;  // "let the toolkit place it"

constexpr int32_t rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }
constexpr int32_t BLACK = rgb(0, 0, 0);
constexpr int32_t BRIGHTBLUE = rgb(0, 0, 255);
constexpr int32_t BRIGHTGREEN = rgb(0, 255, 0);
constexpr int32_t BRIGHTRED = rgb(255, 0, 0);
constexpr int32_t BRIGHTWHITE = rgb(255, 255, 255);

// The system colour index of the desktop, for getSystemColor.
constexpr int32_t COLOR_DESKTOP = 1;

// Mouse message numbers, as the Mouse event's first parameter carries them.
constexpr int32_t WM_MOUSEMOVE = 0x200;
constexpr int32_t WM_LBUTTONDOWN = 0x201;
constexpr int32_t WM_LBUTTONUP = 0x202;
constexpr int32_t WM_LBUTTONDBLCLK = 0x203;
constexpr int32_t WM_RBUTTONDOWN = 0x204;
constexpr int32_t WM_RBUTTONUP = 0x205;
constexpr int32_t WM_RBUTTONDBLCLK = 0x206;
constexpr int32_t WM_MOUSEWHEEL = 0x20A;

constexpr int32_t MB_ICONINFORMATION = 0x40;

// Shift mask bits of KeyPress and Mouse events: the modifier keys held.
constexpr int32_t SHIFT_MASK = 1;
constexpr int32_t CONTROL_MASK = 2;
constexpr int32_t ALT_MASK = 4;

// setFont attributes.
constexpr int32_t FONT_BOLD = 1;
constexpr int32_t FONT_ITALIC = 2;

// The double-click time and the distance under which a press and release
// still make a Click.
constexpr uint32_t DOUBLE_CLICK_MS = 500;
constexpr int32_t CLICK_SLOP = 3;

enum class Event { Open, Activate, KeyPress, Mouse, Click, Close };

// KeyPress: {character code, shift mask}; Mouse: {message, x, y, shift mask,
// wheel steps}; the others: {}.
using EventParams = std::vector<int32_t>;
using Handler = std::function<void(WindowId, Event, const EventParams&)>;

struct Point {
    int32_t x;
    int32_t y;
};

struct ClientRect {
    int32_t x;  // screen position of the client area's top-left corner
    int32_t y;
    int32_t width;
    int32_t height;
};

// One toolkit per process: its windows, handlers, pen, font and message state.
struct ToolkitState;
class Toolkit {
public:
    explicit Toolkit(std::unique_ptr<Backend> backend);
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    Backend& backend() { return *backend_; }
    ToolkitState& state() { return *state_; }

private:
    std::unique_ptr<Backend> backend_;
    std::unique_ptr<ToolkitState> state_;
};

// A hidden top-level window; 0 when it cannot be made. One window per
// process: a second createEx returns 0.
WindowId createEx(Toolkit& tk, int32_t windowClass, std::string_view title, WindowId parent,
                  int32_t x, int32_t y, int32_t width, int32_t height, int32_t style,
                  int32_t extendedStyle);
void attachHandler(Toolkit& tk, WindowId id, Event event, Handler handler);
// Raises Open, shows and focuses the window, raises Activate, then dispatches
// messages until the quit message; returns. Also returns when doEvents took
// the quit message already, or when the backend says no message can come.
void WinMain(Toolkit& tk, WindowId id, int32_t showMode);
void displayWindow(Toolkit& tk, WindowId id, std::string_view style);  // "fullscreen"
ClientRect getClientSize(Toolkit& tk, WindowId id);
// Clears the client area at once; a negative -n names system colour n - 1.
void setWindowBackground(Toolkit& tk, WindowId id, int32_t colour);
// The classic Windows scheme; COLOR_DESKTOP is rgb(0, 128, 128). Unknown
// indices give black.
int32_t getSystemColor(Toolkit& tk, int32_t index);
void setPenColor(Toolkit& tk, WindowId id, int32_t colour);
// Pixels x1..x2-1 by y1..y2-1 in the pen colour, clipped to the client area
// (corners in either order); filled 0 draws only the one-pixel border.
void drawRectangle(Toolkit& tk, WindowId id, int32_t filled, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2);
void setFont(Toolkit& tk, WindowId id, std::string_view face, int32_t points, int32_t attributes);
void setFontColor(Toolkit& tk, WindowId id, int32_t colour);
// The text is shown letter for letter ("%" included), top-left at (x, y),
// on a transparent background.
void printText(Toolkit& tk, WindowId id, int32_t x, int32_t y, std::string_view text);
// Takes and dispatches at most one pending message, the quit message included.
// What was drawn is on the screen by then (at most one refresh behind).
void doEvents(Toolkit& tk, int32_t flags);
// Blocks until a message arrives, then dispatches it. For a program that has
// nothing to draw and must not spin while it waits for input.
void waitEvents(Toolkit& tk);
// Close handlers have run when these return; then the main window is
// destroyed and the quit message posted. Ignored during or after a close.
void closeWindow(Toolkit& tk, WindowId id);
void closeMainWindow(Toolkit& tk);
Point getPointerScreenPos(Toolkit& tk);
// Any type plays the information sound; nothing where no sound device opens.
void systemBeep(Toolkit& tk, int32_t type);
// No message is handled meanwhile; the screen is up to date during the wait.
void sleepSeconds(Toolkit& tk, double seconds);
// Puts everything drawn so far on the screen now. doEvents, sleepSeconds and
// the waits already do this; a caller needs it only to measure or to hand the
// screen to another program.
void updateScreen(Toolkit& tk);

}  // namespace quillow
