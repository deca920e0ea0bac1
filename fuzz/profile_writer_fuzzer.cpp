// Input: section, key and value of one write, each ended by a backslash and
// one other character ("\|"; a doubled backslash stands for one), then the
// bytes of the file the write goes into:
//
//   Options\|name1\|Ann\|[Options]<CR><LF>name1=Bob<CR><LF>
//
// Holds: the write returns true; the new file is the old one line for line,
// byte for byte, except that one key line has its value replaced, or the key
// line is inserted, or the section header and the key line are added at the
// end; only the old last line, when no line feed ended it, may gain the CRLF
// that ends it. A section and key of letters and digits read back: a value
// the game can write reads back exactly, any other value as it reads back
// from a file holding just that section and key line. A file that starts
// with a UTF-16 byte-order mark is held to the same rules as its text in
// UTF-8, where a value's bytes that are no UTF-8 stand as U+FFFD.

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "storage/encoding.h"
#include "storage/profile_file.h"

namespace {

constexpr std::size_t kMaxValueBytes = 2047;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isPlainName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), isLetterOrDigit);
}

// A value the Settings dialog could have put into the file, which therefore
// must come back unchanged. A NUL byte ends a value that is read, as it ends
// a C string.
bool gameCanWrite(std::string_view value)
{
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back())))
        return false;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return false;
    return value.size() <= kMaxValueBytes && storage::isValidUtf8(value);
}

// The writer turns line breaks and NULs into spaces so that they cannot add
// lines or cut the value.
std::string onOneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return text;
}

// Lines with their line ends; the last one may have none.
std::vector<std::string_view> linesOf(std::string_view content)
{
    std::vector<std::string_view> lines;
    while (!content.empty()) {
        const std::size_t newline = content.find('\n');
        const std::size_t length = newline == std::string_view::npos ? content.size() : newline + 1;
        lines.push_back(content.substr(0, length));
        content.remove_prefix(length);
    }
    return lines;
}

// The bytes that end a line: its line feed and one carriage return before
// it, or a carriage return alone on a last line.
std::string_view lineEndOf(std::string_view line)
{
    std::size_t textEnd = line.size();
    if (textEnd > 0 && line[textEnd - 1] == '\n')
        --textEnd;
    if (textEnd > 0 && line[textEnd - 1] == '\r')
        --textEnd;
    return line.substr(textEnd);
}

// An old line kept: the same bytes, or, for a last line that no line feed
// ended, the same bytes and CRLF.
bool kept(std::string_view oldLine, std::string_view newLine, bool lastOldLine)
{
    if (oldLine == newLine)
        return true;
    return lastOldLine && !oldLine.ends_with('\n') && newLine.size() == oldLine.size() + 2
        && newLine.starts_with(oldLine) && newLine.ends_with("\r\n");
}

bool keptInOrder(const std::vector<std::string_view>& oldLines, const std::vector<std::string_view>& newLines)
{
    if (oldLines.size() != newLines.size())
        return false;
    for (std::size_t i = 0; i < oldLines.size(); ++i) {
        if (!kept(oldLines[i], newLines[i], i + 1 == oldLines.size()))
            return false;
    }
    return true;
}

// A key line with a new value: everything up to the value (the name, "=" and
// the blanks after it) and the line end stay.
bool valueReplaced(std::string_view oldLine, std::string_view newLine, std::string_view value)
{
    const std::size_t equals = oldLine.find('=');
    if (equals == std::string_view::npos)
        return false;
    const std::string_view lineEnd = lineEndOf(oldLine);
    const std::size_t textEnd = oldLine.size() - lineEnd.size();
    std::size_t valueBegin = equals + 1;
    while (valueBegin < textEnd && isBlank(oldLine[valueBegin]))
        ++valueBegin;
    return newLine.size() == valueBegin + value.size() + lineEnd.size()
        && newLine.starts_with(oldLine.substr(0, valueBegin)) && newLine.substr(valueBegin, value.size()) == value
        && newLine.ends_with(lineEnd);
}

