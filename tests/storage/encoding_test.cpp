/*
 * Runs the text helpers of the storage code on short byte strings with known answers. One test
 * sorts strings into valid and invalid UTF-8, one decodes Windows-1251, and one cuts UTF-8 text to
 * a limit. The tests share no state.
 */
#include "storage/encoding.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* bytes;
    bool valid;
};

TEST(IsValidUtf8, AcceptsWellFormedTextOnly)
{
    const Utf8Case cases[] = {
        {"", true},
        {"Player1", true},
        {"Игорь", true},
        {"\xE2\x82\xAC", true},           // euro sign
        {"\xF0\x9F\x8E\xBE", true},       // a four-byte character
        {"\xC8\xE3\xEE\xF0\xFC", false},  // "Игорь" in Windows-1251
        {"\xC0\x80", false},              // overlong NUL
        {"\xE0\x80\xAF", false},          // overlong '/'
        {"\xED\xA0\x80", false},          // surrogate
        {"\xF4\x90\x80\x80", false},      // past U+10FFFF
        {"\xD0", false},                  // cut short
        {"\x80", false},                  // stray continuation
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(storage::isValidUtf8(c.bytes), c.valid);
    }
}

TEST(Windows1251ToUtf8, DecodesCyrillicAndKeepsAscii)
{
    EXPECT_EQ(storage::windows1251ToUtf8("\xC8\xE3\xEE\xF0\xFC 2"), "Игорь 2");
    EXPECT_EQ(storage::windows1251ToUtf8("\xA8\xB8\xC0\xDF\xE0\xFF"), "ЁёАЯая");
    EXPECT_EQ(storage::windows1251ToUtf8("\x88\xB9"), "€№");
    // 0x98 has no character in Windows-1251, so it decodes to the replacement character U+FFFD.
    EXPECT_EQ(storage::windows1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

TEST(CutToWholeUtf8, NeverSplitsACharacter)
{
    EXPECT_EQ(storage::cutToWholeUtf8("abc", 5), "abc");
    EXPECT_EQ(storage::cutToWholeUtf8("abcdef", 3), "abc");
    // The limit counts bytes and Ж takes two, so 4 falls inside the second Ж and the cut goes back
    // to 3 bytes.
    EXPECT_EQ(storage::cutToWholeUtf8("aЖЖ", 4), "aЖ");
    EXPECT_EQ(storage::cutToWholeUtf8("aЖЖ", 5), "aЖЖ");
    EXPECT_EQ(storage::cutToWholeUtf8("\xF0\x9F\x8E\xBE", 3), "");
}

}  // namespace
