#include "platform/profile_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/profile_write_faults.h"

namespace platform {
namespace {

WriteFaultHook writeFaultHook = nullptr;

// Whether the step may go ahead; when the hook fails it, errno is what the
// system call would have set.
bool Proceeds(WriteStep step)
{
    if (writeFaultHook == nullptr)
        return true;
    const int error = writeFaultHook(step);
    if (error == 0)
        return true;
    errno = error;
    return false;
}

// What a 2048-byte buffer with its terminator holds.
constexpr std::size_t kMaxValueBytes = 2047;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Closes the descriptor however the operation ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failed close is seen.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

// What the Windows profile functions strip around names and values.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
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
    std::string_view name;        // section or key name, trimmed
    std::size_t valueBegin = 0;   // key lines: first byte of the value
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
            lines_.push_back(Parse(line));
            pos = line.end;
        }
    }

    const std::vector<ParsedLine>& lines() const { return lines_; }

    // Index of the first header of the section, if any.
    std::optional<std::size_t> FindSection(std::string_view section) const
    {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].kind == LineKind::Section && EqualIgnoringCase(lines_[i].name, section))
                return i;
        }
        return std::nullopt;
    }

    // Index of the first line of the key within the section whose header is
    // at sectionIndex.
    std::optional<std::size_t> FindKey(std::size_t sectionIndex, std::string_view key) const
    {
        for (std::size_t i = sectionIndex + 1; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
            if (lines_[i].kind == LineKind::Key && EqualIgnoringCase(lines_[i].name, key))
                return i;
        }
        return std::nullopt;
    }

    // Index of the line after which a new key of the section goes: its last
    // key line, or its header. Comments and blank lines that follow stay with
    // the next section.
    std::size_t LastEntryOf(std::size_t sectionIndex) const
    {
        std::size_t last = sectionIndex;
        for (std::size_t i = sectionIndex + 1; i < lines_.size() && lines_[i].kind != LineKind::Section; ++i) {
            if (lines_[i].kind == LineKind::Key)
                last = i;
        }
        return last;
    }

    // The value of a key line, blanks and quotes still on.
    std::string_view RawValue(const ParsedLine& keyLine) const
    {
        return content_.substr(keyLine.valueBegin, keyLine.line.textEnd - keyLine.valueBegin);
    }

private:
    ParsedLine Parse(const Line& line) const
    {
        ParsedLine parsed;
        parsed.line = line;
        const std::string_view text = Trim(content_.substr(line.begin, line.textEnd - line.begin));
        if (text.empty() || text.front() == ';')
            return parsed;
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            parsed.kind = LineKind::Section;
            parsed.name = Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            return parsed;
        }
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            return parsed;
        parsed.kind = LineKind::Key;
        parsed.name = Trim(text.substr(0, equals));
        // Offset of the value within the whole content, past the blanks after '='.
        std::size_t value = static_cast<std::size_t>(text.data() - content_.data()) + equals + 1;
        while (value < line.textEnd && IsBlank(content_[value]))
            ++value;
        parsed.valueBegin = value;
        return parsed;
    }

    std::string_view content_;
    std::vector<ParsedLine> lines_;
};

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string DecodedValue(std::string_view raw)
{
    if (IsValidUtf8(raw))
        return std::string(CutToWholeUtf8(raw, kMaxValueBytes));
    return Windows1251ToUtf8(raw.substr(0, kMaxValueBytes));
}

// Line breaks would start new lines in the file.
std::string OnOneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::string WithValueSet(const std::string& content, const std::string& section,
                         const std::string& key, const std::string& value)
{
    const ProfileText profile(content);
    const std::string keyLine = key + "=" + value + "\r\n";
    const auto sectionIndex = profile.FindSection(section);
    if (!sectionIndex) {
        std::string updated = content;
        const std::size_t bomLength = content.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
        if (updated.size() > bomLength && updated.back() != '\n')
            updated += "\r\n";
        return updated + "[" + section + "]\r\n" + keyLine;
    }
    if (const auto keyIndex = profile.FindKey(*sectionIndex, key)) {
        const ParsedLine& line = profile.lines()[*keyIndex];
        std::string updated = content;
        updated.replace(line.valueBegin, line.line.textEnd - line.valueBegin, value);
        return updated;
    }
    const Line& after = profile.lines()[profile.LastEntryOf(*sectionIndex)].line;
    std::string insertion = keyLine;
    // Only a line feed ends a line: after a last line without one (or with a
    // carriage return alone) the new line would join it.
    if (content[after.end - 1] != '\n')
        insertion = "\r\n" + insertion;
    std::string updated = content;
    updated.insert(after.end, insertion);
    return updated;
}

