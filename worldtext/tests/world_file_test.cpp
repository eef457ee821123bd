#include "worldtext/world_file.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillow {
namespace {

namespace fs = std::filesystem;

// Whether anything read the file since the watch began: a read raises
// IN_ACCESS, a look at its size does not.
bool wasRead(int inotify) {
    pollfd ready{inotify, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
}

// The limit pinned from both sides with sparse files of zeros: one byte over
// it is refused without a single read, the limit itself is read (and then
// holds no world).
TEST(WorldFile, TheSizeLimitRefusesALargerFileUnread) {
    std::string pattern = (fs::temp_directory_path() / "quillow-worldfile-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    const fs::path path = dir / "qw1616.fil";
    const struct {
        uint64_t size;
        WorldFileStatus status;
        bool read;
    } cases[] = {{maxWorldFileBytes + 1, WorldFileStatus::tooLarge, false},
                 {maxWorldFileBytes, WorldFileStatus::notAWorld, true}};
    for (const auto& c : cases) {
        fs::remove(path);
        { std::ofstream(path).put('\0'); }
        fs::resize_file(path, c.size);
        const int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(inotify, 0);
        ASSERT_GE(inotify_add_watch(inotify, path.c_str(), IN_ACCESS), 0);
        World world;
        EXPECT_EQ(readWorldFileStatus(path, world), c.status) << c.size;
        EXPECT_EQ(wasRead(inotify), c.read) << c.size;
        EXPECT_TRUE(world.empty());
        close(inotify);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quillow
