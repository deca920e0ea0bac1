/*
 * Plays 20 seeded random matches of 50,000 steps each, with options set directly on the match
 * instead of read from a file. RandomPlay calls the loads below and checks the rules inside its
 * steps; the test adds up its counters.
 */
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "match/match.h"
#include "random_play.h"

namespace {

using match_test::pick;

// Options handed straight to the match, as complete loads leave them:
// speeds 1 to 10, steps 36 to 45 or 26 to 35 and target scores 1 to 10.
class AssignedOptions : public match_test::OptionsSource {
public:
    void startupLoad(match::Match& match, std::mt19937& rng) override
    {
        // One pick serves both axes, because RandomPlay asserts equal speeds after each load.
        const auto speed = static_cast<int8_t>(pick(rng, 1, 10));
        match.setBallVelocity({speed, speed});
        match.setPaddleStep(static_cast<int8_t>(pick(rng, 0, 1) ? pick(rng, 36, 45) : pick(rng, 26, 35)));
        match.setTargetScore(static_cast<int8_t>(pick(rng, 1, 10)));
    }

    void menuLoad(match::Match& match, std::mt19937& rng) override
    {
        startupLoad(match, rng);
        // RandomPlay expects zero scores, serve positions and running play after a menu load.
        match.restart();
    }
};

TEST(RandomPlay, BallStaysWithinTheFieldsBoundsAndPaddlesInsideTheField)
{
    AssignedOptions options;
    match_test::PlayCounts total;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        match_test::RandomPlay play(seed, options);
        // A fatal assertion in the constructor's helpers only leaves that helper, so it must be
        // caught here before stepping.
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 50000; ++i) {
            ASSERT_NO_FATAL_FAILURE(play.step()) << "step " << i;
        }
        total.checkedTicks += play.counts.checkedTicks;
        total.wins += play.counts.wins;
        total.cancelledReversals += play.counts.cancelledReversals;
    }
    // Guards against a run that passes because its bounds were hardly ever checked.
    EXPECT_GT(total.checkedTicks, 100000);
    EXPECT_GT(total.wins, 0);
    EXPECT_GT(total.cancelledReversals, 0);
}

}  // namespace
