// A window program for the Xvfb test: it opens the toolkit over SDL, goes
// full screen, draws a known picture and writes every event it gets to
// stdout, one line each, until the window is closed. It never closes by
// itself on input, so a test can send anything and read what arrived.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "platform/toolkit.h"

namespace {

// State shared by the handlers. The toolkit is held by reference and must outlive the probe;
// `closed` is set by a Close handler and ends the loop in run.
struct Probe {
    quillow::Toolkit& tk;
    quillow::WindowId id;
    bool closed = false;
};

const char* eventName(quillow::Event e) {
    switch (e) {
        case quillow::Event::Open:
            return "Open";
        case quillow::Event::Activate:
            return "Activate";
        case quillow::Event::KeyPress:
            return "KeyPress";
        case quillow::Event::Mouse:
            return "Mouse";
        case quillow::Event::Click:
            return "Click";
        case quillow::Event::Close:
            return "Close";
    }
    return "?";
}

// Writes the event's name and its parameters, separated by spaces. A mouse line also ends in "at x
// y", the pointer's place on the screen when the handler runs.
void logEvent(Probe& probe, quillow::Event e, const quillow::EventParams& p) {
    std::string line = eventName(e);
    for (int32_t v : p) {
        line += ' ';
        line += std::to_string(v);
    }
    if (e == quillow::Event::Mouse) {
        const quillow::Point at = quillow::getPointerScreenPos(probe.tk);
        line += " at ";
        line += std::to_string(at.x);
        line += ' ';
        line += std::to_string(at.y);
    }
    std::printf("%s\n", line.c_str());
    // Output to a pipe is held back in a buffer, so without the flush a waiting reader would not
    // see the line in time.
    std::fflush(stdout);
}

// Runs inside the Activate handler and stays there until the window is closed; its doEvents calls
// deliver the later events meanwhile.
void run(Probe& probe) {
    using namespace quillow;
    displayWindow(probe.tk, probe.id, "fullscreen");
    // Read after the switch to full screen, so the ready line reports the full-screen size.
    const ClientRect r = getClientSize(probe.tk, probe.id);
    setWindowBackground(probe.tk, probe.id, -2);
    setPenColor(probe.tk, probe.id, BRIGHTRED);
    drawRectangle(probe.tk, probe.id, 1, 10, 10, 50, 50);
    setFont(probe.tk, probe.id, "Arial", 24, FONT_BOLD);
    setFontColor(probe.tk, probe.id, BRIGHTWHITE);
    printText(probe.tk, probe.id, 100, 300, "PROBE 100%");
    // The picture is presented before "ready" is printed, so a reader may capture the screen on
    // seeing that line.
    updateScreen(probe.tk);
    std::printf("ready %d %d %d %d\n", r.x, r.y, r.width, r.height);
    std::fflush(stdout);
    while (!probe.closed) {
        doEvents(probe.tk, 0);
        // Two milliseconds between polls keep the loop from using a whole processor core.
        sleepSeconds(probe.tk, 0.002);
    }
    systemBeep(probe.tk, MB_ICONINFORMATION);
}

}  // namespace

int main() {
    using namespace quillow;
    std::string error;
    std::unique_ptr<Backend> backend = createSdlBackend(error);
    if (backend == nullptr) {
        std::fprintf(stderr, "quillow: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    // The toolkit takes over the backend, and `backend` is empty from here on.
    Toolkit tk(std::move(backend));
    Probe probe{
        tk, createEx(tk, WINDOW, "Quillow probe", 0, CW_USEDEFAULT, CW_USEDEFAULT, 300, 200, 0, 0)};
    const Point start = getPointerScreenPos(tk);
    std::printf("start %d %d\n", start.x, start.y);
    // Open and Activate are not in this list, so they are not logged. The handlers capture `probe`
    // by reference, which works because it lives until main returns.
    for (Event e : {Event::KeyPress, Event::Mouse, Event::Click, Event::Close}) {
        attachHandler(tk, probe.id, e, [&probe](WindowId, Event ev, const EventParams& p) {
            logEvent(probe, ev, p);
        });
    }
    // Kept apart from the logging handler: this one only lets the loop in run finish.
    attachHandler(tk, probe.id, Event::Close,
                  [&probe](WindowId, Event, const EventParams&) { probe.closed = true; });
    attachHandler(tk, probe.id, Event::Activate,
                  [&probe](WindowId, Event, const EventParams&) { run(probe); });
    WinMain(tk, probe.id, 0);
    std::printf("end\n");
    return 0;
}
