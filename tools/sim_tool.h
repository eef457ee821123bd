// quillow-sim: a headless run of the world for tests and benchmarks.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace quillow {

struct SimOptions {
    uint32_t seed = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t cellHeight = 0;
    int32_t cellWidth = 0;
    int64_t ticks = 0;
    std::optional<std::string> loadPath;
    std::optional<std::string> savePath;
};

struct SimArguments {
    bool ok = false;
    bool help = false;  // --help was among the words; options are left unset
    std::string error;  // one line, without the line end, when not ok
    SimOptions options;
};

// The largest world the tool makes: 16 Mi cells, about 1.3 GB.
constexpr int64_t maxSimCells = int64_t{1} << 24;

// Reads the arguments after the program name.
SimArguments parseSimArguments(std::span<const std::string_view> args);

// Runs the tool: creates or loads the world, steps it, saves it when asked,
// and prints the counts of each kind and the timings on out, which it
// flushes; with --help it prints the usage on out instead. Returns the exit
// status: 0 done, 2 bad arguments or a file that does not load (one line on
// err, nothing written), 1 the save could not be written (the old file, if
// any, is left as it was) or out failed (one line on err).
int runSimTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace quillow
