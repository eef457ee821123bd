// What a movie costs at 1920 x 1080 with 8 x 8 cells on the SDL backend under
// a virtual X display: a tick of the live loop with and without recording,
// and the frames per second of a playback against the live loop's ticks.
// The banners' one-second holds are skipped (every sleep goes through the
// backend): after a second of idling this machine runs slower for a while,
// which is no cost of the movie but would land on whichever ticks follow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/testsupport/xtest.h"
#include "platform/toolkit.h"
#include "replay/recorder.h"
#include "shell/main_routine.h"
#include "shell/startup.h"
#include "simulation/setup.h"
#include "state/program_state.h"

namespace quillow {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;
constexpr int32_t cellSize = 8;
constexpr int warmUpTicks = 300;

// The SDL backend with every sleep noted and skipped. Drawing reads the
// framebuffer without a call, so it is copied from the real backend after
// each call (only a call can change it).
class NoHoldBackend : public Backend {
public:
    explicit NoHoldBackend(std::unique_ptr<Backend> inner) : inner_(std::move(inner)) { sync(); }

    bool createWindow(std::string_view title, int32_t x, int32_t y, int32_t width,
                      int32_t height) override {
        const bool ok = inner_->createWindow(title, x, y, width, height);
        sync();
        return ok;
    }
    void showWindow() override {
        inner_->showWindow();
        sync();
    }
    void makeFullscreen() override {
        inner_->makeFullscreen();
        sync();
    }
    void destroyWindow() override {
        inner_->destroyWindow();
        sync();
    }
    ClientRect clientRect() override { return inner_->clientRect(); }
    bool present(const DirtyArea& dirty, bool beforeWait) override {
        const bool presented = inner_->present(dirty, beforeWait);
        sync();
        return presented;
    }
    bool pollMessage(RawMessage& message) override {
        const bool got = inner_->pollMessage(message);
        sync();
        return got;
    }
    bool waitMessage(RawMessage& message) override {
        const bool got = inner_->waitMessage(message);
        sync();
        return got;
    }
    Point pointerScreenPos() override { return inner_->pointerScreenPos(); }
    void beep(int32_t type) override { inner_->beep(type); }
    void sleep(double) override { sleeps.push_back(Clock::now()); }
    PixelRect drawText(int32_t x, int32_t y, std::string_view text, uint32_t colour,
                       const FontSpec& font) override {
        return inner_->drawText(x, y, text, colour, font);
    }

