// The movie player: shows the movie recorded for the current cell count over
// the grid, one frame per step, while the world stands still.
#pragma once

#include <string_view>

#include "state/program_state.h"

namespace quillow {

// Called by the tick loop while movieMode is moviePlaying; runs the whole
// playback (movieLength frame steps, one message step each) and returns.
void playMovie(ProgramState& state);
// Paints one frame of letters with the rectangles drawWorld paints; a frame
// whose length is not the world's cell count draws nothing.
void drawMovieFrame(ProgramState& state, std::string_view letters);

}  // namespace quillow
