#pragma once

#include <string>

namespace options {

// The five options as texts, in the order of their keys in the file.
struct OptionTexts {
    std::string name1;
    std::string name2;
    std::string ballSpeed;
    std::string paddleSpeed;
    std::string targetScore;
    bool operator==(const OptionTexts&) const = default;
};

// The range of the three numbers (the sliders' range too) and their default,
// which also stands in for a number outside the range.
inline constexpr int kLowestSetting = 1;
inline constexpr int kHighestSetting = 10;
inline constexpr int kDefaultSetting = 5;

// A number as the match or the dialog takes it: itself within the range,
// the default outside it.
constexpr int withinSettings(int value)
{
    return (value < kLowestSetting || value > kHighestSetting) ? kDefaultSetting : value;
}

// What a first start writes, and Options > Defaults writes again.
OptionTexts defaultOptions();

// The current directory followed by "/Options.ini". Throws FileError
// ("Invalid filename") when the current directory no longer exists.
std::string optionsPath();

// Creates the file with the five options in it when none exists, in one step:
// a crash leaves no file or the whole one; true when it did. An existing
// file is left alone. Throws FileError when the folder takes no new file, and
// IniWriteError "Unable to write to <path>" when the file could not be
// written, which leaves no file.
bool createOptionsFile(const std::string& path, const OptionTexts& options);

// createOptionsFile with the defaults.
void ensureDefaultOptionsFile(const std::string& path);

// Reads the five options in key order; a key the file lacks gives its text
// in `defaults`. Never fails.
OptionTexts readOptions(const std::string& path, const OptionTexts& defaults);

// Writes the five options: into a missing file as createOptionsFile does,
// otherwise one by one in key order. Throws IniWriteError at the first write
// that fails; the writes before it stay.
void writeOptions(const std::string& path, const OptionTexts& options);

}  // namespace options
