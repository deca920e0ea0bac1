#pragma once

#include <cstdint>

namespace match::wrap {

// The match's integers behave as on the machine the game was made for:
// signed 32-bit sums and differences wrap as two's complement, and turning
// an 8-bit speed around negates it in 8 bits, so -128 stays -128. A partly
// failed options load can leave such values, and positions may then run
// far out; play must carry on all the same.

constexpr int32_t add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int8_t reversed(int8_t v)
{
    return static_cast<int8_t>(-static_cast<int32_t>(v));
}

}  // namespace match::wrap
