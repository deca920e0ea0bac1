#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "fake_match_window.h"
#include "match/commands.h"
#include "match/paddle_keys.h"
#include "match/serve_layout.h"
#include "match/tick.h"

namespace {

// Random play from states that a complete options load can reach: ticks,
// key releases (most of them steering a paddle towards the ball, as players
// do, which brings about the paddle hits at the lines), resizes (which put
// everything back into the serve layout), the Game commands and option loads
// with speeds 1 to 10, steps 36 to 45 or 26 to 35 and target scores 1 to 10.
class RandomPlay {
public:
    explicit RandomPlay(unsigned seed) : rng_(seed)
    {
        window_.width = Pick(750, 1400);
        window_.height = Pick(500, 1000);
        Load();
        state_.Running = 0;
    }

    void Step()
    {
        if (OnALine() && Pick(0, 1) == 0)
            return Block();
        const int op = Pick(0, 999);
        if (op < 900)
            Tick();
        else if (op < 960)
            KeyRelease();
        else if (op < 970) {
            window_.width = Pick(750, 1400);
            window_.height = Pick(500, 1000);
            ResetPositions();
        } else if (op < 985) {
            match::Restart(state_, window_);
            servedAfterWin_ = false;
        } else if (op < 990)
            match::Pause(state_);
        else if (op < 995)
            match::Continue(state_);
        else
            Load();
    }

    int checkedTicks = 0;
    int wins = 0;
    // Ticks that left the ball on the outer bound at the left or below the
    // bottom line, which only a paddle hit cancelling a reversal can do.
    int cancelledReversals = 0;

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    void ResetPositions()
    {
        match::ResetPositions(window_);
        servedAfterWin_ = false;
    }

    void Load()
    {
        speed_ = Pick(1, 10);
        state_.BallDX = static_cast<int8_t>(speed_);
        state_.BallDY = static_cast<int8_t>(speed_);
        state_.PlayerStep = static_cast<int8_t>(Pick(0, 1) ? Pick(36, 45) : Pick(26, 35));
        state_.WinScore = static_cast<int8_t>(Pick(1, 10));
        match::ResetScores(window_);
        ResetPositions();
        state_.Running = 1;
    }

    void KeyRelease()
    {
        static constexpr uint16_t kKeys[] = {match::keys::W,    match::keys::S,
                                             match::keys::A,    match::keys::D,
                                             match::keys::Up,   match::keys::Down,
                                             match::keys::Left, match::keys::Right,
                                             0x20};
        switch (Pick(0, 2)) {
        case 0:
            Release(kKeys[Pick(0, 8)]);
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
        const bool player1 = Pick(0, 1) == 1;
        const platform::ControlGeometry& paddle = player1 ? window_.go() : window_.go2();
        const platform::ControlGeometry& ball = window_.ball();
        if (Pick(0, 9) == 0)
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
        const bool player1 = Pick(0, 1) == 1;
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
        const std::size_t messages = window_.messages.size();

        match::Timer1Timer(state_, window_);

        if (!running)
            return;
        ASSERT_EQ(std::abs(state_.BallDX), speed_);
        ASSERT_EQ(std::abs(state_.BallDY), speed_);
        ASSERT_LE(Score(window_.sc1()) + Score(window_.sc2()) - before, 1);
        ASSERT_LE(Score(window_.sc1()), state_.WinScore);
        ASSERT_LE(Score(window_.sc2()), state_.WinScore);
        if (window_.messages.size() != messages) {
            ++wins;
            servedAfterWin_ = true;
        }
        if (servedAfterWin_)
            return;
        ++checkedTicks;
        const int32_t x = window_.ball().Left();
        const int32_t y = window_.ball().Top();
        ASSERT_GE(x, -speed_);
        ASSERT_LE(x, window_.width - 17 + speed_);
        ASSERT_GE(y, 1 - speed_);
        ASSERT_LE(y, window_.height - 85 + speed_);
        if (x == -speed_ || y > window_.height - 85)
            ++cancelledReversals;
    }

    static int Score(const platform::TextControl& text) { return std::stoi(text.Caption()); }

    std::mt19937 rng_;
    FakeMatchWindow window_;
    match::MatchState state_;
    int speed_ = 0;
    // The serve after a win may put the ball below the bottom line; the
    // bounds hold again once the positions are reset.
    bool servedAfterWin_ = false;
};

TEST(RandomPlay, BallStaysWithinTheFieldsBoundsAndPaddlesInsideTheField)
{
    int checkedTicks = 0;
    int wins = 0;
    int cancelledReversals = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomPlay play(seed);
        for (int i = 0; i < 50000; ++i) {
            ASSERT_NO_FATAL_FAILURE(play.Step()) << "step " << i;
        }
        checkedTicks += play.checkedTicks;
        wins += play.wins;
        cancelledReversals += play.cancelledReversals;
    }
    EXPECT_GT(checkedTicks, 100000);
    EXPECT_GT(wins, 0);
    EXPECT_GT(cancelledReversals, 0);
}

}  // namespace
