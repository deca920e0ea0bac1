#include "platform/ini_text.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/encoding.h"

namespace platform {
namespace {

// What a 2048-byte buffer with its terminator holds.
constexpr std::size_t kMaxValueBytes = 2047;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// What the Windows profile functions strip around names and values.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// One line of the file as offsets into its content.
struct Line {
    std::size_t begin;
    std::size_t textEnd;  // where the line end starts
    std::size_t end;      // past the line end
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    Line line{};
    LineKind kind = LineKind::Other;
    std::string_view name;       // section or key name, trimmed
    std::size_t valueBegin = 0;  // key lines: first byte of the value
};

class ProfileText {
public:
    explicit ProfileText(std::string_view content) : content_(content)
    {
        std::size_t pos = content.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
        while (pos < content.size()) {
            const std::size_t newline = content.find('\n', pos);
            Line line{};
            line.begin = pos;
            line.end = newline == std::string_view::npos ? content.size() : newline + 1;
            line.textEnd = newline == std::string_view::npos ? content.size() : newline;
            if (line.textEnd > line.begin && content[line.textEnd - 1] == '\r')
                --line.textEnd;
            lines_.push_back(parse(line));
            pos = line.end;
        }
    }

    const std::vector<ParsedLine>& lines() const { return lines_; }

    // Index of the first header of the section, if any.
    std::optional<std::size_t> findSection(std::string_view section) const
    {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].kind == LineKind::Section && equalIgnoringCase(lines_[i].name, section))
                return i;
        }
        return std::nullopt;
    }

    // Index of the first line of the key within the section whose header is
    // at sectionIndex.
    std::optional<std::size_t> findKey(std::size_t sectionIndex, std::string_view key) const
    {
        for (std::size_t i = sectionIndex + 1; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
            if (lines_[i].kind == LineKind::Key && equalIgnoringCase(lines_[i].name, key))
                return i;
        }
        return std::nullopt;
    }

    // Index of the line after which a new key of the section goes: its last
    // key line, or its header. Comments and blank lines that follow stay with
    // the next section.
    std::size_t lastEntryOf(std::size_t sectionIndex) const
    {
        std::size_t last = sectionIndex;
        for (std::size_t i = sectionIndex + 1; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
            if (lines_[i].kind == LineKind::Key)
                last = i;
        }
        return last;
    }

    // The value of a key line, blanks and quotes still on.
    std::string_view rawValue(const ParsedLine& keyLine) const
    {
        return content_.substr(keyLine.valueBegin, keyLine.line.textEnd - keyLine.valueBegin);
    }

private:
    ParsedLine parse(const Line& line) const
    {
        ParsedLine parsed;
        parsed.line = line;
        const std::string_view text = trim(content_.substr(line.begin, line.textEnd - line.begin));
        if (text.empty() || text.front() == ';')
            return parsed;
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            parsed.kind = LineKind::Section;
            parsed.name = trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            return parsed;
        }
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            return parsed;
        parsed.kind = LineKind::Key;
        parsed.name = trim(text.substr(0, equals));
        // Offset of the value within the whole content, past the blanks after '='.
        std::size_t value = static_cast<std::size_t>(text.data() - content_.data()) + equals + 1;
        while (value < line.textEnd && isBlank(content_[value]))
            ++value;
        parsed.valueBegin = value;
        return parsed;
    }

    std::string_view content_;
    std::vector<ParsedLine> lines_;
};

std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string decodedValue(std::string_view raw)
{
    if (isValidUtf8(raw))
        return std::string(cutToWholeUtf8(raw, kMaxValueBytes));
    return windows1251ToUtf8(raw.substr(0, kMaxValueBytes));
}

// Line breaks would start new lines in the file.
std::string onOneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

}  // namespace

std::string iniValue(std::string_view content, std::string_view section, std::string_view key,
                     std::string_view defaultValue)
{
    const ProfileText profile(content);
    const auto sectionIndex = profile.findSection(section);
    const auto keyIndex = sectionIndex ? profile.findKey(*sectionIndex, key) : std::nullopt;
    if (!keyIndex) {
        // Windows strips the default's trailing spaces before it copies it.
        while (defaultValue.ends_with(' '))
            defaultValue.remove_suffix(1);
        return std::string(cutToWholeUtf8(defaultValue, kMaxValueBytes));
    }
    // The caller of the Windows function gets a C string, which ends at the
    // first NUL; a NUL kept here would also cut every message quoting the
    // value.
    std::string_view value = unquote(trim(profile.rawValue(profile.lines()[*keyIndex])));
    value = value.substr(0, value.find('\0'));
    return decodedValue(value);
}

std::string withIniValue(const std::string& content, const std::string& anySection, const std::string& anyKey,
                         const std::string& anyValue)
{
    const std::string section = onOneLine(anySection);
    const std::string key = onOneLine(anyKey);
    const std::string value = onOneLine(anyValue);
    const ProfileText profile(content);
    const std::string keyLine = key + "=" + value + "\r\n";
    const auto sectionIndex = profile.findSection(section);
    if (!sectionIndex) {
        std::string updated = content;
        const std::size_t bomLength = content.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
        if (updated.size() > bomLength && updated.back() != '\n')
            updated += "\r\n";
        return updated + "[" + section + "]\r\n" + keyLine;
    }
    if (const auto keyIndex = profile.findKey(*sectionIndex, key)) {
        const ParsedLine& line = profile.lines()[*keyIndex];
        std::string updated = content;
        updated.replace(line.valueBegin, line.line.textEnd - line.valueBegin, value);
        return updated;
    }
    const Line& after = profile.lines()[profile.lastEntryOf(*sectionIndex)].line;
    std::string insertion = keyLine;
    // Only a line feed ends a line: after a last line without one (or with a
    // carriage return alone) the new line would join it.
    if (content[after.end - 1] != '\n')
        insertion = "\r\n" + insertion;
    std::string updated = content;
    updated.insert(after.end, insertion);
    return updated;
}

}  // namespace platform
