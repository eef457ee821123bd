/*
 * Checks the value text in both directions. A table of texts runs through one parameterized test,
 * split into three suites by the expected status, and accepted values are printed again to compare
 * them in canonical form. Separate tests look at the node array itself, at number formatting, at
 * very deep and very long input, and at printing onto a string that already has content.
 */
#include "valuetext/value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillow {
namespace {

std::string printed(const Value& value) {
    std::string out;
    printValue(out, value);
    return out;
}

struct TextCase {
    std::string text;
    int status;
    std::string canonical;  // the value written back; only for status 0
};

class ReadValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadValueText, GivesStatusAndValue) {
    const TextCase& c = GetParam();
    const ValueReadResult result = readValueText(c.text);
    EXPECT_EQ(result.status, c.status);
    if (c.status == 0) {
        EXPECT_EQ(printed(result.value), c.canonical);
    } else {
        // A refused text gives the number 0, nothing half-read.
        ASSERT_EQ(result.value.nodes.size(), 1u);
        EXPECT_FALSE(result.value.nodes[0].list);
        EXPECT_EQ(result.value.nodes[0].number, 0);
    }
}

// The canonical form drops blanks, plus signs and leading zeros, and -0 becomes 0. Reading stops
// once the outermost value is complete, so "1.5e3" gives 1, while "{1.5}" is refused below because
// only a comma or a brace may follow a number inside a list.
INSTANTIATE_TEST_SUITE_P(
    Good, ReadValueText,
    ::testing::Values(
        TextCase{"0", 0, "0"}, TextCase{"{}", 0, "{}"},
        TextCase{"{1,-2,{3,{}},{{}}}", 0, "{1,-2,{3,{}},{{}}}"},
        TextCase{" \t\r\n{ \n1 ,\t{ } ,\r\n-7 } \n", 0, "{1,{},-7}"}, TextCase{"+5", 0, "5"},
        TextCase{"{+1,+0}", 0, "{1,0}"}, TextCase{"007", 0, "7"}, TextCase{"-0", 0, "0"},
        TextCase{"2147483647", 0, "2147483647"}, TextCase{"-2147483648", 0, "-2147483648"},
        TextCase{"+2147483647", 0, "2147483647"},
        TextCase{"{1}}}", 0, "{1}"},  // text after the value is ignored
        TextCase{"{1} {2}", 0, "{1}"}, TextCase{"12 34", 0, "12"}, TextCase{"12abc", 0, "12"},
        TextCase{"{}x", 0, "{}"}, TextCase{"1.5e3", 0, "1"}));

// Status -1 covers a text that ends before any value, after an opening brace or after a comma,
// with or without blanks in between.
INSTANTIATE_TEST_SUITE_P(EndsWhereValueMustBegin, ReadValueText,
                         ::testing::Values(TextCase{"", -1, ""}, TextCase{" \t\r\n ", -1, ""},
                                           TextCase{"{", -1, ""}, TextCase{"{ \n", -1, ""},
                                           TextCase{"{1,", -1, ""}, TextCase{"{{1,2},{", -1, ""},
                                           TextCase{"{1, ", -1, ""}));

// "{1" gives 1 and not -1 because its number is complete and a comma or brace was due. A lone sign
// also gives 1, as a number has already begun. The NUL case needs an explicit length, or the
// string would be empty and give -1. 2147483648 and -2147483649 are each one past the range.
INSTANTIATE_TEST_SUITE_P(
    NotWellFormed, ReadValueText,
    ::testing::Values(TextCase{"{1", 1, ""},  // breaks off after a number
                      TextCase{"{1 ", 1, ""},
                      TextCase{"{{}", 1, ""},  // breaks off after an inner list
                      TextCase{"{1,{2}", 1, ""}, TextCase{"}", 1, ""}, TextCase{",", 1, ""},
                      TextCase{"x", 1, ""}, TextCase{"{1;2}", 1, ""}, TextCase{"{1 2}", 1, ""},
                      TextCase{"{,}", 1, ""}, TextCase{"{1,}", 1, ""}, TextCase{"{1,,2}", 1, ""},
                      TextCase{"+", 1, ""},  // a sign is no number
                      TextCase{"-", 1, ""}, TextCase{"{-}", 1, ""}, TextCase{"- 5", 1, ""},
                      TextCase{"+-5", 1, ""}, TextCase{"--5", 1, ""},
                      TextCase{"\v1", 1, ""},  // only space, tab, CR and LF are blanks
                      TextCase{std::string("\0", 1), 1, ""}, TextCase{"2147483648", 1, ""},
                      TextCase{"-2147483649", 1, ""}, TextCase{"{1,99999999999999999999}", 1, ""},
                      TextCase{"{1.5}", 1, ""}));

