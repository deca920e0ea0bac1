#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Text in the Windows Cyrillic code page (1251), as written by the game on a
// Windows system, turned into UTF-8. The one unassigned byte (0x98) becomes
// U+FFFD.
std::string windows1251ToUtf8(std::string_view bytes);

// The longest prefix of valid UTF-8 text that has at most maxBytes bytes and
// ends on a character boundary.
std::string_view cutToWholeUtf8(std::string_view text, std::size_t maxBytes);

}  // namespace platform
