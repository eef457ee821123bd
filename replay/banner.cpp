#include "replay/banner.h"

#include <cmath>

namespace quillow {

namespace {

void wipeToDesktop(ProgramState& state) {
    setWindowBackground(state.toolkit, state.Window1, getSystemColor(state.toolkit, COLOR_DESKTOP));
}

}  // namespace

void showBanner(ProgramState& state, std::string_view text) {
    Toolkit& tk = state.toolkit;
    wipeToDesktop(state);
    setFont(tk, state.Window1, "Arial", 24, FONT_BOLD);
    setFontColor(tk, state.Window1, BRIGHTWHITE);
    const Rect& area = state.geometry.worldRect;
    const auto x = static_cast<int32_t>(std::floor(area.width * 0.33));
    const auto y = static_cast<int32_t>(std::floor(area.height * 0.4));
    // printText shows the text letter for letter, so a "%" in it stays a "%".
    printText(tk, state.Window1, x, y, text);
    sleepSeconds(tk, bannerHold);
    wipeToDesktop(state);
}

}  // namespace quillow
