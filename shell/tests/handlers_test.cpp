/*
 * Checks what keys, mouse messages, clicks and close requests do to the movie mode, the running
 * flag, the window and the saved world. Keys, mouse messages and clicks go straight to their
 * handlers, while closing goes through the toolkit, which raises the Close event that the rig has
 * attached. Tests that close the window without looking at the save switch keepWorld off first, or
 * ignore the file.
 */
#include "shell/handlers.h"

#include <gtest/gtest.h>

#include "shell/saved_world.h"
#include "shell/tests/headless_fixture.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

using testing::readFile;

// A small world under the rig, the pointer standing at its start position.
struct Rig : testing::ShellRig {
    // The base class has already set the model, which createWorld needs. The rig never runs
    // startProgram, so the start pointer is set by hand, and the screen's pointer is put on the
    // same spot.
    Rig() {
        state.geometry.worldRect = Rect{0, 0, 128, 64};
        createWorld(state.world, state.geometry.worldRect, state.geometry, state.model,
                    state.random);
        state.startPointer = Point{300, 200};
        screen.setPointer(state.startPointer);
    }
    void key(int32_t code) { Window1_onKeyPress(state, state.Window1, Event::KeyPress, {code, 0}); }
    // The parameters after the message are the same in every call, so only the screen's pointer
    // position can change the outcome.
    void mouse(int32_t message) {
        Window1_onMouse(state, state.Window1, Event::Mouse, {message, 5, 5, 0, 0});
    }
    bool closed() const { return screen.windowDestroyed(); }
    std::filesystem::path savedFile() const { return program.drive.path / "qw1616.fil"; }
};

struct CloseHandler : ::testing::Test, Rig {};

// One key press: the movie mode before it, the character code, the mode expected after it, and
// whether the window closes.
struct KeyCase {
    int32_t before;
    int32_t code;
    int32_t after;
    bool closes;
};

TEST(Handlers, KeysSetTheMovieModeOrClose) {
    const KeyCase cases[] = {
        {movieIdle, 'm', movieRecording, false},
        {movieIdle, 'M', moviePlaying, false},
        {movieRecording, 'm', movieRecording, false},
        {movieRecording, 'M', moviePlaying, false},
        {moviePlaying, 'm', movieRecording, false},
        {moviePlaying, 'M', moviePlaying, false},
        {movieIdle, 13, movieIdle, true},       // Enter
        {movieRecording, 27, movieIdle, true},  // Escape
        {moviePlaying, 8, movieIdle, true},     // Backspace
        {movieRecording, ' ', movieIdle, true},
        {movieIdle, '0', movieIdle, true},
        {moviePlaying, '9', movieIdle, true},
        {movieIdle, 'q', movieIdle, true},
        {movieRecording, 'n', movieIdle, true},
    };
    // A fresh rig for each case, since a closed window cannot be closed again. A closing key also
    // resets the mode: Escape while recording ends in movieIdle.
    for (const KeyCase& c : cases) {
        Rig fresh;
        fresh.state.keepWorld = 0;
        fresh.state.movieMode = c.before;
        fresh.key(c.code);
        EXPECT_EQ(fresh.state.movieMode, c.after) << "key " << c.code << " in mode " << c.before;
        EXPECT_EQ(fresh.closed(), c.closes) << "key " << c.code;
        EXPECT_EQ(fresh.state.running, c.closes ? 0 : 1) << "key " << c.code;
    }
}

TEST(Handlers, MouseClosesOnlyAwayFromTheStartPointer) {
    // One rig serves all the messages, because none of them may close it.
    Rig rig;
    const int32_t messages[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_LBUTTONDBLCLK,
                                WM_RBUTTONDOWN, WM_RBUTTONUP,   WM_RBUTTONDBLCLK, WM_MOUSEWHEEL};
    for (const int32_t message : messages) {
        rig.mouse(message);
        EXPECT_FALSE(rig.closed()) << "message " << message << " at the start pointer";
    }
    // One pixel is enough, on either axis and in either direction: x goes from 200 + 100 to 301,
    // or y from 200 to 199.
    for (const Point away : {Point{301, 200}, Point{300, 199}}) {
        Rig fresh;
        fresh.state.keepWorld = 0;
        fresh.state.movieMode = movieRecording;
        fresh.screen.setPointer(away);
        fresh.mouse(WM_MOUSEWHEEL);
        EXPECT_TRUE(fresh.closed()) << away.x << "," << away.y;
        EXPECT_EQ(fresh.state.running, 0);
        EXPECT_EQ(fresh.state.movieMode, movieRecording) << "the mouse leaves the mode alone";
    }
}

TEST_F(CloseHandler, ClickClosesEvenAtTheStartPointer) {
    state.movieMode = moviePlaying;
    Window1_onClick(state, state.Window1, Event::Click, {});
    EXPECT_TRUE(closed());
    EXPECT_EQ(state.running, 0);
    EXPECT_EQ(state.movieMode, moviePlaying);
}

TEST_F(CloseHandler, CloseSavesTheWorldOnceWhenKeepWorldIsOn) {
    // Taken before the close, as the text the file must hold.
    const std::string text = worldToText(state.world);
    closeWindow(program.toolkit, state.Window1);
    EXPECT_EQ(state.running, 0);
    EXPECT_TRUE(closed());
    EXPECT_EQ(readFile(savedFile()), text);

    // The toolkit raises Close only once, so a later close saves nothing.
    state.world.pop_back();
    // The world is now one cell shorter, so a second save would show as a changed file.
    closeWindow(program.toolkit, state.Window1);
    closeMainWindow(program.toolkit);
    EXPECT_EQ(readFile(savedFile()), text);
}

TEST_F(CloseHandler, CloseWithKeepWorldOffSavesNothing) {
    state.keepWorld = 0;
    // Here the request arrives as a backend event, and doEvents has to dispatch it before anything
    // closes.
    program.screen.pushCloseRequest();
    doEvents(program.toolkit, 0);
    EXPECT_EQ(state.running, 0);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(std::filesystem::exists(savedFile()));
}

TEST_F(CloseHandler, CloseGoesOnWhenTheSaveFails) {
    // Without its directory the world file cannot be created, whichever user runs the test.
    std::filesystem::remove_all(program.drive.path);
    closeWindow(program.toolkit, state.Window1);
    EXPECT_EQ(state.running, 0);
    EXPECT_TRUE(closed());
}

}  // namespace
}  // namespace quillow
