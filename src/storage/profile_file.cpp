/*
 * Applies the INI text rules to whole files: reads parse a freshly loaded text, while writes run
 * as an edit inside the file replacement.
 */
#include "storage/profile_file.h"

#include "storage/ini_text.h"
#include "storage/safe_file.h"
#include "vocabulary/errors.h"

namespace storage {
namespace {

vocabulary::IniWriteError unableToWrite(const std::string& path)
{
    return vocabulary::IniWriteError("Unable to write to " + path);
}

}  // namespace

std::string readProfileText(const std::string& path)
{
    // A missing or refused file counts as empty text, so lookups in it end at their default.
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
    // The edit sees the text read under the lock, so keys set by an earlier holder survive; a
    // missing file is created from empty text.
    return replaceFileContent(path, [&](const std::string& content) {
        return EditedContent{withIniValue(content, section, key, value), iniBlank(content)};
    });
}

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
    // A lock wait that timed out also ends here.
    throw unableToWrite(path);
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value)
{
    if (!writeProfileString(fileName_, section, key, value))
        throw unableToWrite(fileName_);
}

}  // namespace storage
