#include "storage/safe_file.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "storage/file_lock.h"
#include "storage/file_system.h"
#include "storage/write_faults.h"
#include "vocabulary/errors.h"

namespace storage {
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
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(-1); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes the descriptor held so far, keeping errno for the new one.
    void reset(int fd)
    {
        const int error = errno;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
        errno = error;
    }

private:
    int fd_;
};

// At most kMaxFileBytes; none for more, so a file that grew after its size
// was looked at is still refused.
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
        if (content.size() > kMaxFileBytes)
            return std::nullopt;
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

constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kNameSuffixLength = 6;

// ".<name>." for the file's temporaries.
std::string temporaryPrefix(const std::string& target)
{
    return "." + baseNameOf(target) + ".";
}

bool isTemporaryName(std::string_view name, std::string_view prefix)
{
    return name.size() == prefix.size() + kNameSuffixLength && name.starts_with(prefix)
        && name.substr(prefix.size()).find_first_not_of(kNameLetters) == std::string_view::npos;
}

// A new temporary beside the target, with the usual mode (0666 less the
// umask). It is created and locked under the lock file's exclusive lock, where
// no cleanup can look, and its lock goes with its descriptor, so that it lasts
// exactly as long as its writer.
class Temporary {
public:
    explicit Temporary(const std::string& target)
    {
        // Not random_device, which may need a descriptor of its own.
        std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
            getpid() ^ std::chrono::steady_clock::now().time_since_epoch().count()));
        std::uniform_int_distribution<std::size_t> letter(0, kNameLetters.size() - 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = directoryOf(target) + "/" + temporaryPrefix(target);
            for (std::size_t i = 0; i < kNameSuffixLength; ++i)
                path_ += kNameLetters[letter(random)];
            if (!proceeds(WriteStep::CreateTemporary))
                return;
            fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST)
                break;
        }
        if (fd_ >= 0)
            flock(fd_, LOCK_EX | LOCK_NB);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    // Removes the temporary unless it was put in place.
    ~Temporary()
    {
        if (fd_ < 0)
            return;
        if (!placed_)
            unlink(path_.c_str());
        close(fd_);
    }

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // From now on the name is the file's, or gone.
    void placed() { placed_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    bool placed_ = false;
};

bool writeAndFlush(const Temporary& temporary, std::string_view content)
{
    return writeStepAt(WriteStep::WriteTemporary, temporary.fd(), content, 0) && proceeds(WriteStep::FlushTemporary)
        && fsync(temporary.fd()) == 0;
}

// The folder's new name is on disk only once the folder is flushed. The new
// content is in place already, so a failure here is not the write's.
void flushFolder(int folder)
{
    if (folder >= 0 && proceeds(WriteStep::FlushDirectory))
        fsync(folder);
}

