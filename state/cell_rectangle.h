// The rectangle of one cell, painted the same way by the world drawing and
// the replay drawing.
#pragma once

#include <algorithm>
#include <cstdint>

#include "state/program_state.h"

namespace quillow {

// A loaded world may carry any positions: the far corner is worked out wide
// so that it cannot overflow, and the window clips what lies outside.
inline int32_t cellFarCorner(int32_t origin, int32_t size) {
    const int64_t corner = int64_t{origin} + size - 1;
    return static_cast<int32_t>(std::clamp<int64_t>(corner, INT32_MIN, INT32_MAX));
}

// Corners (x, y) and (x + cellWidth - 1, y + cellHeight - 1): the toolkit
// leaves the right and bottom edges out, so a one-pixel grid in the
// background colour separates the cells.
inline void paintCell(ProgramState& state, const Position& p, int32_t colour) {
    setPenColor(state.toolkit, state.Window1, colour);
    drawRectangle(state.toolkit, state.Window1, 1, p.x, p.y,
                  cellFarCorner(p.x, state.geometry.cellWidth),
                  cellFarCorner(p.y, state.geometry.cellHeight));
}

}  // namespace quillow
