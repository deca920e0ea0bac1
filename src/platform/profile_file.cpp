/*
 * Applies the INI text rules to files on disk. A read loads the whole file and looks the key up in
 * memory, while a write hands its edit to the file replacement, which applies it to the content it
 * has just read. Nothing is cached between calls.
 */
#include "platform/profile_file.h"

#include "platform/errors.h"
#include "platform/ini_text.h"
#include "platform/safe_file.h"

namespace platform {
namespace {

IniWriteError unableToWrite(const std::string& path)
{
    return IniWriteError("Unable to write to " + path);
}

}  // namespace

std::string readProfileText(const std::string& path)
{
    // An unreadable file counts as an empty one, so lookups in it end at the default.
    return readRegularFile(path).value_or(std::string());
}

std::string readProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue)
{
    return iniValue(readProfileText(path), section, key, defaultValue);
}

bool writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value)
{
    return replaceFileContent(path, [&](const std::string& content) {
        return EditedContent{withIniValue(content, section, key, value), iniBlank(content)};
    });
}

// False means that a file was already there, which is no error; only a failed write throws.
bool createProfileFile(const std::string& path, const std::string& text)
{
    switch (createFile(path, text)) {
    case Creation::Created:
        return true;
    case Creation::Existed:
        return false;
    case Creation::WriteFailed:
        break;
    }
    throw unableToWrite(path);
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    if (!writeProfileString(fileName_, section, key, value))
        throw unableToWrite(fileName_);
}

}  // namespace platform