    std::vector<Clock::time_point> sleeps;

private:
    void sync() { frame_ = inner_->framebuffer(); }
    std::unique_ptr<Backend> inner_;
};

std::filesystem::path freshDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillow-replay-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Bench {
    Bench(Toolkit& toolkit, NoHoldBackend& backend)
        : backend(backend), state(toolkit, 20261227, freshDirectory()) {}
    ~Bench() {
        closeMovieFile(state);
        std::filesystem::remove_all(state.driveRoot);
    }

    // Runs inside Activate: full screen, a world, and some ticks so that the
    // world has grown into its usual mix.
    void start() {
        state.geometry.cellWidth = cellSize;
        state.geometry.cellHeight = cellSize;
        state.model = makeModel();
        setUpGeometry(state);
        beginWorld(state);
        for (int t = 0; t < warmUpTicks; ++t) {
            tick();
        }
    }

    // One pass of the program's tick loop, and the world loop's fresh world
    // after an extinction.
    void tick() {
        if (!runTick(state)) {
            beginWorld(state);
        }
    }

    NoHoldBackend& backend;
    ProgramState state;
};

void liveTick(benchmark::State& bs, Bench& bench) {
    bench.state.movieMode = movieIdle;
    for (auto _ : bs) {
        bench.tick();
    }
    bs.counters["ticks_per_s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    bs.counters["cells"] = static_cast<double>(bench.state.world.size());
}

double median(std::vector<double>& values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The recorder alone, called as the tick loop calls it until its movie ends,
// over a world that stands still meanwhile.
double recorderMeanUs(ProgramState& s) {
    s.movieMode = movieRecording;
    int64_t calls = 0;
    const auto t0 = Clock::now();
    while (s.movieMode == movieRecording) {
        recordMovieFrame(s);
        ++calls;
    }
    return microseconds(Clock::now() - t0) / static_cast<double>(calls);
}

// Blocks of ticks with and without recording take turns, so that a busy
// machine slows both alike. A recording block is a whole movie and one tick
// more, so that the repaint after "RECORDING IS DONE" counts to it. tick_us
// and live_us are the median whole ticks with and without recording (medians,
// so that the odd tick held up by the machine counts for nothing), added_pct
// what recording adds to a tick; record_us is the recorder's mean time per
// call over one more whole movie of the standing world, banners included,
// and record_pct its share of live_us.
void recordingTick(benchmark::State& bs, Bench& bench) {
    ProgramState& s = bench.state;
    constexpr int64_t block = movieLength + 1;
    std::vector<double> live;
    std::vector<double> recordingTicks;
    live.reserve(static_cast<size_t>(bs.max_iterations));
    recordingTicks.reserve(static_cast<size_t>(bs.max_iterations));
    int64_t n = 0;
    for (auto _ : bs) {
        const bool recording = (n / block) % 2 == 0;
        if (recording && n % block == 0) {
            s.movieMode = movieRecording;  // a movie that an extinction ends leaves the rest idle
        } else if (!recording && s.movieMode == movieRecording) {
            closeMovieFile(s);
            s.movieMode = movieIdle;
            s.movieFrame = 0;
        }
        ++n;
        const auto t0 = Clock::now();
        bench.tick();
        const double tickUs = microseconds(Clock::now() - t0);
        if (recording) {
            recordingTicks.push_back(tickUs);
        } else {
            live.push_back(tickUs);
        }
    }
    closeMovieFile(s);  // a movie cut short by the last iteration
    s.movieMode = movieIdle;
    s.movieFrame = 0;
    const double recordUs = recorderMeanUs(s);
    const double liveUs = median(live);
    const double tickUs = median(recordingTicks);
    bs.counters["live_us"] = liveUs;
    bs.counters["tick_us"] = tickUs;
    bs.counters["added_pct"] = liveUs > 0 ? 100.0 * (tickUs - liveUs) / liveUs : 0.0;
    bs.counters["record_us"] = recordUs;
    bs.counters["record_pct"] = liveUs > 0 ? 100.0 * recordUs / liveUs : 0.0;
}

// Turns of 600 live ticks and one whole playback of a full movie, so that a
// busy machine slows both alike. A playback's frames run from the wait after
// "MOVIE PLAYBACK" to the "MOVIE DONE" banner's hold: 600 frame steps and
// their message steps, that banner's drawing included.
void playback(benchmark::State& bs, Bench& bench) {
    ProgramState& s = bench.state;
    s.movieMode = movieRecording;
    while (s.movieMode == movieRecording) {
        bench.tick();
    }
    if (s.movieFrame != 0 || s.world.empty()) {
        bs.SkipWithError("the recording did not end");
        return;
    }
    Clock::duration frames{};
    Clock::duration live{};
    for (auto _ : bs) {
        const auto t0 = Clock::now();
        for (int t = 0; t < movieLength; ++t) {
            bench.tick();
        }
        live += Clock::now() - t0;
        const size_t sleepsBefore = bench.backend.sleeps.size();
        s.movieMode = moviePlaying;
        bench.tick();  // the tick loop's movie dispatch runs the whole playback
        const std::vector<Clock::time_point>& sleeps = bench.backend.sleeps;
        if (sleeps.size() != sleepsBefore + 3) {
            bs.SkipWithError("a playback without its three holds");
            return;
        }
        frames += sleeps[sleepsBefore + 2] - sleeps[sleepsBefore + 1];
    }
    const double shown = static_cast<double>(movieLength) * static_cast<double>(bs.iterations());
    const double framesPerS = shown / std::chrono::duration<double>(frames).count();
    const double ticksPerS = shown / std::chrono::duration<double>(live).count();
    bs.counters["frames_per_s"] = framesPerS;
    bs.counters["live_ticks_per_s"] = ticksPerS;
    bs.counters["vs_live"] = framesPerS / ticksPerS;
}

// The library runs its list once per process, so all three are registered
// and run from inside the one window's Activate.
bool runOnDisplay() {
    xtest::ScopedXvfb x(screenWidth, screenHeight);
    if (!x.ok) {
        std::fprintf(stderr, "no Xvfb: %s\n", x.error.c_str());
        return false;
    }
    xtest::useDisplayInThisProcess(x.server);
    std::string error;
    std::unique_ptr<Backend> sdl = createSdlBackend(error);
    if (sdl == nullptr) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return false;
    }
    auto owned = std::make_unique<NoHoldBackend>(std::move(sdl));
    NoHoldBackend& backend = *owned;
    Toolkit toolkit(std::move(owned));
    Bench bench(toolkit, backend);
    bench.state.Window1 = createEx(toolkit, WINDOW, windowTitle, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                   windowWidth, windowHeight, 0, 0);
    attachHandler(toolkit, bench.state.Window1, Event::Activate,
                  [&](WindowId, Event, const EventParams&) {
                      bench.start();
                      benchmark::RegisterBenchmark(
                          "liveTick", [&](benchmark::State& bs) { liveTick(bs, bench); })
                          ->MinTime(2.0)
                          ->UseRealTime()
                          ->Unit(benchmark::kMicrosecond);
                      // Four turns: two whole recordings, banners included.
                      benchmark::RegisterBenchmark(
                          "recordingTick", [&](benchmark::State& bs) { recordingTick(bs, bench); })
                          ->Iterations(4 * (movieLength + 1))
                          ->Unit(benchmark::kMicrosecond);
                      benchmark::RegisterBenchmark(
                          "playback", [&](benchmark::State& bs) { playback(bs, bench); })
                          ->Iterations(4)
                          ->Unit(benchmark::kMillisecond);
                      benchmark::RunSpecifiedBenchmarks();
                      closeWindow(toolkit, bench.state.Window1);
                  });
    WinMain(toolkit, bench.state.Window1, 0);
    return true;
}

}  // namespace
}  // namespace quillow

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool ok = quillow::runOnDisplay();
    benchmark::Shutdown();
    // Without a display server this benchmark is skipped, not failed, so that
    // the benchmarks after it still run.
    if (!ok) {
        std::printf("replay_bench: skipped, no display to measure\n");
    }
    return 0;
}
