#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// What reading and loading the options must give, worked out apart from the
// game's own code, for the tests and fuzz targets that check it on input
// nobody wrote by hand.
namespace expected_options {

// The characters of a UTF-8 text: a value read keeps at most 2047.
inline std::size_t charactersIn(std::string_view utf8)
{
    const auto startsACharacter = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; };
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), startsACharacter));
}

// The signed byte the match keeps of a number: its remainder modulo 256
// taken from 0 to 255, less 256 from 128 on.
inline int lowByte(int32_t value)
{
    const int remainder = static_cast<int>((int64_t{value} % 256 + 256) % 256);
    return remainder >= 128 ? remainder - 256 : remainder;
}

inline int inPlayRange(int value)
{
    return value < 1 || value > 10 ? 5 : value;
}

struct Numbers {
    int ballDx = 0;
    int ballDy = 0;
    int paddleStep = 0;
    int targetScore = 0;
};

struct Load {
    Numbers numbers;
    // Which of the three texts (ball speed, paddle speed, score) did not
    // convert and ended the load.
    std::optional<std::size_t> failedAt;
};

// The load of the three numbers over the values before it: each one stored
// as its low byte as soon as it converts; the first that does not convert
// ends the load before the range tests, the offset and the vertical speed.
inline Load afterLoad(const std::array<std::optional<int32_t>, 3>& values, Numbers before, int stepOffset)
{
    Numbers stored = before;
    int* const targets[] = {&stored.ballDx, &stored.paddleStep, &stored.targetScore};
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i])
            return {stored, i};
        *targets[i] = lowByte(*values[i]);
    }
    stored.ballDx = inPlayRange(stored.ballDx);
    stored.ballDy = stored.ballDx;
    stored.paddleStep = inPlayRange(stored.paddleStep) + stepOffset;
    stored.targetScore = inPlayRange(stored.targetScore);
    return {stored, std::nullopt};
}

}  // namespace expected_options
