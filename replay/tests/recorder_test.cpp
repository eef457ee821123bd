/*
 * Drives recordMovieFrame over a small 8 x 4 world and compares the movie file, banners and
 * program state with expected values. The fixture puts the rig into recording mode; a test then
 * sets the kinds for a tick and calls the recorder, in that order, since the recorder writes
 * whatever the world holds at the call. Expected bytes come from encodeMovieFrame over the same
 * letters, and the file is read back from disk by the rig. The recorder leaves recording mode by
 * itself after the last frame, an extinction or a failure, and the tests watch movieMode,
 * movieFrame and movieFile for that. The last test checks frameLetters without a rig.
 */
#include "replay/recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "replay/codec.h"
#include "replay/player.h"
#include "replay_fixture.h"
#include "shell/startup.h"
#include "shell/tests/child_process.h"
#include "simulation/setup.h"

namespace quillow {
namespace {

using replaytest::ReplayRig;

constexpr int32_t columns = 8;
constexpr size_t cells = 32;  // 8 x 4 cells of 16 x 16: 8 bytes a frame

// A different picture for every tick, with an animal in it.
std::string tickLetters(int tick, size_t count = cells) {
    std::string letters;
    for (size_t i = 0; i < count; ++i) {
        // Since 7 leaves 3 modulo 4, neighbouring cells walk through the four letters backwards,
        // and the tick shifts the starting letter.
        letters.push_back(movieAlphabet[(i * 7 + static_cast<size_t>(tick) * 3) % 4]);
    }
    // Keeps setKinds counting at least one animal for any count, because a frame without animals
    // ends the recording.
    letters[0] = 'A';
    return letters;
}

// Runs the recorder for `ticks` ticks as the tick loop would, the world
// showing tickLetters(t) at tick t (counted from 1).
void recordTicks(ReplayRig& rig, int firstTick, int ticks) {
    // The mode is tested before each tick, so asking for more ticks than the movie has room for is
    // harmless: the loop stops once the recorder has gone idle.
    for (int t = firstTick; t < firstTick + ticks && rig.state.movieMode == movieRecording; ++t) {
        rig.setKinds(tickLetters(t));
        recordMovieFrame(rig.state);
    }
}

std::vector<uint8_t> frameBytes(int tick) {
    return encodeMovieFrame(movieAlphabet, tickLetters(tick));
}

// Every test starts with an armed recorder but no file yet; the first recordMovieFrame call
// creates it.
struct Recorder : ::testing::Test {
    Recorder() {
        rig.setWorld(tickLetters(1), columns);
        rig.state.movieMode = movieRecording;
    }
    ReplayRig rig;
};

TEST_F(Recorder, NamesTheFileAfterTheCellCount) {
    rig.state.geometry.cellCount = 3072;
    EXPECT_EQ(movieFileName(rig.state), "mov3072.fil");
    rig.state.geometry.cellCount = 12288;
    EXPECT_EQ(movieFileName(rig.state), "mov12288.fil");
}

TEST_F(Recorder, SixHundredTicksMakeAFullMovieOfWholeFlushedFrames) {
    rig.setKinds(tickLetters(1));
    recordMovieFrame(rig.state);
    // The frame is in the file already while the recording goes on.
    EXPECT_EQ(rig.movieBytes(), frameBytes(1));
    EXPECT_EQ(rig.state.movieName, "mov32.fil");
    EXPECT_EQ(rig.state.movieFrame, 1);
    EXPECT_EQ(rig.bannerTexts(), std::vector<std::string>{"RECORDING 600 FRAMES"});

    // Ticks 2 to 701 are offered, but with tick 1 already recorded the loop stops after tick 600.
    recordTicks(rig, 2, 700);
    EXPECT_EQ(rig.state.movieMode, movieIdle);
    EXPECT_EQ(rig.state.movieFrame, 0);
    EXPECT_EQ(rig.state.movieFile, -1);
    EXPECT_EQ(rig.bannerTexts(),
              (std::vector<std::string>{"RECORDING 600 FRAMES", "RECORDING IS DONE"}));

    std::vector<uint8_t> expected;
    for (int t = 1; t <= movieLength; ++t) {
        const std::vector<uint8_t> frame = frameBytes(t);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(rig.movieBytes(), expected);  // 600 x 8 bytes, frame t from tick t
}

TEST_F(Recorder, ExtinctionEndsTheRecordingAfterItsFrame) {
    recordTicks(rig, 1, 4);
    const std::string extinct(cells, 'O');
    rig.setKinds(extinct);
    recordMovieFrame(rig.state);

    EXPECT_EQ(rig.state.movieMode, movieIdle);
    EXPECT_EQ(rig.state.movieFrame, 0);
    const std::vector<uint8_t> bytes = rig.movieBytes();
    // Four ticks plus the extinct one make 5 frames of 8 bytes, 40 in all; the last frame starts
    // at byte 32.
    ASSERT_EQ(bytes.size(), 5 * cells / 4);
    const std::string last =
        decodeMovieFrame(movieAlphabet, std::span(bytes).subspan(4 * cells / 4));
    EXPECT_EQ(last, extinct);
    EXPECT_EQ(rig.bannerTexts().back(), "RECORDING IS DONE");
}

TEST_F(Recorder, StartInATickWithoutAnimalsHoldsOneFrame) {
    rig.setKinds(std::string(cells, 'P'));
    recordMovieFrame(rig.state);
    EXPECT_EQ(rig.movieBytes().size(), cells / 4);
    EXPECT_EQ(rig.state.movieMode, movieIdle);
    EXPECT_EQ(rig.bannerTexts(),
              (std::vector<std::string>{"RECORDING 600 FRAMES", "RECORDING IS DONE"}));
}

TEST_F(Recorder, AFileThatCannotBeCreatedTurnsRecordingOffSilently) {
    // The directory is never created, so opening the movie file fails. Only the opening banner is
    // expected, as it is shown before that failure.
    rig.state.driveRoot /= "missing-directory";
    recordMovieFrame(rig.state);
    EXPECT_EQ(rig.state.movieMode, movieIdle);
    EXPECT_EQ(rig.state.movieFrame, 0);
    EXPECT_EQ(rig.state.movieFile, -1);
    EXPECT_EQ(rig.bannerTexts(), std::vector<std::string>{"RECORDING 600 FRAMES"});

    // A later `m` tries again.
    rig.state.driveRoot = rig.state.driveRoot.parent_path();
    rig.state.movieMode = movieRecording;
    recordMovieFrame(rig.state);
    EXPECT_EQ(rig.state.movieFrame, 1);
    EXPECT_EQ(rig.movieBytes(), frameBytes(1));
}

// A disk that fills up part-way (here a file-size limit, at a frame's end or
// inside a frame): the frame that did not fit ends the recording, the file
// is cut back to the whole frames before it, and they play back.
TEST_F(Recorder, AWriteThatFailsEndsTheRecordingOnWholeFrames) {
    constexpr int fitting = 10;
    constexpr size_t frame = cells / 4;
    // The limits are 80 and 83 bytes. With 83, three bytes of frame 11 can still reach the file,
    // and they must be gone afterwards.
    for (const rlim_t limit : {rlim_t{fitting * frame}, rlim_t{fitting * frame + 3}}) {
        // The limit applies to a whole process and its hard part cannot normally be raised again,
        // so it is set in a child. The parent's rig stays armed for the second limit, while the
        // file is shared through the disk.
        const testing::ChildOutcome run = testing::runInChild([&](int report) {
            // By default this signal kills the process; ignored, it lets the write return an error
            // instead.
            signal(SIGXFSZ, SIG_IGN);  // as the program's main does
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_FSIZE, &cap);
            int ticks = 0;
            while (rig.state.movieMode == movieRecording && ticks < movieLength) {
                ++ticks;
                rig.setKinds(tickLetters(ticks));
                recordMovieFrame(rig.state);
            }
            std::string banners;
            for (const std::string& text : rig.bannerTexts())
                banners += text + "|";
            testing::writeReport(report, banners);
            const bool ended = rig.state.movieFrame == 0 && rig.state.movieFile < 0;
            // An exit status holds 0 to 255, so 255 marks a recorder that did not reset itself and
            // cannot be mistaken for the expected 11.
            return ended ? ticks : 255;
        });
        ASSERT_TRUE(run.exited) << "limit " << limit << ": signal " << run.signal;
        EXPECT_EQ(run.status, fitting + 1) << "limit " << limit;
        EXPECT_EQ(run.report, "RECORDING 600 FRAMES|RECORDING IS DONE|") << "limit " << limit;
        std::vector<uint8_t> expected;
        for (int t = 1; t <= fitting; ++t) {
            const std::vector<uint8_t> bytes = frameBytes(t);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        }
        EXPECT_EQ(rig.movieBytes(), expected) << "limit " << limit;
    }

    std::vector<std::string> shown;
    attachInputHandlers(rig.state);
    // Reads the presented screen at every poll, so entry t - 1 should show frame t. Polls after
    // the last frame may add entries, hence the lower bound below.
    rig.screen.onPoll = [&](HeadlessBackend&, int) { shown.push_back(rig.screenLetters()); };
    rig.state.movieMode = moviePlaying;
    playMovie(rig.state);
    ASSERT_GE(shown.size(), size_t{fitting});
    for (int t = 1; t <= fitting; ++t) {
        EXPECT_EQ(shown[static_cast<size_t>(t - 1)], tickLetters(t)) << "frame " << t;
    }
}

TEST_F(Recorder, ASecondRecordingReplacesTheFirstEvenWhenShorter) {
    recordTicks(rig, 1, movieLength);
    ASSERT_EQ(rig.movieBytes().size(), movieLength * cells / 4);

    rig.state.movieMode = movieRecording;
    recordTicks(rig, 1000, 2);
    // A world of water has no animals, so this third frame closes the movie at 24 bytes; anything
    // left of the earlier 4800 would show in the comparison.
    rig.setKinds(std::string(cells, 'W'));
    recordMovieFrame(rig.state);
    std::vector<uint8_t> expected = frameBytes(1000);
    const std::vector<uint8_t> second = frameBytes(1001);
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), cells / 4, 0x00);
    EXPECT_EQ(rig.movieBytes(), expected);
}

