#include "worldtext/world_text.h"

#include <array>
#include <cstdint>
#include <vector>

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

// The nodes of one cell in pre-order: which are lists, and of what length.
struct NodeShape {
    bool list;
    uint32_t length;
};

constexpr size_t cellNodes = 24;
constexpr NodeShape number{false, 0};
constexpr std::array<NodeShape, cellNodes> cellShape{{
    {true, 3}, {true, 10}, number, number, number,    number, number, number,
    number,    number,     number, number, {true, 2}, number, number, {true, 8},
    number,    number,     number, number, number,    number, number, number,
}};

bool hasCellShape(const ValueNode* nodes) {
    for (size_t k = 0; k < cellNodes; ++k) {
        if (nodes[k].list != cellShape[k].list || nodes[k].length != cellShape[k].length) {
            return false;
        }
    }
    return true;
}

// nodes: the 24 nodes of a cell of the right shape.
bool readCell(const ValueNode* nodes, int64_t cellTotal, Cell& cell) {
    const ValueNode* f = nodes + 2;
    Occupant& o = cell.occupant;
    o.pending = f[0].number;
    o.kind = f[1].number;
    o.age = f[2].number;
    o.maturityAge = f[3].number;
    o.maturityGene = f[4].number;
    o.maxAge = f[5].number;
    o.maxAgeGene = f[6].number;
    o.food = f[7].number;
    o.breedFood = f[8].number;
    o.maxFood = f[9].number;
    if ((o.kind == plant || o.kind == animal) && (o.maxFood < 1 || o.maxAge < 1)) {
        return false;
    }
    cell.position.x = nodes[13].number;
    cell.position.y = nodes[14].number;
    for (size_t k = 0; k < cell.neighbours.size(); ++k) {
        const int32_t entry = nodes[16 + k].number;
        if (entry != beyondEdge && entry != aboveTop && (entry < 1 || entry > cellTotal)) {
            return false;
        }
        cell.neighbours[k] = entry;
    }
    return true;
}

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
    const ValueReadResult read = readValueText(text);
    if (read.status != 0) {
        return refused(read.status);
    }
    const std::vector<ValueNode>& nodes = read.value.nodes;
    if (!nodes[0].list || nodes.size() != 1 + cellNodes * nodes[0].length) {
        return refused(1);
    }
    WorldTextResult result;
    const size_t cellTotal = nodes[0].length;
    result.world.resize(cellTotal);
    for (size_t i = 0; i < cellTotal; ++i) {
        const ValueNode* cellNodesAt = nodes.data() + 1 + i * cellNodes;
        if (!hasCellShape(cellNodesAt) ||
            !readCell(cellNodesAt, static_cast<int64_t>(cellTotal), result.world[i])) {
            return refused(1);
        }
    }
    return result;
}

}  // namespace quillow
