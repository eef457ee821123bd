#include "shell/main_routine.h"

#include <gtest/gtest.h>

#include "shell/handlers.h"
#include "shell/saved_world.h"
#include "shell/tests/headless_fixture.h"
#include "simulation/setup.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

using testing::readFile;

// Four isolated 16 x 16 cells: an animal at the end of its life and three
// water cells. The first tick leaves no animal.
World dyingWorld() {
    const Model model = makeModel();
    World world;
    for (int32_t i = 0; i < 4; ++i) {
        Cell cell = model.cellTemplate;
        cell.occupant.kind = water;
        cell.position = Position{16 * (i % 2), 16 * (i / 2)};
        cell.neighbours.fill(beyondEdge);
        world.push_back(cell);
    }
    world[0].occupant = model.animalTemplate.occupant;
    world[0].occupant.age = world[0].occupant.maxAge;
    world[0].occupant.food = 1;
    return world;
}

struct Rig : testing::ShellRig {
    using ShellRig::ShellRig;
    void saveForNextRun(const World& world) {
        ASSERT_TRUE(writeWorldFile(program.drive.path / "qw1616.fil", world));
    }
    // True when every cell shows its kind on the screen as last presented.
    bool screenShowsWorld() const {
        for (const Cell& cell : state.world) {
            if (screen.screenPixel(cell.position.x, cell.position.y) != cell.occupant.kind) {
                return false;
            }
        }
        return true;
    }
};

struct MainRoutine : ::testing::Test, Rig {};

TEST_F(MainRoutine, SetsUpTheFullScreenGeometry) {
    state.running = 0;
    runWorld(state);
    EXPECT_TRUE(screen.windowFullscreen());
    EXPECT_EQ(state.clientRect.width, 1024);
    EXPECT_EQ(state.clientRect.height, 768);
    const Rect expected{0, 0, 1024, 768};
    EXPECT_EQ(state.geometry.worldRect.width, expected.width);
    EXPECT_EQ(state.geometry.worldRect.height, expected.height);
    EXPECT_EQ(state.geometry.worldRect.left, 0);
    EXPECT_EQ(state.geometry.worldRect.top, 0);
    EXPECT_DOUBLE_EQ(state.geometry.lightFalloff, 50.0 / 768.0);
}

TEST_F(MainRoutine, WithRunningOffOnlyTheSetUpRunsLoadIncluded) {
    const World saved = dyingWorld();
    saveForNextRun(saved);
    state.running = 0;
    runWorld(state);
    EXPECT_EQ(state.worldLoaded, 1);
    EXPECT_EQ(worldToText(state.world), worldToText(saved)) << "not replaced, not stepped";
    EXPECT_EQ(screen.steps(), 0);
    ASSERT_EQ(screen.beeps.size(), 1u);
    EXPECT_EQ(screen.beeps[0].type, MB_ICONINFORMATION);
}

TEST(MainRoutineLoad, NoLoadWithKeepWorldOffOrAfterALoad) {
    for (const auto& [keepWorld, worldLoaded] : {std::pair{0, 0}, std::pair{1, 1}}) {
        Rig fresh;
        fresh.saveForNextRun(dyingWorld());
        fresh.state.keepWorld = keepWorld;
        fresh.state.worldLoaded = worldLoaded;
        fresh.state.running = 0;
        runWorld(fresh.state);
        EXPECT_TRUE(fresh.state.world.empty()) << keepWorld << worldLoaded;
    }
}

