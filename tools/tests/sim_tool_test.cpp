/*
 * Runs the command-line tool inside the test process and checks what a caller can see of it: the
 * exit status, the text on both streams and the files left behind. Tests build their arguments as
 * owned strings, often from one valid base set with option pairs appended, and a helper passes
 * them on as views. Refused arguments and refused files must leave no save behind. Accepted runs
 * are checked by reading the saved world back, comparing it with the printed counts and feeding it
 * to further runs.
 */
#include "tools/sim_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "worldtext/world_text.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// The views made here point into words, which the caller keeps alive for the whole call. The
// result holds copies of the stream texts, so it outlives the streams.
ToolRun runTool(const std::vector<std::string>& words) {
    const std::vector<std::string_view> args(words.begin(), words.end());
    std::ostringstream out;
    std::ostringstream err;
    const int status = runSimTool(args, out, err);
    return ToolRun{status, out.str(), err.str()};
}

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A fresh directory per test, so tests may run side by side.
class SimToolTest : public ::testing::Test {
protected:
    // The process id separates test programs running at once, and the test name separates tests
    // within one. Clearing the directory first matters when an earlier process with the same id
    // ended before TearDown.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quillow-sim-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// A complete, valid argument list: 320 / 16 = 20 columns by 240 / 16 = 15 rows, so 300 cells.
// Callers append further option pairs but must not repeat one given here, since a repeated option
// is refused.
std::vector<std::string> baseArgs(const std::string& ticks = "5") {
    return {"--seed",        "3",  "--width",      "320", "--height", "240",
            "--cell-height", "16", "--cell-width", "16",  "--ticks",  ticks};
}

TEST_F(SimToolTest, BadArgumentsGiveOneLineAndStatusTwoAndWriteNothing) {
    const std::string save = file("out.fil");
    // Each case breaks one rule: missing options, a seed that is no number, negative or one past
    // 32 bits (4294967296), zero sizes, a fraction or a plus sign in the ticks, a repeated option,
    // an unknown one, and an option without its value. The last asks for 2000000000 × 2000000000 =
    // 4 × 10^18 cells, which still fits in 64 bits but is far above maxSimCells.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--seed", "1"},
        {"--seed", "1", "--width", "320", "--height", "240", "--cell-height", "16", "--cell-width",
         "16"},
        {"--seed", "x", "--width", "320", "--height", "240", "--cell-height", "16", "--cell-width",
         "16", "--ticks", "1"},
        {"--seed", "-1", "--width", "320", "--height", "240", "--cell-height", "16", "--cell-width",
         "16", "--ticks", "1"},
        {"--seed", "4294967296", "--width", "320", "--height", "240", "--cell-height", "16",
         "--cell-width", "16", "--ticks", "1"},
        {"--seed", "1", "--width", "0", "--height", "240", "--cell-height", "16", "--cell-width",
         "16", "--ticks", "1"},
        {"--seed", "1", "--width", "320", "--height", "240", "--cell-height", "0", "--cell-width",
         "16", "--ticks", "1"},
        {"--seed", "1", "--width", "320", "--height", "240", "--cell-height", "16", "--cell-width",
         "16", "--ticks", "1.5"},
        {"--seed", "1", "--width", "320", "--height", "240", "--cell-height", "16", "--cell-width",
         "16", "--ticks", "+1"},
        {"--seed", "1", "--width", "320", "--height", "240", "--cell-height", "16", "--cell-width",
         "16", "--ticks", "1", "--seed", "2"},
        {"--seed", "1", "--width", "320", "--height", "240", "--cell-height", "16", "--cell-width",
         "16", "--ticks", "1", "--fast", "1"},
        {"--seed", "1", "--width", "320", "--height", "240", "--cell-height", "16", "--cell-width",
         "16", "--ticks", "1", "--save"},
        {"--seed", "1", "--width", "2000000000", "--height", "2000000000", "--cell-height", "1",
         "--cell-width", "1", "--ticks", "1"},
    };
    for (std::vector<std::string> args : cases) {
        // An odd count means the last option lacks its value. Appending here would hand it
        // "--save" as that value and test something else, so that case stays as it is.
        if (args.size() % 2 == 0) {
            args.insert(args.end(), {"--save", save});
        }
        const ToolRun run = runTool(args);
        std::string joined;
        for (const std::string& word : args) {
            joined += word + " ";
        }
        EXPECT_EQ(run.status, 2) << joined;
        EXPECT_EQ(run.out, "") << joined;
        // This has to stop the test: with an empty text, size() - 1 wraps round to npos, which is
        // also what find returns, and the one-line check below would pass.
        ASSERT_FALSE(run.err.empty()) << joined;
        // The first line end is also the last character, so there is exactly one line and it is
        // finished.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << joined << ": " << run.err;
        EXPECT_FALSE(fs::exists(save)) << joined;
    }
}

