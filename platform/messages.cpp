// The message side: WinMain's loop, doEvents, waitEvents, and turning raw
// input into the window's events (double-clicks and Clicks included).
#include <cstdint>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/toolkit.h"
#include "platform/toolkit_state.h"

namespace quillow {

namespace {

constexpr int32_t tabCharacter = 9;

bool near(const PressTrack& press, const RawMessage& m) {
    return std::abs(static_cast<int64_t>(m.x) - press.x) < CLICK_SLOP &&
           std::abs(static_cast<int64_t>(m.y) - press.y) < CLICK_SLOP;
}

bool soon(const PressTrack& press, const RawMessage& m) {
    // Unsigned difference: the clock may wrap.
    return m.timeMs - press.timeMs < DOUBLE_CLICK_MS;
}

// A press that quickly follows a first press of the same button at the same
// place is a double-click; a third press starts afresh.
int32_t pressMessage(PressTrack& track, const RawMessage& m, int32_t doubleMessage) {
    if (track.armed && soon(track, m) && near(track, m)) {
        track.armed = false;
        return doubleMessage;
    }
    track = PressTrack{true, m.timeMs, m.x, m.y};
    return m.code;
}

void dispatchMouse(Toolkit& tk, const RawMessage& m) {
    ToolkitState& st = tk.state();
    const WindowId id = st.window;
    int32_t message = m.code;
    if (message == WM_LBUTTONDOWN) {
        message = pressMessage(st.leftDouble, m, WM_LBUTTONDBLCLK);
    } else if (message == WM_RBUTTONDOWN) {
        message = pressMessage(st.rightDouble, m, WM_RBUTTONDBLCLK);
    }
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        st.leftClick = PressTrack{true, m.timeMs, m.x, m.y};
    } else if (message == WM_LBUTTONUP) {
        const bool click = st.leftClick.armed && soon(st.leftClick, m) && near(st.leftClick, m);
        st.leftClick.armed = false;
        if (click) {
            raiseEvent(tk, id, Event::Click, {});
            if (!windowAlive(st, id)) {
                return;  // the Click closed the window; the release goes with it
            }
        }
    }
    raiseEvent(tk, id, Event::Mouse, {message, m.x, m.y, m.shift, m.wheel});
}

void dispatch(Toolkit& tk, const RawMessage& m) {
    ToolkitState& st = tk.state();
    if (!windowAlive(st, st.window)) {
        return;  // input for a destroyed window is dropped
    }
    switch (m.kind) {
        case RawKind::character:
            // Tab belongs to keyboard navigation, never to the program.
            if (m.code != tabCharacter) {
                raiseEvent(tk, st.window, Event::KeyPress, {m.code, m.shift});
            }
            break;
        case RawKind::mouse:
            dispatchMouse(tk, m);
            break;
        case RawKind::closeRequest:
            closeWindow(tk, st.window);  // ignored while a close is under way
            break;
    }
}

bool takeQuit(ToolkitState& st) {
    if (!st.quitPending) {
        return false;
    }
    st.quitPending = false;
    st.quitTaken = true;
    return true;
}

}  // namespace

void presentNow(Toolkit& tk, bool beforeWait) {
    ToolkitState& st = tk.state();
    if (isEmpty(st.dirty.bounds) || !windowAlive(st, st.window)) {
        return;
    }
    if (tk.backend().present(st.dirty, beforeWait)) {
        st.dirty = DirtyArea{};
    }
}

void WinMain(Toolkit& tk, WindowId id, int32_t showMode) {
    (void)showMode;
    ToolkitState& st = tk.state();
    if (!windowAlive(st, id)) {
        return;
    }
    st.mainWindow = id;
    raiseEvent(tk, id, Event::Open, {});
    if (windowAlive(st, id)) {
        tk.backend().showWindow();
        st.shown = true;
        clearToBackground(tk);  // a window shows its background first
        presentNow(tk, true);
        raiseEvent(tk, id, Event::Activate, {});
    }
    // Ends at the quit message, also when doEvents took it already (then no
    // quit message could ever come and waiting would hang the program).
    while (!st.quitTaken && !takeQuit(st)) {
        presentNow(tk, true);
        RawMessage m;
        if (!tk.backend().waitMessage(m)) {
            return;
        }
        dispatch(tk, m);
    }
}

void doEvents(Toolkit& tk, int32_t flags) {
    (void)flags;
    ToolkitState& st = tk.state();
    presentNow(tk, false);
    if (takeQuit(st)) {
        return;
    }
    RawMessage m;
    if (tk.backend().pollMessage(m)) {
        dispatch(tk, m);
    }
}

void waitEvents(Toolkit& tk) {
    ToolkitState& st = tk.state();
    presentNow(tk, true);
    // After the end nothing can come; waiting would never return.
    if (takeQuit(st) || st.quitTaken || st.closed) {
        return;
    }
    RawMessage m;
    if (tk.backend().waitMessage(m)) {
        dispatch(tk, m);
    }
}

}  // namespace quillow
