// A program state over a headless 1024 x 768 screen (or another size), with
// its window full screen, the real kind colours and a fresh directory for
// the movie files.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

#include "platform/headless.h"
#include "simulation/setup.h"
#include "state/program_state.h"

namespace quillow::replaytest {

inline std::filesystem::path freshDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillow-replay-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
    }
    return pattern;
}

struct ReplayRig {
    explicit ReplayRig(int32_t screenWidth = 1024, int32_t screenHeight = 768)
        : ReplayRig(std::make_unique<HeadlessBackend>(screenWidth, screenHeight)) {}
    explicit ReplayRig(std::unique_ptr<HeadlessBackend> owned)
        : screen(*owned), toolkit(std::move(owned)), state(toolkit, 1, freshDirectory()) {
        state.Window1 =
            createEx(toolkit, WINDOW, "replay", 0, CW_USEDEFAULT, CW_USEDEFAULT, 1032, 794, 0, 0);
        displayWindow(toolkit, state.Window1, "fullscreen");
        const ClientRect client = getClientSize(toolkit, state.Window1);
        state.geometry.worldRect = Rect{0, 0, client.width, client.height};
        state.model = makeModel();
        desktop = getSystemColor(toolkit, COLOR_DESKTOP);
        setWindowBackground(toolkit, state.Window1, desktop);
    }
    ~ReplayRig() {
        if (state.movieFile >= 0) {
            ::close(state.movieFile);
        }
        std::filesystem::remove_all(state.driveRoot);
    }

    // A world of `letters.size()` cells in rows of `columns`, each cell's
    // kind given by its letter (W, O, P, A); a world that a save can write
    // and read back, every neighbour beyond the edge.
    void setWorld(std::string_view letters, int32_t columns) {
        state.world.assign(letters.size(), state.model.cellTemplate);
        for (size_t i = 0; i < letters.size(); ++i) {
            const auto index = static_cast<int32_t>(i);
            state.world[i].position = Position{(index % columns) * state.geometry.cellWidth,
                                               (index / columns) * state.geometry.cellHeight};
            state.world[i].neighbours.fill(beyondEdge);
        }
        state.geometry.cellCount = static_cast<int32_t>(state.world.size());
        setKinds(letters);
    }

    // Changes the kinds only, as a tick would, and counts the animals as
    // drawWorld does.
    void setKinds(std::string_view letters) {
        const KindColours& c = state.model.colours;
        state.animalCount = 0;
        for (size_t i = 0; i < letters.size(); ++i) {
            int32_t& kind = state.world[i].occupant.kind;
            kind = letters[i] == 'W'   ? c.waterColour
                   : letters[i] == 'O' ? c.detritusColour
                   : letters[i] == 'P' ? c.plantColour
                                       : c.animalColour;
            state.animalCount += kind == c.animalColour ? 1 : 0;
        }
    }

    std::filesystem::path moviePath() const {
        return state.driveRoot / ("mov" + std::to_string(state.world.size()) + ".fil");
    }

    std::vector<uint8_t> movieBytes() const {
        std::vector<uint8_t> bytes;
        std::FILE* f = std::fopen(moviePath().c_str(), "rb");
        if (f == nullptr) {
            return bytes;
        }
        int ch = 0;
        while ((ch = std::fgetc(f)) != EOF) {
            bytes.push_back(static_cast<uint8_t>(ch));
        }
        std::fclose(f);
        return bytes;
    }

    void writeMovie(const std::vector<uint8_t>& bytes) const {
        std::FILE* f = std::fopen(moviePath().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        std::fclose(f);
    }

    std::vector<std::string> bannerTexts() const {
        std::vector<std::string> out;
        for (const HeadlessText& t : screen.texts) {
            out.push_back(t.text);
        }
        return out;
    }

    // The letter each cell's top-left pixel holds in the drawing, '-' for
    // the desktop; `screenLetters` reads what the presents put on the screen.
    std::string shownLetters() const {
        std::string out;
        for (const Cell& cell : state.world) {
            out.push_back(letterOf(screen.pixel(cell.position.x, cell.position.y)));
        }
        return out;
    }
    std::string screenLetters() const {
        std::string out;
        for (const Cell& cell : state.world) {
            out.push_back(letterOf(screen.screenPixel(cell.position.x, cell.position.y)));
        }
        return out;
    }
    char letterOf(int32_t pixel) const {
        const KindColours& c = state.model.colours;
        if (pixel == c.waterColour) return 'W';
        if (pixel == c.detritusColour) return 'O';
        if (pixel == c.plantColour) return 'P';
        if (pixel == c.animalColour) return 'A';
        return '-';
    }

    HeadlessBackend& screen;
    Toolkit toolkit;
    ProgramState state;
    int32_t desktop = 0;
};

// Cells are plain int32 fields with no padding, so bytes compare them whole.
inline bool sameWorld(const World& a, const World& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Cell)) == 0);
}

}  // namespace quillow::replaytest
