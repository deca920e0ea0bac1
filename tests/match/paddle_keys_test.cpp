#include "match/paddle_keys.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "fake_match_window.h"
#include "positions.h"
#include "match/serve_layout.h"

namespace {

namespace keys = match::keys;

constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kAlt = 0x12;
constexpr uint16_t kF10 = 0x79;

struct KeyCase {
    const char* name;
    int8_t step;
    Pos go;
    Pos go2;
    std::vector<uint16_t> keys;
    Pos goAfter;
    Pos go2After;
    int32_t height = 500;
};

const KeyCase kKeyCases[] = {
    {"W at the serve position is undone", 40, {0, 5}, {705, 5}, {keys::W}, {0, 5}, {705, 5}},
    {"S moves paddle 1 down", 40, {0, 5}, {705, 5}, {keys::S}, {0, 45}, {705, 5}},
    {"D moves paddle 1 right", 40, {0, 5}, {705, 5}, {keys::D}, {40, 5}, {705, 5}},
    {"A at Left 0 is undone", 40, {0, 5}, {705, 5}, {keys::A}, {0, 5}, {705, 5}},
    {"S reaches 365 and no further", 40, {0, 325}, {705, 5}, {keys::S, keys::S}, {0, 365},
     {705, 5}},
    {"a step of 37 stops at 338", 37, {0, 5}, {705, 5}, std::vector<uint16_t>(12, keys::S),
     {0, 338}, {705, 5}},
    {"the bottom limit follows a taller window", 40, {0, 325}, {705, 5},
     {keys::S, keys::S, keys::S, keys::S}, {0, 445}, {705, 5}, 600},
    {"right arrow at 705 is undone", 40, {0, 5}, {705, 5}, {keys::Right}, {0, 5}, {705, 5}},
    {"left arrow moves paddle 2 left", 40, {0, 5}, {705, 5}, {keys::Left}, {0, 5}, {665, 5}},
    {"down and up arrows move paddle 2", 40, {0, 5}, {705, 5}, {keys::Down, keys::Down, keys::Up},
     {0, 5}, {705, 45}},
    {"paddles on the limits stay where they are", 40, {0, 0}, {705, 367}, {kSpace}, {0, 0},
     {705, 367}},
    {"both paddles are kept in the field whichever key was released", 40, {0, 5}, {745, 5},
     {keys::W}, {0, 5}, {705, 5}},
    {"paddle 1 may pass paddle 2", 40, {640, 5}, {665, 5}, {keys::D}, {680, 5}, {665, 5}},
    {"other keys move nothing", 40, {0, 45}, {665, 45},
     {kSpace, kAlt, kF10, 0x0D, 0x77, 0x73, 0x61, 0x64, 0x0157, 0x0126}, {0, 45}, {665, 45}},
    {"PlayerStep 0 moves nothing", 0, {40, 45}, {665, 45},
     {keys::W, keys::S, keys::A, keys::D, keys::Up, keys::Down, keys::Left, keys::Right},
     {40, 45}, {665, 45}},
    {"a negative step turns W around", -40, {0, 5}, {705, 5}, {keys::W}, {0, 45}, {705, 5}},
    {"a negative step is added, not undone, at a limit", -40, {0, 5}, {705, 5}, {keys::S},
     {0, -75}, {705, 5}},
    {"far-out positions wrap in 32 bits", -40, {0, INT32_MIN + 10}, {705, 5}, {keys::S},
     {0, INT32_MAX - 29}, {705, 5}},
};

TEST(FormKeyUp, Table)
{
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        FakeMatchWindow window;
        window.height = c.height;
        match::MatchState state;
        state.PlayerStep = c.step;
        Place(window.go(), c.go);
        Place(window.go2(), c.go2);
        match::ServeBall(window);
        const Pos ball = PosOf(window.ball());

        for (uint16_t key : c.keys) {
            state.Running = 0;
            match::FormKeyUp(state, window, key);
            EXPECT_EQ(state.Running, 1) << "key " << key;
        }

        EXPECT_EQ(PosOf(window.go()), c.goAfter);
        EXPECT_EQ(PosOf(window.go2()), c.go2After);
        EXPECT_EQ(PosOf(window.ball()), ball) << "a key release never moves the ball";
    }
}

}  // namespace
