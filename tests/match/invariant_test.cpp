#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "match/serve_layout.h"
#include "random_play.h"

namespace {

using match_test::Pick;

// Options set straight into the variables, as complete loads leave them:
// speeds 1 to 10, steps 36 to 45 or 26 to 35 and target scores 1 to 10.
class AssignedOptions : public match_test::OptionsSource {
public:
    void StartupLoad(match::MatchState& state, match::MatchWindow&, std::mt19937& rng) override
    {
        const int speed = Pick(rng, 1, 10);
        state.BallDX = static_cast<int8_t>(speed);
        state.BallDY = static_cast<int8_t>(speed);
        state.PlayerStep = static_cast<int8_t>(Pick(rng, 0, 1) ? Pick(rng, 36, 45) : Pick(rng, 26, 35));
        state.WinScore = static_cast<int8_t>(Pick(rng, 1, 10));
    }

    void MenuLoad(match::MatchState& state, match::MatchWindow& window, std::mt19937& rng) override
    {
        StartupLoad(state, window, rng);
        match::ResetScores(window);
        match::ResetPositions(window);
        state.Running = 1;
    }
};

TEST(RandomPlay, BallStaysWithinTheFieldsBoundsAndPaddlesInsideTheField)
{
    AssignedOptions options;
    match_test::PlayCounts total;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        match_test::RandomPlay play(seed, options);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 50000; ++i) {
            ASSERT_NO_FATAL_FAILURE(play.Step()) << "step " << i;
        }
        total.checkedTicks += play.counts.checkedTicks;
        total.wins += play.counts.wins;
        total.cancelledReversals += play.counts.cancelledReversals;
    }
    EXPECT_GT(total.checkedTicks, 100000);
    EXPECT_GT(total.wins, 0);
    EXPECT_GT(total.cancelledReversals, 0);
}

}  // namespace
