#include "platform/safe_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/file_system.h"
#include "platform/write_faults.h"

namespace platform {
namespace {

WriteFaultHook writeFaultHook = nullptr;

// Whether the step may proceed; when the hook fails it, errno is what the
// system call would have set.
bool proceeds(WriteStep step)
{
    if (writeFaultHook == nullptr)
        return true;
    const int error = writeFaultHook(step);
    if (error == 0)
        return true;
    errno = error;
    return false;
}

// Closes the descriptor however the operation ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failed close is seen.
    bool closeChecked()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::optional<std::string> readAll(int fd)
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

bool writeAllAt(int fd, std::string_view bytes, off_t offset)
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
bool writeStepAt(WriteStep step, int fd, std::string_view bytes, off_t offset)
{
    if (proceeds(step))
        return writeAllAt(fd, bytes, offset);
    const int error = errno;
    writeAllAt(fd, bytes.substr(0, bytes.size() / 2), offset);
    errno = error;
    return false;
}

std::string baseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that does not exist yet: nothing can be lost, so write it directly
// and take it away again if the write fails.
bool createWithContent(const std::string& target, const std::string& content)
{
    FileDescriptor file(
        proceeds(WriteStep::CreateFile) ? open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666) : -1);
    if (!file.valid())
        return false;
    if (writeStepAt(WriteStep::WriteNewFile, file.get(), content, 0) && proceeds(WriteStep::FlushNewFile)
        && fsync(file.get()) == 0 && proceeds(WriteStep::CloseNewFile) && file.closeChecked())
        return true;
    unlink(target.c_str());
    return false;
}

// Puts the old content back over a rewrite that failed midway: the old
// bytes from `from` on, and the old size. The rewrite has failed whatever
// this achieves, so the disk's refusals here change nothing of the outcome.
void putBack(int fd, std::string_view oldContent, std::size_t from)
{
    const bool bytesBack = writeAllAt(fd, oldContent.substr(from), static_cast<off_t>(from));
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
bool rewriteInPlace(int fd, const std::string& oldContent, const std::string& newContent)
{
    const bool reserved = proceeds(WriteStep::ReserveSpace)
        && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newContent.size())) == 0;
    if (!reserved && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    const std::string_view content(newContent);
    const auto failAfterTouching = [&](std::size_t touchedFrom) {
        putBack(fd, oldContent, touchedFrom);
        return false;
    };
    if (content.size() > oldContent.size()
        && !writeStepAt(WriteStep::WriteTail, fd, content.substr(oldContent.size()),
                        static_cast<off_t>(oldContent.size())))
        return failAfterTouching(oldContent.size());
    const std::size_t overlap = std::min(oldContent.size(), content.size());
    const auto firstDifference = static_cast<std::size_t>(
        std::mismatch(oldContent.begin(), oldContent.begin() + static_cast<std::ptrdiff_t>(overlap), newContent.begin())
            .first
        - oldContent.begin());
    if (firstDifference < overlap
        && !writeStepAt(WriteStep::WriteOverlap, fd, content.substr(firstDifference, overlap - firstDifference),
                        static_cast<off_t>(firstDifference)))
        return failAfterTouching(firstDifference);
    if (content.size() < oldContent.size()
        && !(proceeds(WriteStep::TruncateFile) && ftruncate(fd, static_cast<off_t>(content.size())) == 0))
        return failAfterTouching(firstDifference);
    if (!(proceeds(WriteStep::FlushFile) && fsync(fd) == 0))
        return failAfterTouching(firstDifference);
    return true;
}

enum class RenameOutcome { Replaced, Failed, NotPossible };

// Writes the new content beside the file and renames it over the file, so
// that the file is either wholly old or wholly new. NotPossible: the
// directory takes no new file, or the copy could not get the file's group.
RenameOutcome replaceByRename(const std::string& target, const struct stat& info, const std::string& content)
{
    std::string tempPath = directoryOf(target) + "/." + baseNameOf(target) + ".XXXXXX";
    FileDescriptor temp(proceeds(WriteStep::CreateTemporary) ? mkostemp(tempPath.data(), O_CLOEXEC) : -1);
    if (!temp.valid())
        return (errno == EACCES || errno == EPERM || errno == EROFS) ? RenameOutcome::NotPossible
                                                                     : RenameOutcome::Failed;

    struct stat tempInfo {};
    if (fstat(temp.get(), &tempInfo) == 0 && tempInfo.st_gid != info.st_gid
        && !(proceeds(WriteStep::SetTemporaryGroup) && fchown(temp.get(), static_cast<uid_t>(-1), info.st_gid) == 0)) {
        unlink(tempPath.c_str());
        return RenameOutcome::NotPossible;
    }
    const bool written = proceeds(WriteStep::SetTemporaryMode) && fchmod(temp.get(), info.st_mode & 07777) == 0
        && writeStepAt(WriteStep::WriteTemporary, temp.get(), content, 0) && proceeds(WriteStep::FlushTemporary)
        && fsync(temp.get()) == 0 && proceeds(WriteStep::CloseTemporary) && temp.closeChecked()
        && proceeds(WriteStep::RenameTemporary) && rename(tempPath.c_str(), target.c_str()) == 0;
    if (!written) {
        unlink(tempPath.c_str());
        return RenameOutcome::Failed;
    }
    // The new content is already in place; this only hurries the rename to
    // the disk, and a failure here would not make the write undone.
    FileDescriptor directory(open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid() && proceeds(WriteStep::FlushDirectory))
        fsync(directory.get());
    return RenameOutcome::Replaced;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path)
{
    // Non-blocking, so that a FIFO in the file's place cannot hang the game.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return readAll(file.get());
}

bool replaceFileContent(const std::string& path, const std::function<std::string(const std::string&)>& edit)
{
    const std::string target = resolveLinks(path);
    // Opening for writing is the writability test: a read-only file fails
    // here, before anything is touched.
    FileDescriptor file(open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        if (errno != ENOENT)
            return false;
        return createWithContent(target, edit({}));
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const auto oldContent = readAll(file.get());
    if (!oldContent)
        return false;
    const std::string newContent = edit(*oldContent);

    // A rename would give other links the old content and the file our owner.
    if (info.st_nlink == 1 && info.st_uid == geteuid()) {
        switch (replaceByRename(target, info, newContent)) {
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
    return rewriteInPlace(file.get(), *oldContent, newContent);
}

void setWriteFaultHook(WriteFaultHook hook)
{
    writeFaultHook = hook;
}

}  // namespace platform
