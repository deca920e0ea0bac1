#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "fake_match_window.h"
#include "match/commands.h"
#include "match/match_state.h"
#include "match/paddle_keys.h"
#include "match/serve_layout.h"
#include "match/tick.h"

namespace match_test {

inline int Pick(std::mt19937& rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Where the match's options come from. Both loads must complete: afterwards
// BallDX = BallDY is the ball speed, 1 to 10, PlayerStep 26 to 45 and
// WinScore 1 to 10.
class OptionsSource {
public:
    virtual ~OptionsSource() = default;
    // The load of the main window's creation: the variables and the names,
    // nothing else.
    virtual void StartupLoad(match::MatchState& state, match::MatchWindow& window, std::mt19937& rng) = 0;
    // A load from the menu, which ends by restarting the match.
    virtual void MenuLoad(match::MatchState& state, match::MatchWindow& window, std::mt19937& rng) = 0;
};

struct PlayCounts {
    int ticks = 0;
    // Ticks that found play running.
    int runningTicks = 0;
    // Running ticks whose ball was held to the field's bounds (those after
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
// score past WinScore, and the values of the last load kept.
class RandomPlay {
public:
    RandomPlay(unsigned seed, OptionsSource& options) : rng_(seed), options_(options)
    {
        PickWindowSize();
        options_.StartupLoad(state_, window_, rng_);
        RememberLoad();
        // The first resize, before the window is first drawn.
        ResetPositions();
    }

    void Step()
    {
        if (OnALine() && Pick(rng_, 0, 1) == 0)
            return Block();
        const int op = Pick(rng_, 0, 999);
        if (op < 900)
            Tick();
        else if (op < 960)
            KeyRelease();
        else if (op < 970) {
            PickWindowSize();
            ResetPositions();
            ++counts.resizes;
        } else if (op < 985) {
            match::Restart(state_, window_);
            servedAfterWin_ = false;
        } else if (op < 990)
            match::Pause(state_);
        else if (op < 995)
            match::Continue(state_);
        else
            MenuLoad();
    }

    PlayCounts counts;

private:
    void PickWindowSize()
    {
        window_.width = Pick(rng_, 750, 1400);
        window_.height = Pick(rng_, 500, 1000);
    }

    void ResetPositions()
    {
        match::ResetPositions(window_);
        servedAfterWin_ = false;
    }

    void MenuLoad()
    {
        options_.MenuLoad(state_, window_, rng_);
        RememberLoad();
        ASSERT_EQ(state_.Running, 1);
        ASSERT_EQ(window_.sc1().Caption(), "0");
        ASSERT_EQ(window_.sc2().Caption(), "0");
        servedAfterWin_ = false;
    }

    void RememberLoad()
    {
        ++counts.loads;
        ASSERT_EQ(state_.BallDY, state_.BallDX);
        ASSERT_GE(state_.BallDX, 1);
        ASSERT_LE(state_.BallDX, 10);
        ASSERT_GE(state_.PlayerStep, 26);
        ASSERT_LE(state_.PlayerStep, 45);
        ASSERT_GE(state_.WinScore, 1);
        ASSERT_LE(state_.WinScore, 10);
        speed_ = state_.BallDX;
        step_ = state_.PlayerStep;
        winScore_ = state_.WinScore;
    }

    void KeyRelease()
    {
        static constexpr uint16_t kKeys[] = {match::keys::W,    match::keys::S,
                                             match::keys::A,    match::keys::D,
                                             match::keys::Up,   match::keys::Down,
                                             match::keys::Left, match::keys::Right,
                                             0x20};
        switch (Pick(rng_, 0, 2)) {
        case 0:
            Release(kKeys[Pick(rng_, 0, 8)]);
            break;
        case 1:
            Chase();
            break;
        default:
            Block();
            break;
        }
    }

    void Release(uint16_t key)
    {
        match::FormKeyUp(state_, window_, key);
        for (platform::ControlGeometry* paddle : {&window_.go(), &window_.go2()}) {
            ASSERT_GE(paddle->Left(), 0);
            ASSERT_LE(paddle->Left(), window_.width - 45);
            ASSERT_GE(paddle->Top(), 0);
            ASSERT_LE(paddle->Top(), window_.height - 133);
        }
    }

    // One step of a paddle towards the ball, mostly up or down.
    void Chase()
    {
        const bool player1 = Pick(rng_, 0, 1) == 1;
        const platform::ControlGeometry& paddle = player1 ? window_.go() : window_.go2();
        const platform::ControlGeometry& ball = window_.ball();
        if (Pick(rng_, 0, 9) == 0)
            Release(ball.Left() < paddle.Left() ? (player1 ? match::keys::A : match::keys::Left)
                                                : (player1 ? match::keys::D : match::keys::Right));
        else
            Release(ball.Top() < paddle.Top() ? (player1 ? match::keys::W : match::keys::Up)
                                              : (player1 ? match::keys::S : match::keys::Down));
    }

    bool OnALine()
    {
        const int32_t x = window_.ball().Left();
        const int32_t y = window_.ball().Top();
        return x <= 0 || x >= window_.width - 16 || y <= 0 || y >= window_.height - 115;
    }

    // A burst of releases between two ticks that brings a paddle's box over
    // the ball, the last-moment block that cancels a line's reversal when
    // the ball stands on the line.
    void Block()
    {
        const bool player1 = Pick(rng_, 0, 1) == 1;
        const platform::ControlGeometry& paddle = player1 ? window_.go() : window_.go2();
        const int32_t reach = player1 ? paddle.Width() : -window_.ball().Width();
        for (int i = 0; i < 30; ++i) {
            const int32_t x = window_.ball().Left();
            const int32_t y = window_.ball().Top();
            if (y < paddle.Top())
                Release(player1 ? match::keys::W : match::keys::Up);
            else if (y > paddle.Top() + paddle.Height())
                Release(player1 ? match::keys::S : match::keys::Down);
            else if (x < paddle.Left())
                Release(player1 ? match::keys::A : match::keys::Left);
            else if (x > paddle.Left() + reach)
                Release(player1 ? match::keys::D : match::keys::Right);
            else
                return;
        }
    }

    void Tick()
    {
        const bool running = state_.Running == 1;
        const int before = Score(window_.sc1()) + Score(window_.sc2());

        match::Timer1Timer(state_, window_);
        ++counts.ticks;

        ASSERT_EQ(std::abs(state_.BallDX), speed_);
        ASSERT_EQ(std::abs(state_.BallDY), speed_);
        ASSERT_EQ(state_.PlayerStep, step_);
        ASSERT_EQ(state_.WinScore, winScore_);
        if (!running)
            return;
        ++counts.runningTicks;
        ASSERT_LE(Score(window_.sc1()) + Score(window_.sc2()) - before, 1);
        ASSERT_LE(Score(window_.sc1()), state_.WinScore);
        ASSERT_LE(Score(window_.sc2()), state_.WinScore);
        if (!window_.messages.empty()) {
            counts.wins += static_cast<int>(window_.messages.size());
            // The players have read the announcement; a long match must not
            // keep every one of them.
            window_.messages.clear();
            servedAfterWin_ = true;
        }
        if (servedAfterWin_)
            return;
        ++counts.checkedTicks;
        const int32_t x = window_.ball().Left();
        const int32_t y = window_.ball().Top();
        ASSERT_GE(x, -speed_);
        ASSERT_LE(x, window_.width - 17 + speed_);
        ASSERT_GE(y, 1 - speed_);
        ASSERT_LE(y, window_.height - 85 + speed_);
        if (x == -speed_ || y > window_.height - 85)
            ++counts.cancelledReversals;
    }

    static int Score(const platform::TextControl& text) { return std::stoi(text.Caption()); }

    std::mt19937 rng_;
    OptionsSource& options_;
    FakeMatchWindow window_;
    match::MatchState state_;
    int speed_ = 0;
    int step_ = 0;
    int winScore_ = 0;
    // The serve after a win may put the ball below the bottom line; the
    // bounds hold again once the positions are reset.
    bool servedAfterWin_ = false;
};

}  // namespace match_test
