/*
 * Checks what one tick does to a match: build a state, tick a chosen number of times, then compare
 * places, velocity, scores and announcements. The fixture holds an editable start state, the match
 * begun from it and a recording announcer, so the state has to be complete before the match is
 * begun, and results are read back from the live match. A table covers turns and points to the
 * pixel, and separate tests follow longer runs such as a ball caught at an edge, an endless rally
 * or numbers that wrap. A derived fixture brings about a win and ticks again from inside the
 * announcement, to show that play has stopped by then.
 */
#include "match/match.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "positions.h"
#include "recording_announcer.h"

namespace {

// The serve layout of a window at this outer size, as the match lays it out.
match::MatchState servedAt(match::Size outerSize)
{
    // The layout comes from resize() itself, so the tests hold no second copy of the paddle and
    // ball sizes.
    match::Match served;
    served.resize(outerSize);
    return served.state();
}

// A 750 by 500 window in the serve layout, play running, a target score far
// enough away that no case ends the match unless it means to. Each test
// edits `start`, then plays from it.
class TickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start = servedAt({750, 500});
        start.running = true;
        start.targetScore = 100;
        start.name1 = "Player1";
        start.name2 = "Player2";
    }

    // Sets the velocity alone, down and to the right for a positive speed; the ball's place stays
    // as it was.
    void serve(int8_t speed) { start.ballVelocity = {speed, speed}; }

    // Replaces the match, so nothing of an earlier run carries over, while the announcer keeps its
    // messages. `match::` still names the namespace although a member is called `match`, because
    // lookup before `::` passes over variables.
    void begin() { match = match::Match(start); }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            match.tick(announcer);
    }

    // Refers to the live state, so a value needed for a before-and-after comparison has to be
    // copied before the tick.
    const match::MatchState& now() const { return match.state(); }

    match::MatchState start;
    match::Match match;
    RecordingAnnouncer announcer;
};

// The expected values follow from the order within a tick: the ball's place before the move
// decides the turns, then the ball moves, then its new place decides the points. The rows name
// their fields, and C++ wants those names in declaration order, so mind the rows when moving a
// field.
struct TickCase {
    const char* name;
    // Paddle 1's reach is inclusive: with its top at 5 it turns a ball whose top is 53 but not 54,
    // and one whose left edge is 36 but not 37.
    Pos paddle1;
    // Paddle 2 is met by the ball's right edge: at 705 it turns a 16-pixel ball at 689 (689 + 16 =
    // 705) but not one at 688. A ball whose left edge is already past 705 meets no paddle.
    Pos paddle2;
    Pos ball;
    // Two turns of a component in one tick cancel out. At {300, 385} the bottom line makes dy -5,
    // then paddle 1 makes dx -5 and dy 5 again, so the ball lands on {295, 390}.
    int8_t dx;
    int8_t dy;
    // Two ticks show the turn after a point: 730 moves to 735 and scores, then 735 is past the
    // right line and the ball goes back to 730, short of the point line at 734.
    int ticks;
    Pos ballAfter;
    int8_t dxAfter;
    int8_t dyAfter;
    // A row that leaves the scores out states that no point is made.
    int32_t score1After = 0;
    int32_t score2After = 0;
    // Lets a row start at a limit. One point on top of INT32_MAX gives INT32_MIN, which is below
    // the target of 100, so no win is announced either.
    int32_t score1Before = 0;
    int32_t width = 750;
    int32_t height = 500;
    // The turn depends on this width, the point line does not: a 20-pixel ball moves from 726 to
    // 731, its right edge at 751 sends it back to 726, and 734 is not reached.
    int32_t ballWidth = 16;
};

