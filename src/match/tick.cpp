#include "match/tick.h"

#include <string>

#include "match/score.h"
#include "match/serve_layout.h"
#include "match/wrap.h"

namespace match {

namespace {

void Reverse(int8_t& speed)
{
    speed = Reversed(speed);
}

bool Within(int32_t v, int32_t low, int32_t high)
{
    return low <= v && v <= high;
}

// The message names the winner but always gives player 1's score first.
void AnnounceIfWon(MatchState& state, MatchWindow& window,
                   platform::TextControl& score, const std::string& name)
{
    if (ScoreValue(score) != state.WinScore)
        return;
    // Ticks that arrive while the message is open must find play stopped.
    state.Running = 0;
    window.ShowMessage("Победил " + name + "!\r\n" + "Счет: " + window.sc1().Caption() +
                       ":" + window.sc2().Caption());
    ServeBall(window);
}

}  // namespace

void Timer1Timer(MatchState& state, MatchWindow& window)
{
    if (state.Running != 1)
        return;

    platform::ControlGeometry& ball = window.ball();
    const platform::ControlGeometry& go = window.go();
    const platform::ControlGeometry& go2 = window.go2();

    // Every test below looks at the field as it was when the tick began; the
    // tests are independent, so two reversals of one speed cancel out.
    const int32_t x = ball.Left();
    const int32_t y = ball.Top();
    const int32_t bw = ball.Width();
    const int32_t bh = ball.Height();

    if (x <= 0 || x >= Sub(window.Width(), bw))
        Reverse(state.BallDX);
    if (y <= 0 || y >= Sub(Sub(window.Height(), bh), 85))
        Reverse(state.BallDY);

    // A paddle only counts while the ball lies between the two of them.
    if (go.Left() <= x && x <= go2.Left()) {
        if (x <= Add(go.Left(), go.Width()) && Within(y, go.Top(), Add(go.Top(), go.Height()))) {
            Reverse(state.BallDX);
            Reverse(state.BallDY);
        }
        if (Add(x, bw) >= go2.Left() && Within(y, go2.Top(), Add(go2.Top(), go2.Height()))) {
            Reverse(state.BallDX);
            Reverse(state.BallDY);
        }
    }

    ball.SetLeft(Add(x, state.BallDX));
    ball.SetTop(Add(y, state.BallDY));

    if (ball.Left() > Sub(window.Width(), 17))
        AddPoint(window.sc1());
    if (ball.Left() < 1)
        AddPoint(window.sc2());

    // Both players are tested on every tick, so a score is caught the moment
    // it reaches the target and never passes it.
    AnnounceIfWon(state, window, window.sc1(), state.PlayerName1);
    AnnounceIfWon(state, window, window.sc2(), state.PlayerName2);
}

}  // namespace match
