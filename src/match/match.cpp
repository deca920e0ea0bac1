#include "match/match.h"

#include "match/wrap.h"
#include "vocabulary/convert.h"

namespace match {
namespace {

// The serve layout: both paddles at the top, paddle 1 at the left edge and
// paddle 2 this far in from the right outer edge; the ball a little in from
// the left, below paddle 1.
constexpr int32_t kServeTop = 5;
constexpr int32_t kPaddle2FromRight = 45;
constexpr int32_t kBallServeLeft = 100;
constexpr int32_t kBallBelowPaddle1 = 120;

// The tick's lines. The ball turns back at the left and right edges and at
// the top, and where its lower edge reaches this far above the outer bottom
// (the height of the score bar, the menu bar and the frame).
constexpr int32_t kBottomLineFromBottom = 85;
// Player 1 scores when the ball lies past this line from the right outer
// edge, player 2 when it lies left of this column.
constexpr int32_t kPointLineFromRight = 17;
constexpr int32_t kPointColumnLeft = 1;

// How far a paddle may travel: from the top down to the bottom line less a
// paddle's 48 pixels, and from the left edge across to paddle 2's serve
// place, so both paddles may cross the whole field and pass each other.
constexpr int32_t kPaddleLowestFromBottom = 133;

struct PaddleKeys {
    Key up;
    Key down;
    Key left;
    Key right;
};

constexpr PaddleKeys kPaddle1Keys{Key::Paddle1Up, Key::Paddle1Down, Key::Paddle1Left, Key::Paddle1Right};
constexpr PaddleKeys kPaddle2Keys{Key::Paddle2Up, Key::Paddle2Down, Key::Paddle2Left, Key::Paddle2Right};

void reverse(int8_t& speed)
{
    speed = wrap::reversed(speed);
}

bool within(int32_t v, int32_t low, int32_t high)
{
    return low <= v && v <= high;
}

void move(Box& paddle, const PaddleKeys& keys, Key key, int32_t step)
{
    if (key == keys.up)
        paddle.top = wrap::sub(paddle.top, step);
    if (key == keys.down)
        paddle.top = wrap::add(paddle.top, step);
    if (key == keys.left)
        paddle.left = wrap::sub(paddle.left, step);
    if (key == keys.right)
        paddle.left = wrap::add(paddle.left, step);
}

// Each test takes back one step rather than clamping to the line, so a
// paddle only ever stands a whole number of steps from its serve position.
// The tests run for both paddles on every release, whichever key it was.
void keepInField(Box& paddle, Size field, int32_t step)
{
    if (paddle.top > wrap::sub(field.height, kPaddleLowestFromBottom))
        paddle.top = wrap::sub(paddle.top, step);
    if (paddle.top < 0)
        paddle.top = wrap::add(paddle.top, step);
    if (paddle.left < 0)
        paddle.left = wrap::add(paddle.left, step);
    if (paddle.left > wrap::sub(field.width, kPaddle2FromRight))
        paddle.left = wrap::sub(paddle.left, step);
}

}  // namespace

void Match::tick(WinAnnouncer& announcer)
{
    if (!state_.running)
        return;

    Box& ball = state_.ball;
    const Box& paddle1 = state_.paddle1;
    const Box& paddle2 = state_.paddle2;
    const Size field = state_.outerSize;
    Velocity& velocity = state_.ballVelocity;

    // Every test below looks at the field as it was when the tick began; the
    // tests are independent, so two reversals of one speed cancel out.
    const int32_t x = ball.left;
    const int32_t y = ball.top;

    if (x <= 0 || x >= wrap::sub(field.width, ball.width))
        reverse(velocity.dx);
    if (y <= 0 || y >= wrap::sub(wrap::sub(field.height, ball.height), kBottomLineFromBottom))
        reverse(velocity.dy);

    // A paddle only counts while the ball lies between the two of them.
    if (paddle1.left <= x && x <= paddle2.left) {
        if (x <= wrap::add(paddle1.left, paddle1.width)
            && within(y, paddle1.top, wrap::add(paddle1.top, paddle1.height))) {
            reverse(velocity.dx);
            reverse(velocity.dy);
        }
        if (wrap::add(x, ball.width) >= paddle2.left
            && within(y, paddle2.top, wrap::add(paddle2.top, paddle2.height))) {
            reverse(velocity.dx);
            reverse(velocity.dy);
        }
    }

    ball.left = wrap::add(x, velocity.dx);
    ball.top = wrap::add(y, velocity.dy);

    if (ball.left > wrap::sub(field.width, kPointLineFromRight))
        state_.score1 = wrap::add(state_.score1, 1);
    if (ball.left < kPointColumnLeft)
        state_.score2 = wrap::add(state_.score2, 1);

    // Both players are tested on every tick, so a score is caught the moment
    // it reaches the target and never passes it.
    announceIfWon(announcer, state_.score1, state_.name1);
    announceIfWon(announcer, state_.score2, state_.name2);
}

// The message names the winner but always gives player 1's score first.
void Match::announceIfWon(WinAnnouncer& announcer, int32_t score, const std::string& name)
{
    if (score != state_.targetScore)
        return;
    // Ticks that arrive while the message is open must find play stopped.
    state_.running = false;
    announcer.announceWin("Победил " + name + "!\r\n" + "Счет: " + vocabulary::integerText(state_.score1) + ":"
                          + vocabulary::integerText(state_.score2));
    serveBall();
}

void Match::keyReleased(Key key)
{
    state_.running = true;
    const int32_t step = state_.paddleStep;
    move(state_.paddle1, kPaddle1Keys, key, step);
    keepInField(state_.paddle1, state_.outerSize, step);
    move(state_.paddle2, kPaddle2Keys, key, step);
    keepInField(state_.paddle2, state_.outerSize, step);
}

void Match::restart()
{
    state_.score1 = 0;
    state_.score2 = 0;
    resize(state_.outerSize);
    state_.running = true;
}

void Match::pause()
{
    state_.running = false;
}

void Match::continuePlay()
{
    state_.running = true;
}

std::string Match::rulesText() const
{
    return state_.name1 + ": W - вверх, S - вниз, A - влево, D - вправо\r\n\r\n" + state_.name2
        + ": up - вверх, down - вниз, left - влево, right - вправо";
}

void Match::placePaddles(Size outerSize)
{
    state_.outerSize = outerSize;
    state_.paddle1.top = kServeTop;
    state_.paddle1.left = 0;
    state_.paddle2.top = kServeTop;
    state_.paddle2.left = wrap::sub(outerSize.width, kPaddle2FromRight);
}

void Match::serveBall()
{
    state_.ball.left = kBallServeLeft;
    state_.ball.top = wrap::add(state_.paddle1.top, kBallBelowPaddle1);
}

void Match::resize(Size outerSize)
{
    placePaddles(outerSize);
    serveBall();
}

void Match::setNames(std::string name1, std::string name2)
{
    state_.name1 = std::move(name1);
    state_.name2 = std::move(name2);
}

void Match::setLastRead(LastRead texts)
{
    state_.lastRead = std::move(texts);
}

void Match::setBallVelocity(Velocity velocity)
{
    state_.ballVelocity = velocity;
}

void Match::setPaddleStep(int8_t step)
{
    state_.paddleStep = step;
}

void Match::setTargetScore(int8_t score)
{
    state_.targetScore = score;
}

}  // namespace match
