/*
 * Checks how a full stop is added to a message before it is shown, pairing each raw text with the
 * expected one.
 */
#include "vocabulary/errors.h"

#include <gtest/gtest.h>

namespace {

struct FullStopCase {
    const char* message;
    const char* shown;
};

TEST(WithFullStop, EndsTextsAfterLettersAndDigitsOnly)
{
    // The last character decides. Quotes, brackets, commas and spaces sort before '.' and stay
    // bare; the Cyrillic text ends in a UTF-8 byte above 127, negative where char is signed, and
    // still gets its stop.
    const FullStopCase cases[] = {
        {"", ""},
        {"Disk full", "Disk full."},
        {"I/O error 28", "I/O error 28."},
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Unable to write to /home/a/Options.ini", "Unable to write to /home/a/Options.ini."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"a,", "a,"},
        {"a-", "a-"},
        {"(a)", "(a)"},
        {"'a'", "'a'"},
        {"\"a\"", "\"a\""},
        {"a ", "a "},
        {"a/", "a/."},  // '/' comes after '.'
        {"Победил Игорь", "Победил Игорь."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(vocabulary::withFullStop(c.message), c.shown);
    }
}

}  // namespace
