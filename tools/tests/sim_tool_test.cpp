/*
 * Checks the tool at two levels: most tests call runSimTool inside this process with string
 * streams, and one starts the built program, named by QUILLOW_SIM, to see how it meets a real
 * standard output and SIGPIPE. The fixture gives each test its own directory, where input files
 * are made and saves are looked for. baseArgs supplies a complete, valid command line, and tests
 * append words to it, so what they append decides the outcome. Error output is held to a fixed
 * form: one line, ended by a single line end.
 */
#include "tools/sim_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "worldtext/world_file.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// The views in args point into words, which outlives the call.
ToolRun runTool(const std::vector<std::string>& words) {
    const std::vector<std::string_view> args(words.begin(), words.end());
    std::ostringstream out;
    std::ostringstream err;
    const int status = runSimTool(args, out, err);
    return ToolRun{status, out.str(), err.str()};
}

// Labels a failed expectation with the command line that caused it.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += word + " ";
    }
    return text;
}

// Binary mode keeps the bytes as they are for exact comparison. A file that can't be opened gives
// an empty string, not an error.
std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A fresh directory per test, so tests may run side by side.
class SimToolTest : public ::testing::Test {
protected:
    // The process id keeps apart test programs running at the same time, and the test name keeps
    // apart tests within one. Process ids are reused, so an old directory is removed first: a
    // leftover out.fil would break the checks that nothing was saved.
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

// Gives 320 / 16 by 240 / 16, or 20 x 15 = 300 cells. The count of words is even, so appended
// pairs still line up as name and value.
std::vector<std::string> baseArgs(const std::string& ticks = "5") {
    return {"--seed",        "3",  "--width",      "320", "--height", "240",
            "--cell-height", "16", "--cell-width", "16",  "--ticks",  ticks};
}

TEST_F(SimToolTest, BadArgumentsGiveOneLineAndStatusTwoAndWriteNothing) {
    const std::string save = file("out.fil");
    // Most lists carry one fault in an otherwise complete line; 4294967296, for example, is one
    // more than the largest seed. The last list keeps every option within its own range and fails
    // only on the product, 2000000000 x 2000000000 cells against a limit of 16777216.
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
        // Complete pairs get a --save, so the check below that no file appeared has something to
        // catch. The one list of odd length ends in a bare --save; adding words there would give
        // it a value and change the fault under test.
        if (args.size() % 2 == 0) {
            args.insert(args.end(), {"--save", save});
        }
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 2) << joined(args);
        EXPECT_EQ(run.out, "") << joined(args);
        // Has to stop the test on an empty string: find would then return npos and size() - 1
        // would wrap to the same value, so the one-line check below would pass.
        ASSERT_FALSE(run.err.empty()) << joined(args);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << joined(args) << ": " << run.err;
        EXPECT_FALSE(fs::exists(save)) << joined(args);
    }
}

TEST_F(SimToolTest, FilesThatDoNotLoadAreRefused) {
    const std::string save = file("out.fil");
    // Besides the empty and blank files: cut.fil stops after seven of the eight neighbour entries,
    // shape.fil has two numbers in a list that takes ten, and index.fil names neighbour 2 in a
    // world of one cell, where 1 is the highest index.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.fil", ""},
        {"blank.fil", "  \n"},
        {"cut.fil", "{{{0,16711680,1000,1000,1,5000,1,100,1000,5000},{0,0},{-2,-2,-2,-2,-2,-2,-2"},
        {"shape.fil", "{{{0,0},{0,0},{1,1,1,1,1,1,1,1}}}"},
        {"index.fil",
         "{{{0,16711680,1000,1000,1,5000,1,100,1000,5000},{0,0},{2,-2,-2,-2,-2,-2,-2,-2}}}"},
    };
    for (const auto& [name, text] : files) {
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before the tool reads it.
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

// The label is sought right after a line end, so it can't match in the middle of a line, and the
// report's first line can't be found this way. In "\nplant 12" the match is at 0 and 0 + 5 + 2 = 7
// is where the number starts; stoi stops at the next line end. Gives -1 when the label is absent.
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
    // Parsed directly, not through the tool, so the report's counts are compared with a separate
    // count of the saved cells.
    const WorldTextResult saved = readWorldText(text);
    ASSERT_EQ(saved.status, 0);
    ASSERT_EQ(saved.world.size(), 300u);  // 20 × 15 cells
    int plants = 0;
    int animals = 0;
    for (const Cell& cell : saved.world) {
        plants += cell.occupant.kind == plant ? 1 : 0;
        animals += cell.occupant.kind == animal ? 1 : 0;
    }
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // report begins with this text. The same form is used for the prefixes in the tests below.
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
    // An unchanged text would mean that the loaded world was written back without being stepped.
    EXPECT_NE(readAll(file("d.fil")), text);
}

