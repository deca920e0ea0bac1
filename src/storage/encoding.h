#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Text in the Windows Cyrillic code page (1251), as written by the game on a
// Windows system, turned into UTF-8. The one unassigned byte (0x98) becomes
// U+FFFD.
std::string windows1251ToUtf8(std::string_view bytes);

// The longest prefix of valid UTF-8 text that has at most maxBytes bytes and
// ends on a character boundary.
std::string_view cutToWholeUtf8(std::string_view text, std::size_t maxBytes);

// UTF-16 text, as a Windows editor saves "Unicode", announced by its
// byte-order mark.
enum class Utf16Order { LittleEndian, BigEndian };

// The order of a text that starts with a UTF-16 byte-order mark; none for
// any other text.
std::optional<Utf16Order> utf16OrderOf(std::string_view bytes);

// UTF-16 code units in the order given, turned into UTF-8 (the byte-order
// mark too, as U+FEFF). A surrogate without its partner keeps its own
// three-byte form, so that utf8ToUtf16 gives the same units back; an odd last
// byte is dropped.
std::string utf16ToUtf8(std::string_view bytes, Utf16Order order);

// The reverse of utf16ToUtf8. A byte that is no part of a UTF-8 character
// becomes U+FFFD.
std::string utf8ToUtf16(std::string_view text, Utf16Order order);

// The longest prefix of the UTF-8 text (lone surrogates in their three-byte
// form allowed) that takes at most maxUnits UTF-16 code units and ends on a
// character boundary; lone surrogates in it become U+FFFD, so that it is
// valid UTF-8.
std::string wholeUtf16Prefix(std::string_view text, std::size_t maxUnits);

}  // namespace storage
