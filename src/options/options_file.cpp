#include "options/options_file.h"

#include "storage/file_system.h"
#include "storage/ini_text.h"
#include "storage/profile_file.h"
#include "vocabulary/convert.h"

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
        text = storage::withIniValue(text, kSection, option.key, options.*option.text);
    return text;
}

}  // namespace

OptionTexts defaultOptions()
{
    const std::string number = vocabulary::integerText(kDefaultSetting);
    return {"Player1", "Player2", number, number, number};
}

std::string optionsPath()
{
    return storage::currentDirectory() + "/Options.ini";
}

bool createOptionsFile(const std::string& path, const OptionTexts& options)
{
    return !storage::fileExists(path) && storage::createProfileFile(path, fileWith(options));
}

void ensureDefaultOptionsFile(const std::string& path)
{
    createOptionsFile(path, defaultOptions());
}

OptionTexts readOptions(const std::string& path, const OptionTexts& defaults)
{
    // One look at the file under one lock serves the five reads.
    const std::string text = storage::readProfileText(path);
    OptionTexts read;
    for (const OptionKey& option : kKeys)
        read.*option.text = storage::iniValue(text, kSection, option.key, defaults.*option.text);
    return read;
}

void writeOptions(const std::string& path, const OptionTexts& options)
{
    if (createOptionsFile(path, options))
        return;
    storage::IniFile ini(path);
    for (const OptionKey& option : kKeys)
        ini.writeString(kSection, option.key, options.*option.text);
}

}  // namespace options
