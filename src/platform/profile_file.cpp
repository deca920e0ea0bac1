#include "platform/profile_file.h"

#include "platform/errors.h"
#include "platform/ini_text.h"
#include "platform/safe_file.h"

namespace platform {

std::string readProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue)
{
    return iniValue(readRegularFile(path).value_or(std::string()), section, key, defaultValue);
}

bool writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value)
{
    return replaceFileContent(path,
                              [&](const std::string& content) { return withIniValue(content, section, key, value); });
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const
{
    return readProfileString(fileName_, section, key, defaultValue);
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    if (!writeProfileString(fileName_, section, key, value))
        throw IniWriteError("Unable to write to " + fileName_);
}

}  // namespace platform
