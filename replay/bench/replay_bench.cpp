// What a movie costs at 1920 x 1080 with 8 x 8 cells, on the headless
// backend (sleeps take no time, so the banners count only for their drawing):
// a tick of the live loop with and without recording, and the frames per
// second of a playback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <stdlib.h>

#include "platform/headless.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "simulation/creation.h"
#include "simulation/setup.h"
#include "simulation/tick.h"
#include "state/program_state.h"

namespace quillow {
namespace {

constexpr int32_t screenWidth = 1920;
constexpr int32_t screenHeight = 1080;
constexpr int32_t cellSize = 8;
constexpr int warmUpTicks = 300;

std::filesystem::path freshDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillow-replay-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

struct Bench {
    Bench()
        : toolkit(std::make_unique<HeadlessBackend>(screenWidth, screenHeight)),
          state(toolkit, 1, freshDirectory()) {
        state.Window1 =
            createEx(toolkit, WINDOW, "bench", 0, CW_USEDEFAULT, CW_USEDEFAULT, 1032, 794, 0, 0);
        displayWindow(toolkit, state.Window1, "fullscreen");
        const ClientRect client = getClientSize(toolkit, state.Window1);
        state.geometry.cellWidth = cellSize;
        state.geometry.cellHeight = cellSize;
        state.geometry.worldRect = Rect{0, 0, client.width, client.height};
        state.geometry.lightFalloff = computeLightFalloff(client.height);
        state.model = makeModel();
        newWorld();
        for (int t = 0; t < warmUpTicks; ++t) {
            tick();
        }
    }
    ~Bench() {
        closeMovieFile(state);
        std::filesystem::remove_all(state.driveRoot);
    }

    void newWorld() {
        setWindowBackground(toolkit, state.Window1, getSystemColor(toolkit, 1));
        createWorld(state.world, state.geometry.worldRect, state.geometry, state.model,
                    state.random);
        drawLiveWorld();
    }

    // The shell's drawWorld (replay does not link the shell): one pen and one
    // rectangle per cell, and the animal count.
    void drawLiveWorld() {
        int32_t animals = 0;
        const int32_t w = state.geometry.cellWidth;
        const int32_t h = state.geometry.cellHeight;
        for (const Cell& cell : state.world) {
            setPenColor(toolkit, state.Window1, cell.occupant.kind);
            drawRectangle(toolkit, state.Window1, 1, cell.position.x, cell.position.y,
                          cell.position.x + w - 1, cell.position.y + h - 1);
            animals += cell.occupant.kind == state.model.colours.animalColour ? 1 : 0;
        }
        state.animalCount = animals;
    }

    // One pass of the tick loop, as the main routine runs it.
    void tick() {
        stepWorld(state.world, state.geometry, state.model, state.random);
        drawLiveWorld();
        if (state.movieMode == movieRecording) {
            recordMovieFrame(state);
        }
        if (state.animalCount == 0) {
            state.world.clear();
            newWorld();
            return;
        }
        doEvents(toolkit, 0);
    }

    Toolkit toolkit;
    ProgramState state;
};

void liveTick(benchmark::State& bs) {
    Bench bench;
    for (auto _ : bs) {
        bench.tick();
    }
    bs.counters["ticks_per_s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    bs.counters["cells"] = static_cast<double>(bench.state.world.size());
}

// Every tick records (recording is switched on again whenever a movie is
// done, so the two banners come once in 600 ticks). The recorder's time and
// the rest of the tick are clocked apart within each tick, so that a busy
// machine slows both alike: added_pct is what recording adds to a tick.
void recordingTick(benchmark::State& bs) {
    using Clock = std::chrono::steady_clock;
    Bench bench;
    Clock::duration loop{};
    Clock::duration recording{};
    for (auto _ : bs) {
        ProgramState& s = bench.state;
        s.movieMode = movieRecording;
        const auto t0 = Clock::now();
        stepWorld(s.world, s.geometry, s.model, s.random);
        bench.drawLiveWorld();
        const auto t1 = Clock::now();
        recordMovieFrame(s);
        const auto t2 = Clock::now();
        if (s.animalCount == 0) {
            s.world.clear();
            bench.newWorld();
        } else {
            doEvents(bench.toolkit, 0);
        }
        loop += (t1 - t0) + (Clock::now() - t2);
        recording += t2 - t1;
    }
    const auto perTick = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() /
               static_cast<double>(bs.iterations());
    };
    bs.counters["loop_us"] = perTick(loop);
    bs.counters["record_us"] = perTick(recording);
    bs.counters["added_pct"] = 100.0 * perTick(recording) / perTick(loop);
}

// One whole playback (600 frame steps from a full movie) per iteration.
void playback(benchmark::State& bs) {
    Bench bench;
    bench.state.movieMode = movieRecording;
    while (bench.state.movieMode == movieRecording) {
        bench.tick();
    }
    if (bench.state.movieFrame != 0) {
        bs.SkipWithError("the recording did not end");
        return;
    }
    for (auto _ : bs) {
        bench.state.movieMode = moviePlaying;
        playMovie(bench.state);
    }
    bs.counters["frames_per_s"] =
        benchmark::Counter(movieLength, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(liveTick)->Unit(benchmark::kMicrosecond);
// Two whole recordings, banners included.
BENCHMARK(recordingTick)->Iterations(1200)->Unit(benchmark::kMicrosecond);
BENCHMARK(playback)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillow

BENCHMARK_MAIN();
