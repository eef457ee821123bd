/*
 * Drives playMovie and drawMovieFrame on a test rig whose screen, sleeps and messages the tests
 * can inspect. Movies are made with the real encoder or by recordMovieFrame, put in the rig's
 * movie file and played to the end inside one playMovie call. A hook run at each message step
 * either notes what the screen shows or sends input, so expectations are counted in steps: step k
 * comes after frame k has been drawn. The mode must be moviePlaying before playMovie is called,
 * since its loop stops as soon as the mode is idle.
 */
#include "replay/player.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "replay/codec.h"
#include "replay/recorder.h"
#include "replay_fixture.h"
#include "shell/saved_world.h"
#include "shell/startup.h"

namespace quillow {
namespace {

using replaytest::ReplayRig;
using replaytest::sameWorld;

constexpr int32_t columns = 8;
// A multiple of four, so these frames take 8 bytes each and carry no padding.
constexpr size_t cells = 32;

// Frame f of a test movie: its own picture for every f, padded with W.
std::string movieLetters(int frame, size_t count = cells) {
    std::string letters;
    for (size_t i = 0; i < count; ++i) {
        // 5 leaves 1 modulo 4, so the letter is number (i + frame) % 4: frame 1 starts OPAW, frame
        // 2 PAWO. Neighbouring frames differ in every cell, which exposes a playback one frame
        // early or late; frame + 4 gives the same picture again.
        letters.push_back(movieAlphabet[(i * 5 + static_cast<size_t>(frame)) % 4]);
    }
    return letters;
}

// Frames count from 1 to match the message steps. Each is encoded by itself and so starts on a
// fresh byte: 7 cells give 2 bytes a frame, not a run of letters across frames.
std::vector<uint8_t> movieOf(int frames, size_t count = cells) {
    std::vector<uint8_t> bytes;
    for (int f = 1; f <= frames; ++f) {
        const std::vector<uint8_t> frame = encodeMovieFrame(movieAlphabet, movieLetters(f, count));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

struct Player : ::testing::Test {
    Player() {
        rig.setWorld(std::string(cells, 'A'), columns);
        rig.state.movieMode = moviePlaying;
        // The shell's own handlers: the playback's message steps go through the program's code.
        attachInputHandlers(rig.state);
        // What the screen shows at each message step: frame k is presented by then.
        rig.screen.onPoll = [this](HeadlessBackend&, int) {
            shownAtStep.push_back(rig.screenLetters());
        };
    }

    ReplayRig rig;
    std::vector<std::string> shownAtStep;
};

const std::vector<std::string> fullPlayback = {"MOVIE PLAYBACK", "MOVIE DONE"};

TEST_F(Player, NoMovieFileShowsItsBannerAndGoesBackToTheWorld) {
    playMovie(rig.state);
    EXPECT_EQ(rig.bannerTexts(), std::vector<std::string>{"NO MOVIE FILE"});
    EXPECT_EQ(rig.state.movieMode, movieIdle);
    EXPECT_EQ(rig.state.movieFrame, 0);
    EXPECT_EQ(rig.state.movieFile, -1);
    // playMovie returns before its loop, so no messages are taken, and the one sleep is the
    // banner's; the extra second follows only a successful open.
    EXPECT_EQ(rig.screen.steps(), 0);
    EXPECT_EQ(rig.screen.sleeps.size(), 1u);
}

TEST_F(Player, AFullMovieShowsEveryFrameInTurnAndLeavesTheWorldAlone) {
    rig.writeMovie(movieOf(movieLength));
    const World before = rig.state.world;
    const int32_t animals = rig.state.animalCount;
    playMovie(rig.state);

    EXPECT_EQ(rig.bannerTexts(), fullPlayback);
    // Banner, the extra second, banner: three seconds of no messages.
    ASSERT_EQ(rig.screen.sleeps.size(), 3u);
    // The extra second falls between the opening banner and the first message step.
    EXPECT_EQ(rig.screen.sleeps[1].step, 0);
    EXPECT_EQ(rig.screen.texts[1].step, movieLength - 1);  // "MOVIE DONE" before the 600th step
    ASSERT_EQ(shownAtStep.size(), static_cast<size_t>(movieLength));
    // Stops at step 599: frame 600 is drawn too, but the closing banner covers it before its
    // message step.
    for (int k = 1; k < movieLength; ++k) {
        ASSERT_EQ(shownAtStep[k - 1], movieLetters(k)) << "step " << k;
    }
    EXPECT_EQ(shownAtStep.back(), std::string(cells, '-'));  // wiped by "MOVIE DONE"

    EXPECT_EQ(rig.state.movieMode, movieIdle);
    EXPECT_EQ(rig.state.movieFrame, 0);
    EXPECT_EQ(rig.state.movieFile, -1);
    EXPECT_TRUE(sameWorld(rig.state.world, before));
    EXPECT_EQ(rig.state.animalCount, animals);
}

TEST_F(Player, AShortMovieKeepsItsLastWholeFrameUntilTheEnd) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::string lastShown;  // from the end of the file to step 599
        int lastDrawnStep;
    };
    std::vector<uint8_t> partial = movieOf(100);
    // 800 bytes become 797, so the 100th read gets 5 of 8 bytes. They decode to 20 letters, not
    // 32, and nothing is drawn over frame 99.
    partial.resize(partial.size() - 3);  // the 100th frame cut short
    const std::vector<Case> cases = {
        {"100 frames", movieOf(100), movieLetters(100), 100},
        {"a cut frame", partial, movieLetters(99), 99},
        {"empty file", {}, std::string(cells, '-'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayRig& r = rig;  // one rig: each playback starts from a wiped screen
        r.writeMovie(c.file);
        shownAtStep.clear();
        r.screen.texts.clear();
        // The previous case left the mode idle and its own picture behind. Without the wipe the
        // empty file would not show '-', and without the mode below the loop would not run at all.
        setWindowBackground(r.toolkit, r.state.Window1, r.desktop);
        r.state.movieMode = moviePlaying;
        playMovie(r.state);

        EXPECT_EQ(r.bannerTexts(), fullPlayback);
        ASSERT_EQ(shownAtStep.size(), static_cast<size_t>(movieLength));
        for (int k = 1; k <= c.lastDrawnStep; ++k) {
            ASSERT_EQ(shownAtStep[k - 1], movieLetters(k)) << "step " << k;
        }
        // From here reads come up short and draw nothing, so the picture must stay as it was up to
        // the last step before the closing banner.
        for (int k = c.lastDrawnStep + 1; k < movieLength; ++k) {
            ASSERT_EQ(shownAtStep[k - 1], c.lastShown) << "step " << k;
        }
        EXPECT_EQ(r.state.movieMode, movieIdle);
        EXPECT_EQ(r.state.movieFrame, 0);
    }
}

TEST_F(Player, EventsDuringAPlayback) {
    struct Case {
        const char* name;
        int step;  // the message step that takes the event
        std::function<void(HeadlessBackend&)> send;
        int stepsTaken;
        int32_t modeAfter;
        int32_t runningAfter;
        int32_t frameAfter;
        bool done;  // "MOVIE DONE" shown
    };
    const auto key = [](int32_t code) { return [code](HeadlessBackend& b) { b.pushChar(code); }; };
    const auto click = [](int32_t down, int32_t up) {
        return [down, up](HeadlessBackend& b) {
            b.pushMouse(down, 5, 5, 1000);
            b.pushMouse(up, 5, 5, 1050);
        };
    };
    const auto moved = [](HeadlessBackend& b) {
        b.setPointer(Point{7, 5});
        b.pushMouse(WM_MOUSEMOVE, 7, 5, 1000);
    };
    // A movie key at step 10 changes only the mode, which the end of the playback sets back to
    // idle. At step 600 that reset has already happened before the messages are taken, so the
    // key's mode survives. When a case closes the program, endPlayback is not reached and the
    // frame count stays at the number of steps taken.
    const std::vector<Case> cases = {
        {"m plays on", 10, key('m'), 600, movieIdle, 1, 0, true},
        {"M plays on", 10, key('M'), 600, movieIdle, 1, 0, true},
        {"m in the last step records next", 600, key('m'), 600, movieRecording, 1, 0, true},
        {"M in the last step plays again", 600, key('M'), 600, moviePlaying, 1, 0, true},
        {"another key closes", 10, key('x'), 10, movieIdle, 0, 10, false},
        {"a click closes", 10, click(WM_LBUTTONDOWN, WM_LBUTTONUP), 11, moviePlaying, 0, 11, false},
        {"a right click where the pointer stood plays on", 10, click(WM_RBUTTONDOWN, WM_RBUTTONUP),
         600, movieIdle, 1, 0, true},
        {"a pointer movement closes", 10, moved, 10, moviePlaying, 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case, because a closing case leaves running at 0 and a saved world
        // on the drive.
        ReplayRig r;
        r.setWorld(std::string(cells, 'P'), columns);
        r.writeMovie(movieOf(movieLength));
        ProgramState& s = r.state;
        s.movieMode = moviePlaying;
        attachInputHandlers(r.state);
        r.screen.onPoll = [&c](HeadlessBackend& b, int step) {
            if (step == c.step) c.send(b);
        };
        const World before = s.world;
        playMovie(s);

        EXPECT_EQ(r.screen.steps(), c.stepsTaken);
        EXPECT_EQ(s.movieMode, c.modeAfter);
        EXPECT_EQ(s.running, c.runningAfter);
        EXPECT_EQ(s.movieFrame, c.frameAfter);
        EXPECT_EQ(r.bannerTexts().back(), c.done ? "MOVIE DONE" : "MOVIE PLAYBACK");
        // A cut-short playback leaves its file for the program's end to close.
        EXPECT_EQ(s.movieFile < 0, c.done);
        // The close saved the world from before the playback.
        World saved;
        const bool wasSaved = readWorldFile(s.driveRoot / worldFileName(s.geometry), saved);
        EXPECT_EQ(wasSaved, c.runningAfter == 0);
        if (wasSaved) {
            EXPECT_TRUE(sameWorld(saved, before));
        }
        // Does nothing after a finished playback, where the file is already -1.
        closeMovieFile(s);
    }
}

TEST_F(Player, KeyMDuringARecordingEndsItAndPlaysWhatItWrote) {
    rig.state.movieMode = movieRecording;
    for (int f = 1; f <= 5; ++f) {
        rig.setKinds(movieLetters(f));
        // A count of 0 would end the recording after this frame.
        rig.state.animalCount = 1;
        recordMovieFrame(rig.state);
    }
    ASSERT_EQ(rig.state.movieFrame, 5);
    // Stands for the key: the mode changes while the frame count is still 5, which is how
    // playMovie knows a recording must be finished and closed before the file is opened for
    // reading.
    rig.state.movieMode = moviePlaying;
    playMovie(rig.state);

    EXPECT_EQ(rig.bannerTexts(),
              (std::vector<std::string>{"RECORDING 600 FRAMES", "RECORDING IS DONE",
                                        "MOVIE PLAYBACK", "MOVIE DONE"}));
    EXPECT_EQ(rig.movieBytes(), movieOf(5));
    ASSERT_EQ(shownAtStep.size(), static_cast<size_t>(movieLength));
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(shownAtStep[k - 1], movieLetters(k)) << "step " << k;
    }
    // Step 101, long past the file's five frames.
    EXPECT_EQ(shownAtStep[100], movieLetters(5));
    EXPECT_EQ(rig.state.movieMode, movieIdle);
    EXPECT_EQ(rig.state.movieFile, -1);
}

TEST_F(Player, ACellCountNotAMultipleOfFourRecordsAndPlaysBack) {
    constexpr size_t odd = 7;  // two bytes a frame, the second holding three cells
    rig.setWorld(movieLetters(1, odd), 4);
    rig.state.movieMode = movieRecording;
    for (int f = 1; f <= 3; ++f) {
        rig.setKinds(movieLetters(f, odd));
        rig.state.animalCount = 1;
        recordMovieFrame(rig.state);
    }
    rig.state.movieMode = movieIdle;
    closeMovieFile(rig.state);
    // Three frames do not end a recording, so it is ended by hand without a banner; a count left
    // at 3 would make playMovie end it again.
    rig.state.movieFrame = 0;
    std::vector<uint8_t> file = rig.movieBytes();
    ASSERT_EQ(file.size(), 3 * 2u);
    EXPECT_EQ(file[1] & 0x03, 0);  // padding after the seventh cell
    // 5 bytes remain: the third read gets one byte, four letters for seven cells.
    file.pop_back();               // the third frame cut short: not drawn
    rig.writeMovie(file);

    rig.state.movieMode = moviePlaying;
    playMovie(rig.state);
    ASSERT_EQ(shownAtStep.size(), static_cast<size_t>(movieLength));
    EXPECT_EQ(shownAtStep[0], movieLetters(1, odd));
    EXPECT_EQ(shownAtStep[1], movieLetters(2, odd));
    EXPECT_EQ(shownAtStep[2], movieLetters(2, odd));
}

TEST_F(Player, AFramePaintsTheCellsAsTheWorldDrawingDoesAndOnlyAWholeOne) {
    rig.setWorld("WWWW", 2);
    drawMovieFrame(rig.state, "WOPX");
    const KindColours& c = rig.state.model.colours;
    const HeadlessBackend& s = rig.screen;
    // Cell 1 at (0, 0) paints 0..14; column and row 15 keep the desktop.
    EXPECT_EQ(s.pixel(0, 0), c.waterColour);
    EXPECT_EQ(s.pixel(14, 14), c.waterColour);
    EXPECT_EQ(s.pixel(15, 0), rig.desktop);
    EXPECT_EQ(s.pixel(0, 15), rig.desktop);
    EXPECT_EQ(s.pixel(16, 0), c.detritusColour);
    EXPECT_EQ(s.pixel(0, 16), c.plantColour);
    EXPECT_EQ(s.pixel(30, 30), c.animalColour);  // any other letter is an animal
    EXPECT_EQ(s.pixel(31, 31), rig.desktop);

    // A loaded world's cell far outside the screen is clipped away.
    rig.state.world[3].position = Position{INT32_MAX - 2, INT32_MAX - 2};
    drawMovieFrame(rig.state, "WOPA");
    EXPECT_EQ(s.pixel(30, 30), c.animalColour);  // unchanged from the first frame

    setWindowBackground(rig.toolkit, rig.state.Window1, rig.desktop);
    // One letter too few and one too many for four cells; the wipe above would show even a partly
    // drawn frame.
    drawMovieFrame(rig.state, "WOP");
    drawMovieFrame(rig.state, "WOPAW");
    EXPECT_EQ(rig.shownLetters(), "----");
}

}  // namespace
}  // namespace quillow
