#include "match/match.h"

#include <gtest/gtest.h>

#include "positions.h"
#include "recording_announcer.h"

namespace {

// Until the first load the match has no speeds, no step and no target, and
// play is stopped: as the window is created nothing moves, and although
// both scores stand at the target of 0, no win is announced.
TEST(MatchState, ACreatedMatchStandsStillUntilLoaded)
{
    match::Match match;
    match.placePaddles({750, 500});
    RecordingAnnouncer announcer;

    for (int i = 0; i < 3; ++i)
        match.tick(announcer);
    match.keyReleased(match::Key::Paddle1Down);
    match.keyReleased(match::Key::Paddle2Left);

    EXPECT_TRUE(announcer.messages.empty());
    EXPECT_EQ(posOf(match.state().ball), (Pos{352, 184}));
    EXPECT_EQ(posOf(match.state().paddle1), (Pos{0, 5}));
    EXPECT_EQ(posOf(match.state().paddle2), (Pos{705, 5}));
    EXPECT_EQ(match.rulesText(),
              ": W - вверх, S - вниз, A - влево, D - вправо\r\n\r\n"
              ": up - вверх, down - вниз, left - влево, right - вправо");
}

// A match under way: scores, speeds and play stay through a resize.
TEST(ServeLayout, ResizeFollowsTheWindowWidth)
{
    match::MatchState start;
    start.outerSize = {750, 500};
    start.score1 = 4;
    start.score2 = 9;
    start.ballVelocity = {-5, 5};
    start.running = true;
    place(start.paddle1, {320, 245});
    place(start.ball, {300, 200});
    match::Match match(start);

    match.resize({1000, 500});

    EXPECT_EQ(posOf(match.state().paddle1), (Pos{0, 5}));
    EXPECT_EQ(posOf(match.state().paddle2), (Pos{955, 5}));
    EXPECT_EQ(posOf(match.state().ball), (Pos{100, 125}));
    EXPECT_EQ(match.state().score1, 4);
    EXPECT_EQ(match.state().score2, 9);
    EXPECT_EQ(match.state().ballVelocity, start.ballVelocity);
    EXPECT_TRUE(match.state().running);
}

// The serve after a win puts the ball below paddle 1 wherever it stands.
TEST(ServeLayout, ServeFollowsPaddle1AndMovesNoPaddle)
{
    match::MatchState start;
    start.outerSize = {750, 500};
    start.targetScore = 1;
    start.ballVelocity = {5, 5};
    start.running = true;
    place(start.paddle1, {40, 245});
    place(start.paddle2, {665, 85});
    place(start.ball, {730, 200});
    match::Match match(start);
    RecordingAnnouncer announcer;

    match.tick(announcer);

    ASSERT_EQ(announcer.messages.size(), 1u);
    EXPECT_EQ(posOf(match.state().ball), (Pos{100, 365}));
    EXPECT_EQ(posOf(match.state().paddle1), (Pos{40, 245}));
    EXPECT_EQ(posOf(match.state().paddle2), (Pos{665, 85}));
}

TEST(ServeLayout, PlacePaddlesLeavesTheBallTheScoresAndPlay)
{
    match::MatchState start;
    start.score1 = 4;
    start.score2 = 9;
    start.running = true;
    place(start.paddle1, {40, 85});
    place(start.ball, {300, 200});
    match::Match match(start);

    match.placePaddles({750, 500});

    EXPECT_EQ(posOf(match.state().paddle1), (Pos{0, 5}));
    EXPECT_EQ(posOf(match.state().paddle2), (Pos{705, 5}));
    EXPECT_EQ(posOf(match.state().ball), (Pos{300, 200}));
    EXPECT_EQ(match.state().score1, 4);
    EXPECT_EQ(match.state().score2, 9);
    EXPECT_TRUE(match.state().running);
}

}  // namespace
