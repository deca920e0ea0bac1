#include "options/loads.h"

#include <cstdint>

#include "match/commands.h"
#include "options/options_file.h"
#include "platform/convert.h"
#include "platform/profile_file.h"

namespace options {
namespace {

// The low 8 bits of the integer read as a signed byte: 263 plays as 7, 128
// as -128. The range tests look at this byte, not at the integer.
int8_t LowByte(int32_t value)
{
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF));
}

int8_t ByteOf(const std::string& text)
{
    return LowByte(platform::StrToInt(text));
}

bool OutsidePlayRange(int8_t value)
{
    return value < kLowestSetting || value > kHighestSetting;
}

// Play stops while the match goes back to 0:0 and the serve layout, then
// starts again as Game > Restart starts it.
void RestartAfterLoad(match::MatchState& state, match::MatchWindow& window)
{
    state.Running = 0;
    match::Restart(state, window);
}

}  // namespace

void LoadOptions(match::MatchState& state, match::MatchWindow& window, int stepOffset)
{
    {
        const platform::TIniFile ini(state.OptionsPath);
        state.PlayerName1 = ini.ReadString(kSection, kName1Key, state.PlayerName1);
        state.PlayerName2 = ini.ReadString(kSection, kName2Key, state.PlayerName2);
        state.SpeedBallText = ini.ReadString(kSection, kSpeedBallKey, state.SpeedBallText);
        state.SpeedText = ini.ReadString(kSection, kSpeedKey, state.SpeedText);
        state.ScoreText = ini.ReadString(kSection, kScoreKey, state.ScoreText);
    }
    window.Label1().SetCaption(state.PlayerName1);
    window.Label2().SetCaption(state.PlayerName2);

    // Each value is stored as soon as it is converted, so a later text that
    // fails leaves the earlier ones in place, untested.
    state.BallDX = ByteOf(state.SpeedBallText);
    state.PlayerStep = ByteOf(state.SpeedText);
    state.WinScore = ByteOf(state.ScoreText);

    if (OutsidePlayRange(state.BallDX))
        state.BallDX = kDefaultSetting;
    if (OutsidePlayRange(state.PlayerStep))
        state.PlayerStep = kDefaultSetting;
    state.PlayerStep = static_cast<int8_t>(state.PlayerStep + stepOffset);
    state.BallDY = state.BallDX;
    if (OutsidePlayRange(state.WinScore))
        state.WinScore = kDefaultSetting;
}

void StartupLoad(match::MatchState& state, match::MatchWindow& window)
{
    state.OptionsPath = FormOptionsPath();
    if (EnsureOptionsFile(state.OptionsPath))
        WriteDefaultOptions(state.OptionsPath);
    LoadOptions(state, window, kStepOffset);
}

void LoadDefaults(match::MatchState& state, match::MatchWindow& window)
{
    EnsureOptionsFile(state.OptionsPath);
    WriteDefaultOptions(state.OptionsPath);
    LoadOptions(state, window, kDefaultsStepOffset);
    RestartAfterLoad(state, window);
}

void SettingsLoad(match::MatchState& state, match::MatchWindow& window)
{
    LoadOptions(state, window, kStepOffset);
    RestartAfterLoad(state, window);
}

}  // namespace options
