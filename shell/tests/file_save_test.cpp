// What a save guarantees, for both writers of a world: the program's save and
// quillow-sim --save. Each save runs in a child, where a limit or a kill
// cannot reach the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "shell/options.h"
#include "shell/saved_world.h"
#include "shell/tests/child_process.h"
#include "shell/tests/temp_dir.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

enum class Writer { program, tool };

struct WorldSize {
    int32_t width;
    int32_t height;
    int32_t cell;
};
constexpr WorldSize smallWorld{320, 240, 16};  // 300 cells, some 30 kB
constexpr WorldSize bigWorld{3840, 2160, 8};   // 129,600 cells, some 14 MB

std::string worldText(WorldSize size, uint32_t seed) {
    Geometry geometry = makeGeometry(size.width, size.height, size.cell, size.cell);
    RandomStream random(seed);
    World world;
    createWorld(world, geometry.worldRect, geometry, makeModel(), random);
    return worldToText(world);
}

// In a child: saves a fresh world at path as the writer does, and returns
// the writer's exit status (the program's save: 0 saved, 1 not).
// The tool is run from toolFd when one is given: the build tree may be
// closed to a user the child has become.
int saveAs(Writer writer, const fs::path& path, WorldSize size, int reportFd, int toolFd = -1) {
    if (writer == Writer::program) {
        signal(SIGXFSZ, SIG_IGN);  // as the program's main does
        Geometry geometry = makeGeometry(size.width, size.height, size.cell, size.cell);
        RandomStream random(9);
        World world;
        createWorld(world, geometry.worldRect, geometry, makeModel(), random);
        return writeWorldFile(path, world) ? 0 : 1;
    }
    signal(SIGXFSZ, SIG_DFL);  // the tool has to ignore it by itself
    dup2(reportFd, STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    const std::string width = std::to_string(size.width);
    const std::string height = std::to_string(size.height);
    const std::string cell = std::to_string(size.cell);
    const std::string target = path.string();
    const char* argv[] = {QUILLOW_SIM,
                          "--seed",
                          "9",
                          "--width",
                          width.c_str(),
                          "--height",
                          height.c_str(),
                          "--cell-height",
                          cell.c_str(),
                          "--cell-width",
                          cell.c_str(),
                          "--ticks",
                          "0",
                          "--save",
                          target.c_str(),
                          nullptr};
    if (toolFd >= 0) {
        fexecve(toolFd, const_cast<char* const*>(argv), environ);
    } else {
        execv(QUILLOW_SIM, const_cast<char* const*>(argv));
    }
    return 127;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool holdsWorld(const fs::path& path) {
    World world;
    return readWorldFile(path, world) && !world.empty();
}

const char* writerName(Writer writer) { return writer == Writer::program ? "program" : "tool"; }

class Save : public ::testing::TestWithParam<Writer> {
protected:
    TempDir dir;
    const fs::path path = dir.path / "qw1616.fil";
    const std::string old = worldText(smallWorld, 1);
};

TEST_P(Save, ASizeLimitFailsTheSaveAndLeavesTheOldWorldWhole) {
    writeFile(path, old);
    const testing::ChildOutcome run = testing::runInChild([&](int report) {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        return saveAs(GetParam(), path, smallWorld, report);
    });
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.status, 1);
    if (GetParam() == Writer::tool) {
        EXPECT_NE(run.report.find("cannot write"), std::string::npos) << run.report;
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(namesIn(dir.path), std::set<std::string>{"qw1616.fil"});
}

// Files that only look like a save's temporary file: too short or too long,
// the old naming, another file's, not regular. They are never removed.
const std::vector<std::string> lookAlikes = {
    ".qw1616.fil.quillow-tmp-Ab1",
    ".qw1616.fil.quillow-tmp-Ab12Cd.bak",
    "qw1616.fil.Ab12Cd",
    ".qw88.fil.quillow-tmp-Ab12Cd",
    ".qw1616.fil.quillow-tmp-A_12C",
    ".qw1616.fil.quillow-tmp-Dir123",
    ".qw1616.fil.quillow-tmp-Lnk123",
};

void plantLookAlikes(const fs::path& dir) {
    for (const std::string& name : lookAlikes) {
        if (name.ends_with("Dir123")) {
            fs::create_directory(dir / name);
        } else if (name.ends_with("Lnk123")) {
            fs::create_symlink(dir / "qw1616.fil", dir / name);
        } else {
            writeFile(dir / name, "someone else's");
        }
    }
}

// Waits until the file named `name` is removed from dir; false after the
// deadline.
bool waitForRemoval(int inotify, const std::string& name) {
    pollfd ready{inotify, POLLIN, 0};
    while (poll(&ready, 1, 30000) == 1) {
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && name == event->name) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

// The kill lands while the new world is written, after the save removed an
// earlier one's leftover. The file being written has no name yet, so mostly
// nothing at all is left; should the kill come after it was named, the next
// save removes it.
TEST_P(Save, AKilledSaveLeavesTheOldWorldAndTheNextSaveRemovesWhatItLeft) {
    writeFile(path, old);
    plantLookAlikes(dir.path);
    const std::string leftover = temporaryFilePrefix("qw1616.fil") + "Old123";
    writeFile(dir.path / leftover, "cut short");  // an earlier save's

    const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(inotify_add_watch(inotify, dir.path.c_str(), IN_DELETE), 0);
    testing::StartedChild child = testing::startInChild(
        [&](int report) { return saveAs(GetParam(), path, bigWorld, report); });
    const bool started = waitForRemoval(inotify, leftover);
    kill(child.pid, SIGKILL);
    const testing::ChildOutcome killed = testing::finishChild(child);
    close(inotify);
    ASSERT_TRUE(started) << "the save never removed the earlier leftover";

    EXPECT_EQ(killed.signal, SIGKILL);
    EXPECT_EQ(readFile(path), old);
    std::set<std::string> expected(lookAlikes.begin(), lookAlikes.end());
    expected.insert("qw1616.fil");
    for (const std::string& name : namesIn(dir.path)) {
        if (!expected.contains(name)) {
            EXPECT_TRUE(name.starts_with(temporaryFilePrefix("qw1616.fil")) && name != leftover)
                << name;
        }
    }

    const testing::ChildOutcome next = testing::runInChild(
        [&](int report) { return saveAs(GetParam(), path, smallWorld, report); });
    EXPECT_EQ(next.status, 0) << next.report;
    EXPECT_TRUE(holdsWorld(path));
    EXPECT_NE(readFile(path), old);
    EXPECT_EQ(namesIn(dir.path), expected);
}

TEST_P(Save, ThroughALinkTheLinkStaysALink) {
    fs::create_directory(dir.path / "real");
    fs::create_directory(dir.path / "drive");
    const fs::path link = dir.path / "drive" / "qw1616.fil";
    writeFile(dir.path / "real" / "world.fil", old);
    fs::create_symlink("../real/world.fil", link);

    const testing::ChildOutcome run = testing::runInChild(
        [&](int report) { return saveAs(GetParam(), link, smallWorld, report); });
    EXPECT_EQ(run.status, 0) << run.report;
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../real/world.fil");
    EXPECT_TRUE(holdsWorld(dir.path / "real" / "world.fil"));
    EXPECT_NE(readFile(dir.path / "real" / "world.fil"), old);
    EXPECT_EQ(namesIn(dir.path / "drive"), std::set<std::string>{"qw1616.fil"});
    EXPECT_EQ(namesIn(dir.path / "real"), std::set<std::string>{"world.fil"});
}

fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST_P(Save, TheNewFileTakesTheModeOfTheOneItReplaces) {
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        writeFile(path, old);
        fs::permissions(path, mode);
        const testing::ChildOutcome run = testing::runInChild(
            [&](int report) { return saveAs(GetParam(), path, smallWorld, report); });
        EXPECT_EQ(run.status, 0) << run.report;
        EXPECT_NE(readFile(path), old);
        EXPECT_EQ(modeOf(path), mode);
    }
    // A new file: what fopen would give it, 0666 less the umask.
    fs::remove(path);
    const testing::ChildOutcome run = testing::runInChild([&](int report) {
        umask(027);
        return saveAs(GetParam(), path, smallWorld, report);
    });
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_EQ(modeOf(path), fs::perms(0640));
}

// Root may open any file for writing, so as root the save runs as nobody,
// in a directory nobody may write into, over a file nobody may not write.
TEST_P(Save, AFileThatCannotBeOpenedForWritingIsNotSavedOver) {
    writeFile(path, old);
    fs::permissions(path, fs::perms(0444));
    constexpr uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(dir.path.c_str(), nobody, nobody), 0);
        ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
    }
    const testing::ChildOutcome run = testing::runInChild([&](int report) {
        const int tool = open(QUILLOW_SIM, O_RDONLY | O_CLOEXEC);
        if (root && (setgid(nobody) != 0 || setuid(nobody) != 0)) return 126;
        return saveAs(GetParam(), path, smallWorld, report, tool);
    });
    EXPECT_EQ(run.status, 1) << run.report;
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(modeOf(path), fs::perms(0444));
    EXPECT_EQ(namesIn(dir.path), std::set<std::string>{"qw1616.fil"});
}

