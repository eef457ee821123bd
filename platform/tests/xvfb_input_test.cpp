// Real input on a virtual X display: xdotool types and clicks into a small
// program on the SDL backend, which logs what reached its handlers.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testsupport/xtest.h"

namespace quillow {
namespace {

using namespace quillow::xtest;

// A newline at the end of the text adds no empty last line, so back() gives the last line really
// printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> startingWith(const std::vector<std::string>& all,
                                      const std::string& word) {
    std::vector<std::string> out;
    for (const std::string& l : all) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test that does not scan the rest of the line.
        if (l.rfind(word, 0) == 0) {
            out.push_back(l);
        }
    }
    return out;
}

TEST(XvfbInput, RealKeysAndMouseReachTheHandlers) {
    ScopedXvfb x(640, 480);
    // A machine where the virtual display does not start skips the test and does not fail it.
    if (!x.ok) {
        GTEST_SKIP() << x.error;
    }
    TempDir home;
    // Moved before the program starts, because its first line of output, "start 100 120", reports
    // the pointer as it was found then.
    ASSERT_TRUE(movePointer(x.server, 100, 120));
    Child probe = startChild({QUILLOW_EVENT_PROBE}, programEnvironment(x.server, home), home.path);
    const bool ready = waitForOutput(probe, "ready", 10000);
    const long window = findWindow(x.server, "Quillow", 5000);
    // Collects the program's output, so that the failure message shows why it did not start.
    if (!ready || window == 0) {
        const ChildResult r = waitChild(probe, 0);
        FAIL() << "the probe did not start: " << r.out << r.err;
    }
    Geometry g;
    ASSERT_TRUE(windowGeometry(x.server, window, g));
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, 640);  // full screen covers the real screen
    EXPECT_EQ(g.height, 480);

    Image shot;
    ASSERT_TRUE(grabScreen(x.server, shot));
    EXPECT_EQ(shot.at(20, 20), 0xFF0000u);    // the red square
    EXPECT_EQ(shot.at(50, 50), 0x008080u);    // its right and bottom edges left out
    EXPECT_EQ(shot.at(600, 450), 0x008080u);  // the desktop colour
    // The text is looked for as white pixels in an area of 200 by 40, which does not tie the test
    // to exact letter shapes.
    int white = 0;
    for (int py = 300; py < 340; ++py) {
        for (int px = 100; px < 300; ++px) {
            white += shot.at(px, py) == 0xFFFFFFu ? 1 : 0;
        }
    }
    EXPECT_GT(white, 200) << "the text is on the screen";

    // Only the first three produce a KeyPress: 109, then 77 with Shift, then 13. The other five
    // must leave no line.
    for (const char* k : {"m", "M", "Return", "Tab", "alt+x", "ctrl+i", "Left", "shift"}) {
        ASSERT_TRUE(pressKey(x.server, k)) << k;
    }
    ASSERT_TRUE(movePointer(x.server, 300, 200));
    // X numbers the buttons 1 left, 2 middle, 3 right. The middle click must leave no trace in the
    // log.
    ASSERT_TRUE(clickButton(x.server, 1));
    ASSERT_TRUE(clickButton(x.server, 3));
    ASSERT_TRUE(clickButton(x.server, 2));
    // 517 is the right button's release, the last mouse line expected. Waiting for it keeps the
    // close request from overtaking the clicks.
    ASSERT_TRUE(waitForOutput(probe, "Mouse 517", 5000));
    ASSERT_TRUE(requestClose(x.server, window));
    const ChildResult r = waitChild(probe, 10000);
    ASSERT_TRUE(r.exited) << r.out << r.err;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "") << "quiet on stderr, also without a sound device";

    const std::vector<std::string> log = lines(r.out);
    EXPECT_EQ(log.front(), "start 100 120");  // read before the window was shown
    EXPECT_EQ(startingWith(log, "KeyPress"),
              (std::vector<std::string>{"KeyPress 109 0", "KeyPress 77 1", "KeyPress 13 0"}));
    std::vector<std::string> mouse;
    for (const std::string& l : log) {
        // Drops moves to other places, whose number can vary, and keeps the move to (300, 200)
        // along with the lines that are no moves. The inner test then leaves out the keys and the
        // start and end lines.
        if (l.rfind("Mouse 512 300 200", 0) == 0 || l.rfind("Mouse 512", 0) != 0) {
            if (l.rfind("Mouse", 0) == 0 || l == "Click" || l == "Close") {
                mouse.push_back(l);
            }
        }
    }
    EXPECT_EQ(mouse,
              (std::vector<std::string>{
                  "Mouse 512 300 200 0 0 at 300 200", "Mouse 513 300 200 0 0 at 300 200", "Click",
                  "Mouse 514 300 200 0 0 at 300 200", "Mouse 516 300 200 0 0 at 300 200",
                  "Mouse 517 300 200 0 0 at 300 200", "Close"}));
    EXPECT_EQ(log.back(), "end");
}

TEST(XvfbInput, WithoutADisplayTheWindowCannotOpen) {
    TempDir home;
    const ChildResult r = runChild({QUILLOW_EVENT_PROBE},
                                   {"DISPLAY=:65001", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER",
                                    std::string("HOME=").append(home.path.string())},
                                   home.path, 10000);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 1);
    // The prefix is fixed while the reason after it is left open. The first newline must also be
    // the last character, which proves that exactly one line was printed.
    EXPECT_EQ(r.err.rfind("quillow: cannot open a window: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
}

}  // namespace
}  // namespace quillow
