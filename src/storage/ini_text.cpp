#include "storage/ini_text.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "storage/encoding.h"

namespace storage {
namespace {

// What a 2048-unit buffer with its terminator holds.
constexpr std::size_t kMaxValueUnits = 2047;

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

// The lines of a text, parsed as they are reached: a lookup reads up to the
// line it wants and holds one line at a time, however long the file.
class ProfileText {
public:
    explicit ProfileText(std::string_view content)
        : content_(content), firstLine_(content.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0)
    {}

    // The first header of the section, if any. Only a line whose first
    // byte past its blanks is '[' can be a header, so the search goes from
    // the first '[' of one line to that of a later line rather than line by
    // line; the other '[' of a line are never looked at, so that a long
    // line of them costs no more than its reading.
    std::optional<ParsedLine> findSection(std::string_view section) const
    {
        std::size_t bracket = content_.find('[', firstLine_);
        while (bracket != std::string_view::npos) {
            const std::size_t newline = content_.rfind('\n', bracket);
            const std::size_t begin =
                (newline == std::string_view::npos || newline < firstLine_) ? firstLine_ : newline + 1;
            if (trim(content_.substr(begin, bracket - begin)).empty()) {
                const ParsedLine line = lineAt(begin);
                if (line.kind == LineKind::Section && equalIgnoringCase(line.name, section))
                    return line;
            }
            const std::size_t lineEnd = content_.find('\n', bracket);
            bracket = lineEnd == std::string_view::npos ? lineEnd : content_.find('[', lineEnd + 1);
        }
        return std::nullopt;
    }

    // The first line of the key within the section of the header.
    std::optional<ParsedLine> findKey(const ParsedLine& header, std::string_view key) const
    {
        for (std::size_t at = header.line.end; at < content_.size();) {
            const ParsedLine line = lineAt(at);
            if (line.kind == LineKind::Section)
                break;
            if (line.kind == LineKind::Key && equalIgnoringCase(line.name, key))
                return line;
            at = line.line.end;
        }
        return std::nullopt;
    }

    // The line after which a new key of the section goes: its last key line,
    // or its header. Comments and blank lines that follow stay with the next
    // section.
    ParsedLine lastEntryOf(const ParsedLine& header) const
    {
        ParsedLine last = header;
        for (std::size_t at = header.line.end; at < content_.size();) {
            const ParsedLine line = lineAt(at);
            if (line.kind == LineKind::Section)
                break;
            if (line.kind == LineKind::Key)
                last = line;
            at = line.line.end;
        }
        return last;
    }

    // The value of a key line, blanks and quotes still on.
    std::string_view rawValue(const ParsedLine& keyLine) const
    {
        return content_.substr(keyLine.valueBegin, keyLine.line.textEnd - keyLine.valueBegin);
    }

private:
    ParsedLine lineAt(std::size_t begin) const
    {
        const std::size_t newline = content_.find('\n', begin);
        Line line{};
        line.begin = begin;
        line.end = newline == std::string_view::npos ? content_.size() : newline + 1;
        line.textEnd = newline == std::string_view::npos ? content_.size() : newline;
        if (line.textEnd > line.begin && content_[line.textEnd - 1] == '\r')
            --line.textEnd;
        return parse(line);
    }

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
    std::size_t firstLine_;
};

std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// How a file's text is held here: 8-bit as it stands, UTF-16 as UTF-8.
enum class Form { EightBit, Utf16 };

// At most 2047 of the file's units: bytes of 8-bit text, whose values are
// UTF-8 or else Windows-1251, or UTF-16 code units.
std::string decodedValue(std::string_view raw, Form form)
{
    if (form == Form::Utf16)
        return wholeUtf16Prefix(raw, kMaxValueUnits);
    if (isValidUtf8(raw))
        return std::string(cutToWholeUtf8(raw, kMaxValueUnits));
    return windows1251ToUtf8(raw.substr(0, kMaxValueUnits));
}

// Line breaks would start new lines in the file, and a NUL would end the
// value read back.
std::string onOneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return text;
}

std::string valueIn(std::string_view content, Form form, std::string_view section, std::string_view key,
                    std::string_view defaultValue)
{
    const ProfileText profile(content);
    const auto header = profile.findSection(section);
    const auto keyLine = header ? profile.findKey(*header, key) : std::nullopt;
    if (!keyLine) {
        // Windows strips the default's trailing spaces before it copies it
        // into the caller's buffer of bytes, whatever the file's encoding.
        while (defaultValue.ends_with(' '))
            defaultValue.remove_suffix(1);
        return std::string(cutToWholeUtf8(defaultValue, kMaxValueUnits));
    }
    // The caller of the Windows function gets a C string, which ends at the
    // first NUL; a NUL kept here would also cut every message quoting the
    // value.
    std::string_view value = unquote(trim(profile.rawValue(*keyLine)));
    value = value.substr(0, value.find('\0'));
    return decodedValue(value, form);
}

std::string withValueIn(const std::string& content, const std::string& section, const std::string& key,
                        const std::string& value)
{
    const ProfileText profile(content);
    const std::string keyLine = key + "=" + value + "\r\n";
    const auto header = profile.findSection(section);
    if (!header) {
        std::string updated = content;
        const std::size_t bomLength = content.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
        if (updated.size() > bomLength && updated.back() != '\n')
            updated += "\r\n";
        return updated + "[" + section + "]\r\n" + keyLine;
    }
    if (const auto line = profile.findKey(*header, key)) {
        std::string updated = content;
        updated.replace(line->valueBegin, line->line.textEnd - line->valueBegin, value);
        return updated;
    }
    const Line after = profile.lastEntryOf(*header).line;
    std::string insertion = keyLine;
    // Only a line feed ends a line: after a last line without one (or with a
    // carriage return alone) the new line would join it.
    if (content[after.end - 1] != '\n')
        insertion = "\r\n" + insertion;
    std::string updated = content;
    updated.insert(after.end, insertion);
    return updated;
}

}  // namespace

std::string iniValue(std::string_view content, std::string_view section, std::string_view key,
                     std::string_view defaultValue)
{
    if (const auto order = utf16OrderOf(content))
        return valueIn(utf16ToUtf8(content, *order), Form::Utf16, section, key, defaultValue);
    return valueIn(content, Form::EightBit, section, key, defaultValue);
}

std::string withIniValue(const std::string& content, const std::string& anySection, const std::string& anyKey,
                         const std::string& anyValue)
{
    const std::string section = onOneLine(anySection);
    const std::string key = onOneLine(anyKey);
    const std::string value = onOneLine(anyValue);
    if (const auto order = utf16OrderOf(content))
        return utf8ToUtf16(withValueIn(utf16ToUtf8(content, *order), section, key, value), *order);
    return withValueIn(content, section, key, value);
}

std::string_view iniBlank(std::string_view content)
{
    using namespace std::string_view_literals;
    if (const auto order = utf16OrderOf(content))
        return *order == Utf16Order::LittleEndian ? " \0"sv : "\0 "sv;
    return " ";
}

}  // namespace storage
