/*
 * Turns a list of command-line words into a windowless run of the world and a short text report.
 * parseSimArguments checks the words first, so no world is made or loaded from a bad command line;
 * runSimTool then creates or loads one World, steps it in place, saves it if asked and prints. The
 * order counts: the save comes before the report, so a failed save leaves the output stream
 * untouched. One RandomStream serves both creation and stepping. finishReport ends both the report
 * and the usage text, and decides between status 0 and 1.
 */
#include "tools/sim_tool.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "simulation/creation.h"
#include "simulation/model.h"
#include "simulation/random.h"
#include "simulation/setup.h"
#include "simulation/tick.h"
#include "worldtext/world_file.h"

namespace quillow {

namespace {

// Holds no line end, because argument errors append it to their message and must stay one line;
// runSimTool adds the only line end.
constexpr std::string_view synopsis =
    "usage: quillow-sim --seed S --width W --height H --cell-height CH --cell-width CW --ticks K "
    "[--load FILE] [--save FILE]";

// The two size limits are spliced in from their constants and follow them. The ranges in the
// option lines are plain text, so a change to the table in parseSimArguments has to be repeated
// here.
std::string usageText() {
    return std::string(synopsis) +
           "\n"
           "       quillow-sim --help\n"
           "Steps a world without a window and prints the count of each kind and the timings.\n"
           "  --seed S          the seed of the random stream, 0 to 4294967295\n"
           "  --width W         the screen's width in pixels, at least 1\n"
           "  --height H        the screen's height in pixels, at least 1\n"
           "  --cell-height CH  the cell height in pixels, at least 1\n"
           "  --cell-width CW   the cell width in pixels, at least 1\n"
           "  --ticks K         the ticks to step, 0 or more\n"
           "  --load FILE       start from a saved world instead of a fresh one\n"
           "  --save FILE       save the world at the end as the program does, all or nothing\n"
           "  --help            print this and exit, whatever else is given\n"
           "Each option is given once; all but --load and --save are needed. A fresh world\n"
           "has (W / CW) x (H / CH) cells, at most " +
           std::to_string(maxSimCells) + "; a saved world's file is at\nmost " +
           std::to_string(maxWorldFileBytes) +
           " bytes.\n"
           "Exit status:\n"
           "  0  done\n"
           "  1  the save or the report could not be written\n"
           "  2  bad arguments or a file that does not load\n";
}

// Plain decimal digits only, within [low, high].
bool parseNumber(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    // from_chars accepts a leading minus sign by itself, so the first character is checked here:
    // "-1" and "+1" both stop at this line. The empty test has to come first, as front() needs at
    // least one character.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars stops at the first character it can't use, so end must reach the end of the word:
    // "1.5" parses as 1, leaves ".5" and is refused. A number too large for int64_t comes back as
    // an error, not as a wrapped value.
    if (error != std::errc{} || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

// One row of the parser's table: a fixed name with its inclusive range, then what the command line
// gave. seen, not value, tells whether the option was given, since 0 is a legal seed and a legal
// tick count.
struct NumberOption {
    std::string_view name;
    int64_t low;
    int64_t high;
    bool seen = false;
    int64_t value = 0;
};

// ok keeps its default of false, so a result made here can't pass for a successful parse.
SimArguments failure(std::string message) {
    SimArguments result;
    result.error = std::move(message);
    return result;
}

// Each cell adds to exactly one counter, so the printed kinds, with other when it appears, sum to
// the cells line.
std::string kindCounts(const World& world) {
    int64_t water = 0, detritusCells = 0, plants = 0, animals = 0, other = 0;
    for (const Cell& cell : world) {
        switch (cell.occupant.kind) {
            // Qualified because the local counter water hides the constant of the same name.
            case quillow::water:
                ++water;
                break;
            case detritus:
                ++detritusCells;
                break;
            case plant:
                ++plants;
                break;
            case animal:
                ++animals;
                break;
            default:
                ++other;
                break;
        }
    }
    std::ostringstream text;
    text << "cells " << world.size() << "\n"
         << "water " << water << "\n"
         << "detritus " << detritusCells << "\n"
         << "plant " << plants << "\n"
         << "animal " << animals << "\n";
    if (other > 0) {
        text << "other " << other << "\n";
    }
    return text.str();
}

// Gives the message without the tool's name, which the caller puts in front. The switch has no
// default, so a compiler that warns about unhandled enum values can point here when a status is
// added; until then such a status gets the general sentence at the end.
std::string loadFailure(const std::string& path, WorldFileStatus status) {
    const std::string quoted = "'" + path + "'";
    switch (status) {
        case WorldFileStatus::loaded:
            break;
        case WorldFileStatus::missing:
            return "cannot read " + quoted + ": no such file";
        case WorldFileStatus::notRegular:
            return "cannot read " + quoted + ": it is not a regular file";
        case WorldFileStatus::tooLarge:
            return "cannot read " + quoted + ": it is larger than " +
                   std::to_string(maxWorldFileBytes) + " bytes, the most a saved world may be";
        case WorldFileStatus::unreadable:
            return "cannot read " + quoted + ": it could not be opened or read, or memory ran out";
        case WorldFileStatus::endsEarly:
            return quoted + " does not hold a world (it ends too early)";
        case WorldFileStatus::notAWorld:
            return quoted + " does not hold a world (malformed or of the wrong shape)";
    }
    return quoted + " did not load";
}

// A report that did not reach its reader is a failure, not a quiet success:
// the flush is where a full disk or a closed pipe shows. errno is cleared
// before the report is written, so what is left is the write's own error.
int finishReport(std::ostream& out, std::ostream& err) {
    out.flush();
    if (out) {
        return 0;
    }
    // Copied before anything goes to err, since that write may change errno itself.
    const int error = errno;
    err << "quillow-sim: cannot write the report";
    // A stream can fail without errno being set, for instance one over a custom buffer; the
    // message then ends without a reason.
    if (error != 0) {
        err << ": " << std::strerror(error);
    }
    err << "\n";
    return 1;
}

}  // namespace

// Returns at the first fault found: the words from left to right, then missing options in table
// order, then the cell limit.
SimArguments parseSimArguments(std::span<const std::string_view> args) {
    // The row order is also the index order used to copy the values out below, so moving a row
    // means changing both places. The high limits are those of the target types, which keeps the
    // narrowing casts there free of loss.
    std::array<NumberOption, 6> numbers{{
        {"--seed", 0, 4294967295LL},
        {"--width", 1, 2147483647LL},
        {"--height", 1, 2147483647LL},
        {"--cell-height", 1, 2147483647LL},
        {"--cell-width", 1, 2147483647LL},
        {"--ticks", 0, 9223372036854775807LL},
    }};
    SimArguments result;
    // --help wins wherever it stands, so a half-typed line still gets the usage.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        result.ok = true;
        result.help = true;
        return result;
    }
    // Words are taken strictly in pairs, so the word after an option is its value whatever it
    // looks like: in "--seed --width 320", "--width" is tried as the seed and refused.
    for (size_t i = 0; i < args.size(); i += 2) {
        const std::string_view name = args[i];
        const bool isPath = name == "--load" || name == "--save";
        NumberOption* option = nullptr;
        for (NumberOption& candidate : numbers) {
            // The names differ, so one row at most matches, and the conditional carries that match
            // past the remaining rows.
            option = candidate.name == name ? &candidate : option;
        }
        // The name first: an unknown last word is unknown, not short of a value.
        if (!isPath && option == nullptr) {
            return failure("quillow-sim: unknown option '" + std::string(name) + "'; " +
                           std::string(synopsis));
        }
        if (i + 1 >= args.size()) {
            return failure("quillow-sim: " + std::string(name) + " needs a value; " +
                           std::string(synopsis));
        }
        const std::string_view value = args[i + 1];
        if (isPath) {
            // A reference into result, so the test for a repeat and the assignment below work on
            // the same field.
            std::optional<std::string>& path =
                name == "--load" ? result.options.loadPath : result.options.savePath;
            if (path) {
                return failure("quillow-sim: " + std::string(name) + " given twice");
            }
            if (value.empty()) {
                return failure("quillow-sim: " + std::string(name) + " needs a file name");
            }
            path = std::string(value);
            // option is null for a path, so control must not reach the number handling below.
            continue;
        }
        if (option->seen) {
            return failure("quillow-sim: " + std::string(name) + " given twice");
        }
        if (!parseNumber(value, option->low, option->high, option->value)) {
            return failure("quillow-sim: " + std::string(name) + " wants a whole number from " +
                           std::to_string(option->low) + " to " + std::to_string(option->high) +
                           ", not '" + std::string(value) + "'");
        }
        option->seen = true;
    }
    for (const NumberOption& option : numbers) {
        if (!option.seen) {
            return failure("quillow-sim: " + std::string(option.name) + " is missing; " +
                           std::string(synopsis));
        }
    }
    SimOptions& o = result.options;
    o.seed = static_cast<uint32_t>(numbers[0].value);
    o.width = static_cast<int32_t>(numbers[1].value);
    o.height = static_cast<int32_t>(numbers[2].value);
    o.cellHeight = static_cast<int32_t>(numbers[3].value);
    o.cellWidth = static_cast<int32_t>(numbers[4].value);
    o.ticks = numbers[5].value;
    // Whole cells only: 320 / 16 by 240 / 16 is 20 x 15 = 300. The minimum of 1 for the cell sizes
    // rules out division by zero, and the factors are widened first because two int32 values can
    // multiply to about 4.6e18, which int64_t still holds.
    const int64_t cells = int64_t{o.width / o.cellWidth} * int64_t{o.height / o.cellHeight};
    // A loaded world brings its own number of cells, so the sizes given here don't limit it.
    if (!o.loadPath && cells > maxSimCells) {
        return failure("quillow-sim: a world of " + std::to_string(cells) +
                       " cells is larger than the " + std::to_string(maxSimCells) +
                       " this tool makes");
    }
    result.ok = true;
    return result;
}

int runSimTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    const SimArguments parsed = parseSimArguments(args);
    if (!parsed.ok) {
        err << parsed.error << "\n";
        return 2;
    }
    if (parsed.help) {
        errno = 0;
        out << usageText();
        return finishReport(out, err);
    }
    const SimOptions& options = parsed.options;
    const Model model = makeModel();
    Geometry geometry =
        makeGeometry(options.width, options.height, options.cellHeight, options.cellWidth);
    // A loaded run skips createWorld, so its first tick starts on a freshly seeded stream, not
    // where the stream of the saving run had got to.
    RandomStream random(options.seed);