std::optional<std::string> ReadAll(int fd)
{
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

// The write of one step. A failure the hook injects comes after the first
// half of the bytes, as on a disk that fills up during the write.
bool WriteStepAt(WriteStep step, int fd, std::string_view bytes, off_t offset)
{
    if (Proceeds(step))
        return WriteAllAt(fd, bytes, offset);
    const int error = errno;
    WriteAllAt(fd, bytes.substr(0, bytes.size() / 2), offset);
    errno = error;
    return false;
}

std::string BaseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that does not exist yet: nothing can be lost, so write it directly
// and take it away again if the write fails.
bool CreateWithContent(const std::string& target, const std::string& content)
{
    FileDescriptor file(Proceeds(WriteStep::CreateFile)
                            ? open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                            : -1);
    if (!file.valid())
        return false;
    if (WriteStepAt(WriteStep::WriteNewFile, file.get(), content, 0)
        && Proceeds(WriteStep::FlushNewFile) && fsync(file.get()) == 0
        && Proceeds(WriteStep::CloseNewFile) && file.Close())
        return true;
    unlink(target.c_str());
    return false;
}

// Puts the old content back over a rewrite that failed part way: the old
// bytes from `from` on, and the old size. The rewrite has failed whatever
// this achieves, so the disk's refusals here change nothing of the outcome.
void PutBack(int fd, std::string_view oldContent, std::size_t from)
{
    const bool bytesBack = WriteAllAt(fd, oldContent.substr(from), static_cast<off_t>(from));
    if (ftruncate(fd, static_cast<off_t>(oldContent.size())) == 0 && bytesBack)
        fsync(fd);
}

// Overwrites the file itself: its inode, owner and links stay. Space is
// reserved first, so that a full disk fails before a byte changes; where it
// cannot be reserved, or a quota or size limit stops the growth, the part past
// the old end is written first, so that the old bytes change only once the
// file has its new size. Only the bytes from the first difference on are
// written. A step that fails after the file was touched has the old bytes
// and size put back.
bool RewriteInPlace(int fd, const std::string& oldContent, const std::string& newContent)
{
    const bool reserved = Proceeds(WriteStep::ReserveSpace)
        && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newContent.size())) == 0;
    if (!reserved && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    const std::string_view content(newContent);
    const auto failAfterTouching = [&](std::size_t touchedFrom) {
        PutBack(fd, oldContent, touchedFrom);
        return false;
    };
    if (content.size() > oldContent.size()
        && !WriteStepAt(WriteStep::WriteTail, fd, content.substr(oldContent.size()),
                        static_cast<off_t>(oldContent.size())))
        return failAfterTouching(oldContent.size());
    const std::size_t overlap = std::min(oldContent.size(), content.size());
    const auto firstDifference = static_cast<std::size_t>(
        std::mismatch(oldContent.begin(), oldContent.begin() + static_cast<std::ptrdiff_t>(overlap),
                      newContent.begin())
            .first
        - oldContent.begin());
    if (firstDifference < overlap
        && !WriteStepAt(WriteStep::WriteOverlap, fd, content.substr(firstDifference, overlap - firstDifference),
                        static_cast<off_t>(firstDifference)))
        return failAfterTouching(firstDifference);
    if (content.size() < oldContent.size()
        && !(Proceeds(WriteStep::TruncateFile) && ftruncate(fd, static_cast<off_t>(content.size())) == 0))
        return failAfterTouching(firstDifference);
    if (!(Proceeds(WriteStep::FlushFile) && fsync(fd) == 0))
        return failAfterTouching(firstDifference);
    return true;
}

enum class RenameOutcome { Replaced, Failed, NotPossible };

