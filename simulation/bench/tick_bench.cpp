// ns per cell-tick of stepWorld in steady state, after a few hundred ticks.
#include <benchmark/benchmark.h>

#include "simulation/creation.h"
#include "simulation/setup.h"
#include "simulation/tick.h"

namespace quillow {
namespace {

constexpr int warmUpTicks = 300;

void stepWorldSteadyState(benchmark::State& state) {
    const auto W = static_cast<int32_t>(state.range(0));
    const auto H = static_cast<int32_t>(state.range(1));
    const auto cell = static_cast<int32_t>(state.range(2));
    const Model model = makeModel();
    Geometry geometry = makeGeometry(W, H, cell, cell);
    RandomStream random(1);
    World world;
    createWorld(world, geometry.worldRect, geometry, model, random);
    for (int tick = 0; tick < warmUpTicks; ++tick) {
        stepWorld(world, geometry, model, random);
    }
    for (auto _ : state) {
        stepWorld(world, geometry, model, random);
        benchmark::ClobberMemory();
    }
    // Seconds per cell-tick, printed with an SI prefix (30n is 30 ns).
    state.counters["per_cell_tick"] = benchmark::Counter(
        static_cast<double>(world.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cells"] = static_cast<double>(world.size());
}

BENCHMARK(stepWorldSteadyState)
    ->Args({1920, 1080, 8})
    ->Args({1024, 768, 16})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