// The nodes are the outer list, 1, {2,3}, 2, 3, {} and -4, at 0 to 6. Length counts direct
// elements only, while extent covers the whole subtree: from node 2 the next sibling is at 2 + 3 =
// 5, and from there at 5 + 1 = 6.
TEST(ValueNodes, HoldListsInPreOrderWithLengthsAndExtents) {
    const ValueReadResult result = readValueText("{1,{2,3},{},-4}");
    ASSERT_EQ(result.status, 0);
    const std::vector<ValueNode>& n = result.value.nodes;
    ASSERT_EQ(n.size(), 7u);
    EXPECT_TRUE(n[0].list);
    EXPECT_EQ(n[0].length, 4u);
    EXPECT_EQ(n[0].extent, 7u);
    EXPECT_EQ(n[1].number, 1);
    EXPECT_TRUE(n[2].list);
    EXPECT_EQ(n[2].length, 2u);
    EXPECT_EQ(n[2].extent, 3u);
    EXPECT_EQ(n[4].number, 3);
    EXPECT_TRUE(n[5].list);
    EXPECT_EQ(n[5].length, 0u);
    EXPECT_EQ(n[5].extent, 1u);
    EXPECT_EQ(n[6].number, -4);
}

TEST(FormatNumber, WritesEveryMagnitude) {
    // The smallest number is written as a subtraction because 2147483648 doesn't fit an int, and a
    // wider type would break the list's single element type.
    for (int32_t n : {0, 7, -7, 10, 99, 100, -1000, 65280, 16711680, 2147483647, -2147483647 - 1}) {
        char text[12];
        // formatNumber writes no terminating NUL, so the string is built from the start and the
        // returned end.
        EXPECT_EQ(std::string(text, formatNumber(text, n)), std::to_string(n));
    }
}

// Neither depth nor length of the input may reach the call stack or take
// more than one pass; these run under the sanitizers too.
TEST(HostileInput, DeepNestingReadsAndPrintsBack) {
    const size_t depth = 100000;
    const std::string text = std::string(depth, '{') + std::string(depth, '}');
    const ValueReadResult result = readValueText(text);
    ASSERT_EQ(result.status, 0);
    // Each list holds just the next one and the innermost is empty, so there is one node per
    // opening brace.
    EXPECT_EQ(result.value.nodes.size(), depth);
    EXPECT_EQ(printed(result.value), text);

    // Unclosed, the text ends where the innermost list's first element could begin; with a 1
    // added, it ends after a complete value instead.
    EXPECT_EQ(readValueText(std::string(depth, '{')).status, -1);
    EXPECT_EQ(readValueText(std::string(depth, '{') + "1").status, 1);
}

TEST(HostileInput, MegabyteNumbers) {
    const std::string zeros(1 << 20, '0');
    // The tenth zero makes 10000000000, which is out of range, so the remaining digits needn't be
    // read.
    EXPECT_EQ(readValueText("1" + zeros).status, 1);
    EXPECT_EQ(readValueText("{-" + zeros + "1" + zeros + "}").status, 1);

    // Leading zeros keep the magnitude at 0, so length alone doesn't make a number too large.
    const ValueReadResult padded = readValueText("{" + zeros + "42," + "-" + zeros + "}");
    ASSERT_EQ(padded.status, 0);
    EXPECT_EQ(printed(padded.value), "{42,0}");
}

TEST(PrintValue, AppendsToWhatIsThere) {
    std::string out = "x";
    printValue(out, readValueText("{1,{}}").value);
    // A default Value is the number 0, and printValue puts no separator between calls, hence the
    // trailing "0".
    printValue(out, Value{});
    EXPECT_EQ(out, "x{1,{}}0");
}

}  // namespace
}  // namespace quillow
