#include "shell/steering_keys.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

using match::Key;

TEST(SteeringKeys, EachVirtualKeyCodeSteersItsPaddleAndNoOtherCodeSteers)
{
    const struct {
        uint16_t virtualKey;
        Key key;
    } cases[] = {
        {0x57, Key::Paddle1Up},
        {0x53, Key::Paddle1Down},
        {0x41, Key::Paddle1Left},
        {0x44, Key::Paddle1Right},
        {0x26, Key::Paddle2Up},
        {0x28, Key::Paddle2Down},
        {0x25, Key::Paddle2Left},
        {0x27, Key::Paddle2Right},
        // Keys that only start play: Space, Enter, Alt, F10, and the codes
        // of the lower-case letters, which are keypad and function keys.
        {0x20, Key::Other},
        {0x0D, Key::Other},
        {0x12, Key::Other},
        {0x79, Key::Other},
        {0x77, Key::Other},
        {0x73, Key::Other},
        {0x61, Key::Other},
        {0x64, Key::Other},
        {0x00, Key::Other},
        // The low byte alone never decides.
        {0x0157, Key::Other},
        {0x0126, Key::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(steeringKey(c.virtualKey), c.key) << "virtual key 0x" << std::hex << c.virtualKey;
}

}  // namespace
