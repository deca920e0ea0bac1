#pragma once

#include <string>
#include <utility>

namespace platform {

// A Windows profile (INI) file. Section and key names match without regard
// to letter case; blanks around names and values are dropped, and a value
// wrapped in a pair of matching quotes loses them. Comment lines (";") and
// lines without "=" are skipped; the first of duplicate sections or keys
// wins. Lines may end in CRLF or LF, and a UTF-8 byte-order mark is skipped.

// The key's value, or defaultValue without its trailing spaces when the file,
// the section or the key is missing. A value ends at a NUL byte, and keeps at
// most 2047 bytes of the file, cut back to a whole character. A value that is
// not valid UTF-8 was written on Windows and is read as Windows-1251, so its
// 2047 characters may take up to twice as many bytes here. Never fails.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue);

// Sets the key's value: a present key keeps its line, a missing key is added
// at the end of its section, a missing section at the end of the file. Every
// other byte of the file stays; new lines end with CRLF, and line breaks in
// the value become spaces so that they cannot add lines. A link is followed
// to the file it names, and the file keeps its mode, owner and links.
// The new content goes into a copy beside the file that is renamed over it,
// so that the file is at every moment wholly old or wholly new. Where no copy
// can take the file's place (a directory that takes no new file, a file with
// other links or of another owner) the file is rewritten in place instead,
// which a system crash part way can leave mixed.
// Returns false when the file could not be written: a file that did not exist
// is not left behind, no copy is left behind, and a file rewritten in place
// gets its old bytes and size back unless the disk refuses that as well.
// Returns true once the new content is in the file and flushed; a failed
// flush of the directory after the rename does not undo that.
bool WriteProfileString(const std::string& path, const std::string& section,
                        const std::string& key, const std::string& value);

// The profile-file object of the options code: opening it only stores the
// path. Every write is on disk when WriteString returns, so releasing the
// object has nothing left to flush, however the operation ends.
class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // Throws EIniFileException "Unable to write to <path>" when the write
    // fails.
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value);

private:
    std::string fileName_;
};

}  // namespace platform
