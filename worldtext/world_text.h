// The world's text form, as the saved-world file holds it: one line,
// {cell,cell,...}, each cell {{10 occupant fields},{x,y},{8 neighbours}}.
#pragma once

#include <string>
#include <string_view>

#include "simulation/model.h"

namespace quillow {

// status as readValueText gives it: 0 read, -1 the text ended where a value
// had to begin, 1 not a well-formed value or not a world. For any status but
// 0 the world is empty.
struct WorldTextResult {
    int status = 0;
    World world;
};

// Appends the world's text as printValue writes any value, through the
// notation's own pieces: no blanks, no line end; "{}" for an empty world.
void printValue(std::string& out, const World& world);
// printValue's text of the world alone.
std::string worldToText(const World& world);

// Reads the first value of the text and takes it as a world when it has the
// world's shape: a list of N cells, each {10 numbers},{2 numbers},{8 numbers};
// every neighbour entry -2, -1 or 1..N; maxFood and maxAge at least 1 in every
// plant and animal. Anything else is refused with status 1, so no text can
// hand the tick an index out of range or a draw over 0.
WorldTextResult readWorldText(std::string_view text);

}  // namespace quillow
