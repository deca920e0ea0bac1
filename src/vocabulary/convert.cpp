/*
 * Converts between text and 32-bit integers. Parsing skips leading spaces, then a prefix test
 * picks the hexadecimal or the decimal path; both accumulate in 64 bits and check the range after
 * each digit, and every failure ends in the same exception quoting the whole input.
 */
#include "vocabulary/convert.h"

#include <cstddef>

#include "vocabulary/errors.h"

namespace vocabulary {
namespace {

[[noreturn]] void throwNotAnInteger(const std::string& text)
{
    throw NotAnIntegerError("'" + text + "' is not a valid integer value");
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the hexadecimal prefix at pos, 0 when there is none.
std::size_t hexPrefixLength(const std::string& text, std::size_t pos)
{
    const char c = text[pos];
    if (c == '$' || c == 'x' || c == 'X')
        return 1;
    // A zero without an x after it is no prefix, so "0" and "012" are read as decimal 0 and 12.
    if (c == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X'))
        return 2;
    return 0;
}

}  // namespace

int32_t parseInteger(const std::string& text)
{
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos == text.size())
        throwNotAnInteger(text);

    if (const std::size_t prefix = hexPrefixLength(text, pos)) {
        pos += prefix;
        if (pos == text.size())
            throwNotAnInteger(text);
        uint64_t value = 0;
        for (; pos < text.size(); ++pos) {
            const int digit = hexDigitValue(text[pos]);
            if (digit < 0)
                throwNotAnInteger(text);
            value = value * 16 + static_cast<uint64_t>(digit);
            // Checked per digit, the value cannot outgrow 64 bits however long the text; leading
            // zeros cost nothing, while "$100000000" fails at its ninth digit.
            if (value > UINT32_MAX)
                throwNotAnInteger(text);
        }
        // The bit pattern is kept: "$FFFFFFFF" gives -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    bool negative = false;
    // The prefix test has already run, so in "-$10" the "$" fails as a decimal digit.
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size())
        throwNotAnInteger(text);
    // The magnitude may reach 2^31 only for a negative number.
    const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : INT32_MAX;
    int64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            throwNotAnInteger(text);
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            throwNotAnInteger(text);
    }
    // Negated while still 64 bits wide, as 2147483648 has no positive int32_t form.
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::string integerText(int32_t value)
{
    return std::to_string(value);
}

}  // namespace vocabulary
