// Input: the whole input is one text to convert, as it would stand after
// "speedball=", "speed=" or "score=" in a hand-edited options file.
//
// Holds: StrToInt accepts exactly what the standard library reads as the
// same number (leading spaces, then a signed decimal within 32 bits or a
// "$", "x", "X", "0x", "0X" hexadecimal of at most 32 bits); an accepted
// value printed by IntToStr converts back to itself; a rejected text throws
// EConvertError "'<text>' is not a valid integer value". Then the text goes
// into one of the numeric keys of an options file, picked by a hash of it,
// and the options load runs over sentinel values: on a failure the failing variable and those
// after it keep their sentinels, the ones before hold their low bytes
// untested; on success the low bytes pass the range test to 1..10 or become 5.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "expected_options.h"
#include "fake_match_window.h"
#include "fuzz_support.h"
#include "match/match_state.h"
#include "options/loads.h"
#include "platform/convert.h"
#include "platform/errors.h"

namespace {

// The integer from_chars reads, when it reads the whole text.
template <typename Integer>
std::optional<Integer> WholeNumber(std::string_view digits, int base)
{
    if (digits.empty() || digits.front() == '+' || (base == 16 && digits.front() == '-'))
        return std::nullopt;
    Integer value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<int32_t> ExpectedValue(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        text.remove_prefix(1);
    else {
        // from_chars takes a minus sign but no plus sign.
        if (text.starts_with('+')) {
            text.remove_prefix(1);
            if (text.starts_with('-'))
                return std::nullopt;
        }
        return WholeNumber<int32_t>(text, 10);
    }
    if (const auto value = WholeNumber<uint32_t>(text, 16))
        return static_cast<int32_t>(*value);
    return std::nullopt;
}

// The message as an exception carries it: what() is a C string, so a NUL in
// the text ends it there.
std::string NotAnIntegerMessage(const std::string& text)
{
    const std::string message = "'" + text + "' is not a valid integer value";
    return message.c_str();
}

void CheckConversion(const std::string& text)
{
    const auto expected = ExpectedValue(text);
    try {
        const int32_t value = platform::StrToInt(text);
        fuzz::Require(expected == value, "StrToInt read another number than the text holds");
        fuzz::Require(platform::StrToInt(platform::IntToStr(value)) == value,
                      "IntToStr printed a text that converts to another number");
    } catch (const platform::EConvertError& error) {
        fuzz::Require(!expected, "StrToInt rejected a number");
        fuzz::Require(error.what() == NotAnIntegerMessage(text), "the conversion error has another text");
    }
}

// Values no load can produce: a variable that still holds one was not
// touched.
constexpr expected_options::Numbers kBefore{-77, -66, -55, -44};

match::MatchState StateBeforeLoad(const std::string& path)
{
    match::MatchState state;
    state.BallDX = static_cast<int8_t>(kBefore.ballDX);
    state.BallDY = static_cast<int8_t>(kBefore.ballDY);
    state.PlayerStep = static_cast<int8_t>(kBefore.playerStep);
    state.WinScore = static_cast<int8_t>(kBefore.winScore);
    state.PlayerName1 = "Old1";
    state.PlayerName2 = "Old2";
    state.SpeedBallText = "9";
    state.SpeedText = "8";
    state.ScoreText = "7";
    state.OptionsPath = path;
    return state;
}

// The texts beside the fuzzed one narrow to 7, 6 and 5: 263 and -250 only
// through their low bytes, 11 through the range test.
void CheckLoad(const std::string& path, const std::string& text, int slot)
{
    std::string numbers[3] = {"263", "-250", "11"};
    numbers[slot] = text;
    fuzz::WriteFileBytes(path, "[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=" + numbers[0]
                                   + "\r\nspeed=" + numbers[1] + "\r\nscore=" + numbers[2] + "\r\n");

    match::MatchState state = StateBeforeLoad(path);
    FakeMatchWindow window;
    std::optional<std::string> error;
    try {
        options::LoadOptions(state, window, options::kStepOffset);
    } catch (const platform::EConvertError& failure) {
        error = failure.what();
    }
    fuzz::Require(window.label1Text.Caption() == state.PlayerName1 && window.label2Text.Caption() == state.PlayerName2,
                  "the labels do not show the names read");

    // What the load converted is what it read, the fuzzed text after the
    // reader's trimming and decoding.
    const std::string* const texts[] = {&state.SpeedBallText, &state.SpeedText, &state.ScoreText};
    const expected_options::Load wanted = expected_options::AfterLoad(
        {ExpectedValue(*texts[0]), ExpectedValue(*texts[1]), ExpectedValue(*texts[2])}, kBefore,
        options::kStepOffset);
    if (wanted.failedAt)
        fuzz::Require(error == NotAnIntegerMessage(*texts[*wanted.failedAt]), "a bad number gave another error");
    else
        fuzz::Require(!error, "a load of three numbers failed");
    fuzz::Require(state.BallDX == wanted.numbers.ballDX && state.BallDY == wanted.numbers.ballDY
                      && state.PlayerStep == wanted.numbers.playerStep && state.WinScore == wanted.numbers.winScore,
                  wanted.failedAt ? "a bad number left other values than those before it"
                                  : "a complete load broke the narrowing rule");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::ScratchDir::Get() / "Options.ini";
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckConversion(text);
    CheckLoad(path, text, static_cast<int>(fuzz::HashOf(text) % 3));
    return 0;
}