TEST_F(Recorder, AnyKindOutsideTheThreeColoursRecordsAsAnAnimal) {
    rig.setKinds(std::string(cells, 'W'));
    rig.state.world[0].occupant.kind = 0x123456;
    rig.state.world[1].occupant.kind = rig.state.model.colours.plantColour;
    // The kinds were written past setKinds, which had counted zero animals, so the count is set by
    // hand.
    rig.state.animalCount = 1;
    recordMovieFrame(rig.state);
    const std::vector<uint8_t> bytes = rig.movieBytes();
    ASSERT_FALSE(bytes.empty());
    // Two bits a cell, first cell highest: 11 10 00 00.
    EXPECT_EQ(bytes[0], 0xE0);  // A P W W
}

// The letter of every kind, with colours of which two coincide too (the
// first rule, water, wins there); stale letters are replaced.
TEST(RecorderLetters, EachKindByTheFirstColourItMatches) {
    const KindColours real = makeModel().colours;
    KindColours clashing = real;
    clashing.plantColour = clashing.waterColour;
    const struct {
        KindColours colours;
        std::string letters;
    } cases[] = {{real, "WOPAA"}, {clashing, "WOWAA"}};
    // Longer than the five cells and reused for both cases, so frameLetters must set the length as
    // well as the letters.
    std::string letters = "stale letters";
    for (const auto& c : cases) {
        const KindColours& k = c.colours;
        World world(5, Cell{});
        const int32_t kinds[] = {k.waterColour, k.detritusColour, k.plantColour, k.animalColour,
                                 0x123456};
        for (size_t i = 0; i < world.size(); ++i) {
            world[i].occupant.kind = kinds[i];
        }
        frameLetters(world, k, letters);
        EXPECT_EQ(letters, c.letters);
    }
}

}  // namespace
}  // namespace quillow
