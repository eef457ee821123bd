// The SDL backend on SDL's dummy video driver: no display needed; input is
// pushed as SDL events.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_text.h"
#include "platform/toolkit.h"

namespace quillow {
namespace {

// Gives a test a toolkit on the dummy driver with one window made. The backend belongs to the
// toolkit, so resetting tk also shuts the backend down.
class SdlDummy : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables must be set before the backend is created, because SDL reads them when it
        // starts its subsystems. They stay set for the rest of the process, so a test that needs
        // another driver has to set its own.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // no sound device
        std::string error;
        auto backend = createSdlBackend(error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use tk and id
        // without checking them.
        ASSERT_NE(backend, nullptr) << error;
        tk = std::make_unique<Toolkit>(std::move(backend));
        id = createEx(*tk, WINDOW, "Quillow test", 0, CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, 0, 0);
        ASSERT_NE(id, 0);
    }

    // The pitch is used as a count of pixels, not bytes, and may differ from the width. The
    // framebuffer is fetched anew on each call, so no pointer is kept across calls that might
    // replace it.
    uint32_t framePixel(int x, int y) {
        const Framebuffer fb = tk->backend().framebuffer();
        return fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(fb.pitch) +
                         static_cast<size_t>(x)];
    }

    // SDL copies the event, so the address of a parameter is enough. The result 1 means queued; 0
    // would mean that an event filter dropped it.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

    std::unique_ptr<Toolkit> tk;
    WindowId id = 0;
};

