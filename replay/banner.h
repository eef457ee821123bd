// Banners: a one-second message on a cleared screen.
#pragma once

#include <string_view>

#include "state/program_state.h"

namespace quillow {

constexpr double bannerHold = 1.0;  // seconds

// Wipes the window, shows the text in white at a third of the width and
// two fifths of the height, holds it with no message handled, wipes again.
void showBanner(ProgramState& state, std::string_view text);

}  // namespace quillow
