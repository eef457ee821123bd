/*
 * Runs the whole program against a headless window and checks what it leaves behind: window
 * events, final state and files on its drive. Each test builds a HeadlessRun, prepares what it
 * needs (pointer, files or first word) and installs onPoll, which plays the user by pushing
 * messages as the program polls. initProgram covers the run from start to end in one call, so all
 * preparation has to come before it and the checks after it. Each script pushes something meant to
 * end the run.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "shell/options.h"
#include "shell/saved_world.h"
#include "shell/tests/headless_fixture.h"
#include "simulation/setup.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

using testing::readFile;
using testing::writeFile;

// Records what the program asked of the window at the moments that matter.
class RecordingBackend : public HeadlessBackend {
public:
    // Notes the requested place and size, then forwards the call so that the base class still does
    // its own part.
    bool createWindow(std::string_view title, int32_t x, int32_t y, int32_t width,
                      int32_t height) override {
        created = {x, y, width, height};
        return HeadlessBackend::createWindow(title, x, y, width, height);
    }
    Point pointerScreenPos() override {
        // Only the first read looks at the window; later reads raise the count and leave the
        // answer alone.
        if (pointerReads++ == 0) firstPointerReadWhileShown = windowShown();
        return HeadlessBackend::pointerScreenPos();
    }
    ClientRect created{0, 0, 0, 0};
    int pointerReads = 0;
    // Starts as true, so a run that never reads the pointer fails the EXPECT_FALSE too.
    bool firstPointerReadWhileShown = true;
};

// The member order matters, because members are initialised in the order they are declared:
// backend is bound to the object before owned is handed to program, and state and drive refer into
// program once it exists. Tests go through backend, not owned.
struct HeadlessRun {
    HeadlessRun()
        : owned(std::make_unique<RecordingBackend>()),
          backend(*owned),
          program(std::move(owned), 1) {}
    std::unique_ptr<RecordingBackend> owned;
    RecordingBackend& backend;
    testing::HeadlessProgram program;
    ProgramState& state = program.state;
    const std::filesystem::path& drive = program.drive.path;
};

// Keeps just the action of each event, in order, so that a whole run can be compared with one
// expected list.
std::vector<HeadlessAction> actions(const HeadlessBackend& backend) {
    std::vector<HeadlessAction> list;
    for (const HeadlessWindowEvent& e : backend.windowEvents)
        list.push_back(e.action);
    return list;
}

TEST(Startup, RunsFromOpenToCloseInOrder) {
    HeadlessRun run;
    run.backend.setPointer(Point{40, 30});
    run.backend.onPoll = [](HeadlessBackend& b, int step) {
        // The key at step 3 has to end the run, which the check of steps() confirms. A run that
        // misses it goes on to the close request after step 50 and fails that check instead of
        // polling on.
        if (step == 3) b.pushChar('q');
        if (step > 50) b.pushCloseRequest();  // stop a run that missed its end
    };
    EXPECT_EQ(initProgram(run.state), 0);

    EXPECT_EQ(run.backend.windowTitle(), "Quillow V0.10 - Wetherwhirl");
    EXPECT_EQ(run.backend.created.x, CW_USEDEFAULT);
    EXPECT_EQ(run.backend.created.y, CW_USEDEFAULT);
    EXPECT_EQ(run.backend.created.width, 1032);
    EXPECT_EQ(run.backend.created.height, 794);
    // Comparing the full list checks the order and also that no event is repeated or added.
    EXPECT_EQ(actions(run.backend),
              (std::vector{HeadlessAction::created, HeadlessAction::shown,
                           HeadlessAction::madeFullscreen, HeadlessAction::destroyed}));
    EXPECT_FALSE(run.backend.firstPointerReadWhileShown);
    EXPECT_EQ(run.state.startPointer.x, 40);
    EXPECT_EQ(run.state.startPointer.y, 30);

    const Model model = makeModel();
    EXPECT_EQ(run.state.model.colours.animalColour, model.colours.animalColour);
    EXPECT_EQ(run.state.model.traitSpread, 0.4);
    // Each bound is a template value times 1 - 0.4 or 1 + 0.4, rounded down: 1000 × 0.6 = 600 and
    // 11760 × 1.4 = 16464. Neither factor is exact in binary, so a floor taken before rounding to
    // a double would give 599 and 16463.
    EXPECT_EQ(run.state.model.bounds.plantMaturityLow, 600);
    EXPECT_EQ(run.state.model.bounds.animalMaxAgeHigh, 16464);
    EXPECT_EQ(run.state.model.animalTemplate.occupant.maxAge, 11760);

    // The test put neither file on the drive, so the run must have written both: the default
    // options, and the world as it stood at the end.
    EXPECT_EQ(readFile(run.drive / "qwfscnfg.fil"), defaultConfigText());
    EXPECT_EQ(readFile(run.drive / "qw1616.fil"), worldToText(run.state.world));
    // With cells of 16 this is 1024 / 16 = 64 columns by 768 / 16 = 48 rows.
    EXPECT_EQ(run.state.world.size(), 3072u);
    EXPECT_EQ(run.state.running, 0);
    EXPECT_EQ(run.backend.steps(), 3);
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(run.backend.beeps.size(), 1u);
    EXPECT_EQ(run.backend.beeps[0].type, MB_ICONINFORMATION);
}

// The options are read in Open, before Activate runs the main routine, so
// the world is made at the size the configuration file chooses.
TEST(Startup, OptionsAreInPlaceBeforeTheWorldIsMade) {
    HeadlessRun run;
    writeFile(run.drive / "qwfscnfg.fil", "/large\r\n");
    run.backend.onPoll = [](HeadlessBackend& b, int) { b.pushCloseRequest(); };
    EXPECT_EQ(initProgram(run.state), 0);
    EXPECT_EQ(run.state.world.size(), 128u * 96u);
    // With cells of 8 the last of the 128 columns starts at 127 × 8 = 1016.
    EXPECT_EQ(run.state.world.back().position.x, 1016);
    EXPECT_TRUE(std::filesystem::exists(run.drive / "qw88.fil"));
    EXPECT_FALSE(std::filesystem::exists(run.drive / "qw1616.fil"));
}

// Tab, and mouse messages with the pointer where it stood at start-up, end
// nothing; the first movement away does.
TEST(Startup, OnlyAMovementAwayFromTheStartEndsTheRun) {
    HeadlessRun run;
    run.backend.setPointer(Point{500, 400});
    run.backend.onPoll = [](HeadlessBackend& b, int step) {
        switch (step) {
            case 1:
                b.pushChar('\t');
                break;
            case 2:
                b.pushMouse(WM_MOUSEMOVE, 500, 400, 1000);
                break;
            case 3:
                b.pushMouse(WM_RBUTTONDOWN, 500, 400, 2000);
                break;
            case 4:
                b.pushMouse(WM_RBUTTONUP, 500, 400, 2050);
                break;
            case 5:
                b.pushMouse(WM_MOUSEWHEEL, 500, 400, 3000, 0, -1);
                break;
            case 6:
                // One pixel is enough. The backend's pointer moves along with the message, so both
                // report the same place.
                b.setPointer(Point{501, 400});
                b.pushMouse(WM_MOUSEMOVE, 501, 400, 4000);
                break;
            default:
                if (step > 50) b.pushCloseRequest();  // stop a run that missed its end
                break;
        }
    };
    EXPECT_EQ(initProgram(run.state), 0);
    // Ending at exactly step 6 shows that none of the five earlier messages stopped the run.
    EXPECT_EQ(run.backend.steps(), 6);
    EXPECT_TRUE(run.backend.windowDestroyed());
}

TEST(Startup, ASavedWorldIsTakenUpAndSavedBack) {
    HeadlessRun first;
    first.backend.onPoll = [](HeadlessBackend& b, int) { b.pushChar('x'); };
    initProgram(first.state);
    const std::string firstText = readFile(first.drive / "qw1616.fil");

    HeadlessRun second;
    // Each run has its own drive, so the first run's file is carried over by hand before the
    // second starts.
    writeFile(second.drive / "qw1616.fil", firstText);
    second.backend.onPoll = [](HeadlessBackend& b, int) { b.pushChar('x'); };
    EXPECT_EQ(initProgram(second.state), 0);
    EXPECT_EQ(second.state.worldLoaded, 1);
    World saved;
    ASSERT_TRUE(readWorldFile(second.drive / "qw1616.fil", saved));
    // A tick changes occupants, so the two texts cannot be expected to match. The neighbour lists,
    // shuffled when the world was made, must come through loading and saving in the same order.
    const WorldTextResult firstWorld = readWorldText(firstText);
    ASSERT_EQ(saved.size(), firstWorld.world.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        ASSERT_EQ(saved[i].neighbours, firstWorld.world[i].neighbours) << "cell " << i + 1;
    }
    EXPECT_NE(worldToText(saved), firstText) << "one more tick was run";
}

TEST(Startup, StartNeitherLoadsNorSaves) {
    HeadlessRun run;
    run.program.setFirstWord("START");
    // A marker that any save would replace; finding it unchanged at the end shows that nothing was
    // written.
    const std::string old = "{}";
    writeFile(run.drive / "qw1616.fil", old);
    run.backend.onPoll = [](HeadlessBackend& b, int step) {
        if (step == 1) {
            b.pushMouse(WM_LBUTTONDOWN, 3, 3, 10);
            b.pushMouse(WM_LBUTTONUP, 3, 3, 20);
        }
        if (step > 50) b.pushCloseRequest();  // stop a run that missed its end
    };
    EXPECT_EQ(initProgram(run.state), 0);
    EXPECT_EQ(run.state.keepWorld, 0);
    EXPECT_EQ(run.state.worldLoaded, 0);
    EXPECT_EQ(readFile(run.drive / "qw1616.fil"), old);
    EXPECT_TRUE(run.backend.windowDestroyed()) << "the left click ended it";
}

}  // namespace
}  // namespace quillow
