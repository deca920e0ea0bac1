#pragma once

#include <string>

#include "match/match_state.h"
#include "match/match_window.h"

namespace match {

// Game > Restart: scores to "0", paddles and ball to the serve layout, play
// on. The ball keeps the direction it had.
void Restart(MatchState& state, MatchWindow& window);

// Game > Pause: the ball stands still until a key release or a command
// starts play again.
void Pause(MatchState& state);

// Game > Continue: play on from where the ball stands. After a win this
// lets the same win be announced again at the next tick.
void Continue(MatchState& state);

// Options > Rules: both players' keys under their names, three lines.
std::string RulesText(const MatchState& state);

// Shows the rules in a modal message; the match goes on behind it.
void ShowRules(const MatchState& state, MatchWindow& window);

}  // namespace match
