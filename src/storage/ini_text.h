#pragma once

#include <string>
#include <string_view>

namespace storage {

// The text rules of a Windows profile (INI) file, over its bytes. Section and
// key names match without regard to letter case; blanks around names and
// values are dropped, and a value wrapped in a pair of matching quotes loses
// them. Comment lines (";") and lines without "=" are skipped; the first of
// duplicate sections or keys wins. Lines may end in CRLF or LF, and a UTF-8
// byte-order mark is skipped. A text that starts with a UTF-16 byte-order
// mark is UTF-16, little- or big-endian, and is written back as UTF-16 with
// its mark; any other text is 8-bit.

// The key's value as UTF-8, or defaultValue without its trailing spaces when
// the section or the key is missing. A value ends at a NUL, and keeps at most
// 2047 units of the file (bytes, or UTF-16 code units), a default at most 2047
// bytes, each cut back to a whole character. An 8-bit value that is not valid UTF-8 was written on Windows
// and is read as Windows-1251, so its 2047 characters may take up to twice as
// many bytes here.
std::string iniValue(std::string_view content, std::string_view section, std::string_view key,
                     std::string_view defaultValue);

// The content with the key set to the value: a present key keeps its line,
// a missing key is added at the end of its section, a missing section at the
// end of the content. Every other byte stays; new lines end with CRLF, and
// line breaks and NULs in the section, key or value become spaces, so that
// they can neither add lines nor cut the value read back.
std::string withIniValue(const std::string& content, const std::string& section, const std::string& key,
                         const std::string& value);

// A blank in the text's encoding: the unit that readers skip at the end of
// its last line.
std::string_view iniBlank(std::string_view content);

}  // namespace storage