// The window covers the display from the start, so that going full screen
// moves nothing.
TEST_F(SdlDummy, DrawsIntoAFramebufferThatCoversTheDisplay) {
    SDL_Rect bounds{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    // Background -2 shows as 0x008080 in the frame, the value expected outside the rectangle
    // below.
    setWindowBackground(*tk, id, -2);
    setPenColor(*tk, id, BRIGHTRED);
    drawRectangle(*tk, id, 1, 10, 10, 20, 20);
    EXPECT_EQ(framePixel(10, 10), 0xFF0000u);  // 0x00RRGGBB
    // The right and bottom edges are left out: a rectangle from 10 to 20 fills pixels 10 to 19.
    EXPECT_EQ(framePixel(20, 20), 0x008080u);
    displayWindow(*tk, id, "fullscreen");
    const ClientRect r = getClientSize(*tk, id);
    EXPECT_EQ(r.x, bounds.x);
    EXPECT_EQ(r.y, bounds.y);
    EXPECT_EQ(r.width, bounds.w);
    EXPECT_EQ(r.height, bounds.h);
    EXPECT_EQ(framePixel(10, 10), 0x008080u);  // cleared to the background
    EXPECT_EQ(framePixel(bounds.w - 1, bounds.h - 1), 0x008080u);
    doEvents(*tk, 0);
    updateScreen(*tk);
}

TEST_F(SdlDummy, PushedInputReachesTheHandlersAndACloseEndsWinMain) {
    std::vector<std::string> log;
    for (Event e : {Event::KeyPress, Event::Mouse, Event::Click, Event::Close}) {
        // Only the first parameter is logged, the character or the mouse message; Click and Close
        // bring none and are logged as a bare word.
        attachHandler(*tk, id, e, [&log](WindowId, Event ev, const EventParams& p) {
            std::string s = ev == Event::KeyPress ? "key"
                            : ev == Event::Mouse  ? "mouse"
                            : ev == Event::Click  ? "click"
                                                  : "close";
            if (!p.empty()) {
                s += ' ';
                s += std::to_string(p[0]);
            }
            log.push_back(s);
        });
    }
    // The input is pushed once WinMain is running. SDL reports one stroke of m as a key event and
    // a text event, and the log must show a single "key 109".
    attachHandler(*tk, id, Event::Activate, [&](WindowId, Event, const EventParams&) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_m;
        push(e);
        e = SDL_Event{};
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = 'm';
        push(e);
        e = SDL_Event{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.timestamp = 100;
        push(e);
        // The event is reused, so the release keeps the button and the position (0, 0) of the
        // press. Following at once, it makes a click.
        e.type = SDL_MOUSEBUTTONUP;
        e.button.timestamp = 200;
        push(e);
        // More calls than there are messages, so the input is delivered before the close request
        // is pushed.
        for (int i = 0; i < 10; ++i) {
            doEvents(*tk, 0);
        }
        e = SDL_Event{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        push(e);
        // WinMain's own loop takes the close request and then the quit.
    });
    WinMain(*tk, id, 0);
    EXPECT_EQ(log,
              (std::vector<std::string>{"key 109", "mouse 513", "click", "mouse 514", "close"}));
}

// SIGTERM and SIGINT come as a close through SDL; a hang-up must too,
// rather than end the program unsaved.
class SdlSignal : public SdlDummy, public ::testing::WithParamInterface<int> {};

TEST_P(SdlSignal, IsACloseRequest) {
    int closes = 0;
    attachHandler(*tk, id, Event::Close,
                  [&closes](WindowId, Event, const EventParams&) { ++closes; });
    // raise returns after the signal handler has run on this thread. The close reaches the program
    // only through a later doEvents, so the loop polls, at most 100 times so that a lost signal
    // fails the test instead of hanging it. Were SIGHUP left unhandled, its default action would
    // end the whole test program here.
    ASSERT_EQ(raise(GetParam()), 0);
    for (int i = 0; i < 100 && closes == 0; ++i) {
        doEvents(*tk, 0);
    }
    EXPECT_EQ(closes, 1);
}

// sigabbrev_np is a GNU extension that gives the name without its prefix, "TERM" and "HUP", which
// fits the letters, digits and underscores GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(TerminateAndHangUp, SdlSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A hang-up under dispositions the program was started with. SDL reads them
// at its start and they belong to the whole process, so every case runs in a
// process of its own, which reports what it saw on stderr.
struct HangUpCase {
    const char* name;
    void (*termAtStart)(int);
    void (*hupAtStart)(int);
    bool duringWait;  // sent while the backend waits, rather than between polls
    const char* report;
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class SdlHangUpDeathTest : public ::testing::TestWithParam<HangUpCase> {};

[[noreturn]] void hangUpInAFreshProcess(const HangUpCase& c) {
    alarm(60);  // a process that never sees the close ends, and fails the test
    std::signal(SIGTERM, c.termAtStart);
    std::signal(SIGHUP, c.hupAtStart);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    auto backend = createSdlBackend(error);
    if (backend == nullptr) {
        std::fprintf(stderr, "no backend: %s\n", error.c_str());
        _exit(2);
    }
    // The backend's own messages, so that a second close request would show
    // (the toolkit drops what comes after the window closed).
    int closes = 0;
    RawMessage m;
    if (c.duringWait) {
        // Most likely it comes while the wait blocks, and to another thread;
        // before the wait began must do the same.
        std::thread sender([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(getpid(), SIGHUP);
        });
        bool closed = false;
        while (!closed && backend->waitMessage(m)) {
            closed = m.kind == RawKind::closeRequest;
        }
        closes += closed ? 1 : 0;
        sender.join();
    } else {
        raise(SIGHUP);
    }
    for (int i = 0; i < 100; ++i) {
        closes += backend->pollMessage(m) && m.kind == RawKind::closeRequest ? 1 : 0;
    }
    struct sigaction term {};
    sigaction(SIGTERM, nullptr, &term);
    std::fprintf(stderr, "closes %d, SIGTERM %s\n", closes,
                 term.sa_handler == SIG_IGN ? "ignored" : "not ignored");
    _exit(0);
}

TEST_P(SdlHangUpDeathTest, ClosesOnceUnlessIgnored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // started anew: no disposition inherited
    EXPECT_EXIT(hangUpInAFreshProcess(GetParam()), ::testing::ExitedWithCode(0), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Dispositions, SdlHangUpDeathTest,
    ::testing::Values(
        // SDL leaves an ignored SIGTERM alone, so the hang-up cannot go
        // through it: it must close all the same, and SIGTERM stay ignored.
        HangUpCase{"TermIgnored", SIG_IGN, SIG_DFL, false, "closes 1, SIGTERM ignored"},
        HangUpCase{"TermIgnoredDuringAWait", SIG_IGN, SIG_DFL, true, "closes 1, SIGTERM ignored"},
        // As under nohup: the hang-up is nothing, and the process lives on.
        HangUpCase{"HupIgnored", SIG_DFL, SIG_IGN, false, "closes 0, SIGTERM not ignored"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlDummy, TextIsArialBold32PixelsInTheFontColour) {
    setWindowBackground(*tk, id, BLACK);
    setFont(*tk, id, "Arial", 24, FONT_BOLD);
    setFontColor(*tk, id, BRIGHTWHITE);
    printText(*tk, id, 40, 50, "MOVIE %s");
    // The start values lie outside the 320 by 200 area, so the first lit pixel replaces them. With
    // nothing drawn, top and left would still pass their checks below; the count of white pixels
    // is what rules out an empty frame.
    int top = 1000;
    int bottom = -1;
    int left = 1000;
    int white = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint32_t p = framePixel(x, y);
            if (p == 0) {
                continue;
            }
            // White on black with smoothed edges gives equal channels. Subpixel rendering would
            // make green and blue differ at the edges of letters.
            EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << "grey only, no colour fringe";
            white += p == 0xFFFFFFu ? 1 : 0;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GE(top, 50);
    EXPECT_GE(left, 40);
    // Capitals of a 32-pixel font stand about 23 pixels high.
    EXPECT_NEAR(bottom - top + 1, 23, 3);
}

TEST(SdlText, ArialIsFoundThroughFontconfig) {
    TextRenderer tr;
    openTextRenderer(tr);
    const std::string file = findFontFile(tr, FontSpec{"Arial", 24, FONT_BOLD});
    closeTextRenderer(tr);
    // Arial itself need not be installed, but Liberation Sans must be: it is the substitute with
    // the same metrics that Fontconfig is expected to pick.
    EXPECT_NE(file.find("LiberationSans-Bold"), std::string::npos) << file;
}

TEST(SdlText, WithoutAnyFontTextIsLeftOutWithOneLineOnStderr) {
    char dir[] = "/tmp/quillow-nofont-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string conf = std::string(dir) + "/fonts.conf";
    FILE* f = std::fopen(conf.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The only font directory named is one that does not exist, so Fontconfig has no font to
    // offer, not even a fallback. Its cache goes into the temporary directory and is removed with
    // it.
    std::fprintf(
        f,
        "<?xml "
        "version=\"1.0\"?>\n<fontconfig><dir>%s/none</dir><cachedir>%s</cachedir></fontconfig>\n",
        dir, dir);
    std::fclose(f);
    // Must be set before the renderer is opened, since Fontconfig looks for its configuration when
    // it is initialised.
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    TextRenderer tr;
    openTextRenderer(tr);
    // The fill differs from the white text colour, so a pixel written by either call would lower
    // the count checked below.
    std::vector<uint32_t> pixels(64 * 64, 0x123456);
    const Framebuffer fb{pixels.data(), 64, 64, 64};
    testing::internal::CaptureStderr();
    const PixelRect drawn =
        renderText(tr, fb, 0, 0, "GONE", 0xFFFFFF, FontSpec{"Arial", 24, FONT_BOLD});
    // A second text in the same font must add no second line to stderr.
    renderText(tr, fb, 0, 0, "AGAIN", 0xFFFFFF, FontSpec{"Arial", 24, FONT_BOLD});
    const std::string err = testing::internal::GetCapturedStderr();
    closeTextRenderer(tr);
    unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(isEmpty(drawn));
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x123456u), 64 * 64);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("Arial"), std::string::npos) << err;
}

TEST_F(SdlDummy, BeepWithoutASoundDeviceIsSilentAndQuiet) {
    testing::internal::CaptureStderr();
    systemBeep(*tk, MB_ICONINFORMATION);
    systemBeep(*tk, MB_ICONINFORMATION);
    // Done while stderr is still captured, so that shutting down without a sound device is held to
    // the same silence.
    tk.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SdlAudio, TheChimeIsHalfASecondSoftAndEndsInSilence) {
    const std::vector<float> s = chimeSamples(48000, 0.25f);
    // At 48000 samples a second, 24000 samples are half a second.
    ASSERT_EQ(s.size(), 24000u);
    float peak = 0;
    for (float v : s) {
        peak = std::max(peak, std::fabs(v));
    }
    // The level passed in bounds the peak; the lower limit keeps a nearly silent result from
    // passing. Starting and ending close to zero avoids an audible click.
    EXPECT_LE(peak, 0.25f);
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(std::fabs(s.back()), 1e-3f);
    EXPECT_LT(std::fabs(s.front()), 1e-3f);
}

TEST(SdlBackend, NoDisplayGivesNullAndSdlsReason) {
    // Asks for X11 by name, since a dummy driver left over from another test would open without a
    // display. The display number is one where no server is expected.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("DISPLAY", ":65000", 1);
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    EXPECT_EQ(createSdlBackend(error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace quillow
