#include "options/options_file.h"

#include "platform/convert.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"

namespace options {

std::string FormOptionsPath()
{
    return platform::GetCurrentDir() + "/Options.ini";
}

bool EnsureOptionsFile(const std::string& path)
{
    if (platform::FileExists(path))
        return false;
    platform::CreateEmptyFile(path);
    return true;
}

void WriteDefaultOptions(const std::string& path)
{
    platform::TIniFile ini(path);
    ini.WriteString(kSection, kName1Key, "Player1");
    ini.WriteString(kSection, kName2Key, "Player2");
    const std::string number = platform::IntToStr(kDefaultSetting);
    ini.WriteString(kSection, kSpeedBallKey, number);
    ini.WriteString(kSection, kSpeedKey, number);
    ini.WriteString(kSection, kScoreKey, number);
}

}  // namespace options
