// The program's entry: seeds the random stream, opens the toolkit over SDL
// and hands over to the shell's start-up.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/files/files.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/toolkit.h"
#include "replay/recorder.h"
#include "shell/startup.h"
#include "state/program_state.h"

namespace {

uint32_t clockSeed() {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    const auto wide = static_cast<uint64_t>(ticks);
    return static_cast<uint32_t>(wide ^ (wide >> 32));
}

}  // namespace

int main(int argc, char** argv) {
    // A save that hits a file-size limit should fail and be cleaned up, not
    // kill the program half way.
    std::signal(SIGXFSZ, SIG_IGN);

    const uint32_t seed = clockSeed();
    std::string error;
    auto backend = quillow::createSdlBackend(error);
    if (backend == nullptr) {
        std::fprintf(stderr, "quillow: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    quillow::Toolkit toolkit(std::move(backend));
    quillow::ProgramState state(toolkit, seed, quillow::driveRootDirectory());
    if (argc > 1) {
        state.firstWord = argv[1];
        state.hasFirstWord = true;
    }
    const int status = quillow::initProgram(state);
    // A recording or playback cut short by the close leaves its file open.
    quillow::closeMovieFile(state);
    return status;
}
