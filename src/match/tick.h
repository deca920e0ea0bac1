#pragma once

#include "match/match_state.h"
#include "match/match_window.h"

namespace match {

// One 20 ms tick of the match. While Running is 1 it turns the ball back at
// the field's lines and at the paddles, moves it one step, gives at most one
// point and tests both players for a win; a win stops play, is announced in
// a modal message and serves the ball again. While Running is 0 it does
// nothing, which is also what the ticks arriving during that message find.
void Timer1Timer(MatchState& state, MatchWindow& window);

}  // namespace match
