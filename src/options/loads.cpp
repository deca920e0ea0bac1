#include "options/loads.h"

#include <cstdint>

#include "options/options_file.h"
#include "vocabulary/convert.h"

namespace options {
namespace {

// Added to the paddle speed read from the file to give the paddle step: the
// start-up and Settings loads use the first, Options > Defaults the second.
constexpr int kStepOffset = 35;
constexpr int kDefaultsStepOffset = 25;

// The low 8 bits of the integer read as a signed byte: 263 plays as 7, 128
// as -128. The range tests look at this byte, not at the integer.
int8_t lowByte(int32_t value)
{
    return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFF));
}

int8_t byteOf(const std::string& text)
{
    return lowByte(vocabulary::parseInteger(text));
}

int8_t inPlayRange(int8_t value)
{
    return static_cast<int8_t>(withinSettings(value));
}

}  // namespace

// Reads the five options (each read defaults to the text of the previous
// load), stores the names, converts the numbers to their low bytes and puts
// those outside 1 to 10 back to 5. A text that is not an integer throws
// NotAnIntegerError: what was stored before it stays, nothing after it
// happens.
void MatchOptions::load(int stepOffset)
{
    const match::MatchState& state = match_.state();
    const OptionTexts read = readOptions(
        path_,
        {state.name1, state.name2, state.lastRead.ballSpeed, state.lastRead.paddleSpeed, state.lastRead.targetScore});
    match_.setNames(read.name1, read.name2);
    match_.setLastRead({read.ballSpeed, read.paddleSpeed, read.targetScore});

    // Each value is stored as soon as it is converted, so a later text that
    // fails leaves the earlier ones in place, untested.
    match_.setBallVelocity({byteOf(read.ballSpeed), state.ballVelocity.dy});
    match_.setPaddleStep(byteOf(read.paddleSpeed));
    match_.setTargetScore(byteOf(read.targetScore));

    const int8_t ballSpeed = inPlayRange(state.ballVelocity.dx);
    match_.setBallVelocity({ballSpeed, ballSpeed});
    match_.setPaddleStep(static_cast<int8_t>(inPlayRange(state.paddleStep) + stepOffset));
    match_.setTargetScore(inPlayRange(state.targetScore));
}

void MatchOptions::loadAtStartup()
{
    path_ = optionsPath();
    ensureDefaultOptionsFile(path_);
    load(kStepOffset);
}

void MatchOptions::restoreDefaults()
{
    writeOptions(path_, defaultOptions());
    load(kDefaultsStepOffset);
    match_.restart();
}

void MatchOptions::loadAfterSettings()
{
    load(kStepOffset);
    match_.restart();
}

}  // namespace options