// clang-format off
const TickCase kTickCases[] = {
    {.name = "right side scores once",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {730, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {735, 205}, .dxAfter = 5, .dyAfter = 5, .score1After = 1},
    {.name = "right side turns the ball back without a second point",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {730, 200}, .dx = 5, .dy = 5, .ticks = 2,
     .ballAfter = {730, 210}, .dxAfter = -5, .dyAfter = 5, .score1After = 1},
    {.name = "landing on 734 scores",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {729, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {734, 205}, .dxAfter = 5, .dyAfter = 5, .score1After = 1},
    {.name = "landing on 733 does not score",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {728, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {733, 205}, .dxAfter = 5, .dyAfter = 5},
    {.name = "left side scores once",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {3, 200}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {-2, 205}, .dxAfter = -5, .dyAfter = 5, .score2After = 1},
    {.name = "left side turns the ball back without a second point",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {3, 200}, .dx = -5, .dy = 5, .ticks = 2,
     .ballAfter = {3, 210}, .dxAfter = 5, .dyAfter = 5, .score2After = 1},
    {.name = "landing on exactly 0 outside paddle 1 scores and is sent back to 5",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {5, 200}, .dx = -5, .dy = 5, .ticks = 2,
     .ballAfter = {5, 210}, .dxAfter = 5, .dyAfter = 5, .score2After = 1},
    {.name = "9 plus a point is 10",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {730, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {735, 205}, .dxAfter = 5, .dyAfter = 5, .score1After = 10, .score1Before = 9},
    {.name = "a score wraps in 32 bits",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {730, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {735, 205}, .dxAfter = 5, .dyAfter = 5, .score1After = INT32_MIN,
     .score1Before = INT32_MAX},
    {.name = "top line",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {300, 0}, .dx = 5, .dy = -5, .ticks = 1,
     .ballAfter = {305, 5}, .dxAfter = 5, .dyAfter = 5},
    {.name = "just below the top line nothing turns",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {300, 2}, .dx = 5, .dy = -5, .ticks = 1,
     .ballAfter = {305, -3}, .dxAfter = 5, .dyAfter = -5},
    {.name = "bottom line at 385",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {300, 385}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {305, 380}, .dxAfter = 5, .dyAfter = -5},
    {.name = "just above the bottom line nothing turns",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {300, 384}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {305, 389}, .dxAfter = 5, .dyAfter = 5},
    {.name = "far beyond the bottom line the ball shakes in place and moves sideways",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {300, 420}, .dx = 5, .dy = 5, .ticks = 2,
     .ballAfter = {310, 420}, .dxAfter = 5, .dyAfter = 5},
    {.name = "paddle 1 turns both components",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {30, 40}, .dx = -5, .dy = -5, .ticks = 1,
     .ballAfter = {35, 45}, .dxAfter = 5, .dyAfter = 5},
    {.name = "paddle 1 reaches the column right of it",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {36, 20}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {41, 15}, .dxAfter = 5, .dyAfter = -5},
    {.name = "one column further right paddle 1 misses",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {37, 20}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {32, 25}, .dxAfter = -5, .dyAfter = 5},
    {.name = "paddle 1's span ends at its top plus its height inclusive",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {30, 53}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {35, 48}, .dxAfter = 5, .dyAfter = -5},
    {.name = "one pixel below paddle 1's span the ball passes",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {30, 54}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {25, 59}, .dxAfter = -5, .dyAfter = 5},
    {.name = "paddle 2 is hit by the ball's right edge",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {689, 20}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {684, 15}, .dxAfter = -5, .dyAfter = -5},
    {.name = "one column short of paddle 2 the ball passes",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {688, 20}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {693, 25}, .dxAfter = 5, .dyAfter = 5},
    {.name = "paddle 2 turns a ball coming from behind",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {700, 20}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {705, 15}, .dxAfter = 5, .dyAfter = -5},
    {.name = "beyond paddle 2's left edge no paddle is tested",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {706, 20}, .dx = -5, .dy = 5, .ticks = 1,
     .ballAfter = {701, 25}, .dxAfter = -5, .dyAfter = 5},
    {.name = "both paddles in one tick cancel",
     .paddle1 = {280, 165}, .paddle2 = {305, 165}, .ball = {300, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {305, 205}, .dxAfter = 5, .dyAfter = 5},
    {.name = "crossed paddles are not tested",
     .paddle1 = {400, 165}, .paddle2 = {300, 165}, .ball = {410, 200}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {415, 205}, .dxAfter = 5, .dyAfter = 5},
    {.name = "a paddle hit cancels the bottom reversal",
     .paddle1 = {280, 337}, .paddle2 = {705, 5}, .ball = {300, 385}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {295, 390}, .dxAfter = -5, .dyAfter = 5},
    {.name = "the right lines follow a wider window",
     .paddle1 = {0, 5}, .paddle2 = {955, 5}, .ball = {980, 200}, .dx = 5, .dy = 5, .ticks = 2,
     .ballAfter = {980, 210}, .dxAfter = -5, .dyAfter = 5, .score1After = 1, .width = 1000},
    {.name = "the bottom line follows a taller window",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {300, 600}, .dx = 5, .dy = 5, .ticks = 1,
     .ballAfter = {305, 605}, .dxAfter = 5, .dyAfter = 5, .height = 800},
    {.name = "a 20-pixel ball turns back before the point line",
     .paddle1 = {0, 5}, .paddle2 = {705, 5}, .ball = {726, 200}, .dx = 5, .dy = 5, .ticks = 2,
     .ballAfter = {726, 210}, .dxAfter = -5, .dyAfter = 5, .ballWidth = 20},
};
// clang-format on

TEST_F(TickTest, Table)
{
    // The rows all overwrite the same fields, so the reset from this copy starts to matter once a
    // field is set for some rows only.
    const match::MatchState served = start;
    for (const TickCase& c : kTickCases) {
        SCOPED_TRACE(c.name);
        start = served;
        // Set directly and not through resize(), so nothing is laid out afresh: paddle 2's place
        // in a wider window has to come from the row.
        start.outerSize = {c.width, c.height};
        start.ball.width = c.ballWidth;
        place(start.paddle1, c.paddle1);
        place(start.paddle2, c.paddle2);
        place(start.ball, c.ball);
        start.score1 = c.score1Before;
        start.ballVelocity = {c.dx, c.dy};
        begin();

        ticks(c.ticks);

        EXPECT_EQ(posOf(now().ball), c.ballAfter);
        EXPECT_EQ(now().ballVelocity.dx, c.dxAfter);
        EXPECT_EQ(now().ballVelocity.dy, c.dyAfter);
        EXPECT_EQ(now().score1, c.score1After);
        EXPECT_EQ(now().score2, c.score2After);
        EXPECT_EQ(posOf(now().paddle1), c.paddle1) << "the tick never moves a paddle";
        EXPECT_EQ(posOf(now().paddle2), c.paddle2) << "the tick never moves a paddle";
        // The messages are not cleared between rows, so one unexpected win makes the rows after it
        // fail here too.
        EXPECT_TRUE(announcer.messages.empty());
    }
}

// A ball about to score and a score at the target: while play is stopped
// the ball stays, and neither a point nor a win follows.
TEST_F(TickTest, NothingHappensWhileNotRunning)
{
    start.running = false;
    start.targetScore = 5;
    serve(5);
    // Past both the right line (734) and the bottom line (385), so a single running tick would
    // turn both components.
    place(start.ball, {735, 400});
    start.score1 = 5;
    begin();

    ticks(3);

    EXPECT_EQ(posOf(now().ball), (Pos{735, 400}));
    EXPECT_EQ(now().ballVelocity, (match::Velocity{5, 5}));
    EXPECT_EQ(now().score1, 5);
    EXPECT_EQ(now().score2, 0);
    EXPECT_FALSE(now().running);
    EXPECT_TRUE(announcer.messages.empty());
}

// A paddle hit at the left edge cancels the edge reversal, and the ball then
// scores on every tick while it drifts along the edge.
TEST_F(TickTest, CancelledLeftReversalScoresUntilTheBallGetsFree)
{
    // The ball starts one step from the left side, just above paddle 1, whose reach begins at 45.
    // Tick 1 lands on {0, 45}. Tick 2 turns dx at the edge and back again at the paddle, which
    // gives {-5, 40}. From there the ball alternates between 0 and -5, climbs to the top line and
    // comes down until tick 19 lands on {0, 45} again.
    place(start.paddle1, {0, 45});
    place(start.ball, {5, 40});
    start.ballVelocity = {-5, 5};
    begin();

    int scoringTicks = 0;
    for (int i = 0; i < 100; ++i) {
        match.tick(announcer);
        // A left edge of 1 or more makes no point, so the loop ends on the first tick without one.
        if (now().ball.left >= 1)
            break;
        ++scoringTicks;
        ASSERT_EQ(now().score2, scoringTicks);
        ASSERT_TRUE(now().ball.left == 0 || now().ball.left == -5);
    }

    // On tick 20 the edge and the paddle cancel each other once more, but dx is 5 this time, so
    // the ball leaves to {5, 40}.
    EXPECT_EQ(scoringTicks, 19);
    EXPECT_EQ(now().score2, 19);
    EXPECT_EQ(posOf(now().ball), (Pos{5, 40}));
    EXPECT_EQ(now().ballVelocity.dx, 5);
}

// The start is that of the test above, where each tick adds a point, so the tenth tick reaches the
// target.
TEST_F(TickTest, CancelledLeftReversalWinsForPlayer2BeforeTheBallGetsFree)
{
    start.targetScore = 10;
    place(start.paddle1, {0, 45});
    place(start.ball, {5, 40});
    start.ballVelocity = {-5, 5};
    begin();

    ticks(10);

    ASSERT_EQ(announcer.messages.size(), 1u);
    EXPECT_EQ(announcer.messages[0], "Победил Player2!\r\nСчет: 0:10");
    EXPECT_FALSE(now().running);
}

// The ball is within paddle 1's reach at both ends of its step, so each tick turns both components
// and it swings between {300, 200} and {295, 195}.
TEST_F(TickTest, PaddleMovedOntoTheBallHoldsItUntilMovedAway)
{
    start.paddleStep = 40;
    place(start.paddle1, {280, 165});
    place(start.ball, {300, 200});
    serve(5);
    begin();

    for (int i = 0; i < 6; ++i) {
        match.tick(announcer);
        EXPECT_EQ(posOf(now().ball), (i % 2 == 0 ? Pos{295, 195} : Pos{300, 200}));
    }
    match.tick(announcer);
    ASSERT_EQ(posOf(now().ball), (Pos{295, 195}));

    // The release moves the paddle up by paddleStep, from 165 to 125. Its reach now ends at 173,
    // so the ball at 195 goes on at -5: 295, 290, 285.
    match.keyReleased(match::Key::Paddle1Up);
    ASSERT_EQ(posOf(now().paddle1), (Pos{280, 125}));
    ticks(2);

    EXPECT_EQ(posOf(now().ball), (Pos{285, 185}));
    EXPECT_EQ(now().ballVelocity, (match::Velocity{-5, -5}));
}

// A returned ball retraces its path, so with both paddles left in place the
// rally never ends.
TEST_F(TickTest, ServeAtSpeed5ShuttlesBetweenThePaddlesForEver)
{
    // From {100, 125} the ball goes down to {360, 385} and up to {695, 50}. It is not turned at
    // 690, because its top is still 55 there and paddle 2's reach ends at 53. On the way back it
    // passes the serve place and turns at {25, 50}.
    serve(5);
    begin();
    std::set<std::pair<int32_t, int32_t>> turns;
    int turnCount = 0;
    for (int i = 0; i < 5000; ++i) {
        const Pos before = posOf(now().ball);
        const int8_t dx = now().ballVelocity.dx;
        match.tick(announcer);
        if (now().ballVelocity.dx != dx) {
            turns.insert({before.left, before.top});
            ++turnCount;
        }
    }

    EXPECT_EQ(now().score1, 0);
    EXPECT_EQ(now().score2, 0);
    EXPECT_EQ(turns, (std::set<std::pair<int32_t, int32_t>>{{25, 50}, {695, 50}}));
    // The first turn comes on tick 120 and the next ones 134 ticks apart (670 / 5), which makes 37
    // in 5000.
    EXPECT_GT(turnCount, 30);
}

// At 7 pixels a tick the ball reaches {702, 55}, two pixels below paddle 2's reach, and at 709 it
// is past the paddle. It scores at 737, turns, bounces off the top line and meets the paddle from
// behind at {702, 13}, which sends it right for the second point. On the next way out it passes at
// {702, 55} again.
TEST_F(TickTest, ServeAtSpeed7GetsBehindPaddle2AndScoresTwiceInOnePass)
{
    serve(7);
    begin();
    bool hitFromBehind = false;
    // Runs up to the approach, so that the loop below sees one whole pass at the right side. The
    // limits of 1000 keep a wrong bounce from looping for ever.
    for (int i = 0; i < 1000 && now().ball.left < 600; ++i)
        match.tick(announcer);
    for (int i = 0; i < 1000 && now().ball.left >= 100; ++i) {
        const int32_t x = now().ball.left;
        const int8_t dx = now().ballVelocity.dx;
        match.tick(announcer);
        // Left of 734 the right side cannot have turned the ball, and the loop stops before the
        // left side, so a change from leftward to rightward is paddle 2's doing.
        hitFromBehind |= dx < 0 && now().ballVelocity.dx > 0 && x < now().outerSize.width - 16;
    }

    EXPECT_TRUE(hitFromBehind);
    EXPECT_EQ(now().score1, 2);
    EXPECT_EQ(now().score2, 0);
}

// The ball starts from its serve place below paddle 1's serve position.
TEST_F(TickTest, CrossedPaddlesLetTheBallBounceOffTheLinesAlone)
{
    place(start.paddle1, {400, 5});
    place(start.paddle2, {300, 5});
    serve(5);
    begin();

    for (int i = 0; i < 5000; ++i) {
        const Pos before = posOf(now().ball);
        const match::Velocity velocity = now().ballVelocity;
        match.tick(announcer);
        // Judged by the place before the tick, since that decides the turn. A tick that starts on
        // neither line must leave both components alone.
        const bool side = before.left <= 0 || before.left >= 734;
        const bool topOrBottom = before.top <= 0 || before.top >= 385;
        ASSERT_EQ(now().ballVelocity.dx != velocity.dx, side) << before;
        ASSERT_EQ(now().ballVelocity.dy != velocity.dy, topOrBottom) << before;
    }

    EXPECT_NE(now().score1, 0);
    EXPECT_NE(now().score2, 0);
}

// Negating -128 gives 128, which int8_t cannot hold, so it is -128 again. The ball goes on to the
// left, from 0 to -15360, and gives player 2 a point on each tick.
TEST_F(TickTest, ReversingMinus128KeepsItAndPlayGoesOn)
{
    // Must stay above the 120 points of this run; the fixture's 100 would end it early.
    start.targetScore = 127;
    start.ballVelocity = {-128, -128};
    place(start.ball, {0, 200});
    begin();

    ticks(120);

    EXPECT_EQ(now().ballVelocity, (match::Velocity{-128, -128}));
    EXPECT_EQ(posOf(now().ball), (Pos{-128 * 120, 200 - 128 * 120}));
    EXPECT_EQ(now().score2, 120);
}

// INT32_MIN + 10 - 128 lies 118 below the smallest value and wraps to INT32_MAX - 117. The ball is
// then far to the right, so the point goes to player 1 although it was moving left.
TEST_F(TickTest, PositionsWrapInThirtyTwoBits)
{
    start.ballVelocity = {-128, 100};
    place(start.ball, {INT32_MIN + 10, INT32_MAX - 50});
    begin();

    match.tick(announcer);

    EXPECT_EQ(posOf(now().ball), (Pos{INT32_MAX - 117, INT32_MAX - 150}));
    EXPECT_EQ(now().ballVelocity.dy, -100);
    EXPECT_EQ(now().score1, 1);
    EXPECT_EQ(now().score2, 0);
}

// Ends a match with a win: target score 5, the scores 4 and 3, the ball at
// the right side. Ticks that arrive while the message is open are run too.
class WinTest : public TickTest {
protected:
    void SetUp() override
    {
        TickTest::SetUp();
        start.targetScore = 5;
        serve(5);
        // Runs inside the match's own tick(). With the score at its target a running match would
        // announce again from here, so play has to be stopped before the message.
        announcer.onMessage = [this] {
            ballWhileOpen = posOf(now().ball);
            runningWhileOpen = now().running;
            ticks(3);
            ballAfterNestedTicks = posOf(now().ball);
        };
    }

    // Overwrites the scores and the ball's place in `start`. One tick then wins: 730 moves to 735,
    // past 734, and 4 becomes 5.
    void winForPlayer1()
    {
        start.score1 = 4;
        start.score2 = 3;
        place(start.ball, {730, 200});
        begin();
        match.tick(announcer);
    }

    Pos ballWhileOpen{};
    Pos ballAfterNestedTicks{};
    // Starts true so that only an announcement made with play stopped
    // leaves it false.
    bool runningWhileOpen = true;
};

const char kPlayer1Won[] = "Победил Player1!\r\nСчет: 5:3";

// While the message is open the ball is still where it scored. It is served afterwards, 120 below
// paddle 1's top: 245 + 120 = 365. Scores and dx stay as they were.
TEST_F(WinTest, AnnouncesStopsAndServes)
{
    place(start.paddle1, {0, 245});

    winForPlayer1();

    ASSERT_EQ(announcer.messages, std::vector<std::string>{kPlayer1Won});
    EXPECT_FALSE(runningWhileOpen);
    EXPECT_EQ(ballWhileOpen, (Pos{735, 205}));
    EXPECT_EQ(ballAfterNestedTicks, ballWhileOpen) << "ticks during the message must do nothing";
    EXPECT_FALSE(now().running);
    EXPECT_EQ(posOf(now().ball), (Pos{100, 365}));
    EXPECT_EQ(posOf(now().paddle1), (Pos{0, 245}));
    EXPECT_EQ(now().score1, 5);
    EXPECT_EQ(now().score2, 3);
    EXPECT_EQ(now().ballVelocity.dx, 5);
}

// The win leaves the scores at the target, so the first tick after a resume announces it again.
// The serve follows paddle 1: 325 + 120 = 445, then 365 + 120 = 485 once the release has moved it
// by 40. Both are beyond the bottom line at 385, so dy turns on each tick: 445 goes to 440, 485 to
// 490.
TEST_F(WinTest, EveryResumeAnnouncesTheSameWinAgain)
{
    start.paddleStep = 40;
    place(start.paddle1, {0, 325});
    winForPlayer1();
    ASSERT_EQ(posOf(now().ball), (Pos{100, 445}));

    // A key release resumes play; paddle 1 moves down first, and the ball is
    // then served below the bottom line.
    match.keyReleased(match::Key::Paddle1Down);
    match.tick(announcer);
    EXPECT_EQ(ballWhileOpen, (Pos{105, 440}));
    EXPECT_EQ(posOf(now().ball), (Pos{100, 485}));

    match.continuePlay();
    match.tick(announcer);
    EXPECT_EQ(ballWhileOpen, (Pos{105, 490}));
    EXPECT_EQ(posOf(now().ball), (Pos{100, 485}));

    EXPECT_EQ(announcer.messages, (std::vector<std::string>(3, kPlayer1Won)));
    EXPECT_FALSE(now().running);
    EXPECT_EQ(now().score1, 5);

    // Clears the scores, so no win is due in the ticks that follow.
    match.restart();
    ticks(10);
    EXPECT_EQ(announcer.messages.size(), 3u);
}

TEST_F(WinTest, Player2sMessageStillGivesPlayer1sScoreFirst)
{
    start.score1 = 2;
    start.score2 = 4;
    place(start.ball, {3, 200});
    start.ballVelocity.dx = -5;
    begin();

    match.tick(announcer);

    EXPECT_EQ(announcer.messages, std::vector<std::string>{"Победил Player2!\r\nСчет: 2:5"});
    EXPECT_FALSE(now().running);
    EXPECT_EQ(posOf(now().ball), (Pos{100, 125}));
}

// 0:0 already meets a target of 0, and player 2's win is announced even though player 1's has just
// stopped play. The ball has moved to {105, 130} at the first message and is back at its serve
// place by the second.
TEST_F(WinTest, TargetScore0AnnouncesBothPlayersServingBetween)
{
    start.targetScore = 0;
    std::vector<Pos> ballAtMessage;
    // Replaces the fixture's callback, so no nested ticks run here.
    announcer.onMessage = [&] { ballAtMessage.push_back(posOf(now().ball)); };
    begin();

    match.tick(announcer);

    EXPECT_EQ(announcer.messages,
              (std::vector<std::string>{"Победил Player1!\r\nСчет: 0:0", "Победил Player2!\r\nСчет: 0:0"}));
    EXPECT_EQ(ballAtMessage, (std::vector<Pos>{{105, 130}, {100, 125}}));
    EXPECT_FALSE(now().running);
}

}  // namespace
