#pragma once

#include <string>

namespace options {

// The one section of the options file and its five keys.
inline constexpr const char* kSection = "Options";
inline constexpr const char* kName1Key = "name1";
inline constexpr const char* kName2Key = "name2";
inline constexpr const char* kSpeedBallKey = "speedball";
inline constexpr const char* kSpeedKey = "speed";
inline constexpr const char* kScoreKey = "score";

// The range of the three numbers (the sliders' range too) and their default,
// which also stands in for a number outside the range.
inline constexpr int kLowestSetting = 1;
inline constexpr int kHighestSetting = 10;
inline constexpr int kDefaultSetting = 5;

// The current directory followed by "/Options.ini". Throws EInOutError
// ("Invalid filename") when the current directory no longer exists.
std::string FormOptionsPath();

// Creates an empty options file when none exists; true when it did. An
// existing file is left alone. Throws EInOutError when creation fails.
bool EnsureOptionsFile(const std::string& path);

// Writes the five defaults in key order. Throws EIniFileException at the
// first write that fails; the writes before it stay.
void WriteDefaultOptions(const std::string& path);

}  // namespace options
