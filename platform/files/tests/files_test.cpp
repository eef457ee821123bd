#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/files.h"

namespace quillow {
namespace {

namespace fs = std::filesystem;

// Sets or unsets a variable for one test and puts it back afterwards.
struct EnvGuard {
    EnvGuard(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name)) {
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
    const char* name;
    std::optional<std::string> saved;
};

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quillow-files-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

TEST(Files, DriveRootIsUnderAnAbsoluteXdgDataHomeAndIsCreated) {
    TempDir tmp;
    EnvGuard xdg("XDG_DATA_HOME", (tmp.path / "data").c_str());
    const fs::path root = driveRootDirectory();
    EXPECT_EQ(root, tmp.path / "data" / "quillow" / "");
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ((root / "qwfscnfg.fil").parent_path(), tmp.path / "data" / "quillow");
}

TEST(Files, DriveRootFallsBackToHomeWhenXdgIsUnsetOrRelative) {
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
    std::ofstream(tmp.path / "file") << "not a directory";
    EnvGuard xdg("XDG_DATA_HOME", (tmp.path / "file").c_str());
    const fs::path root = driveRootDirectory();
    EXPECT_EQ(root, tmp.path / "file" / "quillow" / "");
    EXPECT_FALSE(fs::exists(root));
    EXPECT_FALSE(std::ofstream(root / "qwfscnfg.fil").is_open());
}

}  // namespace
}  // namespace quillow
