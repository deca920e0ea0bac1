#include "match/tick.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "fake_match_window.h"
#include "positions.h"
#include "match/commands.h"
#include "match/paddle_keys.h"
#include "match/serve_layout.h"

namespace {

using match::Timer1Timer;

// A 750 by 500 window in the serve layout, play running, a target score far
// enough away that no case ends the match unless it means to.
class TickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        match::ResetPositions(window);
        state.Running = 1;
        state.WinScore = 100;
        state.PlayerName1 = "Player1";
        state.PlayerName2 = "Player2";
    }

    void Serve(int8_t speed)
    {
        state.BallDX = speed;
        state.BallDY = speed;
    }

    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Timer1Timer(state, window);
    }

    FakeMatchWindow window;
    match::MatchState state;
};

struct TickCase {
    const char* name;
    Pos go;
    Pos go2;
    Pos ball;
    int8_t dx;
    int8_t dy;
    int ticks;
    Pos ballAfter;
    int8_t dxAfter;
    int8_t dyAfter;
    std::string sc1After = "0";
    std::string sc2After = "0";
    std::string sc1Before = "0";
    int32_t width = 750;
    int32_t height = 500;
    int32_t ballWidth = 16;
};

const TickCase kTickCases[] = {
    {.name = "right side scores once",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {730, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {735, 205}, .dxAfter = 5, .dyAfter = 5, .sc1After = "1"},
    {.name = "right side turns the ball back without a second point",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {730, 200}, .dx = 5, .dy = 5, .ticks = 2,
     .ballAfter = {730, 210}, .dxAfter = -5, .dyAfter = 5, .sc1After = "1"},
    {.name = "landing on 734 scores",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {729, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {734, 205}, .dxAfter = 5, .dyAfter = 5, .sc1After = "1"},
    {.name = "landing on 733 does not score",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {728, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {733, 205}, .dxAfter = 5, .dyAfter = 5},
    {.name = "left side scores once",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {3, 200}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {-2, 205}, .dxAfter = -5, .dyAfter = 5, .sc2After = "1"},
    {.name = "left side turns the ball back without a second point",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {3, 200}, .dx = -5, .dy = 5, .ticks = 2,
     .ballAfter = {3, 210}, .dxAfter = 5, .dyAfter = 5, .sc2After = "1"},
    {.name = "landing on exactly 0 outside paddle 1 scores and is sent back to 5",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {5, 200}, .dx = -5, .dy = 5, .ticks = 2,
     .ballAfter = {5, 210}, .dxAfter = 5, .dyAfter = 5, .sc2After = "1"},
    {.name = "9 plus a point is 10",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {730, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {735, 205}, .dxAfter = 5, .dyAfter = 5, .sc1After = "10", .sc1Before = "9"},
    {.name = "a score wraps in 32 bits",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {730, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {735, 205}, .dxAfter = 5, .dyAfter = 5, .sc1After = "-2147483648",
     .sc1Before = "2147483647"},
    {.name = "top line",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {300, 0}, .dx = 5, .dy = -5, .ticks = 1,
     .ballAfter = {305, 5}, .dxAfter = 5, .dyAfter = 5},
    {.name = "just below the top line nothing turns",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {300, 2}, .dx = 5, .dy = -5, .ticks = 1,
     .ballAfter = {305, -3}, .dxAfter = 5, .dyAfter = -5},
    {.name = "bottom line at 385",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {300, 385}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {305, 380}, .dxAfter = 5, .dyAfter = -5},
    {.name = "just above the bottom line nothing turns",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {300, 384}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {305, 389}, .dxAfter = 5, .dyAfter = 5},
    {.name = "far beyond the bottom line the ball shakes in place and moves sideways",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {300, 420}, .dx = 5, .dy = 5, .ticks = 2,
     .ballAfter = {310, 420}, .dxAfter = 5, .dyAfter = 5},
    {.name = "paddle 1 turns both components",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {30, 40}, .dx = -5, .dy = -5, .ticks = 1,
     .ballAfter = {35, 45}, .dxAfter = 5, .dyAfter = 5},
    {.name = "paddle 1 reaches the column right of it",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {36, 20}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {41, 15}, .dxAfter = 5, .dyAfter = -5},
    {.name = "one column further right paddle 1 misses",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {37, 20}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {32, 25}, .dxAfter = -5, .dyAfter = 5},
    {.name = "paddle 1's span ends at Top + Height inclusive",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {30, 53}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {35, 48}, .dxAfter = 5, .dyAfter = -5},
    {.name = "one pixel below paddle 1's span the ball passes",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {30, 54}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {25, 59}, .dxAfter = -5, .dyAfter = 5},
    {.name = "paddle 2 is hit by the ball's right edge",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {689, 20}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {684, 15}, .dxAfter = -5, .dyAfter = -5},
    {.name = "one column short of paddle 2 the ball passes",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {688, 20}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {693, 25}, .dxAfter = 5, .dyAfter = 5},
    {.name = "paddle 2 turns a ball coming from behind",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {700, 20}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {705, 15}, .dxAfter = 5, .dyAfter = -5},
    {.name = "beyond paddle 2's Left no paddle is tested",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {706, 20}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {701, 25}, .dxAfter = -5, .dyAfter = 5},
    {.name = "both paddles in one tick cancel",
     .go = {280, 165}, .go2 = {305, 165}, .ball = {300, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {305, 205}, .dxAfter = 5, .dyAfter = 5},
    {.name = "crossed paddles are not tested",
     .go = {400, 165}, .go2 = {300, 165}, .ball = {410, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {415, 205}, .dxAfter = 5, .dyAfter = 5},
    {.name = "a paddle hit cancels the bottom reversal",
     .go = {280, 337}, .go2 = {705, 5}, .ball = {300, 385}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {295, 390}, .dxAfter = -5, .dyAfter = 5},
    {.name = "the right lines follow a wider window",
     .go = {0, 5}, .go2 = {955, 5}, .ball = {980, 200}, .dx = 5, .dy = 5, .ticks = 2,
     .ballAfter = {980, 210}, .dxAfter = -5, .dyAfter = 5, .sc1After = "1", .width = 1000},
    {.name = "the bottom line follows a taller window",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {300, 600}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {305, 605}, .dxAfter = 5, .dyAfter = 5, .height = 800},
    {.name = "a 20-pixel ball turns back before the point line",
     .go = {0, 5}, .go2 = {705, 5}, .ball = {726, 200}, .dx = 5, .dy = 5, .ticks = 2,
     .ballAfter = {726, 210}, .dxAfter = -5, .dyAfter = 5, .ballWidth = 20},
};

TEST_F(TickTest, Table)
{
    for (const TickCase& c : kTickCases) {
        SCOPED_TRACE(c.name);
        window.width = c.width;
        window.height = c.height;
        window.ballBox = platform::PlainControl{0, 0, c.ballWidth, 30};
        Place(window.go(), c.go);
        Place(window.go2(), c.go2);
        Place(window.ball(), c.ball);
        window.sc1().SetCaption(c.sc1Before);
        window.sc2().SetCaption("0");
        state.BallDX = c.dx;
        state.BallDY = c.dy;

        Ticks(c.ticks);

        EXPECT_EQ(PosOf(window.ball()), c.ballAfter);
        EXPECT_EQ(state.BallDX, c.dxAfter);
        EXPECT_EQ(state.BallDY, c.dyAfter);
        EXPECT_EQ(window.sc1().Caption(), c.sc1After);
        EXPECT_EQ(window.sc2().Caption(), c.sc2After);
        EXPECT_EQ(PosOf(window.go()), c.go) << "the tick never moves a paddle";
        EXPECT_EQ(PosOf(window.go2()), c.go2) << "the tick never moves a paddle";
        EXPECT_TRUE(window.messages.empty());
    }
}

TEST_F(TickTest, NothingHappensWhileNotRunning)
{
    state.Running = 0;
    state.WinScore = 5;
    Serve(5);
    Place(window.ball(), {735, 400});
    window.sc1().SetCaption("5");

    Ticks(3);

    EXPECT_EQ(PosOf(window.ball()), (Pos{735, 400}));
    EXPECT_EQ(state.BallDX, 5);
    EXPECT_EQ(state.BallDY, 5);
    EXPECT_EQ(window.sc1().Caption(), "5");
    EXPECT_EQ(window.sc2().Caption(), "0");
    EXPECT_TRUE(window.messages.empty());
}

// A paddle hit at the left edge cancels the edge reversal, and the ball then
// scores on every tick while it drifts along the edge.
TEST_F(TickTest, CancelledLeftReversalScoresUntilTheBallGetsFree)
{
    Place(window.go(), {0, 45});
    Place(window.ball(), {5, 40});
    state.BallDX = -5;
    state.BallDY = 5;

    int scoringTicks = 0;
    for (int i = 0; i < 100; ++i) {
        Timer1Timer(state, window);
        if (window.ball().Left() >= 1)
            break;
        ++scoringTicks;
        ASSERT_EQ(window.sc2().Caption(), std::to_string(scoringTicks));
        ASSERT_TRUE(window.ball().Left() == 0 || window.ball().Left() == -5);
    }

    EXPECT_EQ(scoringTicks, 19);
    EXPECT_EQ(window.sc2().Caption(), "19");
    EXPECT_EQ(PosOf(window.ball()), (Pos{5, 40}));
    EXPECT_EQ(state.BallDX, 5);
}

TEST_F(TickTest, CancelledLeftReversalWinsForPlayer2BeforeTheBallGetsFree)
{
    state.WinScore = 10;
    Place(window.go(), {0, 45});
    Place(window.ball(), {5, 40});
    state.BallDX = -5;
    state.BallDY = 5;

    Ticks(10);

    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0], "Победил Player2!\r\nСчет: 0:10");
    EXPECT_EQ(state.Running, 0);
}

TEST_F(TickTest, PaddleMovedOntoTheBallHoldsItUntilMovedAway)
{
    state.PlayerStep = 40;
    Place(window.go(), {280, 165});
    Place(window.ball(), {300, 200});
    Serve(5);

    for (int i = 0; i < 6; ++i) {
        Timer1Timer(state, window);
        EXPECT_EQ(PosOf(window.ball()), (i % 2 == 0 ? Pos{295, 195} : Pos{300, 200}));
    }
    Timer1Timer(state, window);
    ASSERT_EQ(PosOf(window.ball()), (Pos{295, 195}));

    match::FormKeyUp(state, window, match::keys::W);
    ASSERT_EQ(PosOf(window.go()), (Pos{280, 125}));
    Ticks(2);

    EXPECT_EQ(PosOf(window.ball()), (Pos{285, 185}));
    EXPECT_EQ(state.BallDX, -5);
    EXPECT_EQ(state.BallDY, -5);
}

// A returned ball retraces its path, so with both paddles left in place the
// rally never ends.
TEST_F(TickTest, ServeAtSpeed5ShuttlesBetweenThePaddlesForEver)
{
    Serve(5);
    std::set<std::pair<int32_t, int32_t>> turns;
    int turnCount = 0;
    for (int i = 0; i < 5000; ++i) {
        const Pos before = PosOf(window.ball());
        const int8_t dx = state.BallDX;
        Timer1Timer(state, window);
        if (state.BallDX != dx) {
            turns.insert({before.left, before.top});
            ++turnCount;
        }
    }

    EXPECT_EQ(window.sc1().Caption(), "0");
    EXPECT_EQ(window.sc2().Caption(), "0");
    EXPECT_EQ(turns, (std::set<std::pair<int32_t, int32_t>>{{25, 50}, {695, 50}}));
    EXPECT_GT(turnCount, 30);
}

TEST_F(TickTest, ServeAtSpeed7GetsBehindPaddle2AndScoresTwiceInOnePass)
{
    Serve(7);
    bool hitFromBehind = false;
    for (int i = 0; i < 1000 && window.ball().Left() < 600; ++i)
        Timer1Timer(state, window);
    for (int i = 0; i < 1000 && window.ball().Left() >= 100; ++i) {
        const int32_t x = window.ball().Left();
        const int8_t dx = state.BallDX;
        Timer1Timer(state, window);
        hitFromBehind |= dx < 0 && state.BallDX > 0 && x < window.Width() - 16;
    }

    EXPECT_TRUE(hitFromBehind);
    EXPECT_EQ(window.sc1().Caption(), "2");
    EXPECT_EQ(window.sc2().Caption(), "0");
}

TEST_F(TickTest, CrossedPaddlesLetTheBallBounceOffTheLinesAlone)
{
    Place(window.go(), {400, 5});
    Place(window.go2(), {300, 5});
    match::ServeBall(window);
    Serve(5);

    for (int i = 0; i < 5000; ++i) {
        const Pos before = PosOf(window.ball());
        const int8_t dx = state.BallDX;
        const int8_t dy = state.BallDY;
        Timer1Timer(state, window);
        const bool side = before.left <= 0 || before.left >= 734;
        const bool topOrBottom = before.top <= 0 || before.top >= 385;
        ASSERT_EQ(state.BallDX != dx, side) << before;
        ASSERT_EQ(state.BallDY != dy, topOrBottom) << before;
    }

    EXPECT_NE(window.sc1().Caption(), "0");
    EXPECT_NE(window.sc2().Caption(), "0");
}

TEST_F(TickTest, ReversingMinus128KeepsItAndPlayGoesOn)
{
    state.WinScore = 127;
    state.BallDX = -128;
    state.BallDY = -128;
    Place(window.ball(), {0, 200});

    Ticks(120);

    EXPECT_EQ(state.BallDX, -128);
    EXPECT_EQ(state.BallDY, -128);
    EXPECT_EQ(PosOf(window.ball()), (Pos{-128 * 120, 200 - 128 * 120}));
    EXPECT_EQ(window.sc2().Caption(), "120");
}

TEST_F(TickTest, PositionsWrapInThirtyTwoBits)
{
    state.BallDX = -128;
    state.BallDY = 100;
    Place(window.ball(), {INT32_MIN + 10, INT32_MAX - 50});

    Timer1Timer(state, window);

    EXPECT_EQ(PosOf(window.ball()), (Pos{INT32_MAX - 117, INT32_MAX - 150}));
    EXPECT_EQ(state.BallDY, -100);
    EXPECT_EQ(window.sc1().Caption(), "1");
    EXPECT_EQ(window.sc2().Caption(), "0");
}

// Ends a match with a win: WinScore 5, the scores 4 and 3, the ball at the
// right side. Ticks that arrive while the message is open are run too.
class WinTest : public TickTest {
protected:
    void SetUp() override
    {
        TickTest::SetUp();
        state.WinScore = 5;
        Serve(5);
        window.onMessage = [this] {
            ballWhileOpen = PosOf(window.ball());
            runningWhileOpen = state.Running;
            Ticks(3);
            ballAfterNestedTicks = PosOf(window.ball());
        };
    }

    void WinForPlayer1()
    {
        window.sc1().SetCaption("4");
        window.sc2().SetCaption("3");
        Place(window.ball(), {730, 200});
        Timer1Timer(state, window);
    }

    Pos ballWhileOpen{};
    Pos ballAfterNestedTicks{};
    int runningWhileOpen = -1;
};

const char kPlayer1Won[] = "Победил Player1!\r\nСчет: 5:3";

TEST_F(WinTest, AnnouncesStopsAndServes)
{
    Place(window.go(), {0, 245});

    WinForPlayer1();

    ASSERT_EQ(window.messages, std::vector<std::string>{kPlayer1Won});
    EXPECT_EQ(runningWhileOpen, 0);
    EXPECT_EQ(ballWhileOpen, (Pos{735, 205}));
    EXPECT_EQ(ballAfterNestedTicks, ballWhileOpen) << "ticks during the message must do nothing";
    EXPECT_EQ(state.Running, 0);
    EXPECT_EQ(PosOf(window.ball()), (Pos{100, 365}));
    EXPECT_EQ(PosOf(window.go()), (Pos{0, 245}));
    EXPECT_EQ(window.sc1().Caption(), "5");
    EXPECT_EQ(window.sc2().Caption(), "3");
    EXPECT_EQ(state.BallDX, 5);
}

TEST_F(WinTest, EveryResumeAnnouncesTheSameWinAgain)
{
    state.PlayerStep = 40;
    Place(window.go(), {0, 325});
    WinForPlayer1();
    ASSERT_EQ(PosOf(window.ball()), (Pos{100, 445}));

    // A key release resumes play; S moves paddle 1 first, and the ball is
    // then served below the bottom line.
    match::FormKeyUp(state, window, match::keys::S);
    Timer1Timer(state, window);
    EXPECT_EQ(ballWhileOpen, (Pos{105, 440}));
    EXPECT_EQ(PosOf(window.ball()), (Pos{100, 485}));

    match::Continue(state);
    Timer1Timer(state, window);
    EXPECT_EQ(ballWhileOpen, (Pos{105, 490}));
    EXPECT_EQ(PosOf(window.ball()), (Pos{100, 485}));

    EXPECT_EQ(window.messages, (std::vector<std::string>(3, kPlayer1Won)));
    EXPECT_EQ(state.Running, 0);
    EXPECT_EQ(window.sc1().Caption(), "5");

    match::Restart(state, window);
    Ticks(10);
    EXPECT_EQ(window.messages.size(), 3u);
}

TEST_F(WinTest, Player2sMessageStillGivesPlayer1sScoreFirst)
{
    window.sc1().SetCaption("2");
    window.sc2().SetCaption("4");
    Place(window.ball(), {3, 200});
    state.BallDX = -5;

    Timer1Timer(state, window);

    EXPECT_EQ(window.messages, std::vector<std::string>{"Победил Player2!\r\nСчет: 2:5"});
    EXPECT_EQ(state.Running, 0);
    EXPECT_EQ(PosOf(window.ball()), (Pos{100, 125}));
}

TEST_F(WinTest, TargetScore0AnnouncesBothPlayersServingBetween)
{
    state.WinScore = 0;
    std::vector<Pos> ballAtMessage;
    window.onMessage = [&] { ballAtMessage.push_back(PosOf(window.ball())); };

    Timer1Timer(state, window);

    EXPECT_EQ(window.messages, (std::vector<std::string>{"Победил Player1!\r\nСчет: 0:0",
                                                         "Победил Player2!\r\nСчет: 0:0"}));
    EXPECT_EQ(ballAtMessage, (std::vector<Pos>{{105, 130}, {100, 125}}));
    EXPECT_EQ(state.Running, 0);
}

}  // namespace
