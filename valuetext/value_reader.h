// The grammar of the value text, once, for every reader: readValueText builds
// its node array from it, readWorldText builds the world straight from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillow {

namespace valuetext {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline const char* skipBlanks(const char* at, const char* end) {
    while (at != end && isBlank(*at)) {
        ++at;
    }
    return at;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an optional sign and at least one digit, with nothing between them;
// `at` is not at the end. Stops at the first digit that takes the number out
// of the 32-bit range, so even a very long number costs one pass.
inline bool readNumber(const char*& at, const char* end, int32_t& number) {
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

}  // namespace valuetext

// Reads the first complete value of the text and tells the sink what it
// holds, in pre-order: sink.openList() at each "{", sink.number(n) at each
// number, sink.closeList() at each "}". Returns the status readValueText
// gives: 0 read, -1 the text ended where a value had to begin, 1 not a
// well-formed value. Only a count of open lists is kept, so the memory a
// text costs is the sink's alone.
template <typename Sink>
int readValueEvents(std::string_view text, Sink& sink) {
    using valuetext::skipBlanks;
    size_t depth = 0;  // lists opened and not yet closed
    const char* at = text.data();
    const char* const end = at + text.size();

    for (;;) {
        // A value has to begin here.
        at = skipBlanks(at, end);
        if (at == end) {
            return -1;
        }
        if (*at == '{') {
            ++at;
            sink.openList();
            at = skipBlanks(at, end);
            if (at == end) {
                return -1;
            }
            if (*at != '}') {
                ++depth;
                continue;  // the list's first element
            }
            ++at;
            sink.closeList();  // "{}"
        } else {
            int32_t number = 0;
            if (!valuetext::readNumber(at, end, number)) {
                return 1;
            }
            sink.number(number);
        }

        // A value is complete: take the comma or the closing braces that
        // follow it.
        for (;;) {
            if (depth == 0) {
                return 0;
            }
            at = skipBlanks(at, end);
            if (at == end) {
                return 1;
            }
            if (*at == ',') {
                ++at;
                break;
            }
            if (*at != '}') {
                return 1;
            }
            ++at;
            --depth;
            sink.closeList();
        }
    }
}

}  // namespace quillow
