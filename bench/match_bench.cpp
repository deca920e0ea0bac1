// Cost of the match's two hot handlers: one tick of a running rally and one
// key release.

#include <benchmark/benchmark.h>

#include "match/match.h"
#include "recording_announcer.h"

namespace {

// The window at its created size in the serve layout, with the options of a
// load already in place and play on.
match::Match rallyAtSpeed5()
{
    match::Match match;
    match.resize({750, 500});
    match.setBallVelocity({5, 5});
    match.setPaddleStep(40);
    match.setTargetScore(10);
    match.continuePlay();
    return match;
}

// At speed 5 with both paddles in place the served ball shuttles between
// them for ever, so every iteration is an ordinary running tick: the line and
// paddle tests, the move, the point lines and both win tests.
void tickOfARally(benchmark::State& bench)
{
    match::Match match = rallyAtSpeed5();
    RecordingAnnouncer announcer;
    for (auto _ : bench) {
        match.tick(announcer);
        benchmark::DoNotOptimize(match.state().ball);
    }
}
// The names the benchmark script's summary looks for.
BENCHMARK(tickOfARally)->Name("BM_TickRally");

// S and W in turn: every release moves paddle 1 one step.
void keyReleaseThatMoves(benchmark::State& bench)
{
    match::Match match = rallyAtSpeed5();
    bool down = true;
    for (auto _ : bench) {
        match.keyReleased(down ? match::Key::Paddle1Down : match::Key::Paddle1Up);
        down = !down;
        benchmark::DoNotOptimize(match.state().paddle1);
    }
}
BENCHMARK(keyReleaseThatMoves)->Name("BM_KeyReleaseMove");

// W at the serve position: the step is made and taken back.
void keyReleaseTakenBack(benchmark::State& bench)
{
    match::Match match = rallyAtSpeed5();
    for (auto _ : bench) {
        match.keyReleased(match::Key::Paddle1Up);
        benchmark::DoNotOptimize(match.state().paddle1);
    }
}
BENCHMARK(keyReleaseTakenBack)->Name("BM_KeyReleaseRefused");

}  // namespace

BENCHMARK_MAIN();
