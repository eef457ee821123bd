// Paths that are no plain file (a FIFO, a device, a directory, a link that
// leads nowhere or to a world, a huge sparse file) at the place of the
// configuration file, the saved world and the movie: the program runs its
// whole course in a child with a deadline, and the path is checked after.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/files/files.h"
#include "platform/headless.h"
#include "platform/toolkit.h"
#include "replay/recorder.h"
#include "shell/options.h"
#include "shell/saved_world.h"
#include "shell/startup.h"
#include "shell/tests/child_process.h"
#include "shell/tests/temp_dir.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "state/program_state.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// What stands at the path. describe() indexes its kinds array by these values, so both lists must
// keep the same order.
enum class Hostile { fifo, linkToDevZero, directory, danglingLink, linkToWorld, sparseHuge };
// Which of the program's files the path stands for. The two movie targets share one path and
// differ only in the key that runProgram presses; describe() relies on this order too.
enum class Target { config, world, movieRecording, moviePlayback };

// 107,374,182,400 bytes, far above maxWorldFileBytes. It is not a whole number of 768-byte frames
// (256 bytes remain), so an untouched file cannot pass for a recorded movie.
constexpr uintmax_t hugeSize = uintmax_t{100} << 30;
// 1024 x 768 at 16 x 16: 3072 cells, four to a byte.
constexpr uintmax_t frameBytes = 768;

// The shape must match the grid the program makes for its own screen, or the load would refuse the
// world: 1024 / 16 = 64 columns by 768 / 16 = 48 rows, 3072 cells. The fixed seed gives the same
// text on each call.
std::string gridWorldText() {
    Geometry geometry = makeGeometry(1024, 768, 16, 16);
    RandomStream random(5);
    World world;
    createWorld(world, geometry.worldRect, geometry, makeModel(), random);
    return worldToText(world);
}

// The names hold for the default 16 x 16 cells only: the cell size is part of the world's name,
// and 3072 in the movie's name is the number of cells.
fs::path targetPath(const fs::path& drive, Target target) {
    switch (target) {
        case Target::config:
            return drive / configFileName;
        case Target::world:
            return drive / "qw1616.fil";
        case Target::movieRecording:
        case Target::moviePlayback:
            return drive / "mov3072.fil";
    }
    return {};
}

// An ASSERT in a helper returns from the helper alone, so the caller wraps this call in
// ASSERT_NO_FATAL_FAILURE to stop the test as well. The link targets are placed in scratch,
// outside the drive, where they can be checked apart from the link.
void makeHostile(Hostile kind, const fs::path& path, const fs::path& scratch,
                 const std::string& worldText) {
    switch (kind) {
        case Hostile::fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            return;
        case Hostile::linkToDevZero:
            fs::create_symlink("/dev/zero", path);
            return;
        case Hostile::directory:
            fs::create_directory(path);
            return;
        case Hostile::danglingLink:
            // The target is never created here, so if it exists after the run, something was
            // written through the link.
            fs::create_symlink(scratch / "absent", path);
            return;
        case Hostile::linkToWorld:
            writeFile(scratch / "world.fil", worldText);
            fs::create_symlink(scratch / "world.fil", path);
            return;
        case Hostile::sparseHuge:
            writeFile(path, "");
            // Extending a file with truncate writes no data, so on a file system with sparse files
            // the huge size takes almost no disk space.
            ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(hugeSize)), 0);
            return;
    }
}

