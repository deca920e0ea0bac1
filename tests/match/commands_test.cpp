#include "match/commands.h"

#include <gtest/gtest.h>

#include "fake_match_window.h"
#include "positions.h"
#include "match/serve_layout.h"
#include "match/tick.h"

namespace {

// A match under way: scores 3 and 7, the paddles moved, the ball moving left.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.PlayerName1 = "Player1";
        state.PlayerName2 = "Player2";
        state.BallDX = -5;
        state.BallDY = 5;
        state.WinScore = 10;
        state.PlayerStep = 40;
        window.sc1().SetCaption("3");
        window.sc2().SetCaption("7");
        Place(window.go(), {80, 245});
        Place(window.go2(), {625, 85});
        Place(window.ball(), {400, 300});
    }

    FakeMatchWindow window;
    match::MatchState state;
};

TEST_F(CommandsTest, RestartStartsANewMatchInTheBallsOldDirection)
{
    state.Running = 0;

    match::Restart(state, window);

    EXPECT_EQ(state.Running, 1);
    EXPECT_EQ(window.sc1().Caption(), "0");
    EXPECT_EQ(window.sc2().Caption(), "0");
    EXPECT_EQ(PosOf(window.go()), (Pos{0, 5}));
    EXPECT_EQ(PosOf(window.go2()), (Pos{705, 5}));
    EXPECT_EQ(PosOf(window.ball()), (Pos{100, 125}));

    match::Timer1Timer(state, window);
    EXPECT_EQ(PosOf(window.ball()), (Pos{95, 130}));
}

TEST_F(CommandsTest, PauseHoldsTheBallAndContinueMovesItOnFromThere)
{
    state.Running = 1;

    match::Pause(state);
    match::Timer1Timer(state, window);
    EXPECT_EQ(PosOf(window.ball()), (Pos{400, 300}));

    match::Continue(state);
    match::Timer1Timer(state, window);
    EXPECT_EQ(PosOf(window.ball()), (Pos{395, 305}));
    EXPECT_EQ(window.sc1().Caption(), "3");
    EXPECT_EQ(window.sc2().Caption(), "7");
}

TEST_F(CommandsTest, RulesTextJoinsTheFourPieces)
{
    EXPECT_EQ(match::RulesText(state),
              "Player1: W - вверх, S - вниз, A - влево, D - вправо\r\n\r\n"
              "Player2: up - вверх, down - вниз, left - влево, right - вправо");

    state.PlayerName1.clear();
    state.PlayerName2.clear();
    EXPECT_EQ(match::RulesText(state),
              ": W - вверх, S - вниз, A - влево, D - вправо\r\n\r\n"
              ": up - вверх, down - вниз, left - влево, right - вправо");
}

TEST_F(CommandsTest, MatchGoesOnBehindTheRules)
{
    state.Running = 1;
    Place(window.ball(), {3, 300});
    window.onMessage = [this] {
        for (int i = 0; i < 3; ++i)
            match::Timer1Timer(state, window);
    };

    match::ShowRules(state, window);

    EXPECT_EQ(window.messages, std::vector<std::string>{match::RulesText(state)});
    EXPECT_EQ(state.Running, 1);
    EXPECT_EQ(PosOf(window.ball()), (Pos{8, 315}));
    EXPECT_EQ(window.sc2().Caption(), "8");
}

}  // namespace
