/*
 * Converts Windows-1251 to UTF-8 and UTF-16 bytes to and from it, and shortens UTF-8 text without
 * splitting a character. The conversions work one code point at a time and report no errors; bytes
 * that form no UTF-8 character become U+FFFD. Two readings of UTF-8 are kept apart: isValidUtf8
 * refuses surrogates, while utf8CharacterAt accepts them as three bytes, so a lone surrogate in
 * UTF-16 survives the way to UTF-8 and back.
 */
#include "storage/encoding.h"

#include <array>
#include <cstdint>

namespace storage {
namespace {

// Code points of the bytes 0x80 to 0xFF; the lower half is ASCII.
// clang-format off
constexpr std::array<char16_t, 128> kWindows1251Upper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

constexpr char32_t kReplacement = 0xFFFD;

// Writes the shortest form for the code point: U+0416 is below 0x800 and becomes 0xD0 0x96.
// Nothing is checked here, so a surrogate is written as three bytes, and a caller that needs
// strict UTF-8 has to replace it first.
void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The top bits 10 belong neither to ASCII nor to a lead byte, so a character's start can be found
// by stepping back over such bytes.
bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool isSurrogate(char32_t codePoint)
{
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// One character of UTF-8 text whose three-byte forms may hold lone
// surrogates: its code point and its length, or none when the bytes at `at`
// start no character.
struct Utf8Character {
    char32_t codePoint;
    std::size_t length;
};

// `at` must lie inside the text, since the lead byte is read without a check.
std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return Utf8Character{lead, 1};
    std::size_t length;
    char32_t codePoint;
    // The leads 0xC0 and 0xC1 could only begin overlong forms, and those from 0xF5 up nothing
    // within Unicode; they end in the last branch together with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // The subtraction cannot wrap, because `at` is below the size.
    if (text.size() - at < length)
        return std::nullopt;
    // Each further byte adds six bits: 0xE2 0x82 0xAC goes from 0x2 over 0x82 to 0x20AC.
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if (!isContinuation(byte))
            return std::nullopt;
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Indexed by the length, to refuse overlong forms: 0xE0 0x80 0x80 decodes to 0, below the
    // 0x800 that three bytes must reach. Surrogates are let through here on purpose.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF)
        return std::nullopt;
    return Utf8Character{codePoint, length};
}

// The unit must fit in 16 bits, as the casts drop anything above; utf8ToUtf16 splits larger code
// points into pairs first.
void appendUnit(std::string& out, char32_t unit, Utf16Order order)
{
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    if (order == Utf16Order::LittleEndian) {
        out += low;
        out += high;
    } else {
        out += high;
        out += low;
    }
}

}  // namespace

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        // The smallest second byte for a lead rules out overlong forms; the
        // largest rules out surrogates and code points above U+10FFFF.
        unsigned char secondMin = 0x80;
        unsigned char secondMax = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                secondMin = 0xA0;
            // 0xED 0x9F 0xBF is U+D7FF, the last code point before the surrogates; a second byte
            // of 0xA0 would begin them.
            if (lead == 0xED)
                secondMax = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                secondMin = 0x90;
            if (lead == 0xF4)
                secondMax = 0x8F;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < secondMin || second > secondMax)
            return false;
        // The second byte has already passed its narrower range, so this starts with the third.
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(static_cast<unsigned char>(bytes[i + k])))
                return false;
        }
        i += length;
    }
    return true;
}

std::string windows1251ToUtf8(std::string_view bytes)
{
    std::string out;
    // An estimate only: code points from 0x800 up take three bytes, and the string then grows.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed; without the cast a byte from 0x80 up could turn negative and miss
        // the table.
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(out, byte < 0x80 ? char16_t{byte} : kWindows1251Upper[byte - 0x80]);
    }
    return out;
}

// Looks at the first two bytes and does not remove them. utf16ToUtf8 does not skip them either, so
// a mark left in place comes out as U+FEFF at the start of the text.
std::optional<Utf16Order> utf16OrderOf(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16Order::LittleEndian;
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16Order::BigEndian;
    return std::nullopt;
}

std::string utf16ToUtf8(std::string_view bytes, Utf16Order order)
{
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return order == Utf16Order::LittleEndian ? char32_t(first | (second << 8)) : char32_t((first << 8) | second);
    };
    // An odd last byte is half a unit and is left out.
    const std::size_t units = bytes.size() / 2;
    std::string out;
    // Enough for any input: a unit of two bytes gives at most three, and a pair of four gives
    // four.
    out.reserve(bytes.size() * 3 / 2);
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const char32_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200,
                // which is U+1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A surrogate without its partner arrives here too and is kept as three bytes, which
        // utf8ToUtf16 turns back into the same unit.
        appendUtf8(out, unit);
    }
    return out;
}

std::string utf8ToUtf16(std::string_view text, Utf16Order order)
{
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t at = 0;
    while (at < text.size()) {
        const auto character = utf8CharacterAt(text, at);
        const char32_t codePoint = character ? character->codePoint : kReplacement;
        // A bad byte is passed over alone, so the loop always advances and reading resumes at the
        // very next byte.
        at += character ? character->length : 1;
        if (codePoint >= 0x10000) {
            appendUnit(out, 0xD800 + ((codePoint - 0x10000) >> 10), order);
            appendUnit(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF), order);
        } else {
            appendUnit(out, codePoint, order);
        }
    }
    return out;
}

// The limit counts UTF-16 units although the result is UTF-8. A character that needs a pair is
// taken whole or not at all: with a limit of 2, "a" followed by U+1F600 would need 3 units and
// gives "a".
std::string wholeUtf16Prefix(std::string_view text, std::size_t maxUnits)
{
    std::string out;
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto character = utf8CharacterAt(text, at);
        const char32_t codePoint = character ? character->codePoint : kReplacement;
        units += codePoint >= 0x10000 ? 2 : 1;
        if (units > maxUnits)
            break;
        // Replacing a surrogate keeps the result valid UTF-8 and leaves the count right, since
        // both take one unit.
        appendUtf8(out, isSurrogate(codePoint) ? kReplacement : codePoint);
        at += character ? character->length : 1;
    }
    return out;
}

std::string_view cutToWholeUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out, and it exists because the text is longer than the
    // limit. If it continues a character, the cut moves back to that character's start: 0xD0 0x96
    // cut to 1 byte gives an empty view. The result points into the caller's text and must not
    // outlive it.
    std::size_t end = maxBytes;
    while (end > 0 && isContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return text.substr(0, end);
}

}  // namespace storage
