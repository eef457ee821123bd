// The information sound: a short, soft two-note chime through SDL audio.
// Without a sound device it is nothing: no delay, no message.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace quillow {

struct Chime {
    bool tried = false;  // the device is opened at the first beep, once
    SDL_AudioDeviceID device = 0;
    int frequency = 0;
    std::vector<float> samples;  // one chime, mono
};

void playChime(Chime& chime);
// Lets a chime that is still playing finish (for at most about a second),
// then closes the device.
void closeChime(Chime& chime);
// The chime as samples at the given rate: about half a second, never louder
// than `peak`.
std::vector<float> chimeSamples(int frequency, float peak);

}  // namespace quillow
