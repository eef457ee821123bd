// The real program on a virtual X display, driven like a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/headless.h"
#include "platform/testsupport/xtest.h"
#include "platform/toolkit.h"
#include "shell/saved_world.h"

namespace quillow {
namespace {

namespace xt = xtest;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The desktop colour as the screen holds it (0x00RRGGBB).
uint32_t desktopPixel() {
    Toolkit tk(std::make_unique<HeadlessBackend>());
    const auto c = static_cast<uint32_t>(getSystemColor(tk, COLOR_DESKTOP));
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

struct ProgramRun : ::testing::Test {
    void SetUp() override {
        if (!x.ok) GTEST_SKIP() << "no X server: " << x.error;
    }
    // A test that stopped early leaves no program behind.
    void TearDown() override {
        if (child.pid > 0 && stillRunning()) xt::waitChild(child, 100);
    }

    // `launcher` comes before the program (a shell that changes what the
    // program starts with, say).
    void start(const std::vector<std::string>& words = {},
               const std::vector<std::string>& launcher = {}) {
        std::vector<std::string> argv = launcher;
        argv.emplace_back(QUILLOW_PROGRAM);
        argv.insert(argv.end(), words.begin(), words.end());
        child = xt::startChild(argv, xt::programEnvironment(x.server, home), home.path);
        ASSERT_GT(child.pid, 0);
        window = xt::findWindow(x.server, "Quillow", 10000);
        ASSERT_NE(window, 0) << "no window";
        ASSERT_TRUE(waitForGrid(16, 16)) << "the grid never covered the screen";
        ASSERT_NO_FATAL_FAILURE(expectRunningUntouched(16, 16));
    }

    // Input must be what ends the program: untouched, it goes on ticking.
    // A later tick's picture comes after the message step of the tick that
    // drew the grid first seen, so by then a message that would end it has
    // been taken.
    void expectRunningUntouched(int cellWidth, int cellHeight) {
        const std::vector<uint32_t> first = shot.pixels;
        ASSERT_TRUE(xt::waitUntil(10000, [&] {
            return grabGrid(cellWidth, cellHeight) && shot.pixels != first;
        })) << "the world did not go on";
        ASSERT_TRUE(stillRunning()) << "the program ended without any input";
    }

    // Until the screen shows cells of this size over the whole 1024 x 768
    // screen: every cell's last column and row in the desktop colour, its
    // first pixel in a kind's colour.
    bool waitForGrid(int cellWidth, int cellHeight) {
        return xt::waitUntil(10000, [&] { return grabGrid(cellWidth, cellHeight); });
    }

    bool grabGrid(int cellWidth, int cellHeight) {
        return xt::grabScreen(x.server, shot) && gridCovers(cellWidth, cellHeight);
    }

    bool gridCovers(int cellWidth, int cellHeight) const {
        if (shot.width != 1024 || shot.height != 768) return false;
        for (int y = 0; y + cellHeight <= shot.height; y += cellHeight) {
            for (int x0 = 0; x0 + cellWidth <= shot.width; x0 += cellWidth) {
                const uint32_t inside = shot.at(x0, y);
                const bool kind = inside == 0x0000FFu || inside == 0u || inside == 0x00FF00u ||
                                  inside == 0xFF0000u;
                if (!kind || shot.at(x0 + cellWidth - 1, y) != desktop ||
                    shot.at(x0, y + cellHeight - 1) != desktop) {
                    return false;
                }
            }
        }
        return true;
    }

    bool stillRunning() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
                   0 &&
               info.si_pid == 0;
    }

    void expectCleanEnd() {
        const xt::ChildResult result = xt::waitChild(child, 10000);
        EXPECT_TRUE(result.exited)
            << "timed out: " << result.timedOut << ", signal " << result.signal << "\n"
            << result.err;
        EXPECT_EQ(result.status, 0) << result.err;
    }

    std::filesystem::path dataDir() const { return home.path / "data" / "quillow"; }

    xt::ScopedXvfb x{1024, 768};
    xt::TempDir home;
    xt::Child child;
    long window = 0;
    xt::Image shot;
    const uint32_t desktop = desktopPixel();
};

TEST_F(ProgramRun, OpensFullScreenAndAKeyEndsItSavingTheWorld) {
    ASSERT_NO_FATAL_FAILURE(start());
    xt::Geometry geometry;
    ASSERT_TRUE(xt::windowGeometry(x.server, window, geometry));
    EXPECT_EQ(geometry.width, 1024);
    EXPECT_EQ(geometry.height, 768);
    EXPECT_EQ(std::filesystem::file_size(dataDir() / "qwfscnfg.fil"), 238u);

    ASSERT_TRUE(xt::pressKey(x.server, "q"));
    expectCleanEnd();
    World saved;
    ASSERT_TRUE(readWorldFile(dataDir() / "qw1616.fil", saved));
    EXPECT_EQ(saved.size(), 64u * 48u);
}

// A fresh world would shuffle every neighbour list anew; the second run's
// save still holds the first run's lists.
TEST_F(ProgramRun, SecondRunTakesTheSavedWorldUp) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(xt::pressKey(x.server, "Escape"));
    expectCleanEnd();
    World first;
    ASSERT_TRUE(readWorldFile(dataDir() / "qw1616.fil", first));