// Two saves of one file started together, round after round: each clears
// leftovers while the other's file may be under way, and neither may lose.
TEST_P(Save, TwoSavesOfOneFileAtOnceBothSucceedAndLeaveOneWholeWorld) {
    constexpr int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        testing::StartedChild savers[2];
        for (testing::StartedChild& saver : savers) {
            saver = testing::startInChild([&](int report) {
                close(go[1]);
                char start = 0;
                (void)!read(go[0], &start, 1);  // until the parent lets both go at once
                return saveAs(GetParam(), path, smallWorld, report);
            });
        }
        close(go[0]);
        close(go[1]);
        for (testing::StartedChild& saver : savers) {
            const testing::ChildOutcome outcome = testing::finishChild(saver);
            ASSERT_TRUE(outcome.exited && outcome.status == 0)
                << "round " << round << ": status " << outcome.status << ", signal "
                << outcome.signal << " " << outcome.report;
        }
        ASSERT_EQ(namesIn(dir.path), std::set<std::string>{"qw1616.fil"}) << "round " << round;
        ASSERT_TRUE(holdsWorld(path)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(BothWriters, Save, ::testing::Values(Writer::program, Writer::tool),
                         [](const auto& info) { return std::string(writerName(info.param)); });

// A disk that fills up while the default file is written leaves no file at
// all, so that the next run makes it again.
TEST(DefaultConfigFile, IsMadeWholeOrNotAtAll) {
    TempDir dir;
    const fs::path config = dir.path / configFileName;
    const testing::ChildOutcome full = testing::runInChild([&](int) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        writeDefaultConfig(config);
        return 0;
    });
    EXPECT_EQ(full.status, 0);
    EXPECT_TRUE(namesIn(dir.path).empty());

    writeDefaultConfig(config);
    EXPECT_EQ(readFile(config), defaultConfigText());
    EXPECT_EQ(namesIn(dir.path), std::set<std::string>{std::string(configFileName)});
}

}  // namespace
}  // namespace quillow