// Writes the new content beside the file and renames it over the file, so
// that the file is either wholly old or wholly new. NotPossible: the
// directory takes no new file, or the copy could not get the file's group.
RenameOutcome ReplaceByRename(const std::string& target, const struct stat& info, const std::string& content)
{
    std::string tempPath = DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
    FileDescriptor temp(Proceeds(WriteStep::CreateTemporary) ? mkostemp(tempPath.data(), O_CLOEXEC) : -1);
    if (!temp.valid())
        return (errno == EACCES || errno == EPERM || errno == EROFS) ? RenameOutcome::NotPossible : RenameOutcome::Failed;

    struct stat tempInfo {};
    if (fstat(temp.get(), &tempInfo) == 0 && tempInfo.st_gid != info.st_gid
        && !(Proceeds(WriteStep::SetTemporaryGroup) && fchown(temp.get(), static_cast<uid_t>(-1), info.st_gid) == 0)) {
        unlink(tempPath.c_str());
        return RenameOutcome::NotPossible;
    }
    const bool written = Proceeds(WriteStep::SetTemporaryMode) && fchmod(temp.get(), info.st_mode & 07777) == 0
        && WriteStepAt(WriteStep::WriteTemporary, temp.get(), content, 0)
        && Proceeds(WriteStep::FlushTemporary) && fsync(temp.get()) == 0
        && Proceeds(WriteStep::CloseTemporary) && temp.Close()
        && Proceeds(WriteStep::RenameTemporary) && rename(tempPath.c_str(), target.c_str()) == 0;
    if (!written) {
        unlink(tempPath.c_str());
        return RenameOutcome::Failed;
    }
    // The new content is already in place; this only hurries the rename to
    // the disk, and a failure here would not make the write undone.
    FileDescriptor directory(open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid() && Proceeds(WriteStep::FlushDirectory))
        fsync(directory.get());
    return RenameOutcome::Replaced;
}

}  // namespace

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue)
{
    // Windows strips the default's trailing spaces before it copies it.
    const auto fallback = [&] {
        std::string_view text(defaultValue);
        while (text.ends_with(' '))
            text.remove_suffix(1);
        return std::string(CutToWholeUtf8(text, kMaxValueBytes));
    };
    // Non-blocking, so that a FIFO in the file's place cannot hang the game.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return fallback();
    const auto content = ReadAll(file.get());
    if (!content)
        return fallback();

    const ProfileText profile(*content);
    const auto sectionIndex = profile.FindSection(section);
    if (!sectionIndex)
        return fallback();
    const auto keyIndex = profile.FindKey(*sectionIndex, key);
    if (!keyIndex)
        return fallback();
    // The caller of the Windows function gets a C string, which ends at the
    // first NUL; a NUL kept here would also cut every message quoting the
    // value.
    std::string_view value = Unquote(Trim(profile.RawValue(profile.lines()[*keyIndex])));
    value = value.substr(0, value.find('\0'));
    return DecodedValue(value);
}

bool WriteProfileString(const std::string& path, const std::string& section,
                        const std::string& key, const std::string& value)
{
    const std::string target = ResolveLinks(path);
    const std::string lineSection = OnOneLine(section);
    const std::string lineKey = OnOneLine(key);
    const std::string lineValue = OnOneLine(value);

    // Opening for writing is the writability test: a read-only file fails
    // here, before anything is touched.
    FileDescriptor file(open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        if (errno != ENOENT)
            return false;
        return CreateWithContent(target, WithValueSet({}, lineSection, lineKey, lineValue));
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const auto oldContent = ReadAll(file.get());
    if (!oldContent)
        return false;
    const std::string newContent = WithValueSet(*oldContent, lineSection, lineKey, lineValue);

    // A rename would give other links the old content and the file our owner.
    if (info.st_nlink == 1 && info.st_uid == geteuid()) {
        switch (ReplaceByRename(target, info, newContent)) {
        case RenameOutcome::Replaced:
            return true;
        case RenameOutcome::Failed:
            return false;
        case RenameOutcome::NotPossible:
            break;
        }
    }
    // Once the rewrite is on disk, a failed close cannot undo it; the file
    // closes on the way out.
    return RewriteInPlace(file.get(), *oldContent, newContent);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    return ReadProfileString(fileName_, section, key, defaultValue);
}

void SetWriteFaultHook(WriteFaultHook hook)
{
    writeFaultHook = hook;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (!WriteProfileString(fileName_, section, key, value))
        throw EIniFileException("Unable to write to " + fileName_);
}

}  // namespace platform