    ASSERT_NO_FATAL_FAILURE(start({"continue"}));
    ASSERT_TRUE(xt::pressKey(x.server, "space"));
    expectCleanEnd();
    World second;
    ASSERT_TRUE(readWorldFile(dataDir() / "qw1616.fil", second));
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(second[i].neighbours, first[i].neighbours) << "cell " << i + 1;
    }
}

TEST_F(ProgramRun, StartNeitherLoadsNorSaves) {
    std::filesystem::create_directories(dataDir());
    const std::string old = "{}";
    std::ofstream(dataDir() / "qw1616.fil") << old;
    ASSERT_NO_FATAL_FAILURE(start({"Restart"}));
    ASSERT_TRUE(xt::pressKey(x.server, "Return"));
    expectCleanEnd();
    EXPECT_EQ(readFile(dataDir() / "qw1616.fil"), old);
}

TEST_F(ProgramRun, TinyMakesLargeCellsAndItsOwnFile) {
    child = xt::startChild({QUILLOW_PROGRAM, "tiny"}, xt::programEnvironment(x.server, home),
                           home.path);
    ASSERT_NE(xt::findWindow(x.server, "Quillow", 10000), 0);
    ASSERT_TRUE(waitForGrid(32, 32));
    ASSERT_NO_FATAL_FAILURE(expectRunningUntouched(32, 32));
    ASSERT_TRUE(xt::pressKey(x.server, "q"));
    expectCleanEnd();
    World saved;
    ASSERT_TRUE(readWorldFile(dataDir() / "qw3232.fil", saved));
    EXPECT_EQ(saved.size(), 32u * 24u);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "qw1616.fil"));
}

TEST_F(ProgramRun, ALeftClickEndsIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(xt::clickButton(x.server, 1));
    expectCleanEnd();
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "qw1616.fil"));
}

TEST_F(ProgramRun, APointerMovementEndsIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    int px = 0;
    int py = 0;
    ASSERT_TRUE(xt::pointerPosition(x.server, px, py));
    ASSERT_TRUE(xt::movePointer(x.server, px > 100 ? px - 50 : px + 50, py));
    expectCleanEnd();
}

// The `m` after them is taken after them: its recording shows that they
// were handled and ended nothing.
TEST_F(ProgramRun, TabAndARightClickWithThePointerUnmovedDoNotEndIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(xt::pressKey(x.server, "Tab"));
    ASSERT_TRUE(xt::clickButton(x.server, 3));
    ASSERT_TRUE(xt::clickButton(x.server, 2));
    ASSERT_TRUE(xt::pressKey(x.server, "m"));
    EXPECT_TRUE(xt::waitUntil(10000, [&] {
        return std::filesystem::exists(dataDir() / "mov3072.fil");
    })) << "the m after them was never handled";
    EXPECT_TRUE(stillRunning());
    ASSERT_TRUE(xt::pressKey(x.server, "q"));
    expectCleanEnd();
}

TEST_F(ProgramRun, AWindowManagerCloseSavesAndEnds) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(xt::requestClose(x.server, window));
    expectCleanEnd();
    World saved;
    EXPECT_TRUE(readWorldFile(dataDir() / "qw1616.fil", saved));
}

// A signal from outside ends it like a close from the window system. With
// SIGTERM ignored from the start (it stays so), a hang-up still does.
struct SignalCase {
    const char* name;
    int signal;
    bool termIgnored;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

struct ProgramSignal : ProgramRun, ::testing::WithParamInterface<SignalCase> {};

TEST_P(ProgramSignal, SavesAndEnds) {
    std::vector<std::string> launcher;
    if (GetParam().termIgnored) {
        // exec keeps the pid, so the signal reaches the program itself.
        launcher = {"/bin/sh", "-c", "trap '' TERM; exec \"$0\" \"$@\""};
    }
    ASSERT_NO_FATAL_FAILURE(start({}, launcher));
    ASSERT_EQ(kill(child.pid, GetParam().signal), 0);
    expectCleanEnd();
    World saved;
    ASSERT_TRUE(readWorldFile(dataDir() / "qw1616.fil", saved));
    EXPECT_EQ(saved.size(), 64u * 48u);
}

INSTANTIATE_TEST_SUITE_P(TerminateAndHangUp, ProgramSignal,
                         ::testing::Values(SignalCase{"Terminate", SIGTERM, false},
                                           SignalCase{"HangUp", SIGHUP, false},
                                           SignalCase{"HangUpWithTerminateIgnored", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillow
