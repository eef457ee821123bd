// The cost of one whole frame on the SDL backend under Xvfb: every cell
// drawn as a filled rectangle (as the world drawing does each tick), then put
// on the screen. Each screen size gets its own Xvfb.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/testsupport/xtest.h"
#include "platform/toolkit.h"

namespace {

using namespace quillow;

struct Grid {
    int width;
    int height;
    int cell;
};

struct Frame {
    Toolkit& tk;
    WindowId id;
    Grid grid;
    std::vector<int32_t> colours;  // one per cell, row after row
    std::mt19937 random{12345};
};

constexpr int32_t kinds[] = {BRIGHTBLUE, BLACK, BRIGHTGREEN, BRIGHTRED};

// Returns the seconds spent drawing and presenting, for the counters.
struct Split {
    double draw = 0;
    double present = 0;
};

Split drawFrame(Frame& f) {
    const auto start = std::chrono::steady_clock::now();
    const int columns = f.grid.width / f.grid.cell;
    const int rows = f.grid.height / f.grid.cell;
    const int c = f.grid.cell;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            const int x = col * c;
            const int y = row * c;
            setPenColor(f.tk, f.id, f.colours[static_cast<size_t>(row * columns + col)]);
            drawRectangle(f.tk, f.id, 1, x, y, x + c - 1, y + c - 1);
        }
    }
    const auto drawn = std::chrono::steady_clock::now();
    updateScreen(f.tk);
    const auto shown = std::chrono::steady_clock::now();
    return Split{std::chrono::duration<double>(drawn - start).count(),
                 std::chrono::duration<double>(shown - drawn).count()};
}

// Changes `permille` thousandths of the cells, then draws and presents.
void runFrames(benchmark::State& state, Frame& f, int permille) {
    std::uniform_int_distribution<size_t> pick(0, f.colours.size() - 1);
    const size_t changes = f.colours.size() * static_cast<size_t>(permille) / 1000;
    Split total;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < changes; ++i) {
            int32_t& cell = f.colours[permille == 1000 ? i : pick(f.random)];
            cell = cell == kinds[0] ? kinds[2] : kinds[0];
        }
        state.ResumeTiming();
        const Split s = drawFrame(f);
        total.draw += s.draw;
        total.present += s.present;
    }
    state.counters["cells"] = static_cast<double>(f.colours.size());
    // Milliseconds per frame spent in each half.
    const double frames = static_cast<double>(state.iterations());
    state.counters["draw_ms"] = total.draw * 1000 / frames;
    state.counters["present_ms"] = total.present * 1000 / frames;
}

void benchmarkGrid(Frame& f) {
    const std::string size = std::to_string(f.grid.width) + "x" + std::to_string(f.grid.height) +
                             "/cells" + std::to_string(f.grid.cell);
    struct Share {
        const char* name;
        int permille;
    };
    for (Share s : {Share{"/all_changed", 1000}, Share{"/5pct_changed", 50},
                    Share{"/1pct_changed", 10}, Share{"/unchanged", 0}}) {
        benchmark::RegisterBenchmark(
            (size + s.name).c_str(),
            [&f, s](benchmark::State& st) { runFrames(st, f, s.permille); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    }
    benchmark::RunSpecifiedBenchmarks();
}

bool runOnDisplay(const Grid& grid) {
    xtest::ScopedXvfb x(grid.width, grid.height);
    if (!x.ok) {
        std::fprintf(stderr, "no Xvfb: %s\n", x.error.c_str());
        return false;
    }
    xtest::useDisplayInThisProcess(x.server);
    std::string error;
    std::unique_ptr<Backend> backend = createSdlBackend(error);
    if (backend == nullptr) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return false;
    }
    {
        Toolkit tk(std::move(backend));
        const WindowId id =
            createEx(tk, WINDOW, "Quillow bench", 0, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, 0, 0);
        attachHandler(tk, id, Event::Activate, [&](WindowId, Event, const EventParams&) {
            displayWindow(tk, id, "fullscreen");
            const ClientRect r = getClientSize(tk, id);
            Frame f{tk, id, Grid{r.width, r.height, grid.cell}, {}};
            f.colours.assign(static_cast<size_t>((r.width / grid.cell) * (r.height / grid.cell)),
                             kinds[0]);
            for (int32_t& c : f.colours) {
                c = kinds[f.random() % 4];
            }
            benchmarkGrid(f);
            closeWindow(tk, id);
        });
        WinMain(tk, id, 0);
    }
    return true;
}

}  // namespace

// Each screen size in a process of its own: SDL opens one display per
// process, and the benchmark library runs its list once per process.
bool runInChild(const Grid& grid) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const bool ok = runOnDisplay(grid);
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bool ok = runInChild(Grid{1920, 1080, 8});
    ok = runInChild(Grid{1024, 768, 16}) && ok;
    benchmark::Shutdown();
    // Without a display server to measure against this benchmark is skipped,
    // not failed, so that the benchmarks after it still run.
    if (!ok) {
        std::printf("platform_present_bench: skipped, no display to measure\n");
    }
    return 0;
}
