#include "options/options_file.h"

#include "platform/convert.h"
#include "platform/file_system.h"
#include "platform/ini_text.h"
#include "platform/profile_file.h"

namespace options {
namespace {

// The one section of the file and its keys, in their order.
constexpr const char* kSection = "Options";

struct OptionKey {
    const char* key;
    std::string OptionTexts::*text;
};

constexpr OptionKey kKeys[] = {
    {"name1", &OptionTexts::name1},       {"name2", &OptionTexts::name2},       {"speedball", &OptionTexts::ballSpeed},
    {"speed", &OptionTexts::paddleSpeed}, {"score", &OptionTexts::targetScore},
};

// The five options as a file of their own: the section, then each key line.
std::string fileWith(const OptionTexts& options)
{
    std::string text;
    for (const OptionKey& option : kKeys)
        text = platform::withIniValue(text, kSection, option.key, options.*option.text);
    return text;
}

}  // namespace

OptionTexts defaultOptions()
{
    const std::string number = platform::integerText(kDefaultSetting);
    return {"Player1", "Player2", number, number, number};
}

std::string optionsPath()
{
    return platform::currentDirectory() + "/Options.ini";
}

bool createOptionsFile(const std::string& path, const OptionTexts& options)
{
    return !platform::fileExists(path) && platform::createProfileFile(path, fileWith(options));
}

void ensureDefaultOptionsFile(const std::string& path)
{
    createOptionsFile(path, defaultOptions());
}

OptionTexts readOptions(const std::string& path, const OptionTexts& defaults)
{
    // One look at the file under one lock serves the five reads.
    const std::string text = platform::readProfileText(path);
    OptionTexts read;
    for (const OptionKey& option : kKeys)
        read.*option.text = platform::iniValue(text, kSection, option.key, defaults.*option.text);
    return read;
}

void writeOptions(const std::string& path, const OptionTexts& options)
{
    if (createOptionsFile(path, options))
        return;
    platform::IniFile ini(path);
    for (const OptionKey& option : kKeys)
        ini.writeString(kSection, option.key, options.*option.text);
}

}  // namespace options
