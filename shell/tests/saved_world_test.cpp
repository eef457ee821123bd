/*
 * Checks that a world survives being saved to a file and loaded again, and that a failed save or
 * load does no damage. Worlds are generated from a seed, written with writeWorldFile, read back
 * with readWorldFile and compared through their worldToText form, which is also the exact content
 * of the file. Bad files must be refused without being changed and without leaving cells in the
 * result. The last test breaks off a save in a child process and expects the previous file to be
 * whole.
 */
#include "shell/saved_world.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/tests/temp_dir.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Builds a world filling a W by H rectangle; these are the rectangle's sides, not numbers of
// cells. The cell size is whatever a default Geometry holds.
World makeTestWorld(int32_t W, int32_t H, uint32_t seed) {
    Geometry geometry;
    geometry.worldRect = Rect{0, 0, W, H};
    RandomStream random(seed);
    World world;
    createWorld(world, geometry.worldRect, geometry, makeModel(), random);
    return world;
}

// Counts the entries directly inside dir, subdirectories included, so a leftover temporary file or
// a newly made directory shows up in the number.
size_t filesIn(const std::filesystem::path& dir) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++count;
    return count;
}

// The numbers are joined without padding or separator: height 16 and width 8 give "qw168.fil".
TEST(SavedWorld, FileNameCarriesHeightThenWidth) {
    const std::pair<Geometry, const char*> cases[] = {
        {{32, 32}, "qw3232.fil"}, {{32, 16}, "qw3216.fil"}, {{16, 16}, "qw1616.fil"},
        {{16, 8}, "qw168.fil"},   {{8, 8}, "qw88.fil"},
    };
    for (const auto& [geometry, name] : cases)
        EXPECT_EQ(worldFileName(geometry), name);
}

TEST(SavedWorld, SaveThenLoadGivesTheSameTextByteForByte) {
    TempDir dir;
    const auto path = dir.path / "qw1616.fil";
    const World world = makeTestWorld(1024, 768, 7);
    // The text is taken before the save, so both the file and the reloaded world are measured
    // against the world as it was in memory.
    const std::string text = worldToText(world);

    ASSERT_TRUE(writeWorldFile(path, world));
    EXPECT_EQ(readFile(path), text);
    EXPECT_EQ(filesIn(dir.path), 1u) << "no temporary file may stay behind";

    World loaded;
    ASSERT_TRUE(readWorldFile(path, loaded));
    EXPECT_EQ(worldToText(loaded), text);
}

TEST(SavedWorld, SaveReplacesTheWholeOldFile) {
    TempDir dir;
    const auto path = dir.path / "qw1616.fil";
    // The old content is far longer than the new text, so overwriting without cutting the file to
    // length would leave a tail of x's.
    writeFile(path, std::string(500000, 'x'));
    const World world = makeTestWorld(64, 48, 3);
    ASSERT_TRUE(writeWorldFile(path, world));
    EXPECT_EQ(readFile(path), worldToText(world));
}

TEST(SavedWorld, EmptyWorldRoundTrips) {
    TempDir dir;
    const auto path = dir.path / "qw88.fil";
    ASSERT_TRUE(writeWorldFile(path, World{}));
    EXPECT_EQ(readFile(path), "{}");
    // Starts with cells in it, so an empty result proves that loading replaces the contents
    // instead of adding to them.
    World loaded = makeTestWorld(32, 32, 1);
    ASSERT_TRUE(readWorldFile(path, loaded));
    EXPECT_TRUE(loaded.empty());
}

TEST(SavedWorld, BlanksBetweenTokensAndTextAfterTheWorldStillLoad) {
    TempDir dir;
    const auto path = dir.path / "qw1616.fil";
    writeFile(path,
              " {\r\n { {0, 16711680,1000,1000,1,5000,1,100,1000,5000}, {0,0},\t"
              "{-2,-2,-1,-1,-2,-2,-2,-2} } }\r\ntrailing words");
    World loaded;
    // Parsing stops at the brace that closes the world, so the words after it do no harm.
    ASSERT_TRUE(readWorldFile(path, loaded));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].occupant.kind, water);
}