// Removes the temporaries of the target's dead writers: this user's files
// under a temporary's name whose lock can be taken. Another user's are left
// alone, even where the sticky bit does not stop root.
void removeDeadTemporaries(const FileLock& lock, int folder, const std::string& target)
{
    // Only the lock file's exclusive lock keeps a live writer's new temporary
    // out of sight.
    if (!lock.held() || folder < 0)
        return;
    DIR* listing = fdopendir(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing == nullptr)
        return;
    const std::string prefix = temporaryPrefix(target);
    while (const dirent* entry = readdir(listing)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        const FileDescriptor leftover(openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (leftover.valid() && fstat(leftover.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
            && flock(leftover.get(), LOCK_EX | LOCK_NB) == 0)
            unlinkat(folder, entry->d_name, 0);
    }
    closedir(listing);
}

enum class NewFile { Created, Existed, WriteFailed, NotCreatable };

struct NewFileOutcome {
    NewFile result;
    int error = 0;  // why for NotCreatable
};

// Puts the written temporary where nothing is, without replacing anything
// that appeared meanwhile: a rename that refuses to replace, or where the
// file system has none, a second link and the temporary's name removed.
NewFileOutcome placeWithoutReplacing(Temporary& temporary, const std::string& target)
{
    if (!proceeds(WriteStep::PlaceNewFile))
        return {NewFile::WriteFailed};
    if (renameat2(AT_FDCWD, temporary.path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        temporary.placed();
        return {NewFile::Created};
    }
    if ((errno == EINVAL || errno == ENOSYS) && link(temporary.path().c_str(), target.c_str()) == 0)
        return {NewFile::Created};
    if (errno != EEXIST)
        return {NewFile::NotCreatable, errno};
    // What stands there now is another's file, or something no file can
    // replace, which creation calls an existing name.
    return {fileExists(target) ? NewFile::Existed : NewFile::NotCreatable, EEXIST};
}

// Under the folder's exclusive lock.
NewFileOutcome createBeside(const std::string& target, int folder, std::string_view content)
{
    Temporary temporary(target);
    if (!temporary.valid())
        return {NewFile::NotCreatable, errno};
    if (!writeAndFlush(temporary, content))
        return {NewFile::WriteFailed};
    const NewFileOutcome outcome = placeWithoutReplacing(temporary, target);
    if (outcome.result == NewFile::Created)
        flushFolder(folder);
    return outcome;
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

// The bytes from `begin` to `end` of a file filled with the blank unit,
// aligned to the file's start as its text's units are.
std::string blanksBetween(std::size_t begin, std::size_t end, std::string_view unit)
{
    std::string blanks;
    for (std::size_t at = begin; at < end; ++at)
        blanks += unit[at % unit.size()];
    return blanks;
}

// Overwrites the file itself, its inode, owner and links kept, in the order
// that safe_file.h gives. A step that fails after the file was touched has
// the old bytes and size put back.
bool rewriteInPlace(int fd, const std::string& oldContent, const EditedContent& edited)
{
    const std::string& newContent = edited.content;
    const std::size_t oldSize = oldContent.size();
    const std::size_t newSize = newContent.size();
    const auto failAfterTouching = [&](std::size_t touchedFrom) {
        putBack(fd, oldContent, touchedFrom);
        return false;
    };
    if (newSize > oldSize
        && !writeStepAt(WriteStep::GrowFile, fd, blanksBetween(oldSize, newSize, edited.blank),
                        static_cast<off_t>(oldSize)))
        return failAfterTouching(oldSize);
    const std::size_t overlap = std::min(oldSize, newSize);
    const auto firstDifference = static_cast<std::size_t>(
        std::mismatch(oldContent.begin(), oldContent.begin() + static_cast<std::ptrdiff_t>(overlap), newContent.begin())
            .first
        - oldContent.begin());
    const std::string change = newContent.substr(firstDifference) + blanksBetween(newSize, oldSize, edited.blank);
    if (!change.empty() && !writeStepAt(WriteStep::WriteChange, fd, change, static_cast<off_t>(firstDifference)))
        return failAfterTouching(firstDifference);
    if (newSize < oldSize && !(proceeds(WriteStep::TruncateFile) && ftruncate(fd, static_cast<off_t>(newSize)) == 0))
        return failAfterTouching(firstDifference);
    if (!(proceeds(WriteStep::FlushFile) && fsync(fd) == 0))
        return failAfterTouching(firstDifference);
    return true;
}

// The names of the file's extended attributes; none when they cannot be
// listed, and an empty list where the file system keeps none.
std::optional<std::vector<std::string>> attributeNames(int fd)
{
    std::string list;
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        // ERANGE: one was added meanwhile.
        if (errno != ERANGE)
            return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = list.find('\0', at);
        names.push_back(list.substr(at, end - at));
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return names;
}

// The attribute's value; none when the file has no such attribute or it
// cannot be read.
std::optional<std::string> attributeValue(int fd, const std::string& name)
{
    for (;;) {
        const ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Gives the temporary the file's extended attributes, its ACL among them,
// and takes away those the file lacks, such as an ACL the folder's default
// ACL gave the temporary; false when one of them cannot be set. What the
// temporary already has with the same value, such as a security label the
// system gave both, is left as it is.
bool copyExtendedAttributes(int file, int temporary)
{
    const auto wanted = attributeNames(file);
    const auto present = attributeNames(temporary);
    if (!wanted || !present)
        return false;
    std::vector<std::pair<std::string, std::string>> toSet;
    for (const std::string& name : *wanted) {
        const auto value = attributeValue(file, name);
        if (!value)
            return false;
        if (attributeValue(temporary, name) != value)
            toSet.emplace_back(name, *value);
    }
    std::vector<std::string> toRemove;
    for (const std::string& name : *present) {
        if (std::find(wanted->begin(), wanted->end(), name) == wanted->end())
            toRemove.push_back(name);
    }
    if (toSet.empty() && toRemove.empty())
        return true;
    if (!proceeds(WriteStep::CopyAttributes))
        return false;
    for (const auto& [name, value] : toSet) {
        if (fsetxattr(temporary, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    for (const std::string& name : toRemove) {
        if (fremovexattr(temporary, name.c_str()) != 0)
            return false;
    }
    return true;
}

// Gives the temporary the file's attribute flags (chattr's), before any
// content, as some take effect only on an empty file; false when one cannot
// be set. A file system that keeps none has nothing to copy.
bool copyInodeFlags(int file, int temporary)
{
    int wanted = 0;
    int present = 0;
    if (ioctl(file, FS_IOC_GETFLAGS, &wanted) != 0)
        return errno == ENOTTY || errno == ENOTSUP;
    if (ioctl(temporary, FS_IOC_GETFLAGS, &present) != 0)
        return false;
    if (present == wanted)
        return true;
    return proceeds(WriteStep::CopyFlags) && ioctl(temporary, FS_IOC_SETFLAGS, &wanted) == 0
        && ioctl(temporary, FS_IOC_GETFLAGS, &present) == 0 && present == wanted;
}

// Gives the temporary the file's owner and group; only root may give
// another owner.
bool copyOwner(int temporary, const struct stat& info)
{
    struct stat now {};
    if (fstat(temporary, &now) != 0)
        return false;
    return (now.st_uid == info.st_uid && now.st_gid == info.st_gid)
        || (proceeds(WriteStep::SetTemporaryOwner) && fchown(temporary, info.st_uid, info.st_gid) == 0);
}

enum class RenameOutcome { Replaced, Failed, NotPossible };

// Writes the new content to a temporary and renames it over the file, so
// that the file is either wholly old or wholly new. The temporary gets first
// the file's owner and group, then its mode, attribute flags and extended
// attributes. NotPossible: the folder takes no new file, the temporary could
// not get all that the file has, or the file cannot be renamed over (a file
// mounted on its own, another file system); nothing was changed then.
RenameOutcome replaceByRename(const std::string& target, int folder, int file, const struct stat& info,
                              const std::string& content)
{
    Temporary temporary(target);
    if (!temporary.valid())
        return (errno == EACCES || errno == EPERM || errno == EROFS) ? RenameOutcome::NotPossible
                                                                     : RenameOutcome::Failed;
    if (!copyOwner(temporary.fd(), info))
        return RenameOutcome::NotPossible;
    if (!(proceeds(WriteStep::SetTemporaryMode) && fchmod(temporary.fd(), info.st_mode & 07777) == 0))
        return RenameOutcome::Failed;
    if (!copyInodeFlags(file, temporary.fd()) || !copyExtendedAttributes(file, temporary.fd()))
        return RenameOutcome::NotPossible;
    if (!writeAndFlush(temporary, content))
        return RenameOutcome::Failed;
    if (!(proceeds(WriteStep::RenameTemporary) && rename(temporary.path().c_str(), target.c_str()) == 0))
        return (errno == EBUSY || errno == EXDEV) ? RenameOutcome::NotPossible : RenameOutcome::Failed;
    temporary.placed();
    flushFolder(folder);
    return RenameOutcome::Replaced;
}

// A name that stopped naming the opened file is looked up again, a few
// times; past that the access fails.
constexpr int kOpenAttempts = 3;

enum class Opening { Opened, NotOpened, TimedOut, Replaced };

// Opens the file for the access that holds `lock`. Where the lock file
// serves, its lock is held already; otherwise the file's own is taken now,
// after which a read goes on anyway, as after the lock file's wait.
// Replaced: the path names another file by now, as after a rename by the
// copy that held the lock before; the access is to start again.
// NotOpened keeps open's errno.
Opening openUnderLock(const FileLock& lock, const std::string& target, int flags, FileDescriptor& file)
{
    // Non-blocking, so that a FIFO in the file's place cannot hang the game;
    // a link at the end was planted after the links were followed.
    file.reset(open(target.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file.valid())
        return Opening::NotOpened;
    if (!lock.held() && lockWithin(file.get(), lock.mode()) == LockOutcome::TimedOut
        && lock.mode() == FileLock::Mode::Exclusive)
        return Opening::TimedOut;
    return namesOpenFile(target, file.get()) ? Opening::Opened : Opening::Replaced;
}

// Whether the open file is a regular file of at most kMaxFileBytes, with its
// status in `info`.
bool isRegularWithinLimit(int fd, struct stat& info)
{
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= kMaxFileBytes;
}

// The folder of the target, open for listing and flushing; -1 where it
// cannot be opened (no read permission).
int openFolder(const std::string& target)
{
    return open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Replaces the content of the file open in `file`, under the lock.
bool replaceOpenFile(const FileLock& lock, const std::string& target, int folder, int file,
                     const std::function<EditedContent(const std::string&)>& edit)
{
    struct stat info {};
    // Root may open a file without write bits, but it is read-only for all.
    if (!isRegularWithinLimit(file, info) || (info.st_mode & 0222) == 0)
        return false;
    const auto oldContent = readAll(file);
    if (!oldContent)
        return false;
    const EditedContent edited = edit(*oldContent);
    if (edited.content.size() > kMaxFileBytes)
        return false;

    // A rename would give other links the old content. Without the lock
    // file's lock a live writer's new temporary is not safe from cleanup.
    if (lock.held() && info.st_nlink == 1) {
        switch (replaceByRename(target, folder, file, info, edited.content)) {
        case RenameOutcome::Replaced:
            return true;
        case RenameOutcome::Failed:
            return false;
        case RenameOutcome::NotPossible:
            break;
        }
    }
    return rewriteInPlace(file, *oldContent, edited);
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path)
{
    const std::optional<std::string> target = resolveLinks(path);
    if (!target)
        return std::nullopt;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // After the wait the read goes on: a stopped writer must not keep the
        // game from starting.
        const FileLock lock(*target, FileLock::Mode::Shared);
        FileDescriptor file;
        switch (openUnderLock(lock, *target, O_RDONLY, file)) {
        case Opening::Replaced:
            continue;
        case Opening::NotOpened:
        case Opening::TimedOut:
            return std::nullopt;
        case Opening::Opened:
            break;
        }
        struct stat info {};
        if (!isRegularWithinLimit(file.get(), info))
            return std::nullopt;
        return readAll(file.get());
    }
    return std::nullopt;
}

Creation createFile(const std::string& path, std::string_view content)
{
    // Where a link points, as creating a file through it would; a link the
    // game may not follow stands where the file would go.
    const std::optional<std::string> target = resolveLinks(path);
    if (!target)
        return Creation::Existed;
    const FileLock lock(*target, FileLock::Mode::Exclusive);
    if (lock.timedOut())
        return Creation::WriteFailed;
    const FileDescriptor folder(openFolder(*target));
    removeDeadTemporaries(lock, folder.get(), *target);
    const NewFileOutcome outcome = createBeside(*target, folder.get(), content);
    switch (outcome.result) {
    case NewFile::Created:
        return Creation::Created;
    case NewFile::Existed:
        return Creation::Existed;
    case NewFile::WriteFailed:
        return Creation::WriteFailed;
    case NewFile::NotCreatable:
        break;
    }
    throw fileErrorFor(outcome.error);
}

bool replaceFileContent(const std::string& path, const std::function<EditedContent(const std::string&)>& edit)
{
    const std::optional<std::string> target = resolveLinks(path);
    if (!target)
        return false;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const FileLock lock(*target, FileLock::Mode::Exclusive);
        if (lock.timedOut())
            return false;
        const FileDescriptor folder(openFolder(*target));
        removeDeadTemporaries(lock, folder.get(), *target);
        // Opening for writing is the writability test: a read-only file fails
        // here, before anything is touched.
        FileDescriptor file;
        switch (openUnderLock(lock, *target, O_RDWR, file)) {
        case Opening::Replaced:
            continue;
        case Opening::TimedOut:
            return false;
        case Opening::NotOpened: {
            if (errno != ENOENT)
                return false;
            const EditedContent created = edit({});
            return created.content.size() <= kMaxFileBytes
                && createBeside(*target, folder.get(), created.content).result == NewFile::Created;
        }
        case Opening::Opened:
            return replaceOpenFile(lock, *target, folder.get(), file.get(), edit);
        }
    }
    return false;
}

void setWriteFaultHook(WriteFaultHook hook)
{
    writeFaultHook = hook;
}

}  // namespace storage
