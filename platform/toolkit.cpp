// The toolkit object and the window's life: creation, full screen, close.
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/backend.h"
#include "platform/toolkit.h"
#include "platform/toolkit_state.h"

namespace quillow {

Toolkit::Toolkit(std::unique_ptr<Backend> backend)
    : backend_(std::move(backend)), state_(std::make_unique<ToolkitState>()) {}

// The backend is destroyed last so that a beep still playing can finish.
Toolkit::~Toolkit() = default;

void raiseEvent(Toolkit& tk, WindowId id, Event event, const EventParams& params) {
    // By index and by copy: a handler may attach further handlers meanwhile.
    ToolkitState& st = tk.state();
    for (size_t i = 0; i < st.handlers.size(); ++i) {
        if (st.handlers[i].first != event) {
            continue;
        }
        const Handler handler = st.handlers[i].second;
        if (handler) {
            handler(id, event, params);
        }
    }
}

WindowId createEx(Toolkit& tk, int32_t windowClass, std::string_view title, WindowId parent,
                  int32_t x, int32_t y, int32_t width, int32_t height, int32_t style,
                  int32_t extendedStyle) {
    (void)windowClass;
    (void)parent;
    (void)style;
    (void)extendedStyle;
    ToolkitState& st = tk.state();
    if (st.window != 0 || width <= 0 || height <= 0) {
        return 0;  // one window per process
    }
    if (!tk.backend().createWindow(title, x, y, width, height)) {
        return 0;
    }
    st.window = 1;
    clearToBackground(tk);
    return st.window;
}

void attachHandler(Toolkit& tk, WindowId id, Event event, Handler handler) {
    ToolkitState& st = tk.state();
    if (st.window == 0 || id != st.window) {
        return;
    }
    st.handlers.emplace_back(event, std::move(handler));
}

void displayWindow(Toolkit& tk, WindowId id, std::string_view style) {
    ToolkitState& st = tk.state();
    if (!windowAlive(st, id) || style != "fullscreen") {
        return;
    }
    tk.backend().makeFullscreen();
    // A resized window shows its background, as after a fresh show.
    st.dirty = DirtyArea{};
    clearToBackground(tk);
}

ClientRect getClientSize(Toolkit& tk, WindowId id) {
    if (!windowAlive(tk.state(), id)) {
        return ClientRect{0, 0, 0, 0};
    }
    return tk.backend().clientRect();
}

void closeWindow(Toolkit& tk, WindowId id) {
    ToolkitState& st = tk.state();
    if (!windowAlive(st, id) || st.closing) {
        return;
    }
    st.closing = true;
    raiseEvent(tk, id, Event::Close, {});
    st.closing = false;
    st.closed = true;
    st.dirty = DirtyArea{};
    tk.backend().destroyWindow();
    // The only window is the main window: its end is the program's end.
    st.quitPending = true;
}

void closeMainWindow(Toolkit& tk) {
    ToolkitState& st = tk.state();
    closeWindow(tk, st.mainWindow != 0 ? st.mainWindow : st.window);
}

Point getPointerScreenPos(Toolkit& tk) { return tk.backend().pointerScreenPos(); }

void systemBeep(Toolkit& tk, int32_t type) { tk.backend().beep(type); }

void sleepSeconds(Toolkit& tk, double seconds) {
    presentNow(tk, true);
    tk.backend().sleep(std::isfinite(seconds) && seconds > 0 ? seconds : 0.0);
}

void updateScreen(Toolkit& tk) { presentNow(tk, true); }

}  // namespace quillow
