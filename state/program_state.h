// The program-wide variables, in one struct that the program owns and hands
// by reference to the shell and the replay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/toolkit.h"
#include "simulation/model.h"
#include "simulation/random.h"

namespace quillow {

enum MovieMode : int32_t {
    movieIdle = 0,
    movieRecording = 1,
    moviePlaying = 2,
};

constexpr int32_t movieLength = 600;

struct ProgramState {
    ProgramState(Toolkit& toolkit, uint32_t seed, std::filesystem::path driveRoot)
        : toolkit(toolkit), random(seed), driveRoot(std::move(driveRoot)) {}
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    Toolkit& toolkit;
    RandomStream random;
    std::filesystem::path driveRoot;  // the directory that stands for "c:\"
    std::string firstWord;            // the first command-line word; empty when none
    bool hasFirstWord = false;

    WindowId Window1 = 0;
    Model model{};  // kind colours, traitSpread, the two templates, the eight bounds
    Point startPointer{0, 0};

    World world;
    int32_t keepWorld = 1;
    int32_t running = 1;
    int32_t worldLoaded = 0;
    int32_t movieMode = movieIdle;
    int32_t movieFrame = 0;

    Geometry geometry;  // cellHeight, cellWidth, worldRect, lightFalloff, cellCount
    ClientRect clientRect{0, 0, 0, 0};
    int32_t animalCount = 0;

    std::string movieName;
    int movieFile = -1;  // the open movie's file number; -1 when none is open
    // One frame's bytes, kept between frames so that the recorder and the
    // player allocate nothing per frame.
    std::vector<uint8_t> movieBuffer;
    // The frame codec's table of bit weights, rebuilt by every encode and
    // decode, and one frame's letters, kept like movieBuffer.
    std::vector<int32_t> bitWeights;
    std::string movieLetters;
};

}  // namespace quillow
