/*
 * Checks the directory lookup, the limited read and the steps of a save against real files,
 * symlinks and locks under the system's temporary directory. EnvGuard and TempDir undo their work
 * when they leave scope, so one test's variables and files do not reach the next. The save tests
 * take a temporary file through opening, filling, and naming or placing, once unnamed and once
 * named from the start. Results are judged from outside, by file contents and by the full list of
 * names in the directory, which would also show a temporary file left behind.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "platform/files/temporary_file.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;

// Sets or unsets a variable for one test and puts it back afterwards.
struct EnvGuard {
    EnvGuard(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied, because the string getenv points to may change with the setenv below.
            saved = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* name;
    std::optional<std::string> saved;
};

struct TempDir {
    TempDir() {
        // mkdtemp writes the unique characters over the X's in place, so it needs a writable
        // buffer and not a literal.
        std::string pattern = (fs::temp_directory_path() / "quillow-files-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

TEST(Files, DriveRootIsUnderAnAbsoluteXdgDataHomeAndIsCreated) {
    TempDir tmp;
    // The "data" directory does not exist yet, so the call has to create two levels. The guard is
    // declared after tmp and therefore restores the variable before the directory is removed.
    EnvGuard xdg("XDG_DATA_HOME", (tmp.path / "data").c_str());
    const fs::path root = driveRootDirectory();
    EXPECT_EQ(root, tmp.path / "data" / "quillow" / "");
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ((root / "qwfscnfg.fil").parent_path(), tmp.path / "data" / "quillow");
}

TEST(Files, DriveRootFallsBackToHomeWhenXdgIsUnsetOrRelative) {
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/data", ""}) {
        TempDir tmp;
        EnvGuard home("HOME", tmp.path.c_str());
        EnvGuard data("XDG_DATA_HOME", xdg);
        const fs::path root = driveRootDirectory();
        EXPECT_EQ(root, tmp.path / ".local" / "share" / "quillow" / "") << (xdg ? xdg : "unset");
        EXPECT_TRUE(fs::is_directory(root));
    }
}

TEST(Files, DriveRootIsReturnedEvenWhenItCannotBeCreated) {
    TempDir tmp;
    // A regular file where a directory is needed blocks the creation even for root, which
    // permission bits would not do.
    std::ofstream(tmp.path / "file") << "not a directory";
    EnvGuard xdg("XDG_DATA_HOME", (tmp.path / "file").c_str());
    const fs::path root = driveRootDirectory();
    EXPECT_EQ(root, tmp.path / "file" / "quillow" / "");
    EXPECT_FALSE(fs::exists(root));
    // An ofstream creates a missing file but not a missing directory, so this open has to fail.
    EXPECT_FALSE(std::ofstream(root / "qwfscnfg.fil").is_open());
}

TEST(Files, WithoutAUsableHomeThePasswordDatabaseGivesIt) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // An absolute XDG_DATA_HOME from the surrounding environment would win before HOME is looked
    // at.
    EnvGuard data("XDG_DATA_HOME", nullptr);
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        EnvGuard guard("HOME", home);
        EXPECT_EQ(dataDirectory(), fs::path(entry->pw_dir) / ".local" / "share")
            << (home ? home : "unset");
    }
}

TEST(Files, NoDriveRootGivesNoPathAndNothingIsOpenedOrSaved) {
    EXPECT_TRUE(driveFile({}, "qw1616.fil").empty());
    EXPECT_EQ(driveFile("/data/quillow/", "qw1616.fil"), fs::path("/data/quillow/qw1616.fil"));
    std::string text;
    EXPECT_NE(readRegularFile({}, 100, text), FileRead::read);
    EXPECT_LT(openRegularFile({}, O_WRONLY | O_CREAT), 0);
    EXPECT_FALSE(replaceFile({}, "text"));
    EXPECT_FALSE(createNewFile({}, "text"));
}

// A file may hold more than its size said when it was opened (it grew, or
// it is a /proc file, whose size reads 0): the limit holds all the same.
TEST(Files, AFileThatGrowsPastTheLimitWhileReadIsRefused) {
    std::string text;
    // The reported size of 0 passes the first check, so tooLarge can only come from the one inside
    // the read loop.
    EXPECT_EQ(readRegularFile("/proc/self/status", 64, text), FileRead::tooLarge);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(readRegularFile("/proc/self/status", 1 << 20, text), FileRead::read);
    EXPECT_NE(text.find("Pid:"), std::string::npos);
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The set makes comparisons independent of directory order, and hidden names are included, so
// temporary files count too.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The steps of a save, with a file that has no name until it is written
// (unnamed) and with one named from the start.
class SaveSteps : public ::testing::TestWithParam<bool> {
protected:
    // GoogleTest builds a new fixture for each test and parameter, so every run starts in an empty
    // directory.
    TempDir dir;
    const std::string name = "qw1616.fil";
};

// Another save that clears leftovers while this one is under way leaves its
// file alone; once its saver is gone (a kill), the file is a leftover.
TEST_P(SaveSteps, ASaveUnderWayHoldsItsFileLockedAgainstLeftoverClearing) {
    TemporaryFile temp;
    ASSERT_TRUE(openTemporaryFile(dir.path, name, GetParam(), temp));
    // For the unnamed case this needs a temporary directory on a file system that supports
    // O_TMPFILE.
    EXPECT_EQ(temp.path.empty(), GetParam()) << "an unnamed file has no name yet";
    ASSERT_TRUE(fillTemporaryFile(temp, "a world", 0640));
    ASSERT_TRUE(nameTemporaryFile(temp, dir.path, name));
    ASSERT_TRUE(temp.path.starts_with((dir.path / temporaryFilePrefix(name)).string()));

    // A flock lock belongs to the open file, not to the process, so a second open of the same name
    // can play another save here.
    const int other = open(temp.path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // LOCK_NB turns the conflict into an immediate EWOULDBLOCK; without it the test would wait on
    // its own lock.
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(other);
    removeLeftovers(dir.path, name);
    EXPECT_EQ(contentOf(temp.path), "a world");

    close(temp.fd);  // as a kill would: the name stays, the lock goes
    removeLeftovers(dir.path, name);
    EXPECT_TRUE(namesIn(dir.path).empty());
}

TEST_P(SaveSteps, PlacingNeverReplacesWhatStandsThere) {
    std::ofstream(dir.path / "taken") << "mine";
    fs::create_symlink(dir.path / "absent", dir.path / "dangling");
    for (const char* target : {"taken", "dangling", "free"}) {
        TemporaryFile temp;
        ASSERT_TRUE(openTemporaryFile(dir.path, name, GetParam(), temp));
        ASSERT_TRUE(fillTemporaryFile(temp, "new", 0644));
        // Wrapping "free" in a std::string compares the text; two char pointers would compare
        // addresses. Only the free name may succeed.
        EXPECT_EQ(placeWithoutReplacing(temp, dir.path / target), target == std::string("free"))
            << target;
        // Runs after success and failure alike: it clears what is left of the temporary file but
        // must not take away a file just placed at "free", as the checks below confirm.
        discardTemporaryFile(temp);
    }
    EXPECT_EQ(contentOf(dir.path / "taken"), "mine");
    EXPECT_TRUE(fs::is_symlink(dir.path / "dangling"));
    // A write through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir.path / "absent"));
    EXPECT_EQ(contentOf(dir.path / "free"), "new");
    EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"dangling", "free", "taken"}));
}

// Bool() supplies false and true, so each TEST_P runs twice, with "named" or "unnamed" at the end
// of its test name.
INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, SaveSteps, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "unnamed" : "named"; });

TEST(Files, ANewFileIsNeverMadeOverAnything) {
    TempDir dir;
    std::ofstream(dir.path / "taken") << "mine";
    fs::create_symlink(dir.path / "absent", dir.path / "dangling");
    fs::create_directory(dir.path / "folder");
    for (const char* target : {"taken", "dangling", "folder"}) {
        EXPECT_FALSE(createNewFile(dir.path / target, "new")) << target;
    }
    EXPECT_EQ(contentOf(dir.path / "taken"), "mine");
    EXPECT_FALSE(fs::exists(dir.path / "absent"));
    // A file put inside the folder, instead of being refused, would show here.
    EXPECT_TRUE(fs::is_empty(dir.path / "folder"));
    // The same call succeeds on a free name in the same directory, so the refusals above came from
    // what stood at those paths.
    EXPECT_TRUE(createNewFile(dir.path / "free", "new"));
    EXPECT_EQ(contentOf(dir.path / "free"), "new");
    EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"dangling", "folder", "free", "taken"}));
}

}  // namespace
}  // namespace quillow
