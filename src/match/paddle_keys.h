#pragma once

#include <cstdint>

#include "match/match_state.h"
#include "match/match_window.h"

namespace match {

// Virtual-key codes of the eight steering keys. Player 1 uses the letter
// keys, player 2 the arrows; the codes do not depend on Shift or Caps Lock.
namespace keys {
inline constexpr uint16_t W = 0x57;
inline constexpr uint16_t S = 0x53;
inline constexpr uint16_t A = 0x41;
inline constexpr uint16_t D = 0x44;
inline constexpr uint16_t Left = 0x25;
inline constexpr uint16_t Up = 0x26;
inline constexpr uint16_t Right = 0x27;
inline constexpr uint16_t Down = 0x28;
}  // namespace keys

// A key released on the main window. Any key starts or resumes play; the
// eight steering keys also move their paddle one PlayerStep, and a step that
// would leave the field is taken back whole.
void FormKeyUp(MatchState& state, MatchWindow& window, uint16_t key);

}  // namespace match
