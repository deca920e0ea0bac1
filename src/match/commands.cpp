/*
 * The menu commands act by changing Running and the window's controls; Timer1Timer works from both
 * at its next call.
 */
#include "match/commands.h"

#include "match/serve_layout.h"

namespace match {

void Restart(MatchState& state, MatchWindow& window)
{
    ResetScores(window);
    ResetPositions(window);
    // Needed after Pause or a win, which leave Running at 0 and make Timer1Timer return at once.
    state.Running = 1;
}

void Pause(MatchState& state)
{
    state.Running = 0;
}

void Continue(MatchState& state)
{
    state.Running = 1;
}

std::string RulesText(const MatchState& state)
{
    return state.PlayerName1 + ": W - вверх, S - вниз, A - влево, D - вправо\r\n\r\n" +
           state.PlayerName2 + ": up - вверх, down - вниз, left - влево, right - вправо";
}

void ShowRules(const MatchState& state, MatchWindow& window)
{
    window.ShowMessage(RulesText(state));
}

}  // namespace match
