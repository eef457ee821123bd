// A fixed run reduced to one number: any change in the rules or in the order
// of the random draws changes it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/creation.h"
#include "simulation/setup.h"
#include "simulation/tick.h"
#include "tools/sim_tool.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

// 64-bit FNV-1a: each byte is XORed in before the multiplication, and the product wraps modulo
// 2^64. An empty text returns the starting constant.
uint64_t fnv1a64(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Without the cast, a negative char would be sign-extended and flip the upper 56 bits too,
        // so the hash would depend on whether char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Both tests compare with this number, and it is taken over the saved text, so a change in the
// text format alters it as well.
constexpr uint64_t goldenHash =
    0x1e24de2eb769c209ull;  // seed 1, 1024 × 768, 16 × 16 cells, 200 ticks

TEST(GoldenTest, TwoHundredTicksFromSeedOne) {
    const Model model = makeModel();
    Geometry geometry = makeGeometry(1024, 768, 16, 16);
    RandomStream random(1);
    World world;
    // Creation and ticks draw from the same stream, so one extra draw here shifts every draw in
    // the ticks below.
    createWorld(world, geometry.worldRect, geometry, model, random);
    for (int tick = 0; tick < 200; ++tick) {
        stepWorld(world, geometry, model, random);
    }
    EXPECT_EQ(fnv1a64(worldToText(world)), goldenHash);
}

TEST(GoldenTest, TheToolSavesTheSameWorld) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("quillow-golden-" + std::to_string(getpid()) + ".fil");
    // The last view points into path's own buffer, so path must stay alive and unchanged until the
    // tool has run.
    const std::vector<std::string_view> args = {
        "--seed",       "1",  "--width", "1024", "--height", "768",       "--cell-height", "16",
        "--cell-width", "16", "--ticks", "200",  "--save",   path.c_str()};
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runSimTool(args, out, err), 0) << err.str();
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    EXPECT_EQ(fnv1a64(text), goldenHash);
}

}  // namespace
}  // namespace quillow
