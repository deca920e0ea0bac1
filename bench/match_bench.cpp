// Cost of the match's two hot handlers on plain-object controls: one tick of
// a running rally and one key release.

#include <benchmark/benchmark.h>

#include "fake_match_window.h"
#include "match/paddle_keys.h"
#include "match/serve_layout.h"
#include "match/tick.h"

namespace {

struct Match {
    Match()
    {
        match::ResetPositions(window);
        state.BallDX = 5;
        state.BallDY = 5;
        state.PlayerStep = 40;
        state.WinScore = 10;
        state.Running = 1;
    }

    FakeMatchWindow window;
    match::MatchState state;
};

// At speed 5 with both paddles in place the served ball shuttles between
// them for ever, so every iteration is an ordinary running tick: the line and
// paddle tests, the move and both score conversions of the win tests.
void BM_TickRally(benchmark::State& bench)
{
    Match m;
    for (auto _ : bench) {
        match::Timer1Timer(m.state, m.window);
        benchmark::DoNotOptimize(m.window.ballBox);
    }
}
BENCHMARK(BM_TickRally);

// S and W in turn: every release moves paddle 1 one step.
void BM_KeyReleaseMove(benchmark::State& bench)
{
    Match m;
    bool down = true;
    for (auto _ : bench) {
        match::FormKeyUp(m.state, m.window, down ? match::keys::S : match::keys::W);
        down = !down;
        benchmark::DoNotOptimize(m.window.goBox);
    }
}
BENCHMARK(BM_KeyReleaseMove);

// W at the serve position: the step is made and taken back.
void BM_KeyReleaseRefused(benchmark::State& bench)
{
    Match m;
    for (auto _ : bench) {
        match::FormKeyUp(m.state, m.window, match::keys::W);
        benchmark::DoNotOptimize(m.window.goBox);
    }
}
BENCHMARK(BM_KeyReleaseRefused);

}  // namespace

BENCHMARK_MAIN();
