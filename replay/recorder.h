// The movie recorder: one frame of cell letters per tick into the movie file,
// at most movieLength frames.
#pragma once

#include <cstdint>
#include <string>

#include "state/program_state.h"

namespace quillow {

// The frame letters of the world's cells, one of movieAlphabet per cell in
// world order (any kind but the three colours is an animal), into `letters`,
// whose memory is reused.
void frameLetters(const World& world, const KindColours& colours, std::string& letters);
// Called by the tick loop while movieMode is movieRecording.
void recordMovieFrame(ProgramState& state);
// "mov" + cellCount + ".fil", without the directory.
std::string movieFileName(const ProgramState& state);
// Ends a recording under way: banner, idle, file closed, frame count 0.
void endRecording(ProgramState& state);
// Closes a movie file left open by a recording or playback cut short; for the
// program's end. Everything written so far stays in the file.
void closeMovieFile(ProgramState& state);

}  // namespace quillow
