#pragma once

#include <cstdint>

#include "match/match.h"

// The match's key for a released key's virtual-key code: W, S, A and D steer
// paddle 1, the arrows paddle 2, and every other key is Key::Other.
match::Key steeringKey(uint16_t virtualKey);
