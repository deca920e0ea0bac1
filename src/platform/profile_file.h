#pragma once

#include <string>
#include <utility>

namespace platform {

// A Windows profile (INI) file on disk, by the text rules of ini_text.h.

// The key's value, or the default as iniValue gives it when the file cannot
// be read or holds no such key. Never fails.
std::string readProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue);

// Sets the key's value in the file, replacing its content safely as
// replaceFileContent does; false when the file could not be written.
bool writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// The profile-file object of the options code: opening it only stores the
// path. Every write is on disk when writeString returns, so releasing the
// object has nothing left to flush, however the operation ends.
class IniFile {
public:
    explicit IniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    std::string readString(const std::string& section, const std::string& key, const std::string& defaultValue) const;

    // Throws IniWriteError "Unable to write to <path>" when the write fails.
    void writeString(const std::string& section, const std::string& key, const std::string& value);

private:
    std::string fileName_;
};

}  // namespace platform