// The run, as the child reports it: the cell size, whether a world was
// loaded, whether movie frames were recorded or played, and every banner
// shown, each followed by "|".
std::string runProgram(const fs::path& drive, Target target) {
    auto owned = std::make_unique<HeadlessBackend>();
    // The reference stays good after the move below, which hands over ownership but leaves the
    // backend object where it is.
    HeadlessBackend& screen = *owned;
    Toolkit toolkit(std::move(owned));
    ProgramState state(toolkit, 1, drive);
    // Zero means no movie key is pressed, as for the config and world targets.
    const int32_t key = target == Target::movieRecording  ? 'm'
                        : target == Target::moviePlayback ? 'M'
                                                          : 0;
    // The script is driven by the poll count: the movie key at step 2, then 'q' at step 12 to
    // close the window, which leaves some steps in between for frames. The close request after
    // step 2000 only helps while the program still polls; a run blocked inside a file call is
    // ended by the child's deadline.
    screen.onPoll = [key](HeadlessBackend& b, int step) {
        if (step == 2 && key != 0) b.pushChar(key);
        if (step == 12) b.pushChar('q');
        if (step > 2000) b.pushCloseRequest();  // a run that missed its end
    };
    // Returns only once the window has closed, so the state read below is final.
    initProgram(state);
    // Done before the report, because the parent looks at the movie's size as soon as the child
    // has ended.
    closeMovieFile(state);
    std::string report = std::to_string(state.geometry.cellHeight) + "x" +
                         std::to_string(state.geometry.cellWidth) +
                         " loaded=" + std::to_string(state.worldLoaded) +
                         " frames=" + (state.movieFrame > 0 ? "some" : "none") + " ";
    for (const HeadlessText& text : screen.texts)
        report += text.text + "|";
    return report;
}

// What the path holds afterwards, when it is a regular file or leads to one.
enum class After { unchanged, aWorld, aMovie };

// One row of the table: what is put where, and what the run must report. The after field is read
// only for linkToWorld and sparseHuge; for the other kinds the path itself is checked.
struct HostileCase {
    Hostile kind;
    Target target;
    std::string banners;
    int loaded;
    After after;
};

std::string describe(const HostileCase& c) {
    const char* kinds[] = {"fifo",          "link to /dev/zero", "directory",
                           "dangling link", "link to a world",   "sparse 100 GB"};
    const char* targets[] = {"config", "world", "m", "M"};
    return std::string(kinds[static_cast<int>(c.kind)]) + " as " +
           targets[static_cast<int>(c.target)];
}

// The before text matters only for After::unchanged. A world must load and have the full 3072
// cells; a movie must be non-empty and consist of whole frames, such as 1536 bytes for two.
void expectContent(const fs::path& file, After after, const std::string& before) {
    switch (after) {
        case After::unchanged:
            EXPECT_EQ(readFile(file), before);
            return;
        case After::aWorld: {
            World world;
            EXPECT_TRUE(readWorldFile(file, world));
            EXPECT_EQ(world.size(), 3072u);
            return;
        }
        case After::aMovie:
            EXPECT_GT(fs::file_size(file), 0u);
            EXPECT_EQ(fs::file_size(file) % frameBytes, 0u);
            return;
    }
}

// The path itself is what it was: a link still the same link, a FIFO still a
// FIFO, the huge file still huge unless the world was saved over it.
void expectPathAfter(const HostileCase& c, const fs::path& path, const fs::path& scratch,
                     const std::string& worldText) {
    // symlink_status looks at the link itself; status would follow it and report the type of its
    // target.
    const fs::file_status status = fs::symlink_status(path);
    switch (c.kind) {
        case Hostile::fifo:
            EXPECT_EQ(status.type(), fs::file_type::fifo);
            return;
        case Hostile::linkToDevZero:
            ASSERT_EQ(status.type(), fs::file_type::symlink);
            EXPECT_EQ(fs::read_symlink(path), "/dev/zero");
            return;
        case Hostile::directory:
            ASSERT_EQ(status.type(), fs::file_type::directory);
            // Nothing may have been created inside the directory either.
            EXPECT_TRUE(fs::is_empty(path));
            return;
        case Hostile::danglingLink:
            ASSERT_EQ(status.type(), fs::file_type::symlink);
            EXPECT_EQ(fs::read_symlink(path), scratch / "absent");
            EXPECT_FALSE(fs::exists(scratch / "absent")) << "written through the link";
            return;
        case Hostile::linkToWorld:
            ASSERT_EQ(status.type(), fs::file_type::symlink);
            EXPECT_EQ(fs::read_symlink(path), scratch / "world.fil");
            expectContent(scratch / "world.fil", c.after, worldText);
            return;
        case Hostile::sparseHuge:
            ASSERT_EQ(status.type(), fs::file_type::regular);
            if (c.after == After::unchanged) {
                // The size alone is compared, since reading 100 GB back is out of the question.
                EXPECT_EQ(fs::file_size(path), hugeSize);
            } else {
                expectContent(path, c.after, "");
            }
            return;
    }
}

class HostilePath : public ::testing::TestWithParam<HostileCase> {};

