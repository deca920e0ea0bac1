/*
 * Replays key releases on a match built from each table row and compares where both paddles end.
 * The rows show that a move past a limit is answered by one step back, not by clamping to the
 * edge: with a step of 37, paddle 1 goes from 5 to 338 in nine releases, and the tenth, reaching
 * 375, is taken back because it exceeds 367.
 */
#include "match/match.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "positions.h"

namespace {

using match::Key;

struct KeyCase {
    const char* name;
    // Signed, so a row can turn the directions around. With -40, S takes 5 to -35, and the
    // correction at the top adds the step again, giving -75.
    int8_t step;
    // Starting places may lie outside the field: paddle 2 at 745 returns to 705 by one step of 40,
    // and INT32_MIN + 10 - 40 wraps to INT32_MAX - 29.
    Pos paddle1;
    Pos paddle2;
    std::vector<Key> keys;
    Pos paddle1After;
    Pos paddle2After;
    // Last and defaulted, so a row gives it only to move the bottom limit. At 600 paddle 1 rests
    // at 445, because 485 would pass 600 - 133 = 467.
    int32_t height = 500;
};

// clang-format off
const KeyCase kKeyCases[] = {
    {"W at the serve position is undone", 40, {0, 5}, {705, 5}, {Key::Paddle1Up}, {0, 5}, {705, 5}},
    {"S moves paddle 1 down", 40, {0, 5}, {705, 5}, {Key::Paddle1Down}, {0, 45}, {705, 5}},
    {"D moves paddle 1 right", 40, {0, 5}, {705, 5}, {Key::Paddle1Right}, {40, 5}, {705, 5}},
    {"A at the left edge is undone", 40, {0, 5}, {705, 5}, {Key::Paddle1Left}, {0, 5}, {705, 5}},
    {"S reaches 365 and no further", 40, {0, 325}, {705, 5}, {Key::Paddle1Down, Key::Paddle1Down}, {0, 365},
     {705, 5}},
    {"a step of 37 stops at 338", 37, {0, 5}, {705, 5}, std::vector<Key>(12, Key::Paddle1Down), {0, 338},
     {705, 5}},
    {"the bottom limit follows a taller window", 40, {0, 325}, {705, 5},
     {Key::Paddle1Down, Key::Paddle1Down, Key::Paddle1Down, Key::Paddle1Down}, {0, 445}, {705, 5}, 600},
    {"right arrow at 705 is undone", 40, {0, 5}, {705, 5}, {Key::Paddle2Right}, {0, 5}, {705, 5}},
    {"left arrow moves paddle 2 left", 40, {0, 5}, {705, 5}, {Key::Paddle2Left}, {0, 5}, {665, 5}},
    {"down and up arrows move paddle 2", 40, {0, 5}, {705, 5}, {Key::Paddle2Down, Key::Paddle2Down, Key::Paddle2Up},
     {0, 5}, {705, 45}},
    {"paddles on the limits stay where they are", 40, {0, 0}, {705, 367}, {Key::Other}, {0, 0}, {705, 367}},
    {"both paddles are kept in the field whichever key was released", 40, {0, 5}, {745, 5}, {Key::Paddle1Up},
     {0, 5}, {705, 5}},
    {"paddle 1 may pass paddle 2", 40, {640, 5}, {665, 5}, {Key::Paddle1Right}, {680, 5}, {665, 5}},
    {"other keys move nothing", 40, {0, 45}, {665, 45}, {Key::Other, Key::Other}, {0, 45}, {665, 45}},
    {"a step of 0 moves nothing", 0, {40, 45}, {665, 45},
     {Key::Paddle1Up, Key::Paddle1Down, Key::Paddle1Left, Key::Paddle1Right, Key::Paddle2Up, Key::Paddle2Down,
      Key::Paddle2Left, Key::Paddle2Right},
     {40, 45}, {665, 45}},
    {"a negative step turns W around", -40, {0, 5}, {705, 5}, {Key::Paddle1Up}, {0, 45}, {705, 5}},
    {"a negative step is added, not undone, at a limit", -40, {0, 5}, {705, 5}, {Key::Paddle1Down}, {0, -75},
     {705, 5}},
    {"far-out positions wrap in 32 bits", -40, {0, INT32_MIN + 10}, {705, 5}, {Key::Paddle1Down},
     {0, INT32_MAX - 29}, {705, 5}},
};
// clang-format on

TEST(PaddleKeys, Table)
{
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        match::MatchState start;
        start.outerSize = {750, c.height};
        start.paddleStep = c.step;
        place(start.paddle1, c.paddle1);
        place(start.paddle2, c.paddle2);
        match::Match match(start);

        for (Key key : c.keys) {
            // Each release must start play again on its own.
            match.pause();
            match.keyReleased(key);
            EXPECT_TRUE(match.state().running) << "key " << static_cast<int>(key);
        }

        // Compared once, after the last key, so a row with several keys checks only their combined
        // result.
        EXPECT_EQ(posOf(match.state().paddle1), c.paddle1After);
        EXPECT_EQ(posOf(match.state().paddle2), c.paddle2After);
        EXPECT_EQ(match.state().ball, start.ball) << "a key release never moves the ball";
    }
}

}  // namespace
