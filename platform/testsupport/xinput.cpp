// Driving the display: xdotool for input, Xlib for what xdotool lacks.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/xtest.h"

namespace quillow::xtest {

namespace {

// Sends input to a display through the xdotool program and uses short-lived Xlib connections for
// close requests, window geometry and the pointer position. Keys, clicks, moves and window
// searches go through one helper, which runs the program to its end and turns its exit status into
// a bool. Each call takes the server explicitly, and no connection is kept open between calls.
constexpr const char* xdotoolPath = "/usr/bin/xdotool";
constexpr int xdotoolTimeoutMs = 10000;

}  // namespace

bool xdotool(const XServer& server, const std::vector<std::string>& args, std::string* output) {
    std::vector<std::string> argv = {xdotoolPath};
    argv.insert(argv.end(), args.begin(), args.end());
    // Holds the output files of this one run. The text is already in the result when the directory
    // is removed on return.
    TempDir capture;
    const ChildResult r = runChild(argv, {std::string("DISPLAY=").append(server.name())},
                                   capture.path, xdotoolTimeoutMs);
    if (output != nullptr) {
        *output = r.out;
    }
    // A timeout or a death by signal counts as failure too, since exited is false then.
    return r.exited && r.status == 0;
}

bool pressKey(const XServer& server, const std::string& keys) {
    return xdotool(server, {"key", keys});
}

bool clickButton(const XServer& server, int button) {
    return xdotool(server, {"click", std::to_string(button)});
}

bool movePointer(const XServer& server, int x, int y) {
    // With --sync xdotool returns only after the pointer has moved, so a click sent next lands at
    // the new place.
    return xdotool(server, {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

long findWindow(const XServer& server, const std::string& name, int timeoutMs) {
    long last = 0;
    waitUntil(timeoutMs, [&] {
        std::string out;
        // A failed search just leads to another poll. When several windows match, the last id
        // printed wins.
        if (xdotool(server, {"search", "--onlyvisible", "--name", name}, &out)) {
            std::istringstream lines(out);
            long id = 0;
            while (lines >> id) {
                last = id;
            }
        }
        return last != 0;
    });
    return last;
}

bool requestClose(const XServer& server, long window) {
    Display* d = XOpenDisplay(server.name().c_str());
    if (d == nullptr) {
        return false;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(window);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs, which is why the atom and the time go into
    // data.l.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const Status sent = XSendEvent(d, static_cast<Window>(window), False, NoEventMask, &e);
    // Waits until the server has handled the request before the connection closes. A true result
    // says the message was sent, not that the window has closed.
    XSync(d, False);
    XCloseDisplay(d);
    return sent != 0;
}

bool windowGeometry(const XServer& server, long window, Geometry& geometry) {
    Display* d = XOpenDisplay(server.name().c_str());
    if (d == nullptr) {
        return false;
    }
    XWindowAttributes a{};
    bool ok = XGetWindowAttributes(d, static_cast<Window>(window), &a) != 0;
    if (ok) {
        Window child = 0;
        int x = 0;
        int y = 0;
        // The attributes give a position relative to the parent, which may be a window manager's
        // frame. Translating the window's own corner (0, 0) gives root coordinates.
        XTranslateCoordinates(d, static_cast<Window>(window), DefaultRootWindow(d), 0, 0, &x, &y,
                              &child);
        geometry = Geometry{x, y, a.width, a.height};
    }
    XCloseDisplay(d);
    return ok;
}

bool pointerPosition(const XServer& server, int& x, int& y) {
    Display* d = XOpenDisplay(server.name().c_str());
    if (d == nullptr) {
        return false;
    }
    Window root = 0;
    Window child = 0;
    int wx = 0;
    int wy = 0;
    unsigned int mask = 0;
    const bool ok =
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask) != 0;
    XCloseDisplay(d);
    return ok;
}

}  // namespace quillow::xtest
