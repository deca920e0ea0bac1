#pragma once

#include <cstdint>

#include "platform/control.h"

namespace match {

// The score labels are the only record of the score: decimal texts that only
// the match writes, converted back to integers whenever they are read.
int32_t ScoreValue(const platform::TextControl& score);

// Reads the score, adds one (wrapping in 32 bits) and writes it back.
void AddPoint(platform::TextControl& score);

}  // namespace match