TEST(SavedWorld, EveryBadFileIsRefusedAndLeftUntouched) {
    // Source of the two cut-off cases: one keeps the first half, the other ends just after the
    // comma of the first "},{". The neighbour cases hold a single cell, so neighbour 2 lies past
    // the end of the list; 0 is refused too, while negative entries are accepted, as the test
    // above shows.
    const std::string good = worldToText(makeTestWorld(64, 48, 5));
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"blanks only", " \t\r\n "},
        {"cut off in the middle", good.substr(0, good.size() / 2)},
        {"cut off after a comma", good.substr(0, good.find("},{") + 2)},
        {"not a value", "hello"},
        {"wrong shape: a list of numbers", "{1,2,3}"},
        {"wrong shape: a number", "42"},
        {"wrong shape: occupant of nine fields",
         "{{{0,16711680,1000,1000,1,5000,1,100,1000},{0,0},{-2,-2,-1,-1,-2,-2,-2,-2}}}"},
        {"neighbour out of range",
         "{{{0,16711680,1000,1000,1,5000,1,100,1000,5000},{0,0},{-2,-2,-1,-1,2,-2,-2,-2}}}"},
        {"neighbour zero",
         "{{{0,16711680,1000,1000,1,5000,1,100,1000,5000},{0,0},{0,-2,-1,-1,-2,-2,-2,-2}}}"},
    };
    for (const auto& [name, bytes] : cases) {
        TempDir dir;
        const auto path = dir.path / "qw1616.fil";
        writeFile(path, bytes);
        World world;
        EXPECT_FALSE(readWorldFile(path, world)) << name;
        // A refusal must not hand back the cells parsed before the error.
        EXPECT_TRUE(world.empty()) << name;
        EXPECT_EQ(readFile(path), bytes) << name;
    }
    TempDir dir;
    World world;
    EXPECT_FALSE(readWorldFile(dir.path / "qw1616.fil", world)) << "missing";
    // Trying to load a missing file must not create it.
    EXPECT_EQ(filesIn(dir.path), 0u);
}

TEST(SavedWorld, SaveIntoMissingDirectoryFailsQuietly) {
    TempDir dir;
    EXPECT_FALSE(writeWorldFile(dir.path / "nowhere" / "qw1616.fil", makeTestWorld(64, 48, 2)));
    // The save must not create the missing directory either, which would count as an entry here.
    EXPECT_EQ(filesIn(dir.path), 0u);
}

// A save cut short by a file-size limit, once with the limit's signal
// ignored (the write fails and the save cleans up) and once with the
// signal killing the process part way: the previous world survives both.
TEST(SavedWorld, SaveFailingPartWayKeepsThePreviousFile) {
    for (const bool killed : {false, true}) {
        TempDir dir;
        const auto path = dir.path / "qw1616.fil";
        const World previous = makeTestWorld(64, 48, 11);
        ASSERT_TRUE(writeWorldFile(path, previous));
        const std::string before = readFile(path);
        const World bigger = makeTestWorld(1024, 768, 12);

        // The size limit and the signal setting apply to the child only, so the parent can go on
        // writing and reading files normally.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With SIG_IGN a write beyond the limit returns an error that the save can handle;
            // with SIG_DFL the same write ends the process at once.
            signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            // 4096 bytes let the save begin but not finish, as the text of the bigger world is
            // much longer.
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            // _exit leaves without running destructors or exit handlers copied from the parent.
            // Status 3 stands for a save that reported failure, 0 for one that claimed success.
            _exit(writeWorldFile(path, bigger) ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The number of files is checked only in the other branch, because a killed process gets
        // no chance to remove its temporary file.
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3)
                << "the save reports failure";
            EXPECT_EQ(filesIn(dir.path), 1u) << "the temporary file is removed";
        }
        EXPECT_EQ(readFile(path), before) << (killed ? "killed" : "failed");
        World loaded;
        EXPECT_TRUE(readWorldFile(path, loaded));
        EXPECT_EQ(worldToText(loaded), worldToText(previous));
    }
}

}  // namespace
}  // namespace quillow