    World world;
    if (options.loadPath) {
        const WorldFileStatus status = readWorldFileStatus(*options.loadPath, world);
        // Returns before the stepping and the save, so a file named by --save is not touched when
        // the load fails.
        if (status != WorldFileStatus::loaded) {
            err << "quillow-sim: " << loadFailure(*options.loadPath, status) << "\n";
            return 2;
        }
    } else {
        createWorld(world, geometry.worldRect, geometry, model, random);
    }

    // Only the stepping is timed; creating, loading and saving stay outside. The steady clock is
    // unaffected by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    for (int64_t tick = 0; tick < options.ticks; ++tick) {
        stepWorld(world, geometry, model, random);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    // A report that fails after this point still leaves the new save in place, with status 1 as
    // well.
    if (options.savePath && !writeWorldFile(*options.savePath, world)) {
        err << "quillow-sim: cannot write '" << *options.savePath << "'\n";
        return 1;
    }

    errno = 0;
    out << kindCounts(world) << "ticks " << options.ticks << "\n";
    // Guards the division by the tick count. As an example, 2 s over 1000 ticks prints 2000.000 us
    // per tick.
    if (options.ticks > 0) {
        const double seconds = elapsed.count();
        const auto ticks = static_cast<double>(options.ticks);
        std::array<char, 128> line{};
        std::snprintf(line.data(), line.size(), "time per tick %.3f us\n", seconds / ticks * 1e6);
        out << line.data();
        // A second divisor that could be zero. With the same 0.002 s per tick and 300 cells, the
        // line below prints 6666.67 ns.
        if (!world.empty()) {
            std::snprintf(line.data(), line.size(), "time per cell-tick %.2f ns\n",
                          seconds / ticks / static_cast<double>(world.size()) * 1e9);
            out << line.data();
        }
    }
    return finishReport(out, err);
}

}  // namespace quillow