TEST_F(SimToolTest, AnUnwritableSaveIsReported) {
    std::vector<std::string> args = baseArgs("1");
    // A missing parent directory makes the write fail whatever the user's rights, where a
    // read-only directory would not stop root.
    args.insert(args.end(), {"--save", file("no-such-dir/out.fil")});
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos);
}

TEST_F(SimToolTest, HelpPrintsTheUsageWhereverItStands) {
    const std::string save = file("out.fil");
    std::vector<std::string> after = baseArgs();
    after.insert(after.end(), {"--save", save, "--help"});
    // --help stands after a complete line, after an unknown option, where a value is due, and
    // before an option without one. The complete line also asks for a save, which the last check
    // of this test shows was not made.
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, after, {"--fast", "--help"}, {"--seed", "--help"}, {"--help", "--width"},
    };
    for (const std::vector<std::string>& args : cases) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 0) << joined(args);
        EXPECT_EQ(run.err, "") << joined(args);
        EXPECT_EQ(run.out.rfind("usage: quillow-sim --seed S", 0), 0u) << run.out;
        for (const char* entry :
             {"--seed S ", "--width W ", "--height H ", "--cell-height CH ", "--cell-width CW ",
              "--ticks K ", "--load FILE ", "--save FILE ", "--help ", "0  done", "1  ", "2  "}) {
            // The leading line end and two spaces tie each entry to a line of its own; the
            // synopsis also holds "--seed S " but can't satisfy this.
            EXPECT_NE(run.out.find(std::string("\n  ") + entry), std::string::npos) << entry;
        }
    }
    EXPECT_FALSE(fs::exists(save));
}

TEST_F(SimToolTest, UnknownOptionsAreNamedAndKnownOnesWantTheirValue) {
    // The added words follow a complete, valid line, and the parser reads from left to right, so
    // the error can come only from the tail.
    const auto withBase = [](std::vector<std::string> tail) {
        std::vector<std::string> args = baseArgs();
        args.insert(args.end(), tail.begin(), tail.end());
        return args;
    };
    // A lone "--x" is both unknown and short of a value, and has to be reported as unknown;
    // "--seed" and "--load" in the same place are known and get the other message.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--x"}, "quillow-sim: unknown option '--x'; usage: "},
        {{"--x", "1"}, "quillow-sim: unknown option '--x'; usage: "},
        {withBase({"--fast"}), "quillow-sim: unknown option '--fast'; usage: "},
        {withBase({"--fast", "1"}), "quillow-sim: unknown option '--fast'; usage: "},
        {{"seed", "1"}, "quillow-sim: unknown option 'seed'; usage: "},
        {{"--seed"}, "quillow-sim: --seed needs a value; usage: "},
        {withBase({"--load"}), "quillow-sim: --load needs a value; usage: "},
    };
    for (const auto& [args, message] : cases) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 2) << joined(args);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(message, 0), 0u) << joined(args) << ": " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

// Fails every write, or takes the writes and fails only the flush, as a
// buffered stdout on a full disk does.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(bool failWrites) : failWrites_(failWrites) {}

protected:
    // The buffer sets up no put area, so nothing is held back: single characters come here and
    // longer runs go to xsputn. Returning eof here, or a short count there, makes the stream go
    // bad.
    int_type overflow(int_type c) override { return failWrites_ ? traits_type::eof() : c; }
    std::streamsize xsputn(const char*, std::streamsize count) override {
        return failWrites_ ? 0 : count;
    }
    // A result of -1 makes flush mark the stream bad. When writes are accepted this is the only
    // failure, so it shows only if the tool flushes and checks afterwards.
    int sync() override { return -1; }

private:
    bool failWrites_;
};

