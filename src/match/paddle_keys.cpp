#include "match/paddle_keys.h"

#include "match/wrap.h"

namespace match {

namespace {

struct PaddleKeys {
    uint16_t up;
    uint16_t down;
    uint16_t left;
    uint16_t right;
};

constexpr PaddleKeys Player1Keys{keys::W, keys::S, keys::A, keys::D};
constexpr PaddleKeys Player2Keys{keys::Up, keys::Down, keys::Left, keys::Right};

void Move(platform::ControlGeometry& paddle, const PaddleKeys& paddleKeys, uint16_t key,
          int32_t step)
{
    if (key == paddleKeys.up)
        paddle.SetTop(Sub(paddle.Top(), step));
    if (key == paddleKeys.down)
        paddle.SetTop(Add(paddle.Top(), step));
    if (key == paddleKeys.left)
        paddle.SetLeft(Sub(paddle.Left(), step));
    if (key == paddleKeys.right)
        paddle.SetLeft(Add(paddle.Left(), step));
}

// Each test takes back one step rather than clamping to the line, so a
// paddle only ever stands a whole number of steps from its serve position.
// The tests run for both paddles on every release, whichever key it was.
void KeepInField(platform::ControlGeometry& paddle, const MatchWindow& window, int32_t step)
{
    if (paddle.Top() > Sub(window.Height(), 133))
        paddle.SetTop(Sub(paddle.Top(), step));
    if (paddle.Top() < 0)
        paddle.SetTop(Add(paddle.Top(), step));
    if (paddle.Left() < 0)
        paddle.SetLeft(Add(paddle.Left(), step));
    if (paddle.Left() > Sub(window.Width(), 45))
        paddle.SetLeft(Sub(paddle.Left(), step));
}

}  // namespace

void FormKeyUp(MatchState& state, MatchWindow& window, uint16_t key)
{
    state.Running = 1;
    Move(window.go(), Player1Keys, key, state.PlayerStep);
    KeepInField(window.go(), window, state.PlayerStep);
    Move(window.go2(), Player2Keys, key, state.PlayerStep);
    KeepInField(window.go2(), window, state.PlayerStep);
}

}  // namespace match
