/*
 * Puts the controls of a MatchWindow back to their serve values, paddles before ball.
 */
#include "match/serve_layout.h"

namespace match {

void PlacePaddles(MatchWindow& window)
{
    window.go().SetTop(5);
    window.go().SetLeft(0);
    window.go2().SetTop(5);
    window.go2().SetLeft(window.Width() - 45);
}

void ServeBall(MatchWindow& window)
{
    window.ball().SetLeft(100);
    window.ball().SetTop(window.go().Top() + 120);
}

void ResetPositions(MatchWindow& window)
{
    PlacePaddles(window);
    // Must follow PlacePaddles: it reads go's Top, so 5 gives 5 + 120 = 125.
    ServeBall(window);
}

void ResetScores(MatchWindow& window)
{
    window.sc1().SetCaption("0");
    window.sc2().SetCaption("0");
}

}  // namespace match
