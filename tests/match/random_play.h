#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "match/match.h"
#include "positions.h"
#include "recording_announcer.h"

namespace match_test {

inline int pick(std::mt19937& rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Where the match's options come from. Both loads must complete: afterwards
// both ball speeds are the same, 1 to 10, the paddle step 26 to 45 and the
// target score 1 to 10.
class OptionsSource {
public:
    virtual ~OptionsSource() = default;
    // The load of the main window's creation: the numbers and the names,
    // nothing else.
    virtual void startupLoad(match::Match& match, std::mt19937& rng) = 0;
    // A load from the menu, which ends by restarting the match.
    virtual void menuLoad(match::Match& match, std::mt19937& rng) = 0;
};

struct PlayCounts {
    int ticks = 0;
    // Ticks that found play running.
    int runningTicks = 0;
    // Of those, the ticks whose ball was held to the field's bounds (those after
    // a win's serve are not).
    int checkedTicks = 0;
    int wins = 0;
    int loads = 0;
    int resizes = 0;
    // Ticks that left the ball on the outer bound at the left or below the
    // bottom line, which only a paddle hit cancelling a reversal can do.
    int cancelledReversals = 0;
};

// Random play from states that complete options loads reach: ticks, key
// releases (most of them steering a paddle towards the ball, as players do,
// which brings about the paddle hits at the lines), resizes (which put
// everything back into the serve layout), the Game commands and options
// loads. Every step checks what must hold whatever the players do: the ball
// within the bounds the tick's rules give, the paddles inside the field, no
// score past the target, and the values of the last load kept.
class RandomPlay {
public:
    RandomPlay(unsigned seed, OptionsSource& options) : rng_(seed), options_(options)
    {
        // The main window's creation: the paddles take their places for its
        // size, then the start-up load runs.
        match_.placePaddles(pickWindowSize());
        options_.startupLoad(match_, rng_);
        rememberLoad();
        // The first resize, before the window is first drawn.
        resize(state().outerSize);
    }

    void step()
    {
        if (onALine() && pick(rng_, 0, 1) == 0)
            return block();
        const int op = pick(rng_, 0, 999);
        if (op < 900)
            tick();
        else if (op < 960)
            keyRelease();
        else if (op < 970) {
            resize(pickWindowSize());
            ++counts.resizes;
        } else if (op < 985) {
            match_.restart();
            ASSERT_NO_FATAL_FAILURE(expectNewMatch());
        } else if (op < 990)
            match_.pause();
        else if (op < 995)
            match_.continuePlay();
        else
            menuLoad();
    }

    PlayCounts counts;

private:
    const match::MatchState& state() const { return match_.state(); }

    match::Size pickWindowSize() { return {pick(rng_, 750, 1400), pick(rng_, 500, 1000)}; }

    void resize(match::Size size)
    {
        match_.resize(size);
        servedAfterWin_ = false;
    }

    void menuLoad()
    {
        options_.menuLoad(match_, rng_);
        rememberLoad();
        ASSERT_NO_FATAL_FAILURE(expectNewMatch());
    }

    // What a restart, on its own or at the end of a menu load, leaves.
    void expectNewMatch()
    {
        const int32_t width = state().outerSize.width;
        ASSERT_TRUE(state().running);
        ASSERT_EQ(state().score1, 0);
        ASSERT_EQ(state().score2, 0);
        ASSERT_EQ(posOf(state().paddle1), (Pos{0, 5}));
        ASSERT_EQ(posOf(state().paddle2), (Pos{width - 45, 5}));
        ASSERT_EQ(posOf(state().ball), (Pos{100, 125}));
        servedAfterWin_ = false;
    }

    void rememberLoad()
    {
        ++counts.loads;
        ASSERT_EQ(state().ballVelocity.dy, state().ballVelocity.dx);
        ASSERT_GE(state().ballVelocity.dx, 1);
        ASSERT_LE(state().ballVelocity.dx, 10);
        ASSERT_GE(state().paddleStep, 26);
        ASSERT_LE(state().paddleStep, 45);
        ASSERT_GE(state().targetScore, 1);
        ASSERT_LE(state().targetScore, 10);
        speed_ = state().ballVelocity.dx;
        step_ = state().paddleStep;
        targetScore_ = state().targetScore;
    }

    void keyRelease()
    {
        static constexpr match::Key kKeys[] = {
            match::Key::Paddle1Up,    match::Key::Paddle1Down,  match::Key::Paddle1Left,
            match::Key::Paddle1Right, match::Key::Paddle2Up,    match::Key::Paddle2Down,
            match::Key::Paddle2Left,  match::Key::Paddle2Right, match::Key::Other,
        };
        switch (pick(rng_, 0, 2)) {
        case 0:
            release(kKeys[pick(rng_, 0, 8)]);
            break;
        case 1:
            chase();
            break;
        default:
            block();
            break;
        }
    }

    void release(match::Key key)
    {
        match_.keyReleased(key);
        const match::Size field = state().outerSize;
        for (const match::Box* paddle : {&state().paddle1, &state().paddle2}) {
            ASSERT_GE(paddle->left, 0);
            ASSERT_LE(paddle->left, field.width - 45);
            ASSERT_GE(paddle->top, 0);
            ASSERT_LE(paddle->top, field.height - 133);
        }
    }

    static match::Key up(bool player1) { return player1 ? match::Key::Paddle1Up : match::Key::Paddle2Up; }
    static match::Key down(bool player1) { return player1 ? match::Key::Paddle1Down : match::Key::Paddle2Down; }
    static match::Key left(bool player1) { return player1 ? match::Key::Paddle1Left : match::Key::Paddle2Left; }
    static match::Key right(bool player1) { return player1 ? match::Key::Paddle1Right : match::Key::Paddle2Right; }

    // One step of a paddle towards the ball, mostly up or down.
    void chase()
    {
        const bool player1 = pick(rng_, 0, 1) == 1;
        const match::Box& paddle = player1 ? state().paddle1 : state().paddle2;
        const match::Box& ball = state().ball;
        if (pick(rng_, 0, 9) == 0)
            release(ball.left < paddle.left ? left(player1) : right(player1));
        else
            release(ball.top < paddle.top ? up(player1) : down(player1));
    }

    bool onALine() const
    {
        const match::Box& ball = state().ball;
        const match::Size field = state().outerSize;
        return ball.left <= 0 || ball.left >= field.width - 16 || ball.top <= 0 || ball.top >= field.height - 115;
    }

    // A burst of releases between two ticks that brings a paddle's box over
    // the ball, the last-moment block that cancels a line's reversal when
    // the ball stands on the line.
    void block()
    {
        const bool player1 = pick(rng_, 0, 1) == 1;
        const match::Box& paddle = player1 ? state().paddle1 : state().paddle2;
        const match::Box& ball = state().ball;
        const int32_t reach = player1 ? paddle.width : -ball.width;
        for (int i = 0; i < 30; ++i) {
            if (ball.top < paddle.top)
                release(up(player1));
            else if (ball.top > paddle.top + paddle.height)
                release(down(player1));
            else if (ball.left < paddle.left)
                release(left(player1));
            else if (ball.left > paddle.left + reach)
                release(right(player1));
            else
                return;
        }
    }

    void tick()
    {
        const bool running = state().running;
        const int32_t before = state().score1 + state().score2;

        match_.tick(announcer_);
        ++counts.ticks;

        ASSERT_EQ(std::abs(state().ballVelocity.dx), speed_);
        ASSERT_EQ(std::abs(state().ballVelocity.dy), speed_);
        ASSERT_EQ(state().paddleStep, step_);
        ASSERT_EQ(state().targetScore, targetScore_);
        if (!running)
            return;
        ++counts.runningTicks;
        ASSERT_LE(state().score1 + state().score2 - before, 1);
        ASSERT_LE(state().score1, state().targetScore);
        ASSERT_LE(state().score2, state().targetScore);
        if (!announcer_.messages.empty()) {
            counts.wins += static_cast<int>(announcer_.messages.size());
            // The players have read the announcement; a long match must not
            // keep every one of them.
            announcer_.messages.clear();
            servedAfterWin_ = true;
        }
        if (servedAfterWin_)
            return;
        ++counts.checkedTicks;
        const int32_t x = state().ball.left;
        const int32_t y = state().ball.top;
        const match::Size field = state().outerSize;
        ASSERT_GE(x, -speed_);
        ASSERT_LE(x, field.width - 17 + speed_);
        ASSERT_GE(y, 1 - speed_);
        ASSERT_LE(y, field.height - 85 + speed_);
        if (x == -speed_ || y > field.height - 85)
            ++counts.cancelledReversals;
    }

    std::mt19937 rng_;
    OptionsSource& options_;
    match::Match match_;
    RecordingAnnouncer announcer_;
    int speed_ = 0;
    int step_ = 0;
    int targetScore_ = 0;
    // The serve after a win may put the ball below the bottom line; the
    // bounds hold again once the positions are reset.
    bool servedAfterWin_ = false;
};

}  // namespace match_test
