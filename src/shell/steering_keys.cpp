/*
 * Translates the toolkit's virtual-key codes into the match's own keys by a fixed mapping, so the
 * match need not know the codes.
 */
#include "shell/steering_keys.h"

#include "toolkit/keys.h"

match::Key steeringKey(uint16_t virtualKey)
{
    switch (virtualKey) {
    case toolkit::virtualKey::W:
        return match::Key::Paddle1Up;
    case toolkit::virtualKey::S:
        return match::Key::Paddle1Down;
    case toolkit::virtualKey::A:
        return match::Key::Paddle1Left;
    case toolkit::virtualKey::D:
        return match::Key::Paddle1Right;
    case toolkit::virtualKey::Up:
        return match::Key::Paddle2Up;
    case toolkit::virtualKey::Down:
        return match::Key::Paddle2Down;
    case toolkit::virtualKey::Left:
        return match::Key::Paddle2Left;
    case toolkit::virtualKey::Right:
        return match::Key::Paddle2Right;
    // There is no failure result: a caller can pass on any code without checking it first.
    default:
        return match::Key::Other;
    }
}
