/*
 * Drives the toolkit's message loop on the headless backend: input is queued on the screen,
 * doEvents, waitEvents or WinMain dispatches it, and handlers record what arrives. EventLog turns
 * deliveries into text, so that a test can compare both order and parameters in one step. Queued
 * input does nothing until one of the dispatching calls takes it, at most one message per
 * doEvents. A close posts a quit message, which ends WinMain's loop, and several tests pin down
 * where that quit stands relative to other queued input.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/headless_fixture.h"

namespace quillow {
namespace {

// Every event the window gets, as text: "Mouse 513 10 20 0 0", "Click", ...
struct EventLog {
    std::vector<std::string> lines;

    // The handlers capture this, so the log must stay in place for as long as events are
    // dispatched. They are added beside handlers a test has already attached and do not replace
    // them.
    void attachAll(Toolkit& tk, WindowId id) {
        for (Event e : {Event::Open, Event::Activate, Event::KeyPress, Event::Mouse, Event::Click,
                        Event::Close}) {
            attachHandler(tk, id, e, [this](WindowId, Event ev, const EventParams& p) {
                std::string s = name(ev);
                // Parameters follow the name in order. A KeyPress gives the character and the
                // shift state, so 'a' with SHIFT_MASK is "KeyPress 97 1"; a Mouse gives message,
                // x, y, shift state and wheel.
                for (int32_t v : p) {
                    s += ' ';
                    s += std::to_string(v);
                }
                lines.push_back(s);
            });
        }
    }

    static const char* name(Event e) {
        switch (e) {
            case Event::Open:
                return "Open";
            case Event::Activate:
                return "Activate";
            case Event::KeyPress:
                return "KeyPress";
            case Event::Mouse:
                return "Mouse";
            case Event::Click:
                return "Click";
            case Event::Close:
                return "Close";
        }
        // Reached only for an event outside the cases above; an unexpected one then shows up in
        // the log as "?".
        return "?";
    }
};

using Lines = std::vector<std::string>;

TEST(Messages, WinMainOpensBeforeShowingAndActivatesAfterThenRunsUntilQuit) {
    HeadlessFixture f;
    EventLog log;
    // Both flags start at the opposite of what is expected, so a handler that never runs fails the
    // test too.
    bool shownAtOpen = true;
    bool shownAtActivate = false;
    attachHandler(f.tk, f.id, Event::Open, [&](WindowId, Event, const EventParams&) {
        shownAtOpen = f.screen.windowShown();
    });
    attachHandler(f.tk, f.id, Event::Activate, [&](WindowId, Event, const EventParams&) {
        shownAtActivate = f.screen.windowShown();
    });
    log.attachAll(f.tk, f.id);
    f.screen.pushChar('a', SHIFT_MASK);
    f.screen.pushCloseRequest();
    f.screen.pushChar('b');  // after the close: dropped
    WinMain(f.tk, f.id, 0);
    EXPECT_FALSE(shownAtOpen);
    EXPECT_TRUE(shownAtActivate);
    EXPECT_EQ(log.lines, (Lines{"Open", "Activate", "KeyPress 97 1", "Close"}));
    EXPECT_TRUE(f.screen.windowDestroyed());
}

TEST(Messages, EachDoEventsTakesAtMostOneMessage) {
    HeadlessFixture f;
    EventLog log;
    log.attachAll(f.tk, f.id);
    f.screen.pushChar('x');
    f.screen.pushMouse(WM_MOUSEMOVE, 3, 4, 0);
    f.screen.pushChar(13);
    // Three messages are queued and taken one by one, in the order pushed; 120 is 'x' and 512 is
    // WM_MOUSEMOVE.
    doEvents(f.tk, 0);
    EXPECT_EQ(log.lines, (Lines{"KeyPress 120 0"}));
    doEvents(f.tk, 0);
    EXPECT_EQ(log.lines.back(), "Mouse 512 3 4 0 0");
    EXPECT_EQ(f.screen.pendingMessages(), 1u);
    doEvents(f.tk, 0);
    doEvents(f.tk, 0);  // empty queue: nothing
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST(Messages, TabNeverReachesTheProgram) {
    HeadlessFixture f;
    EventLog log;
    log.attachAll(f.tk, f.id);
    f.screen.pushChar(9);
    f.screen.pushChar(27);
    // Two calls for two messages: Escape must be through by the second even if the dropped Tab
    // uses up the first.
    doEvents(f.tk, 0);
    doEvents(f.tk, 0);
    EXPECT_EQ(log.lines, (Lines{"KeyPress 27 0"}));
}

// One press and release: the release's offset from the press in pixels, negative being left or up,
// how long the button was held, and whether a Click is due.
struct ClickCase {
    const char* what;
    int32_t releaseDx;
    int32_t releaseDy;
    uint32_t heldMs;
    bool click;
};

class ClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickTest, NeedsAQuickReleaseNearThePress) {
    const ClickCase c = GetParam();
    HeadlessFixture f;
    EventLog log;
    log.attachAll(f.tk, f.id);
    // The 32-bit clock returns to 0 after 296 ms here. A release 499 ms later is stamped 203, and
    // only an unsigned subtraction still gives 499; comparing the two stamps directly would go
    // wrong.
    f.screen.pushMouse(WM_LBUTTONDOWN, 50, 50, 4'294'967'000u);  // the clock wraps meanwhile
    f.screen.pushMouse(WM_LBUTTONUP, 50 + c.releaseDx, 50 + c.releaseDy, 4'294'967'000u + c.heldMs);
    doEvents(f.tk, 0);
    doEvents(f.tk, 0);
    const std::string up = "Mouse 514 " + std::to_string(50 + c.releaseDx) + " " +
                           std::to_string(50 + c.releaseDy) + " 0 0";
    // The Click is delivered before the Mouse event of the release that completes it, so a Click
    // handler runs first. Without a click the release is still reported.
    if (c.click) {
        EXPECT_EQ(log.lines, (Lines{"Mouse 513 50 50 0 0", "Click", up})) << c.what;
    } else {
        EXPECT_EQ(log.lines, (Lines{"Mouse 513 50 50 0 0", up})) << c.what;
    }
}

// The cases sit on both sides of each limit: 499 ms clicks and 500 ms does not, 2 pixels click and
// 3 do not. The distance is tried in four directions, so that a check without an absolute value
// would be caught.
INSTANTIATE_TEST_SUITE_P(Thresholds, ClickTest,
                         ::testing::Values(ClickCase{"still", 0, 0, 0, true},
                                           ClickCase{"499 ms", 0, 0, 499, true},
                                           ClickCase{"500 ms", 0, 0, 500, false},
                                           ClickCase{"2 px right, 2 up", 2, -2, 100, true},
                                           ClickCase{"3 px right", 3, 0, 100, false},
                                           ClickCase{"3 px left", -3, 0, 100, false},
                                           ClickCase{"3 px down", 0, 3, 100, false},
                                           ClickCase{"3 px up", 0, -3, 100, false}));

TEST(Messages, AReleaseWithoutItsPressIsNoClick) {
    HeadlessFixture f;
    EventLog log;
    log.attachAll(f.tk, f.id);
    // A right press must not pair with a left release. The press at 30 and release at 40 then make
    // the one Click, which uses up the press, so the release at 50 finds none.
    f.screen.pushMouse(WM_RBUTTONDOWN, 5, 5, 10);
    f.screen.pushMouse(WM_LBUTTONUP, 5, 5, 20);
    f.screen.pushMouse(WM_LBUTTONDOWN, 5, 5, 30);
    f.screen.pushMouse(WM_LBUTTONUP, 5, 5, 40);
    f.screen.pushMouse(WM_LBUTTONUP, 5, 5, 50);  // the second release has no press
    for (int i = 0; i < 5; ++i) {
        doEvents(f.tk, 0);
    }
    EXPECT_EQ(log.lines, (Lines{"Mouse 516 5 5 0 0", "Mouse 514 5 5 0 0", "Mouse 513 5 5 0 0",
                                "Click", "Mouse 514 5 5 0 0", "Mouse 514 5 5 0 0"}));
}

TEST(Messages, AQuickSecondPressIsADoubleClickAndAThirdStartsAfresh) {
    HeadlessFixture f;
    EventLog log;
    log.attachAll(f.tk, f.id);
    // Left presses come at 1000, 1100 and 1200. The second is reported as 515, a double-click, in
    // place of 513; the third is 513 again, because a double-click does not serve as the first
    // half of another. Each of the three releases still makes its own Click.
    uint32_t t = 1000;
    for (int i = 0; i < 3; ++i) {
        f.screen.pushMouse(WM_LBUTTONDOWN, 7, 7, t);
        f.screen.pushMouse(WM_LBUTTONUP, 7, 7, t + 50);
        t += 100;
    }
    // This right press comes 100 ms after a left one at the same point and is still a plain 516:
    // the two presses of a double-click must be of the same button.
    f.screen.pushMouse(WM_RBUTTONDOWN, 7, 7, t);
    f.screen.pushMouse(WM_RBUTTONDOWN, 7, 7, t + 100);
    f.screen.pushMouse(WM_RBUTTONDOWN, 40, 7, t + 200);  // too far for a double-click
    // The wheel event carries the shift state and the signed wheel step in the last two
    // parameters, here 2 and -1.
    f.screen.pushMouse(WM_MOUSEWHEEL, 1, 2, t + 300, CONTROL_MASK, -1);
    while (f.screen.pendingMessages() > 0) {
        doEvents(f.tk, 0);
    }
    EXPECT_EQ(log.lines,
              (Lines{"Mouse 513 7 7 0 0", "Click", "Mouse 514 7 7 0 0", "Mouse 515 7 7 0 0",
                     "Click", "Mouse 514 7 7 0 0", "Mouse 513 7 7 0 0", "Click",
                     "Mouse 514 7 7 0 0", "Mouse 516 7 7 0 0", "Mouse 518 7 7 0 0",
                     "Mouse 516 40 7 0 0", "Mouse 522 1 2 2 -1"}));
}

TEST(Messages, CloseRunsTheHandlersOnceThenDestroysAndPostsTheQuit) {
    HeadlessFixture f;
    int closes = 0;
    bool destroyedInHandler = true;
    // Runs while the window still exists. Closing again from here must not start a second close,
    // or the handler would call itself without end.
    attachHandler(f.tk, f.id, Event::Close, [&](WindowId, Event, const EventParams&) {
        ++closes;
        destroyedInHandler = f.screen.windowDestroyed();
        closeMainWindow(f.tk);    // under way: ignored
        closeWindow(f.tk, f.id);  // likewise
    });
    attachHandler(f.tk, f.id, Event::Click, [&](WindowId, Event, const EventParams&) {
        closeWindow(f.tk, f.id);
        EXPECT_EQ(closes, 1);  // delivered at once
    });
    int mice = 0;
    attachHandler(f.tk, f.id, Event::Mouse, [&](WindowId, Event, const EventParams&) { ++mice; });
    f.screen.pushMouse(WM_LBUTTONDOWN, 1, 1, 0);
    f.screen.pushMouse(WM_LBUTTONUP, 1, 1, 10);
    f.screen.pushCloseRequest();
    // The first call delivers the press, so mice becomes 1. The second takes the release, whose
    // Click handler closes the window before the release's own Mouse event is due. The queued
    // close request is never dispatched as a second Close.
    doEvents(f.tk, 0);
    doEvents(f.tk, 0);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(destroyedInHandler);
    EXPECT_TRUE(f.screen.windowDestroyed());
    EXPECT_EQ(mice, 1);       // the release's Mouse died with the window
    closeWindow(f.tk, f.id);  // after the close: ignored
    f.screen.pushCloseRequest();
    WinMain(f.tk, f.id, 0);  // the window is gone: nothing to run
    EXPECT_EQ(closes, 1);
}

TEST(Messages, ASystemCloseRaisesCloseAndTheQuitEndsTheLoop) {
    HeadlessFixture f;
    EventLog log;
    log.attachAll(f.tk, f.id);
    // Attached after the log, so the log's own "Activate" line is written before this handler adds
    // to the queue. doEvents takes the first request and runs Close within the call, which is why
    // "Close" is already the last line here.
    attachHandler(f.tk, f.id, Event::Activate, [&](WindowId, Event, const EventParams&) {
        f.screen.pushCloseRequest();
        f.screen.pushCloseRequest();  // a second request while closed: nothing
        doEvents(f.tk, 0);
        EXPECT_EQ(log.lines.back(), "Close");
        // Left for WinMain's loop: the quit message, before the second request.
    });
    WinMain(f.tk, f.id, 0);
    EXPECT_EQ(log.lines, (Lines{"Open", "Activate", "Close"}));
    // The message left over is the second close request: the quit was taken ahead of it and ended
    // the loop.
    EXPECT_EQ(f.screen.pendingMessages(), 1u);
}

TEST(Messages, DoEventsTakesTheQuitMessageAndWinMainStillEnds) {
    HeadlessFixture f;
    int activates = 0;
    attachHandler(f.tk, f.id, Event::Activate, [&](WindowId, Event, const EventParams&) {
        ++activates;
        // Closing posts the quit, and the key is pushed after it. The single doEvents must take
        // the quit, leaving the key as the one pending message.
        closeWindow(f.tk, f.id);
        f.screen.pushChar('z');
        const int steps = f.screen.steps();
        doEvents(f.tk, 0);  // takes the quit, not the key
        // Taking the quit does not count as a step, so hooks that inject input by step number are
        // not shifted by it.
        EXPECT_EQ(f.screen.steps(), steps);
        EXPECT_EQ(f.screen.pendingMessages(), 1u);
    });
    WinMain(f.tk, f.id, 0);  // returns at once rather than waiting for a second quit
    EXPECT_EQ(activates, 1);
    EXPECT_EQ(f.screen.pendingMessages(), 1u);
}

TEST(Messages, AHookInjectsInputAtTheChosenStep) {
    HeadlessFixture f;
    std::vector<int> keySteps;
    attachHandler(f.tk, f.id, Event::KeyPress, [&](WindowId, Event, const EventParams&) {
        keySteps.push_back(f.screen.steps());
    });
    // The hook is given the number of the current step. A key pushed at step 5 must be dispatched
    // by that same doEvents, so the handler reads 5; delivered one call late, it would record 6.
    // Eight calls leave room for such a late delivery to show.
    f.screen.onPoll = [](HeadlessBackend& b, int step) {
        if (step == 5) {
            b.pushChar('m');
        }
    };
    for (int i = 0; i < 8; ++i) {
        doEvents(f.tk, 0);
    }
    EXPECT_EQ(keySteps, (std::vector<int>{5}));
}

TEST(Messages, WaitEventsShowsTheDrawingThenDispatchesOneMessage) {
    HeadlessFixture f;
    EventLog log;
    log.attachAll(f.tk, f.id);
    setPenColor(f.tk, f.id, BRIGHTRED);
    drawRectangle(f.tk, f.id, 1, 0, 0, 1, 1);
    // Starts at -1, so the check fails if the hook never runs. The hook reads the screen at the
    // moment of polling: the rectangle must be visible by then, although the test itself never
    // asks for a screen update.
    int32_t atWait = -1;
    f.screen.onPoll = [&](HeadlessBackend& b, int) { atWait = b.screenPixel(0, 0); };
    f.screen.pushChar('q');
    f.screen.pushChar('r');
    waitEvents(f.tk);
    EXPECT_EQ(atWait, BRIGHTRED);
    EXPECT_EQ(log.lines, (Lines{"KeyPress 113 0"}));
}

TEST(Messages, PointerIsReadFromTheBackend) {
    HeadlessFixture f;
    // No mouse message is pushed, so the position can only come from asking the backend, not from
    // the last mouse event.
    f.screen.setPointer({123, 456});
    const Point p = getPointerScreenPos(f.tk);
    EXPECT_EQ(p.x, 123);
    EXPECT_EQ(p.y, 456);
    systemBeep(f.tk, MB_ICONINFORMATION);
    ASSERT_EQ(f.screen.beeps.size(), 1u);
    EXPECT_EQ(f.screen.beeps[0].type, MB_ICONINFORMATION);
}

}  // namespace
}  // namespace quillow
