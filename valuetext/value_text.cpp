#include "valuetext/value_text.h"

#include <cstring>

#include "valuetext/value_reader.h"

namespace quillow {

namespace {

// Writing two digits at a time halves the divisions of a number's text.
constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digitCount(uint32_t magnitude) {
    if (magnitude < 10000) {
        return magnitude < 10 ? 1 : magnitude < 100 ? 2 : magnitude < 1000 ? 3 : 4;
    }
    if (magnitude < 100000000) {
        return magnitude < 100000 ? 5 : magnitude < 1000000 ? 6 : magnitude < 10000000 ? 7 : 8;
    }
    return magnitude < 1000000000 ? 9 : 10;
}

// Lays the value out as its node array while it is read.
struct NodeBuilder {
    std::vector<ValueNode>& nodes;
    std::vector<size_t> open;  // node index of every list not yet closed

    void element() {
        if (!open.empty()) {
            ++nodes[open.back()].length;
        }
    }
    void openList() {
        element();
        open.push_back(nodes.size());
        nodes.push_back(ValueNode{0, 0, 1, true});
    }
    void number(int32_t n) {
        element();
        nodes.push_back(ValueNode{n, 0, 1, false});
    }
    void closeList() {
        nodes[open.back()].extent = static_cast<uint32_t>(nodes.size() - open.back());
        open.pop_back();
    }
};

ValueReadResult failure(int status) {
    ValueReadResult result;
    result.status = status;
    return result;
}

}  // namespace

char* formatNumber(char* at, int32_t number) {
    uint32_t magnitude = static_cast<uint32_t>(number);
    if (number < 0) {
        *at++ = '-';
        magnitude = 0u - magnitude;
    }
    const int digits = digitCount(magnitude);
    char* const end = at + digits;
    char* p = end;
    while (magnitude >= 100) {
        p -= 2;
        std::memcpy(p, digitPairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        std::memcpy(p - 2, digitPairs + 2 * magnitude, 2);
    } else {
        p[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

char* formatNumberList(char* at, const int32_t* numbers, size_t count) {
    *at++ = listOpen;
    for (size_t k = 0; k < count; ++k) {
        if (k > 0) {
            *at++ = listSeparator;
        }
        at = formatNumber(at, numbers[k]);
    }
    *at++ = listClose;
    return at;
}

void printValue(std::string& out, const Value& value) {
    // Elements still to write in each open list; a stack in place of
    // recursion, so nesting depth costs heap, never call stack.
    std::vector<uint32_t> remaining;
    char number[maxNumberText];
    for (const ValueNode& node : value.nodes) {
        if (node.list && node.length > 0) {
            out += listOpen;
            remaining.push_back(node.length);
            continue;
        }
        if (node.list) {
            out += listOpen;
            out += listClose;
        } else {
            out.append(number, formatNumber(number, node.number));
        }
        // One element is complete: close every list it completes.
        for (;;) {
            if (remaining.empty()) {
                return;
            }
            if (--remaining.back() > 0) {
                out += listSeparator;
                break;
            }
            out += listClose;
            remaining.pop_back();
        }
    }
}

ValueReadResult readValueText(std::string_view text) {
    ValueReadResult result;
    std::vector<ValueNode>& nodes = result.value.nodes;
    nodes.clear();
    // Every node takes at least one character and a saved world about four,
    // so a world is read without the node array ever moving.
    nodes.reserve(text.size() / 4 + 1);
    NodeBuilder builder{nodes, {}};
    const int status = readValueEvents(text, builder);
    return status == 0 ? result : failure(status);
}

}  // namespace quillow
