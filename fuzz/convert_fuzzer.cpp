// Input: the whole input is one text to convert, as it would stand after
// "speedball=", "speed=" or "score=" in a hand-edited options file.
//
// Holds: parseInteger accepts exactly what the standard library reads as the
// same number (leading spaces, then a signed decimal within 32 bits or a
// "$", "x", "X", "0x", "0X" hexadecimal of at most 32 bits); an accepted
// value printed by integerText converts back to itself; a rejected text throws
// NotAnIntegerError "'<text>' is not a valid integer value". Then the text
// goes into one of the numeric keys of the options file in the current
// directory, and the start-up load or the load after the Settings dialog,
// both picked by a hash of the text, runs over a match holding sentinel
// values: on a failure the failing value and those after it keep their
// sentinels, the ones before hold their low bytes untested, and nothing
// restarts; on success the low bytes pass the range test to 1..10 or become
// 5, and only the Settings load restarts the match.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "expected_options.h"
#include "fuzz_support.h"
#include "match/match.h"
#include "options/loads.h"
#include "vocabulary/convert.h"
#include "vocabulary/errors.h"

namespace {

// The integer from_chars reads, when it reads the whole text.
template <typename Integer>
std::optional<Integer> wholeNumber(std::string_view digits, int base)
{
    if (digits.empty() || digits.front() == '+' || (base == 16 && digits.front() == '-'))
        return std::nullopt;
    Integer value{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<int32_t> expectedValue(std::string_view text)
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
        return wholeNumber<int32_t>(text, 10);
    }
    if (const auto value = wholeNumber<uint32_t>(text, 16))
        return static_cast<int32_t>(*value);
    return std::nullopt;
}

// The message as an exception carries it: what() is a C string, so a NUL in
// the text ends it there.
std::string notAnIntegerMessage(const std::string& text)
{
    const std::string message = "'" + text + "' is not a valid integer value";
    return message.c_str();
}

void checkConversion(const std::string& text)
{
    const auto expected = expectedValue(text);
    try {
        const int32_t value = vocabulary::parseInteger(text);
        fuzz::require(expected == value, "parseInteger read another number than the text holds");
        fuzz::require(vocabulary::parseInteger(vocabulary::integerText(value)) == value,
                      "integerText printed a text that converts to another number");
    } catch (const vocabulary::NotAnIntegerError& error) {
        fuzz::require(!expected, "parseInteger rejected a number");
        fuzz::require(error.what() == notAnIntegerMessage(text), "the conversion error has another text");
    }
}

// What the start-up and Settings loads add to the paddle speed read.
constexpr int kStepOffset = 35;

// Values no load can produce: a value that still holds one was not touched.
constexpr expected_options::Numbers kBefore{-77, -66, -55, -44};
// A match under way and stopped, which only a restart puts back to 0:0 and
// sets going.
constexpr int32_t kScore1Before = 3;
constexpr int32_t kScore2Before = 4;

match::MatchState sentinelState()
{
    match::MatchState state;
    // A restart serves on the main window's smallest field.
    state.outerSize = {750, 500};
    state.score1 = kScore1Before;
    state.score2 = kScore2Before;
    state.ballVelocity = {static_cast<int8_t>(kBefore.ballDx), static_cast<int8_t>(kBefore.ballDy)};
    state.paddleStep = static_cast<int8_t>(kBefore.paddleStep);
    state.targetScore = static_cast<int8_t>(kBefore.targetScore);
    state.name1 = "Old1";
    state.name2 = "Old2";
    state.lastRead = {"9", "8", "7"};
    return state;
}

// The start-up load looks for the options file in the current directory, so
// the loads run in the scratch directory; the directory the run started in
// comes back after each, so that libFuzzer keeps a crashing input there.
class InScratchDirectory {
public:
    InScratchDirectory() : startDirectory_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        fuzz::require(startDirectory_ >= 0, "cannot open the current directory");
        fuzz::require(chdir(fuzz::ScratchDir::get().path().c_str()) == 0, "cannot enter the scratch directory");
    }
    ~InScratchDirectory()
    {
        fuzz::require(fchdir(startDirectory_) == 0, "cannot return to the directory the run started in");
        close(startDirectory_);
    }
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

private:
    int startDirectory_;
};

// The match and its options for the whole run: the Settings load reads the
// path that a start-up load formed, so a start-up load comes first.
struct LoadedMatch {
    LoadedMatch()
    {
        const InScratchDirectory inScratch;
        options.loadAtStartup();
    }

    match::Match match;
    options::MatchOptions options{match};
};

LoadedMatch& loadedMatch()
{
    static LoadedMatch loaded;
    return loaded;
}

// The texts beside the fuzzed one narrow to 7, 6 and 5: 263 and -250 only
// through their low bytes, 11 through the range test.
void checkLoad(const std::string& text, uint64_t hash)
{
    LoadedMatch& loaded = loadedMatch();
    std::string numbers[3] = {"263", "-250", "11"};
    numbers[hash % 3] = text;
    const bool afterSettings = (hash / 3) % 2 == 1;
    fuzz::writeFileBytes(loaded.options.path(),
                         "[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=" + numbers[0] + "\r\nspeed=" + numbers[1]
                             + "\r\nscore=" + numbers[2] + "\r\n");

    loaded.match = match::Match(sentinelState());
    std::optional<std::string> error;
    try {
        const InScratchDirectory inScratch;
        if (afterSettings)
            loaded.options.loadAfterSettings();
        else
            loaded.options.loadAtStartup();
    } catch (const vocabulary::NotAnIntegerError& failure) {
        error = failure.what();
    }
    const match::MatchState& state = loaded.match.state();
    fuzz::require(state.name1 == "Ann" && state.name2 == "Bob", "the match does not hold the names read");

    // What the load converted is what it read, the fuzzed text after the
    // reader's trimming and decoding.
    const std::string* const texts[] = {&state.lastRead.ballSpeed, &state.lastRead.paddleSpeed,
                                        &state.lastRead.targetScore};
    const expected_options::Load wanted = expected_options::afterLoad(
        {expectedValue(*texts[0]), expectedValue(*texts[1]), expectedValue(*texts[2])}, kBefore, kStepOffset);
    if (wanted.failedAt)
        fuzz::require(error == notAnIntegerMessage(*texts[*wanted.failedAt]), "a bad number gave another error");
    else
        fuzz::require(!error, "a load of three numbers failed");
    fuzz::require(state.ballVelocity.dx == wanted.numbers.ballDx && state.ballVelocity.dy == wanted.numbers.ballDy
                      && state.paddleStep == wanted.numbers.paddleStep
                      && state.targetScore == wanted.numbers.targetScore,
                  wanted.failedAt ? "a bad number left other values than those before it"
                                  : "a complete load broke the narrowing rule");

    const bool restarted = afterSettings && !wanted.failedAt;
    const bool untouched = state.score1 == kScore1Before && state.score2 == kScore2Before && !state.running;
    const bool fromZero = state.score1 == 0 && state.score2 == 0 && state.running;
    fuzz::require(restarted ? fromZero : untouched,
                  restarted ? "a Settings load did not restart the match"
                            : "a load restarted the match it should leave");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkConversion(text);
    checkLoad(text, fuzz::hashOf(text));
    return 0;
}
