/*
 * Checks the commands that act on a whole match: restart, pause, continue and the rules text.
 * SetUp refills one mid-match state before each test, which then builds its own match from it,
 * setting the running flag first where play matters. Ticks serve as probes, since a single one
 * shows whether the ball moves and in which direction.
 */
#include "match/match.h"

#include <gtest/gtest.h>

#include "positions.h"
#include "recording_announcer.h"

namespace {

// A match under way: scores 3 and 7, the paddles moved, the ball moving left.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start.outerSize = {750, 500};
        start.name1 = "Player1";
        start.name2 = "Player2";
        start.ballVelocity = {-5, 5};
        start.targetScore = 10;
        start.paddleStep = 40;
        start.score1 = 3;
        start.score2 = 7;
        place(start.paddle1, {80, 245});
        place(start.paddle2, {625, 85});
        place(start.ball, {400, 300});
    }

    match::MatchState start;
    RecordingAnnouncer announcer;
};

TEST_F(CommandsTest, RestartStartsANewMatchInTheBallsOldDirection)
{
    // Stopped beforehand, so the running flag checked below can only come from restart().
    start.running = false;
    match::Match match(start);

    match.restart();

    EXPECT_TRUE(match.state().running);
    EXPECT_EQ(match.state().score1, 0);
    EXPECT_EQ(match.state().score2, 0);
    EXPECT_EQ(posOf(match.state().paddle1), (Pos{0, 5}));
    EXPECT_EQ(posOf(match.state().paddle2), (Pos{705, 5}));
    EXPECT_EQ(posOf(match.state().ball), (Pos{100, 125}));

    // One tick reveals the kept velocity of {-5, 5}: 100 - 5 = 95 and 125 + 5 = 130.
    match.tick(announcer);
    EXPECT_EQ(posOf(match.state().ball), (Pos{95, 130}));
}

TEST_F(CommandsTest, PauseHoldsTheBallAndContinueMovesItOnFromThere)
{
    start.running = true;
    match::Match match(start);

    match.pause();
    match.tick(announcer);
    EXPECT_EQ(posOf(match.state().ball), (Pos{400, 300}));

    match.continuePlay();
    // Exactly one step from the held position, so the paused tick is not made up for.
    match.tick(announcer);
    EXPECT_EQ(posOf(match.state().ball), (Pos{395, 305}));
    EXPECT_EQ(match.state().score1, 3);
    EXPECT_EQ(match.state().score2, 7);
}

TEST_F(CommandsTest, RulesTextJoinsTheFourPieces)
{
    match::Match match(start);
    EXPECT_EQ(match.rulesText(),
              "Player1: W - вверх, S - вниз, A - влево, D - вправо\r\n\r\n"
              "Player2: up - вверх, down - вниз, left - влево, right - вправо");

    // Empty names get no substitute; the colons and key lists stay.
    match.setNames("", "");
    EXPECT_EQ(match.rulesText(),
              ": W - вверх, S - вниз, A - влево, D - вправо\r\n\r\n"
              ": up - вверх, down - вниз, left - влево, right - вправо");
}

}  // namespace