// Puts the hostile path in place, runs the program in a child, compares its one-line report and
// then inspects the path from the parent. Only the child touches the path through the program, so
// a hang or crash there still leaves the parent able to name the case.
TEST_P(HostilePath, NeitherHangsNorCrashesAndLeavesThePathAlone) {
    const HostileCase& c = GetParam();
    TempDir home;
    const fs::path drive = home.path / "drive";
    const fs::path scratch = home.path / "elsewhere";
    fs::create_directories(drive);
    fs::create_directories(scratch);
    const std::string worldText = gridWorldText();
    const fs::path path = targetPath(drive, c.target);
    ASSERT_NO_FATAL_FAILURE(makeHostile(c.kind, path, scratch, worldText));

    const testing::ChildOutcome run = testing::runInChild(
        [&](int report) {
            testing::writeReport(report, runProgram(drive, c.target));
            return 0;
        },
        60);
    // Checked before the exit status, so that a run ended by the deadline is reported as a hang
    // and not as a crash.
    ASSERT_FALSE(run.hung()) << describe(c) << ": the program hung";
    ASSERT_TRUE(run.exited && run.status == 0) << describe(c) << ": signal " << run.signal;

    // Frames are expected only where the movie path leads to a regular file. Playback does not ask
    // whether the content was recorded as a movie: the world's text and the sparse file both play.
    const bool frames = (c.target == Target::movieRecording || c.target == Target::moviePlayback) &&
                        (c.kind == Hostile::linkToWorld || c.kind == Hostile::sparseHuge);
    // A FIFO at the recording path, for example, must give "16x16 loaded=0 frames=none RECORDING
    // 600 FRAMES|": the banner appears although nothing is recorded. The config cases expect 16x16
    // as well, so an unusable configuration leaves the default cell size.
    EXPECT_EQ(run.report, "16x16 loaded=" + std::to_string(c.loaded) +
                              " frames=" + (frames ? "some" : "none") + " " + c.banners)
        << describe(c);
    expectPathAfter(c, path, scratch, worldText);
    // A save that was refused or completed must not leave its temporary file in the drive.
    for (const auto& entry : fs::directory_iterator(drive)) {
        EXPECT_EQ(entry.path().filename().string().find("quillow-tmp"), std::string::npos)
            << describe(c) << ": " << entry.path();
    }
}

