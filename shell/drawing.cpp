#include "shell/drawing.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quillow {

namespace {

// A loaded world may carry any positions; the corner is computed wide so
// that it cannot overflow, and the window clips what lies outside anyway.
int32_t farCorner(int32_t origin, int32_t size) {
    const int64_t corner = static_cast<int64_t>(origin) + size - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(corner, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void drawWorld(ProgramState& state) {
    Toolkit& tk = state.toolkit;
    const WindowId window = state.Window1;
    const int32_t cellWidth = state.geometry.cellWidth;
    const int32_t cellHeight = state.geometry.cellHeight;
    const int32_t animalColour = state.model.colours.animalColour;

    int32_t animalCount = 0;
    for (const Cell& cell : state.world) {
        const int32_t kind = cell.occupant.kind;
        const int32_t x = cell.position.x;
        const int32_t y = cell.position.y;
        setPenColor(tk, window, kind);
        drawRectangle(tk, window, 1, x, y, farCorner(x, cellWidth), farCorner(y, cellHeight));
        if (kind == animalColour) ++animalCount;
    }
    state.animalCount = animalCount;
}

}  // namespace quillow
