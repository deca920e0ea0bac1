#include "storage/file_system.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace storage {
namespace {

// Linux's own limit on the links followed while resolving a path.
constexpr int kMaxLinksFollowed = 40;

// The kernel's rule for a link in a sticky folder that others may write to:
// it is followed only by its owner, or when the folder's owner made it.
bool mayFollow(const struct stat& link, const std::string& folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return false;
    const bool plantable = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !plantable || link.st_uid == geteuid() || link.st_uid == info.st_uid;
}

}  // namespace

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

vocabulary::FileError fileErrorFor(int systemError)
{
    // The run-time library's numbers and texts for the causes it names.
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        return vocabulary::FileError("Invalid filename", 3);
    case EMFILE:
    case ENFILE:
        return vocabulary::FileError("Too many open files", 4);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    // Creation meets an existing name only when that name is a directory
    // (or appeared just now); the run-time library calls that access denied.
    case EEXIST:
        return vocabulary::FileError("File access denied", 5);
    case ENOSPC:
    case EDQUOT:
        return vocabulary::FileError("Disk full", 101);
    default:
        return vocabulary::FileError("I/O error " + std::to_string(systemError), systemError);
    }
}

std::string currentDirectory()
{
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            throw fileErrorFor(errno);
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool fileExists(const std::string& path)
{
    const std::optional<std::string> target = resolveLinks(path);
    struct stat info {};
    return !target || (stat(target->c_str(), &info) == 0 && !S_ISDIR(info.st_mode));
}

bool namesOpenFile(const std::string& path, int fd)
{
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

std::optional<std::string> resolveLinks(const std::string& path)
{
    std::string current = path;
    for (int followed = 0; followed < kMaxLinksFollowed; ++followed) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        if (!mayFollow(info, directoryOf(current)))
            return std::nullopt;
        // Some file systems report no size for a link, so grow until it fits.
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size) + 64);
        ssize_t length;
        while ((length = readlink(current.c_str(), buffer.data(), buffer.size())) >= 0
               && static_cast<std::size_t>(length) == buffer.size())
            buffer.resize(buffer.size() * 2);
        if (length < 0)
            return current;
        std::string next(buffer.data(), static_cast<std::size_t>(length));
        current = next.starts_with('/') ? next : directoryOf(current) + "/" + next;
    }
    return current;
}

}  // namespace storage
