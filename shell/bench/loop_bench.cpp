// Ticks per second of the running program on a virtual X display: each tick
// is one step, one full drawing, the present and one message step, as the
// main routine runs them (a fresh world after an extinction included).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "platform/testsupport/xtest.h"
#include "platform/toolkit.h"
#include "shell/drawing.h"
#include "shell/startup.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "simulation/tick.h"
#include "state/program_state.h"

namespace quillow {
namespace {

void newWorld(ProgramState& state) {
    setWindowBackground(state.toolkit, state.Window1, getSystemColor(state.toolkit, 1));
    createWorld(state.world, state.geometry.worldRect, state.geometry, state.model, state.random);
    drawWorld(state);
}

void BM_RunningProgram(benchmark::State& bench) {
    const int width = static_cast<int>(bench.range(0));
    const int height = static_cast<int>(bench.range(1));
    const int cell = static_cast<int>(bench.range(2));

    xtest::ScopedXvfb x(width, height);
    if (!x.ok) {
        bench.SkipWithError(("no Xvfb: " + x.error).c_str());
        return;
    }
    xtest::useDisplayInThisProcess(x.server);
    std::string error;
    std::unique_ptr<Backend> backend = createSdlBackend(error);
    if (backend == nullptr) {
        bench.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Toolkit toolkit(std::move(backend));
    ProgramState state(toolkit, 20261227, std::filesystem::temp_directory_path());
    state.model = makeModel();
    state.geometry.cellHeight = cell;
    state.geometry.cellWidth = cell;
    state.Window1 = createEx(toolkit, WINDOW, windowTitle, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                             windowWidth, windowHeight, 0, 0);
    ClientRect client{0, 0, 0, 0};
    int64_t extinctions = 0;
    // The ticks run inside Activate, as the program's own do: the window is
    // shown and WinMain's loop waits behind them.
    attachHandler(toolkit, state.Window1, Event::Activate,
                  [&](WindowId, Event, const EventParams&) {
                      displayWindow(toolkit, state.Window1, "fullscreen");
                      client = getClientSize(toolkit, state.Window1);
                      state.geometry.worldRect = Rect{0, 0, client.width, client.height};
                      state.geometry.lightFalloff = computeLightFalloff(client.height);
                      newWorld(state);
                      for (auto _ : bench) {
                          stepWorld(state.world, state.geometry, state.model, state.random);
                          drawWorld(state);
                          if (state.animalCount == 0) {
                              state.world.clear();
                              newWorld(state);
                              ++extinctions;
                              continue;
                          }
                          doEvents(toolkit, 0);
                      }
                      closeWindow(toolkit, state.Window1);
                  });
    WinMain(toolkit, state.Window1, 0);
    bench.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
    bench.counters["cells"] = static_cast<double>(state.world.size());
    bench.counters["extinctions"] = static_cast<double>(extinctions);
    bench.counters["client"] = client.width * 10000.0 + client.height;
}
BENCHMARK(BM_RunningProgram)
    ->ArgNames({"W", "H", "cell"})
    ->Args({1920, 1080, 8})
    ->Args({1024, 768, 16})
    ->UseRealTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
