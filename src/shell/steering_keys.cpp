#include "shell/steering_keys.h"

#include "platform/keys.h"

match::Key steeringKey(uint16_t virtualKey)
{
    switch (virtualKey) {
    case platform::virtualKey::W:
        return match::Key::Paddle1Up;
    case platform::virtualKey::S:
        return match::Key::Paddle1Down;
    case platform::virtualKey::A:
        return match::Key::Paddle1Left;
    case platform::virtualKey::D:
        return match::Key::Paddle1Right;
    case platform::virtualKey::Up:
        return match::Key::Paddle2Up;
    case platform::virtualKey::Down:
        return match::Key::Paddle2Down;
    case platform::virtualKey::Left:
        return match::Key::Paddle2Left;
    case platform::virtualKey::Right:
        return match::Key::Paddle2Right;
    default:
        return match::Key::Other;
    }
}
