// Saving and loading the largest default world: 1920 x 1080 at 8 x 8 cells,
// 32,400 cells.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "shell/saved_world.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

// The seed is fixed, so saving and loading are timed on the same world: 1920 / 8 = 240 columns by
// 1080 / 8 = 135 rows.
World makeLargestWorld() {
    Geometry geometry;
    geometry.cellHeight = 8;
    geometry.cellWidth = 8;
    geometry.worldRect = Rect{0, 0, 1920, 1080};
    RandomStream random(20261227);
    World world;
    createWorld(world, geometry.worldRect, geometry, makeModel(), random);
    return world;
}

struct BenchDir {
    BenchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillow-bench-XXXXXX").string();
        // mkdtemp rewrites the X characters inside pattern and returns that same buffer, so
        // pattern must be writable and live until path has copied it.
        path = mkdtemp(pattern.data());
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

void BM_SaveWorld(benchmark::State& state) {
    const World world = makeLargestWorld();
    BenchDir dir;
    const auto path = dir.path / "qw88.fil";
    for (auto _ : state) {
        // The time covers turning the world into text as well as replacing the file, which already
        // exists from the second pass on.
        if (!writeWorldFile(path, world)) state.SkipWithError("save failed");
    }
    state.counters["cells"] = static_cast<double>(world.size());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadWorld(benchmark::State& state) {
    const World world = makeLargestWorld();
    BenchDir dir;
    const auto path = dir.path / "qw88.fil";
    // Written once before the timed loop, so that only reading is measured.
    writeWorldFile(path, world);
    for (auto _ : state) {
        // Starts empty in each pass, so building and freeing the cells counts towards the time.
        World loaded;
        if (!readWorldFile(path, loaded)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.data());
    }
    state.counters["cells"] = static_cast<double>(world.size());
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