// Test names may hold only letters, digits and underscores, so the rest is dropped: "link to
// /dev/zero as world" becomes "linktodevzeroasworld". Names must also be unique, and the two movie
// targets differ only in the case of the last letter.
std::string describeCase(const ::testing::TestParamInfo<HostileCase>& info) {
    std::string name;
    for (const char c : describe(info.param)) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

constexpr After same = After::unchanged;
const std::string none;
// The trailing bar is the one runProgram puts after each banner; the whole report is compared, so
// an extra banner fails the case.
const std::string noMovie = "NO MOVIE FILE|";
const std::string playing = "MOVIE PLAYBACK|";
const std::string recording = "RECORDING 600 FRAMES|";

// Anything but a regular file cannot be opened: 16 x 16, a fresh world that
// is not saved over the path, "NO MOVIE FILE", a recording silently off. A
// link to a regular file is followed; a huge world is refused unread, and
// then replaced at close like any file that holds no world.
INSTANTIATE_TEST_SUITE_P(
    Table, HostilePath,
    ::testing::Values(
        HostileCase{Hostile::fifo, Target::config, none, 0, same},
        HostileCase{Hostile::fifo, Target::world, none, 0, same},
        HostileCase{Hostile::fifo, Target::movieRecording, recording, 0, same},
        HostileCase{Hostile::fifo, Target::moviePlayback, noMovie, 0, same},
        HostileCase{Hostile::linkToDevZero, Target::config, none, 0, same},
        HostileCase{Hostile::linkToDevZero, Target::world, none, 0, same},
        HostileCase{Hostile::linkToDevZero, Target::movieRecording, recording, 0, same},
        HostileCase{Hostile::linkToDevZero, Target::moviePlayback, noMovie, 0, same},
        HostileCase{Hostile::directory, Target::config, none, 0, same},
        HostileCase{Hostile::directory, Target::world, none, 0, same},
        HostileCase{Hostile::directory, Target::movieRecording, recording, 0, same},
        HostileCase{Hostile::directory, Target::moviePlayback, noMovie, 0, same},
        HostileCase{Hostile::danglingLink, Target::config, none, 0, same},
        HostileCase{Hostile::danglingLink, Target::world, none, 0, same},
        HostileCase{Hostile::danglingLink, Target::movieRecording, recording, 0, same},
        HostileCase{Hostile::danglingLink, Target::moviePlayback, noMovie, 0, same},
        HostileCase{Hostile::linkToWorld, Target::config, none, 0, same},
        HostileCase{Hostile::linkToWorld, Target::world, none, 1, After::aWorld},
        HostileCase{Hostile::linkToWorld, Target::movieRecording, recording, 0, After::aMovie},
        HostileCase{Hostile::linkToWorld, Target::moviePlayback, playing, 0, same},
        HostileCase{Hostile::sparseHuge, Target::config, none, 0, same},
        HostileCase{Hostile::sparseHuge, Target::world, none, 0, After::aWorld},
        HostileCase{Hostile::sparseHuge, Target::movieRecording, recording, 0, After::aMovie},
        HostileCase{Hostile::sparseHuge, Target::moviePlayback, playing, 0, same}),
    describeCase);

// Without any home (no HOME, no XDG_DATA_HOME, a user the password database
// does not know) the program has no files: 16 x 16, a fresh world and no
// save, no movie, and nothing at all in the directory it was started from.
TEST(NoHome, TheProgramRunsWithoutFilesAndWritesNothingWhereItStands) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can become a user without a home";
    uid_t stranger = 40000;
    while (getpwuid(stranger) != nullptr)
        ++stranger;
    TempDir here;
    fs::permissions(here.path, fs::perms::all);  // open to the stranger, as a shared folder
    const struct {
        Target target;
        std::string banners;
    } cases[] = {{Target::world, none},
                 {Target::movieRecording, recording},
                 {Target::moviePlayback, noMovie}};
    for (const auto& c : cases) {
        const testing::ChildOutcome run = testing::runInChild([&](int report) {
            unsetenv("HOME");
            unsetenv("XDG_DATA_HOME");
            if (chdir(here.path.c_str()) != 0 || setgid(stranger) != 0 || setuid(stranger) != 0) {
                return 126;
            }
            const fs::path drive = driveRootDirectory();
            testing::writeReport(
                report, (drive.empty() ? "" : "a drive root ") + runProgram(drive, c.target));
            return 0;
        });
        ASSERT_TRUE(run.exited && run.status == 0) << run.status << " signal " << run.signal;
        EXPECT_EQ(run.report, "16x16 loaded=0 frames=none " + c.banners);
        EXPECT_TRUE(fs::is_empty(here.path)) << fs::directory_iterator(here.path)->path();
    }
}

// The address space the process holds now, from /proc/self/status.
rlim_t addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The kernel gives the figure in kB. The 7 skips "VmSize:", and stoull passes over the
        // blanks and stops at the unit: "VmSize: 20480 kB" gives 20,971,520 bytes.
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// Too little memory for the text, then for the world: a fresh world either
// way, never an abort.
TEST(LoadWithoutMemory, GivesAFreshWorld) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs an address space without limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer needs an address space without limit";
#endif
#endif
    TempDir dir;
    const fs::path path = dir.path / "qw88.fil";
    Geometry geometry = makeGeometry(3840, 2160, 8, 8);
    RandomStream random(3);
    World world;
    createWorld(world, geometry.worldRect, geometry, makeModel(), random);
    const std::string text = worldToText(world);
    writeFile(path, text);
    World().swap(world);
    for (const rlim_t room : {text.size() / 2, text.size() + text.size() / 2}) {
        const testing::ChildOutcome run = testing::runInChild([&](int) {
            const rlim_t limit = addressSpaceInUse() + room;
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_AS, &cap);
            World loaded;
            return readWorldFileStatus(path, loaded) == WorldFileStatus::unreadable &&
                           loaded.empty()
                       ? 0
                       : 1;
        });
        EXPECT_TRUE(run.exited) << "room " << room << ": signal " << run.signal;
        EXPECT_EQ(run.status, 0) << "room " << room;
    }
}

}  // namespace
}  // namespace quillow
