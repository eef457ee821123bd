#include "valuetext/value_text.h"

#include <cstring>

namespace quillow {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* skipBlanks(const char* at, const char* end) {
    while (at != end && isBlank(*at)) {
        ++at;
    }
    return at;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an optional sign and at least one digit, with nothing between them.
// Stops at the first digit that takes the number out of the 32-bit range, so
// even a very long number costs one pass.
bool readNumber(const char*& at, const char* end, int32_t& number) {
    const char* p = at;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p == end || !isDigit(*p)) {
        return false;
    }
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t magnitude = 0;
    while (p != end && isDigit(*p)) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
        if (magnitude > limit) {
            return false;
        }
        ++p;
    }
    const int64_t value = static_cast<int64_t>(magnitude);
    number = static_cast<int32_t>(negative ? -value : value);
    at = p;
    return true;
}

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
    std::vector<size_t> open;  // node index of every list not yet closed
    const char* at = text.data();
    const char* const end = at + text.size();

    for (;;) {
        // A value has to begin here.
        at = skipBlanks(at, end);
        if (at == end) {
            return failure(-1);
        }
        if (*at == '{') {
            ++at;
            open.push_back(nodes.size());
            nodes.push_back(ValueNode{0, 0, 1, true});
            at = skipBlanks(at, end);
            if (at == end) {
                return failure(-1);
            }
            if (*at != '}') {
                continue;  // the list's first element
            }
            ++at;
            open.pop_back();  // "{}": complete, with extent 1
        } else {
            int32_t number = 0;
            if (!readNumber(at, end, number)) {
                return failure(1);
            }
            nodes.push_back(ValueNode{number, 0, 1, false});
        }

        // A value is complete: count it in its list, then take the comma or
        // the closing braces that follow it.
        for (;;) {
            if (open.empty()) {
                return result;
            }
            ValueNode& list = nodes[open.back()];
            ++list.length;
            at = skipBlanks(at, end);
            if (at == end) {
                return failure(1);
            }
            if (*at == ',') {
                ++at;
                break;
            }
            if (*at != '}') {
                return failure(1);
            }
            ++at;
            list.extent = static_cast<uint32_t>(nodes.size() - open.back());
            open.pop_back();
        }
    }
}

}  // namespace quillow
