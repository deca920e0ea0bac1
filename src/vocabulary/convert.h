#pragma once

#include <cstdint>
#include <string>

namespace vocabulary {

// Leading spaces, then either an optional sign with decimal digits that fit
// 32 bits, or a hexadecimal number after "$", "x", "X", "0x" or "0X" (at most
// 32 bits, two's complement, no sign); nothing may follow. Anything else
// throws NotAnIntegerError "'<text>' is not a valid integer value".
int32_t parseInteger(const std::string& text);

// Decimal, with a minus sign for negative values and no leading zeros.
std::string integerText(int32_t value);

}  // namespace vocabulary