bool onlyTheWrittenLineChanged(std::string_view oldContent, std::string_view newContent, const std::string& section,
                               const std::string& keyLine, const std::string& value)
{
    // The mark is no line of its own: it stays in front of everything.
    if (oldContent.starts_with(kByteOrderMark)) {
        if (!newContent.starts_with(kByteOrderMark))
            return false;
        oldContent.remove_prefix(kByteOrderMark.size());
        newContent.remove_prefix(kByteOrderMark.size());
    }
    const auto oldLines = linesOf(oldContent);
    auto newLines = linesOf(newContent);

    if (newLines.size() == oldLines.size()) {
        const auto changed = std::mismatch(oldLines.begin(), oldLines.end(), newLines.begin());
        if (changed.first == oldLines.end())
            return true;
        return valueReplaced(*changed.first, *changed.second, value)
            && std::equal(changed.first + 1, oldLines.end(), changed.second + 1);
    }
    if (newLines.size() == oldLines.size() + 1) {
        // The key line may equal an old line, so look for it between the
        // longest kept head and the longest kept tail.
        const std::size_t last = oldLines.size();
        std::size_t head = 0;
        while (head < last && kept(oldLines[head], newLines[head], head + 1 == last))
            ++head;
        std::size_t tail = 0;
        while (tail < last && kept(oldLines[last - 1 - tail], newLines[last - tail], false))
            ++tail;
        for (std::size_t inserted = last - tail; inserted <= head; ++inserted) {
            if (newLines[inserted] == keyLine)
                return true;
        }
        return false;
    }
    if (newLines.size() == oldLines.size() + 2) {
        const std::string header = "[" + section + "]\r\n";
        if (newLines[oldLines.size()] != header || newLines[oldLines.size() + 1] != keyLine)
            return false;
        newLines.resize(oldLines.size());
        return keptInOrder(oldLines, newLines);
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::ScratchDir::get() / "Options.ini";
    static const std::string alonePath = fuzz::ScratchDir::get() / "Alone.ini";

    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(256);
    const std::string key = input.ConsumeRandomLengthString(256);
    const std::string value = input.ConsumeRandomLengthString(4096);
    const std::string oldContent = input.ConsumeRemainingBytesAsString();

    fuzz::writeFileBytes(path, oldContent);
    fuzz::require(storage::writeProfileString(path, section, key, value), "a write to a writable file failed");

    const auto utf16 = storage::utf16OrderOf(oldContent);
    // The text as the writer edits it: UTF-16 as UTF-8.
    const auto asText = [&](const std::string& bytes) { return utf16 ? storage::utf16ToUtf8(bytes, *utf16) : bytes; };
    const auto throughFile = [&](const std::string& text) {
        return utf16 ? storage::utf16ToUtf8(storage::utf8ToUtf16(text, *utf16), *utf16) : text;
    };
    const std::string lineSection = throughFile(onOneLine(section));
    const std::string lineValue = throughFile(onOneLine(value));
    const std::string keyLine = throughFile(onOneLine(key)) + "=" + lineValue + "\r\n";
    const std::string newContent = fuzz::readFileBytes(path);
    fuzz::require(utf16 == storage::utf16OrderOf(newContent), "the write changed the file's encoding");
    fuzz::require(onlyTheWrittenLineChanged(asText(oldContent), asText(newContent), lineSection, keyLine, lineValue),
                  "the write changed more than the one line of its key");

    if (!isPlainName(section) || !isPlainName(key))
        return 0;
    // Differs from every value, so that a missing key shows.
    const std::string missing = value + "#";
    const std::string readBack = storage::readProfileString(path, section, key, missing);
    if (gameCanWrite(value)) {
        fuzz::require(readBack == value, "a value the game writes did not read back unchanged");
        return 0;
    }
    if (utf16)
        return 0;
    unlink(alonePath.c_str());
    fuzz::require(storage::writeProfileString(alonePath, section, key, value), "a write creating a file failed");
    fuzz::require(fuzz::readFileBytes(alonePath) == "[" + section + "]\r\n" + keyLine,
                  "a new file does not hold just the section and the key line");
    fuzz::require(readBack == storage::readProfileString(alonePath, section, key, missing),
                  "a value read back otherwise than from a file of its own");
    return 0;
}
