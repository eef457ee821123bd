// Nested lists of signed 32-bit numbers and their one-line text form:
// "{", elements separated by ",", "}"; numbers in decimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillow {

// One number or one list, stored in pre-order: a list node is followed
// directly by its elements, each with its own subtree.
struct ValueNode {
    int32_t number = 0;   // the number; 0 for a list
    uint32_t length = 0;  // a list's element count; 0 for a number
    uint32_t extent = 1;  // nodes in this subtree, itself included
    bool list = false;
};

// A whole value as one flat node array, so that a large world costs one
// allocation and no pointer chasing. nodes[0] is the root; the first element
// of the list at node i is node i + 1 and each element's next sibling lies
// at its own index + extent.
struct Value {
    std::vector<ValueNode> nodes{ValueNode{}};  // the number 0
};

// status 0: read. -1: the text ended where a value had to begin.
// 1: not a well-formed value. For any status but 0 the value is the number 0.
struct ValueReadResult {
    int status = 0;
    Value value;
};

// The notation's pieces, for printValue and for the printers of values of a
// fixed shape (the world's, in worldtext) that print through them.
constexpr char listOpen = '{';
constexpr char listSeparator = ',';
constexpr char listClose = '}';
constexpr size_t maxNumberText = 11;  // "-2147483648"

// Writes the decimal text of a number ("-" before a negative one) at `at`,
// which must have room for maxNumberText characters; returns the end of the
// text.
char* formatNumber(char* at, int32_t number);
// Writes a list of numbers at `at`, which must have room for
// numberListText(count) characters; returns the end of the text.
char* formatNumberList(char* at, const int32_t* numbers, size_t count);
constexpr size_t numberListText(size_t count) {
    return 2 + count * maxNumberText + (count > 0 ? count - 1 : 0);
}

// Appends the value's text: one line, no blanks, no line end.
void printValue(std::string& out, const Value& value);

// Reads the first complete value of the text; whatever follows it is ignored.
// Blanks (space, tab, CR, LF) may stand around every number, brace and comma.
ValueReadResult readValueText(std::string_view text);

}  // namespace quillow
