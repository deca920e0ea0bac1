#pragma once

#include <string>
#include <utility>

namespace storage {

// A Windows profile (INI) file on disk, by the text rules of ini_text.h,
// read and written as safe_file.h does.

// The file's text for reads: empty when it cannot be read or is larger than
// an options file can be.
std::string readProfileText(const std::string& path);

// The key's value, or the default as iniValue gives it when the file cannot
// be read or holds no such key. Never fails.
std::string readProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& defaultValue);

// Sets the key's value in the file, replacing its content safely as
// replaceFileContent does; false when the file could not be written.
bool writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// Creates the file with the whole text in one step where none is; false when
// a file was there. Throws FileError when the folder takes no new file, and
// IniWriteError "Unable to write to <path>" when the text could not be
// written, which leaves no file.
bool createProfileFile(const std::string& path, const std::string& text);

// The profile-file object of the options writes (their reads take the text
// once, with readProfileText): opening it only stores the path. Every write
// is on disk when writeString returns, so releasing the object has nothing
// left to flush, however the operation ends.
class IniFile {
public:
    explicit IniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Throws IniWriteError "Unable to write to <path>" when the write fails.
    void writeString(const std::string& section, const std::string& key, const std::string& value);

private:
    std::string fileName_;
};

}  // namespace storage
