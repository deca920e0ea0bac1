/*
 * Pins down which texts count as 32-bit integers and how integers are written. Parsing is tried on
 * accepted forms with their values and on rejected ones with their error message. Writing is
 * checked against exact text and then read back through the parser.
 */
#include "vocabulary/convert.h"

#include <gtest/gtest.h>

#include <climits>

#include "vocabulary/errors.h"

namespace {

struct Accepted {
    const char* text;
    int32_t value;
};

TEST(ParseInteger, AcceptsDecimalAndHexadecimalForms)
{
    // Hexadecimal covers all 32 bits as two's complement, so $80000000 is INT32_MIN and $FFFFFFFF
    // is -1, while decimal must stay within the signed range.
    const Accepted cases[] = {
        {"7", 7},
        {" 7", 7},
        {"   -12", -12},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"0", 0},
        {"-0", 0},
        {"$1F", 31},
        {"x1f", 31},
        {"X1F", 31},
        {"0x1F", 31},
        {"0X1F", 31},
        {"$0000000001", 1},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vocabulary::parseInteger(c.text), c.value);
    }
}

TEST(ParseInteger, RejectsEverythingElseNamingTheText)
{
    // Spaces may lead but not trail, and tabs may do neither. A sign goes with decimal only, and
    // hexadecimal past 32 bits fails.
    const char* const cases[] = {
        "",  " ", "2147483648", "-2147483649", "99999999999", "$100000000", "7 ",   "\t7",  "7\t", "1e3",  "$",   "0x",
        "x", "+", "-",          "+-1",         "--1",         "-$1F",       "+$1F", "-0x1", "$1G", "0x-1", "1.5", "abc",
        "١",  // not an ASCII digit
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            vocabulary::parseInteger(text);
            ADD_FAILURE() << "accepted";
        } catch (const vocabulary::NotAnIntegerError& e) {
            // The text is quoted exactly as given, blanks included.
            EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(IntegerText, WritesPlainDecimalThatReadsBack)
{
    const Accepted cases[] = {{"0", 0}, {"7", 7}, {"-3", -3}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(vocabulary::integerText(c.value), c.text);
        EXPECT_EQ(vocabulary::parseInteger(vocabulary::integerText(c.value)), c.value);
    }
}

}  // namespace
