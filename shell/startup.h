// Start-up: the main window, the world's constants, the initial state, the
// handlers, and the toolkit's main entry.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/program_state.h"

namespace quillow {

inline constexpr std::string_view windowTitle = "Quillow V0.10 - Wetherwhirl";
constexpr int32_t windowWidth = 1032;
constexpr int32_t windowHeight = 794;

// Creates Window1 and the constants of the world model, then runs
// startProgram; returns the process's exit status.
int initProgram(ProgramState& state);

// Registers Window1's click, close, key and mouse handlers, in start-up's
// order; the tests' rigs attach the program's own input handling with it.
void attachInputHandlers(ProgramState& state);

// Sets the initial state, registers the six handlers and runs WinMain until
// the window has closed; returns the exit status, 0 after every close.
int startProgram(ProgramState& state);

}  // namespace quillow
