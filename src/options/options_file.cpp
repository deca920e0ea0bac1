#include "options/options_file.h"

#include "platform/convert.h"
#include "platform/file_system.h"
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

bool ensureOptionsFile(const std::string& path)
{
    if (platform::fileExists(path))
        return false;
    platform::createEmptyFile(path);
    return true;
}

void ensureDefaultOptionsFile(const std::string& path)
{
    if (ensureOptionsFile(path))
        writeOptions(path, defaultOptions());
}

OptionTexts readOptions(const std::string& path, const OptionTexts& defaults)
{
    const platform::IniFile ini(path);
    OptionTexts read;
    for (const OptionKey& option : kKeys)
        read.*option.text = ini.readString(kSection, option.key, defaults.*option.text);
    return read;
}

void writeOptions(const std::string& path, const OptionTexts& options)
{
    platform::IniFile ini(path);
    for (const OptionKey& option : kKeys)
        ini.writeString(kSection, option.key, options.*option.text);
}

}  // namespace options