TEST_F(SimToolTest, AReportThatCannotBeWrittenFailsWithOneLine) {
    for (const bool failWrites : {true, false}) {
        // Covers both paths that end in finishReport, the report and the usage text, under each
        // kind of failure.
        for (const std::vector<std::string>& words :
             {baseArgs(), std::vector<std::string>{"--help"}}) {
            FailingBuffer buffer(failWrites);
            std::ostream out(&buffer);
            std::ostringstream err;
            const std::vector<std::string_view> args(words.begin(), words.end());
            EXPECT_EQ(runSimTool(args, out, err), 1) << failWrites << " " << joined(words);
            // Only the start is compared, because this buffer doesn't set errno and the message
            // needn't give a reason.
            EXPECT_EQ(err.str().rfind("quillow-sim: cannot write the report", 0), 0u) << err.str();
            EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << err.str();
        }
    }
}

// The built tool with its standard output on the given descriptor (or a
// path), SIGPIPE at its default as a shell would leave it.
struct ChildRun {
    bool exited = false;
    // The exit code if exited is true, otherwise the number of the signal that ended the child. It
    // stays -1 when the child could not be started.
    int status = -1;
    std::string err;
};

// A stdoutFd of 0 or more takes precedence and stdoutPath is then ignored. The child's error
// output goes to a file, which is read after the child has ended, so the child can't block on a
// pipe that nobody empties.
ChildRun runBuiltTool(const std::string& stdoutPath, int stdoutFd, const fs::path& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored in a spawned program. Without this reset, a test run started
    // with SIGPIPE ignored would pass even if the tool didn't deal with the signal itself.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The signal set above has no effect without this flag.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words = baseArgs("1");
    words.insert(words.begin(), QUILLOW_SIM);
    // Holds pointers into words, so words must not change once the loop has run; that is why the
    // program name is inserted before it.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ChildRun run;
    if (posix_spawn(&pid, QUILLOW_SIM, &actions, &attributes, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exited = WIFEXITED(status);
        // WEXITSTATUS has a meaning only after a normal exit, hence the choice between the two
        // macros.
        run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
        run.err = readAll(errPath);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return run;
}

TEST_F(SimToolTest, TheBuiltToolFailsOnAFullOrClosedStandardOutput) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Each write to /dev/full fails for lack of space. The full message is compared below, so this
    // also shows that errno survives from the failed write to the printed reason.
    const ChildRun full = runBuiltTool("/dev/full", -1, file("full.err"));
    EXPECT_TRUE(full.exited) << "ended by signal " << full.status;
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "quillow-sim: cannot write the report: No space left on device\n");

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Must come before the child is started: the child would otherwise inherit the read end, and
    // the short report would fit in the pipe's buffer without an error.
    close(ends[0]);  // no reader
    const ChildRun closed = runBuiltTool("", ends[1], file("pipe.err"));
    close(ends[1]);
    // False here would mean that SIGPIPE ended the child before it could report the failure.
    EXPECT_TRUE(closed.exited) << "ended by signal " << closed.status;
    EXPECT_EQ(closed.status, 1);
    EXPECT_EQ(closed.err.rfind("quillow-sim: cannot write the report", 0), 0u) << closed.err;
}

// Sparse files on either side of the limit: the larger is refused by its
// size; the one at the limit is read, and its NUL bytes are no world.
TEST_F(SimToolTest, LoadFailuresSayWhy) {
    fs::create_directory(file("dir.fil"));
    const std::string over = file("over.fil");
    const std::string at = file("at.fil");
    // resize_file needs a file that exists, so each one is first created empty.
    std::ofstream(over, std::ios::binary).close();
    fs::resize_file(over, maxWorldFileBytes + 1);
    std::ofstream(at, std::ios::binary).close();
    fs::resize_file(at, maxWorldFileBytes);
    const auto cannotRead = [](const std::string& path, const std::string& why) {
        return "quillow-sim: cannot read '" + path + "': " + why + "\n";
    };
    // The limit is spelled out as 134217728, which is 128 x 1024 x 1024, so a change to
    // maxWorldFileBytes shows up here as a changed message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {file("missing.fil"), cannotRead(file("missing.fil"), "no such file")},
        {file("dir.fil"), cannotRead(file("dir.fil"), "it is not a regular file")},
        {over,
         cannotRead(over, "it is larger than 134217728 bytes, the most a saved world may be")},
        {at, "quillow-sim: '" + at + "' does not hold a world (malformed or of the wrong shape)\n"},
    };
    for (const auto& [path, message] : cases) {
        std::vector<std::string> args = baseArgs();
        args.insert(args.end(), {"--load", path});
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 2) << path;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, message);
    }
}

}  // namespace
}  // namespace quillow