// The loaded world dies in its first tick: without a message step, the
// window is cleared, a fresh world made and drawn, and ticking goes on.
// Every message step then finds the screen showing the world as stepped.
TEST_F(MainRoutine, ExtinctionMakesAFreshWorldWithoutAMessageStep) {
    saveForNextRun(dyingWorld());
    size_t worldSizeAtFirstStep = 0;
    int stepsShowingWorld = 0;
    screen.onPoll = [&](HeadlessBackend& b, int step) {
        if (step == 1) worldSizeAtFirstStep = state.world.size();
        if (screenShowsWorld()) ++stepsShowingWorld;
        if (step == 5) b.pushChar('q');
        if (step > 50) b.pushCloseRequest();  // stop a run that missed its end
    };
    runWorld(state);
    EXPECT_EQ(state.worldLoaded, 1);
    EXPECT_EQ(worldSizeAtFirstStep, 3072u) << "a fresh 64 x 48 world before any message step";
    EXPECT_EQ(stepsShowingWorld, 5);
    EXPECT_EQ(screen.screenPixel(15, 15), getSystemColor(program.toolkit, COLOR_DESKTOP))
        << "cleared to the desktop colour before the fresh world was drawn";
    EXPECT_EQ(screen.steps(), 5) << "no message step after the close";
    EXPECT_EQ(screen.beeps.size(), 1u);
    EXPECT_EQ(readFile(program.drive.path / "qw1616.fil"), worldToText(state.world))
        << "the close saved the world of the last whole tick";
}

// The movie dispatch comes before the extinction test: the tick that leaves
// no animal is still recorded, and ends the recording.
TEST_F(MainRoutine, ExtinctionTickIsStillRecorded) {
    saveForNextRun(dyingWorld());
    state.movieMode = movieRecording;
    screen.onPoll = [](HeadlessBackend& b, int) { b.pushChar('q'); };
    runWorld(state);
    const auto movie = program.drive.path / "mov4.fil";
    ASSERT_TRUE(std::filesystem::exists(movie));
    EXPECT_EQ(std::filesystem::file_size(movie), 1u) << "one frame of four cells";
    EXPECT_EQ(state.movieMode, movieIdle);
}

TEST_F(MainRoutine, KeyMStartsRecordingAtTheNextTick) {
    screen.onPoll = [](HeadlessBackend& b, int step) {
        if (step == 1) b.pushChar('m');
        if (step == 4) b.pushChar('q');
        if (step > 50) b.pushCloseRequest();  // stop a run that missed its end
    };
    runWorld(state);
    // Steps 2, 3 and 4 each followed a recorded tick (unless the world died).
    const auto movie = program.drive.path / "mov3072.fil";
    ASSERT_TRUE(std::filesystem::exists(movie));
    EXPECT_EQ(std::filesystem::file_size(movie) % 768, 0u);
    EXPECT_GE(std::filesystem::file_size(movie), 768u);
    EXPECT_LE(std::filesystem::file_size(movie), 3u * 768u);
}

// Tells a blocking wait for a message from a poll that returns at once.
class WaitCountingBackend : public HeadlessBackend {
public:
    WaitCountingBackend() : HeadlessBackend(10, 10) {}
    bool pollMessage(RawMessage& message) override {
        ++polls;
        return HeadlessBackend::pollMessage(message);
    }
    bool waitMessage(RawMessage& message) override {
        ++waits;
        return HeadlessBackend::waitMessage(message);
    }
    int polls = 0;
    int waits = 0;
};

struct TinyScreen : ::testing::Test, Rig {
    TinyScreen() : Rig(std::make_unique<WaitCountingBackend>()) {}
    WaitCountingBackend& counting = static_cast<WaitCountingBackend&>(screen);
};

// Not one whole cell fits: the routine waits for each message instead of
// spinning, and still ends on a key.
TEST_F(TinyScreen, WaitsForInputAndEndsOnAKey) {
    state.startPointer = Point{4, 4};
    screen.setPointer(state.startPointer);
    screen.onPoll = [](HeadlessBackend& b, int step) {
        if (step < 3) b.pushMouse(WM_MOUSEMOVE, 4, 4, 0);
        if (step == 3) b.pushChar(' ');
        if (step > 50) b.pushCloseRequest();  // stop a run that missed its end
    };
    runWorld(state);
    EXPECT_EQ(state.running, 0);
    EXPECT_TRUE(state.world.empty());
    EXPECT_EQ(screen.steps(), 3);
    EXPECT_EQ(counting.waits, 3) << "each pass blocks until a message comes";
    EXPECT_EQ(counting.polls, 0);
    EXPECT_EQ(screen.beeps.size(), 1u);
}

}  // namespace
}  // namespace quillow
