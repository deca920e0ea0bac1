#pragma once

#include "match/match_state.h"
#include "match/match_window.h"

namespace options {

// Added to the paddle speed read from the file to give PlayerStep: the
// start-up and Settings loads use the first, Options > Defaults the second.
inline constexpr int kStepOffset = 35;
inline constexpr int kDefaultsStepOffset = 25;

// Reads the five options from state.OptionsPath into the match variables
// (each read defaults to the text of the previous load), shows the names in
// Label1 and Label2, converts the numbers to their low bytes and puts those
// outside 1 to 10 back to 5. A text that is not an integer throws
// EConvertError; what was stored before it stays, nothing after it happens.
void LoadOptions(match::MatchState& state, match::MatchWindow& window, int stepOffset);

// The main window's creation: fixes OptionsPath, writes the defaults into a
// file that did not exist, then loads. Running, scores and positions stay.
void StartupLoad(match::MatchState& state, match::MatchWindow& window);

// Options > Defaults: writes the defaults over whatever the file holds, loads
// them and restarts the match.
void LoadDefaults(match::MatchState& state, match::MatchWindow& window);

// After the Settings dialog has closed: loads what the dialog left in the
// file and restarts the match.
void SettingsLoad(match::MatchState& state, match::MatchWindow& window);

}  // namespace options
