// A program state over the headless backend, with its own drive root.
#pragma once

#include <memory>

#include "platform/headless.h"
#include "platform/toolkit.h"
#include "shell/startup.h"
#include "shell/tests/temp_dir.h"
#include "simulation/setup.h"
#include "state/program_state.h"

namespace quillow::testing {

struct HeadlessProgram {
    explicit HeadlessProgram(int32_t screenWidth = 1024, int32_t screenHeight = 768,
                             uint32_t seed = 1)
        : HeadlessProgram(std::make_unique<HeadlessBackend>(screenWidth, screenHeight), seed) {}

    HeadlessProgram(std::unique_ptr<HeadlessBackend> owned, uint32_t seed)
        : screen(*owned), toolkit(std::move(owned)), state(toolkit, seed, drive.path) {}

    void setFirstWord(const std::string& word) {
        state.firstWord = word;
        state.hasFirstWord = true;
    }

    TempDir drive;
    HeadlessBackend& screen;
    Toolkit toolkit;
    ProgramState state;
};

// A created window with the model set and the four input handlers attached
// as start-up attaches them; for driving the handlers and the main routine
// without going through WinMain.
struct ShellRig {
    explicit ShellRig(int32_t screenWidth = 1024, int32_t screenHeight = 768)
        : ShellRig(std::make_unique<HeadlessBackend>(screenWidth, screenHeight)) {}

    explicit ShellRig(std::unique_ptr<HeadlessBackend> backend) : program(std::move(backend), 1) {
        state.model = makeModel();
        state.Window1 = createEx(program.toolkit, WINDOW, "t", 0, 0, 0, 128, 64, 0, 0);
        attachInputHandlers(state);
    }
    ShellRig(const ShellRig&) = delete;
    ShellRig& operator=(const ShellRig&) = delete;

    HeadlessProgram program;
    ProgramState& state = program.state;
    HeadlessBackend& screen = program.screen;
};

}  // namespace quillow::testing
