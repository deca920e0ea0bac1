#include "match/serve_layout.h"

#include <gtest/gtest.h>

#include "fake_match_window.h"
#include "positions.h"
#include "match/match_state.h"

namespace {

TEST(MatchState, EverythingIsZeroOrEmptyBeforeTheFirstLoad)
{
    const match::MatchState state;
    EXPECT_EQ(state.PlayerStep, 0);
    EXPECT_EQ(state.BallDX, 0);
    EXPECT_EQ(state.BallDY, 0);
    EXPECT_EQ(state.WinScore, 0);
    EXPECT_EQ(state.Running, 0);
    EXPECT_TRUE(state.PlayerName1.empty() && state.PlayerName2.empty());
    EXPECT_TRUE(state.SpeedBallText.empty() && state.SpeedText.empty() &&
                state.ScoreText.empty());
}

TEST(ServeLayout, ResetPositionsFollowsTheWindowWidth)
{
    FakeMatchWindow window;
    window.width = 1000;
    Place(window.go(), {320, 245});

    match::ResetPositions(window);

    EXPECT_EQ(PosOf(window.go()), (Pos{0, 5}));
    EXPECT_EQ(PosOf(window.go2()), (Pos{955, 5}));
    EXPECT_EQ(PosOf(window.ball()), (Pos{100, 125}));
}

TEST(ServeLayout, ServeBallFollowsPaddle1AndMovesNoPaddle)
{
    FakeMatchWindow window;
    Place(window.go(), {40, 245});
    Place(window.go2(), {665, 85});

    match::ServeBall(window);

    EXPECT_EQ(PosOf(window.ball()), (Pos{100, 365}));
    EXPECT_EQ(PosOf(window.go()), (Pos{40, 245}));
    EXPECT_EQ(PosOf(window.go2()), (Pos{665, 85}));
}

TEST(ServeLayout, PlacePaddlesLeavesTheBallAndResetScoresLeavesThePositions)
{
    FakeMatchWindow window;
    Place(window.ball(), {300, 200});
    match::PlacePaddles(window);
    EXPECT_EQ(PosOf(window.ball()), (Pos{300, 200}));

    Place(window.go(), {40, 85});
    window.sc1().SetCaption("4");
    window.sc2().SetCaption("9");

    match::ResetScores(window);

    EXPECT_EQ(window.sc1().Caption(), "0");
    EXPECT_EQ(window.sc2().Caption(), "0");
    EXPECT_EQ(PosOf(window.ball()), (Pos{300, 200}));
    EXPECT_EQ(PosOf(window.go()), (Pos{40, 85}));
    EXPECT_EQ(PosOf(window.go2()), (Pos{705, 5}));
}

}  // namespace