TEST_F(SimToolTest, FilesThatDoNotLoadAreRefused) {
    const std::string save = file("out.fil");
    // The first three hold no complete value. The last two are well-formed nested lists that still
    // must not load: shape.fil has two numbers in its first list where index.fil has ten, and
    // index.fil has a 2 where its neighbours have -2.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.fil", ""},
        {"blank.fil", "  \n"},
        {"cut.fil", "{{{0,16711680,1000,1000,1,5000,1,100,1000,5000},{0,0},{-2,-2,-2,-2,-2,-2,-2"},
        {"shape.fil", "{{{0,0},{0,0},{1,1,1,1,1,1,1,1}}}"},
        {"index.fil",
         "{{{0,16711680,1000,1000,1,5000,1,100,1000,5000},{0,0},{2,-2,-2,-2,-2,-2,-2,-2}}}"},
    };
    for (const auto& [name, text] : files) {
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the tool opens it.
        std::ofstream(file(name), std::ios::binary) << text;
        std::vector<std::string> args = baseArgs();
        args.insert(args.end(), {"--load", file(name), "--save", save});
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.out, "") << name;
        EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_FALSE(fs::exists(save)) << name;
    }
    std::vector<std::string> args = baseArgs();
    args.insert(args.end(), {"--load", file("missing.fil")});
    EXPECT_EQ(runTool(args).status, 2);
}

// Returns the number after a label that starts a line, or -1 when there is none. The line end in
// front and the blank behind keep "plant" from matching inside a longer word. For "\nplant 12" the
// match is at 0 and the number starts at 0 + 5 + 2 = 7. A label on the very first line is not
// found.
int countAfter(const std::string& out, const std::string& label) {
    const size_t at = out.find("\n" + label + " ");
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + label.size() + 2));
}

TEST_F(SimToolTest, SavedWorldsLoadBackUnchangedAndAreCounted) {
    std::vector<std::string> args = baseArgs("20");
    args.insert(args.end(), {"--save", file("a.fil")});
    const ToolRun first = runTool(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");

    const std::string text = readAll(file("a.fil"));
    const WorldTextResult saved = readWorldText(text);
    ASSERT_EQ(saved.status, 0);
    ASSERT_EQ(saved.world.size(), 300u);  // 20 × 15 cells
    // Counted again from the saved file, so the printed counts are checked against the world that
    // was written.
    int plants = 0;
    int animals = 0;
    for (const Cell& cell : saved.world) {
        plants += cell.occupant.kind == plant ? 1 : 0;
        animals += cell.occupant.kind == animal ? 1 : 0;
    }
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. countAfter can't be used, as no line end precedes the first line.
    EXPECT_EQ(first.out.rfind("cells 300\n", 0), 0u) << first.out;
    EXPECT_EQ(countAfter(first.out, "plant"), plants);
    EXPECT_EQ(countAfter(first.out, "animal"), animals);
    EXPECT_EQ(countAfter(first.out, "ticks"), 20);
    EXPECT_NE(first.out.find("time per cell-tick"), std::string::npos);

    // No ticks: the loaded world is written back character for character.
    args = baseArgs("0");
    args.insert(args.end(), {"--load", file("a.fil"), "--save", file("b.fil")});
    ASSERT_EQ(runTool(args).status, 0);
    EXPECT_EQ(readAll(file("b.fil")), text);

    // Same seed, same arguments: the same world.
    args = baseArgs("20");
    args.insert(args.end(), {"--save", file("c.fil")});
    ASSERT_EQ(runTool(args).status, 0);
    EXPECT_EQ(readAll(file("c.fil")), text);

    // A loaded world goes on ticking.
    args = baseArgs("7");
    args.insert(args.end(), {"--load", file("a.fil"), "--save", file("d.fil")});
    ASSERT_EQ(runTool(args).status, 0);
    const WorldTextResult later = readWorldText(readAll(file("d.fil")));
    ASSERT_EQ(later.status, 0);
    EXPECT_EQ(later.world.size(), 300u);
    // Seven more ticks must change the text; an equal one would mean the loaded world was written
    // back without being stepped.
    EXPECT_NE(readAll(file("d.fil")), text);
}

TEST_F(SimToolTest, AnUnwritableSaveIsReported) {
    std::vector<std::string> args = baseArgs("1");
    // SetUp creates only the test's own directory, so the parent of this path doesn't exist and
    // the file can't be opened. The arguments themselves are valid, hence status 1 and not 2.
    args.insert(args.end(), {"--save", file("no-such-dir/out.fil")});
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace quillow
