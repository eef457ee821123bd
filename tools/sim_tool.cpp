#include "tools/sim_tool.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <new>
#include <sstream>

#include "platform/files/files.h"
#include "simulation/creation.h"
#include "simulation/model.h"
#include "simulation/random.h"
#include "simulation/setup.h"
#include "simulation/tick.h"
#include "worldtext/world_file.h"
#include "worldtext/world_text.h"

namespace quillow {

namespace {

constexpr std::string_view usage =
    "usage: quillow-sim --seed S --width W --height H --cell-height CH --cell-width CW --ticks K "
    "[--load FILE] [--save FILE]";

// Plain decimal digits only, within [low, high].
bool parseNumber(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc{} || end != text.data() + text.size() || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

struct NumberOption {
    std::string_view name;
    int64_t low;
    int64_t high;
    bool seen = false;
    int64_t value = 0;
};

SimArguments failure(std::string message) {
    SimArguments result;
    result.error = std::move(message);
    return result;
}

std::string kindCounts(const World& world) {
    int64_t water = 0, detritusCells = 0, plants = 0, animals = 0, other = 0;
    for (const Cell& cell : world) {
        switch (cell.occupant.kind) {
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

}  // namespace

SimArguments parseSimArguments(std::span<const std::string_view> args) {
    std::array<NumberOption, 6> numbers{{
        {"--seed", 0, 4294967295LL},
        {"--width", 1, 2147483647LL},
        {"--height", 1, 2147483647LL},
        {"--cell-height", 1, 2147483647LL},
        {"--cell-width", 1, 2147483647LL},
        {"--ticks", 0, 9223372036854775807LL},
    }};
    SimArguments result;
    for (size_t i = 0; i < args.size(); i += 2) {
        const std::string_view name = args[i];
        if (i + 1 >= args.size()) {
            return failure("quillow-sim: " + std::string(name) + " needs a value; " +
                           std::string(usage));
        }
        const std::string_view value = args[i + 1];
        if (name == "--load" || name == "--save") {
            std::optional<std::string>& path =
                name == "--load" ? result.options.loadPath : result.options.savePath;
            if (path) {
                return failure("quillow-sim: " + std::string(name) + " given twice");
            }
            if (value.empty()) {
                return failure("quillow-sim: " + std::string(name) + " needs a file name");
            }
            path = std::string(value);
            continue;
        }
        NumberOption* option = nullptr;
        for (NumberOption& candidate : numbers) {
            option = candidate.name == name ? &candidate : option;
        }
        if (option == nullptr) {
            return failure("quillow-sim: unknown argument '" + std::string(name) + "'; " +
                           std::string(usage));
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
                           std::string(usage));
        }
    }
    SimOptions& o = result.options;
    o.seed = static_cast<uint32_t>(numbers[0].value);
    o.width = static_cast<int32_t>(numbers[1].value);
    o.height = static_cast<int32_t>(numbers[2].value);
    o.cellHeight = static_cast<int32_t>(numbers[3].value);
    o.cellWidth = static_cast<int32_t>(numbers[4].value);
    o.ticks = numbers[5].value;
    const int64_t cells = int64_t{o.width / o.cellWidth} * int64_t{o.height / o.cellHeight};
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
    const SimOptions& options = parsed.options;
    const Model model = makeModel();
    Geometry geometry =
        makeGeometry(options.width, options.height, options.cellHeight, options.cellWidth);
    RandomStream random(options.seed);

    World world;
    if (options.loadPath) {
        std::string text;
        WorldTextResult loaded;
        try {
            if (readRegularFile(*options.loadPath, std::numeric_limits<uint64_t>::max(), text) !=
                FileRead::read) {
                err << "quillow-sim: cannot read '" << *options.loadPath << "'\n";
                return 2;
            }
            loaded = readWorldText(text);
        } catch (const std::bad_alloc&) {
            err << "quillow-sim: not enough memory to load '" << *options.loadPath << "'\n";
            return 2;
        }
        if (loaded.status != 0) {
            err << "quillow-sim: '" << *options.loadPath << "' does not hold a world ("
                << (loaded.status < 0 ? "it ends too early" : "malformed or of the wrong shape")
                << ")\n";
            return 2;
        }
        world = std::move(loaded.world);
    } else {
        createWorld(world, geometry.worldRect, geometry, model, random);
    }

    const auto start = std::chrono::steady_clock::now();
    for (int64_t tick = 0; tick < options.ticks; ++tick) {
        stepWorld(world, geometry, model, random);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    if (options.savePath && !writeWorldFile(*options.savePath, world)) {
        err << "quillow-sim: cannot write '" << *options.savePath << "'\n";
        return 1;
    }

    out << kindCounts(world) << "ticks " << options.ticks << "\n";
    if (options.ticks > 0) {
        const double seconds = elapsed.count();
        const auto ticks = static_cast<double>(options.ticks);
        std::array<char, 128> line{};
        std::snprintf(line.data(), line.size(), "time per tick %.3f us\n", seconds / ticks * 1e6);
        out << line.data();
        if (!world.empty()) {
            std::snprintf(line.data(), line.size(), "time per cell-tick %.2f ns\n",
                          seconds / ticks / static_cast<double>(world.size()) * 1e9);
            out << line.data();
        }
    }
    return 0;
}

}  // namespace quillow
