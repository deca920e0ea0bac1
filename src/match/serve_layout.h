#pragma once

#include "match/match_window.h"

namespace match {

// The serve layout: paddle 1 at (0, 5), paddle 2 at (Width - 45, 5), the ball
// at (100, paddle 1's Top + 120). None of these touches Running or a variable.
void PlacePaddles(MatchWindow& window);
void ServeBall(MatchWindow& window);
void ResetPositions(MatchWindow& window);
// Both score texts back to "0".
void ResetScores(MatchWindow& window);

}  // namespace match
