// Writing and reading the text of a full-screen world at the smallest cells:
// 1920 x 1080 pixels at 8 x 8, 32,400 cells, about 3.3 to 3.4 MB of text.
#include <benchmark/benchmark.h>

#include <string>

#include "simulation/creation.h"
#include "simulation/setup.h"
#include "simulation/tick.h"
#include "worldtext/world_text.h"

namespace quillow {
namespace {

// A world as creation makes it (ticks 0, 3.36 MB of text), or grown for
// some hundred ticks, so that plants, animals and detritus with drifted
// traits and larger numbers mix as they do in a saved world.
World benchWorld(int ticks) {
    const Model model = makeModel();
    Geometry geometry = makeGeometry(1920, 1080, 8, 8);
    RandomStream random(1);
    World world;
    createWorld(world, geometry.worldRect, geometry, model, random);
    for (int tick = 0; tick < ticks; ++tick) {
        stepWorld(world, geometry, model, random);
    }
    return world;
}

void BM_WorldToText(benchmark::State& state) {
    const World world = benchWorld(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = worldToText(world);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["cells"] = static_cast<double>(world.size());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WorldToText)->ArgName("ticks")->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_ReadWorldText(benchmark::State& state) {
    const std::string text = worldToText(benchWorld(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        WorldTextResult read = readWorldText(text);
        if (read.status != 0) {
            state.SkipWithError("the world text did not read back");
            break;
        }
        benchmark::DoNotOptimize(read.world.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadWorldText)->ArgName("ticks")->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
