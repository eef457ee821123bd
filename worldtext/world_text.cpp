#include "worldtext/world_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "valuetext/value_reader.h"
#include "valuetext/value_text.h"

namespace quillow {

namespace {

// The longest text of one cell, its three lists in their braces with the
// commas between them, and the comma before the cell and room for the
// world's closing brace after the last one.
constexpr size_t maxCellText =
    numberListText(10) + numberListText(2) + numberListText(8) + 2 + 2 + 1 + 1;

char* writeCell(char* at, const Cell& cell) {
    const Occupant& o = cell.occupant;
    const std::array<int32_t, 10> fields{o.pending,      o.kind,   o.age,        o.maturityAge,
                                         o.maturityGene, o.maxAge, o.maxAgeGene, o.food,
                                         o.breedFood,    o.maxFood};
    const std::array<int32_t, 2> position{cell.position.x, cell.position.y};
    *at++ = listOpen;
    at = formatNumberList(at, fields.data(), fields.size());
    *at++ = listSeparator;
    at = formatNumberList(at, position.data(), position.size());
    *at++ = listSeparator;
    at = formatNumberList(at, cell.neighbours.data(), cell.neighbours.size());
    *at++ = listClose;
    return at;
}

// The least text a cell can take: 20 one-digit numbers, their commas and
// braces. No text of n characters holds more than n / minCellText cells.
constexpr size_t minCellText = 47;

// What a cell is, token by token: "(" a list opens, "n" a number, ")" it
// closes. 20 numbers: the ten occupant fields, x and y, eight neighbours.
constexpr std::string_view cellTokens = "((nnnnnnnnnn)(nn)(nnnnnnnn))";
constexpr size_t cellNumbers = 20;

// Builds the world while the text is read, so that a load costs the text and
// the world and nothing more, whatever the text holds. Once the text has
// shown it is no world, only its grammar is followed, for the status.
struct WorldBuilder {
    World& world;
    bool shaped = true;  // the text so far is the beginning of a world
    bool begun = false;  // the world's own list has opened
    size_t token = 0;    // where the cell being read stands in cellTokens
    std::array<int32_t, cellNumbers> numbers{};
    size_t numberCount = 0;
    int64_t largestNeighbour = 0;  // checked against the cell count at the end

    void notAWorld() {
        shaped = false;
        World().swap(world);
    }
    // One token inside the world's list; false when it breaks the shape.
    bool expect(char kind) {
        if (cellTokens[token] != kind) {
            notAWorld();
            return false;
        }
        ++token;
        return true;
    }
    void openList() {
        if (!shaped) return;
        if (!begun) {
            begun = true;
            return;
        }
        expect('(');
    }
    void number(int32_t n) {
        if (!shaped) return;
        if (!begun) {
            notAWorld();  // a number where the world's list belongs
            return;
        }
        if (expect('n')) numbers[numberCount++] = n;
    }
    void closeList() {
        // At a cell's start the only list to close is the world's own.
        if (!shaped || token == 0 || !expect(')') || token < cellTokens.size()) return;
        takeCell();
        token = 0;
        numberCount = 0;
    }
    void takeCell() {
        Cell cell;
        Occupant& o = cell.occupant;
        o.pending = numbers[0];
        o.kind = numbers[1];
        o.age = numbers[2];
        o.maturityAge = numbers[3];
        o.maturityGene = numbers[4];
        o.maxAge = numbers[5];
        o.maxAgeGene = numbers[6];
        o.food = numbers[7];
        o.breedFood = numbers[8];
        o.maxFood = numbers[9];
        if ((o.kind == plant || o.kind == animal) && (o.maxFood < 1 || o.maxAge < 1)) {
            notAWorld();
            return;
        }
        cell.position.x = numbers[10];
        cell.position.y = numbers[11];
        for (size_t k = 0; k < cell.neighbours.size(); ++k) {
            const int32_t entry = numbers[12 + k];
            if (entry != beyondEdge && entry != aboveTop) {
                if (entry < 1) {
                    notAWorld();
                    return;
                }
                largestNeighbour = std::max<int64_t>(largestNeighbour, entry);
            }
            cell.neighbours[k] = entry;
        }
        world.push_back(cell);
    }
};

WorldTextResult refused(int status) {
    WorldTextResult result;
    result.status = status;
    return result;
}

}  // namespace

void printValue(std::string& out, const World& world) {
    out.reserve(out.size() + 2 + world.size() * 112);  // a grown world's cell takes about 100
    // Cells are formatted into a local block and appended in large pieces.
    std::array<char, 64 * 1024> block;
    char* const blockEnd = block.data() + block.size();
    char* at = block.data();
    *at++ = listOpen;
    for (size_t i = 0; i < world.size(); ++i) {
        if (blockEnd - at < static_cast<std::ptrdiff_t>(maxCellText)) {
            out.append(block.data(), at);
            at = block.data();
        }
        if (i > 0) {
            *at++ = listSeparator;
        }
        at = writeCell(at, world[i]);
    }
    *at++ = listClose;
    out.append(block.data(), at);
}

std::string worldToText(const World& world) {
    std::string out;
    printValue(out, world);
    return out;
}

WorldTextResult readWorldText(std::string_view text) {
    WorldTextResult result;
    // Room for as many cells as the text could hold: one allocation, and
    // only the part that cells fill is ever touched.
    result.world.reserve(text.size() / minCellText + 1);
    WorldBuilder builder{result.world};
    const int status = readValueEvents(text, builder);
    if (status != 0) {
        return refused(status);
    }
    if (!builder.shaped || builder.largestNeighbour > static_cast<int64_t>(result.world.size())) {
        return refused(1);
    }
    return result;
}

}  // namespace quillow
