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
#include "shell/main_routine.h"
#include "shell/startup.h"
#include "simulation/setup.h"
#include "state/program_state.h"

namespace quillow {
namespace {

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
    int64_t extinctions = 0;
    // The ticks run inside Activate, as the program's own do: the window is
    // shown and WinMain's loop waits behind them. An extinction's fresh world
    // counts to the tick that ended the old one.
    attachHandler(toolkit, state.Window1, Event::Activate,
                  [&](WindowId, Event, const EventParams&) {
                      setUpGeometry(state);
                      beginWorld(state);
                      for (auto _ : bench) {
                          if (!runTick(state)) {
                              beginWorld(state);
                              ++extinctions;
                          }
                      }
                      closeWindow(toolkit, state.Window1);
                  });
    WinMain(toolkit, state.Window1, 0);
    bench.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
    bench.counters["cells"] = static_cast<double>(state.world.size());
    bench.counters["extinctions"] = static_cast<double>(extinctions);
    bench.counters["client"] = state.clientRect.width * 10000.0 + state.clientRect.height;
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
