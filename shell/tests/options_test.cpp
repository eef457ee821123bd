/*
 * Checks how the start-up options come from two sources, the first command-line word and the
 * configuration file qwfscnfg.fil. Each test makes its own temporary directory, puts a file there
 * or leaves it out, calls readStartupOptions on that directory and compares the fields it returns.
 * The cases fix the precedence: a size named in the word beats the file, the file beats the 16 x
 * 16 default, and whether the saved world is kept depends on the word alone. The default file's
 * bytes are pinned as well, since a first start writes them to disk.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <optional>

#include "shell/tests/temp_dir.h"

namespace quillow {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(DefaultConfig, IsTheNineLinesWithCrLf) {
    const std::string expected =
        "--/tiny\r\n--/mini\r\n/small\r\n--/medium\r\n--/large\r\n"
        "This is the configuration file for the Quillow FS (fullscreen) program.\r\n"
        "To use:\tcomment out what is not wanted and remove\r\n"
        "\t\tcomment from the option that is wanted.\r\n"
        "End configuration file\r\n";
    // Checks the literal itself, so a slip in the expected text stops the test here rather than
    // looking like a wrong default file.
    ASSERT_EQ(expected.size(), 238u);
    EXPECT_EQ(defaultConfigText(), expected);

    // The copy on disk must hold the same bytes as the string, with the CR LF line ends unchanged.
    TempDir dir;
    writeDefaultConfig(dir.path / "qwfscnfg.fil");
    EXPECT_EQ(readFile(dir.path / "qwfscnfg.fil"), expected);
}

// Even "tiny", which settles the size without the file, must leave a default file behind. The
// option values are compared only for the run without a word, because the other two words change
// some of them.
TEST(StartupOptions, MissingFileIsCreatedFirstWhateverTheWord) {
    for (const char* word : {"", "tiny", "start"}) {
        TempDir dir;
        const StartupOptions options = readStartupOptions(dir.path, *word != '\0', word);
        EXPECT_EQ(readFile(dir.path / "qwfscnfg.fil"), defaultConfigText()) << word;
        if (*word == '\0') {
            EXPECT_EQ(options.keepWorld, 1);
            EXPECT_EQ(options.cellHeight, 16);
            EXPECT_EQ(options.cellWidth, 16);
            EXPECT_TRUE(options.configRead);
        }
    }
}

TEST(StartupOptions, ExistingFileIsNeverRewritten) {
    TempDir dir;
    writeFile(dir.path / "qwfscnfg.fil", "");
    // An empty file counts as read although it chooses nothing: configRead is true and the size
    // stays 16 x 16.
    const StartupOptions options = readStartupOptions(dir.path, false, "");
    EXPECT_EQ(readFile(dir.path / "qwfscnfg.fil"), "");
    EXPECT_EQ(options.cellHeight, 16);
    EXPECT_EQ(options.cellWidth, 16);
    EXPECT_TRUE(options.configRead);
}

TEST(StartupOptions, UnusableDriveRootFallsBackSilently) {
    TempDir dir;
    // The directory does not exist, so the file can be neither read nor created. The word still
    // takes effect, giving keepWorld 0, while the size falls back to the default.
    const StartupOptions options = readStartupOptions(dir.path / "missing", true, "start");
    EXPECT_EQ(options.keepWorld, 0);
    EXPECT_EQ(options.cellHeight, 16);
    EXPECT_EQ(options.cellWidth, 16);
    EXPECT_FALSE(options.configRead);
}

// One command line and the options it must give. A word containing "start" in any letter case
// gives keepWorld 0, wherever it stands: "Restart" and "continuestart" both do.
struct WordCase {
    std::optional<std::string> firstWord;  // nullopt: no word on the command line
    int32_t keepWorld;
    int32_t cellHeight;
    int32_t cellWidth;
    // False when the word named a size. For "medium" this is the only sign that the word decided,
    // as the file gives 16 x 8 too.
    bool configRead;
};

// The configuration file of every case chooses 16 x 8, so a size other than
// that shows the word decided.
TEST(StartupOptions, FirstWordAgainstConfigurationFile) {
    const WordCase cases[] = {
        {std::nullopt, 1, 16, 8, true},     {"", 1, 16, 8, true},
        {"START", 0, 16, 8, true},          {"Restart", 0, 16, 8, true},
        {"startover", 0, 16, 8, true},      {"continue", 1, 16, 8, true},
        {"startcontinue", 0, 16, 8, true},  {"continuestart", 0, 16, 8, true},
        {"whatever", 1, 16, 8, true},       {"TINY", 1, 32, 32, false},
        {"starttiny", 0, 32, 32, false},    {"largetiny", 1, 32, 32, false},
        {"continuemini", 1, 32, 16, false}, {"/small", 1, 16, 16, false},
        {"smaller", 1, 16, 16, false},      {"medium", 1, 16, 8, false},
        {"Large", 1, 8, 8, false},          {"my tiny world", 1, 32, 32, false},
    };
    for (const WordCase& c : cases) {
        TempDir dir;
        writeFile(dir.path / "qwfscnfg.fil", "--/tiny\r\n/medium\r\n/large\r\n");
        const std::string word = c.firstWord.value_or("");
        // A missing word and an empty one are passed differently, through the flag, yet both must
        // leave the decision to the file.
        const StartupOptions options = readStartupOptions(dir.path, c.firstWord.has_value(), word);
        const std::string label = c.firstWord ? "word '" + word + "'" : "no word";
        EXPECT_EQ(options.keepWorld, c.keepWorld) << label;
        EXPECT_EQ(options.cellHeight, c.cellHeight) << label;
        EXPECT_EQ(options.cellWidth, c.cellWidth) << label;
        EXPECT_EQ(options.configRead, c.configRead) << label;
    }
}

// One file content and the cell size it must give when there is no command-line word.
struct FileCase {
    const char* name;
    std::string bytes;
    int32_t cellHeight;
    int32_t cellWidth;
};

// Lines are tried from the top, and the first uncommented one holding an option decides: "/medium"
// before "/tiny" gives 16 x 8. Within one line the position does not count, so "/large /tiny"
// gives 32 x 32.
TEST(StartupOptions, ConfigurationFileLines) {
    const FileCase cases[] = {
        {"default file", defaultConfigText(), 16, 16},
        {"comment wins over an option on its line", "/small --/\r\n", 16, 16},
        {"comment anywhere switches a line off", "x--/large\n/tiny\n", 32, 32},
        {"case-sensitive", "/Tiny\r\n/TINY\r\n/Large\r\n", 16, 16},
        {"longer word holding an option", "/miniature\r\n", 32, 16},
        {"free text around the option", "I like /large cells\r\n", 8, 8},
        {"first choosing line decides", "/medium\r\n/tiny\r\n", 16, 8},
        {"table order within a line", "/large /tiny\n", 32, 32},
        {"text after the last default line still counts", "End configuration file\r\n/large\r\n", 8,
         8},
        {"LF line ends", "--/tiny\n--/mini\n--/small\n/medium\n", 16, 8},
        {"last line without a line feed", "--/tiny\r\n/large", 8, 8},
        {"carriage return inside a word is dropped", "/la\rrge\r\n", 8, 8},
        {"Ctrl-Z ends the file", "--/tiny\r\n\x1a/large\r\n", 16, 16},
        {"no choosing line", "nothing here\r\n--/large\r\n", 16, 16},
        {"empty file", "", 16, 16},
        {"long line", std::string(100000, 'x') + "/mini\n", 32, 16},
    };
    for (const FileCase& c : cases) {
        TempDir dir;
        writeFile(dir.path / "qwfscnfg.fil", c.bytes);
        const StartupOptions options = readStartupOptions(dir.path, false, "");
        EXPECT_EQ(options.cellHeight, c.cellHeight) << c.name;
        EXPECT_EQ(options.cellWidth, c.cellWidth) << c.name;
        // Nothing in the file can turn keepWorld off.
        EXPECT_EQ(options.keepWorld, 1) << c.name;
    }
}

}  // namespace
}  // namespace quillow
