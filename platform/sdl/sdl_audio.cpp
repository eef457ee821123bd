#include "platform/sdl/sdl_audio.h"

#include "platform/sdl/quiet_stderr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace quillow {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double chimeSeconds = 0.5;

bool openDevice(Chime& chime) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    chime.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (chime.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    chime.frequency = have.freq;
    return true;
}

}  // namespace

std::vector<float> chimeSamples(int frequency, float peak) {
    // Two bell-like notes, the second a fifth below the first, each struck
    // softly and fading away.
    const int count = static_cast<int>(chimeSeconds * frequency);
    std::vector<float> out(static_cast<size_t>(count), 0.0f);
    struct Note {
        double start;
        double hz;
    };
    const Note notes[] = {{0.0, 1046.5}, {0.13, 784.0}};
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / frequency;
        double v = 0.0;
        for (const Note& n : notes) {
            const double u = t - n.start;
            if (u < 0) {
                continue;
            }
            const double attack = std::min(1.0, u / 0.005);
            const double decay = std::exp(-u / 0.09);
            v += attack * decay * (std::sin(2 * pi * n.hz * u) + 0.3 * std::sin(4 * pi * n.hz * u));
        }
        // Fade the very end so that the sound stops without a click.
        const double tail = std::min(1.0, (chimeSeconds - t) / 0.02);
        out[static_cast<size_t>(i)] = static_cast<float>(peak * v * tail / 1.3);
    }
    return out;
}

void playChime(Chime& chime) {
    if (!chime.tried) {
        chime.tried = true;
        if (openDevice(chime)) {
            chime.samples = chimeSamples(chime.frequency, 0.25f);
        }
    }
    if (chime.device == 0) {
        return;
    }
    SDL_QueueAudio(chime.device, chime.samples.data(),
                   static_cast<Uint32>(chime.samples.size() * sizeof(float)));
    SDL_PauseAudioDevice(chime.device, 0);
}

void closeChime(Chime& chime) {
    if (chime.device == 0) {
        return;
    }
    // Bounded: a device that stalls must not hold the program.
    for (int waited = 0; waited < 1000 && SDL_GetQueuedAudioSize(chime.device) > 0; waited += 10) {
        SDL_Delay(10);
    }
    SDL_Delay(50);  // the device's own buffer still holds the last few milliseconds
    QuietStderr quiet;
    SDL_CloseAudioDevice(chime.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    chime.device = 0;
}

}  // namespace quillow
