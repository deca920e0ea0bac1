#pragma once

#include <cstdint>
#include <string>

namespace match {

// The main window module's variables, in their declaration order. The score
// itself is not here: the texts of sc1 and sc2 are its only record.
struct MatchState {
    int8_t PlayerStep = 0;
    int8_t BallDX = 0;
    int8_t BallDY = 0;
    int8_t WinScore = 0;
    std::string PlayerName1;
    std::string PlayerName2;
    std::string SpeedBallText;
    std::string SpeedText;
    std::string ScoreText;
    std::string OptionsPath;
    uint8_t Running = 0;
};

}  // namespace match
