#include "storage/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "storage/file_system.h"

namespace storage {
namespace {

// flock has no timeout of its own, so the wait polls.
constexpr std::chrono::milliseconds kPollInterval{10};

// A lock file deleted while a copy waited on it is opened again, a few times.
constexpr int kLockFileAttempts = 3;

// Read and write for each class of users that may write the file, nothing
// for the others: who may open the lock file may lock it.
mode_t writersAccess(mode_t fileMode)
{
    mode_t access = 0;
    for (const mode_t write : {S_IWUSR, S_IWGRP, S_IWOTH}) {
        if ((fileMode & write) != 0)
            access |= write | (write << 1);
    }
    return access;
}

// Whether the open lock file serves: the file owner's, and open to no one
// but its writers. One open to fewer, as after the file's mode was widened,
// is opened to them too where this copy may.
bool serves(int fd, uid_t owner, mode_t access, bool mayManage)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != owner
        || (info.st_mode & 07777 & ~access) != 0)
        return false;
    if ((info.st_mode & 07777) != access && mayManage)
        fchmod(fd, access);
    return true;
}

// The lock file, opened for reading and writing; -1 where none serves. The
// file's owner and root make it where it is missing, and replace one that
// does not serve: whoever opened that one may still hold it.
int openLockFile(const std::string& lockPath, uid_t owner, mode_t access)
{
    const uid_t self = geteuid();
    const bool mayManage = self == owner || self == 0;
    for (int attempt = 0; attempt < kLockFileAttempts; ++attempt) {
        int fd = open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 && serves(fd, owner, access, mayManage))
            return fd;
        const bool missing = fd < 0 && errno == ENOENT;
        if (fd >= 0)
            close(fd);
        // A name that cannot be opened for writing is no lock file of the
        // writers' either; the owner and root may put one in its place.
        if (!mayManage || (!missing && unlink(lockPath.c_str()) != 0))
            return -1;
        fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, access);
        if (fd < 0) {
            // Another copy made it first.
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Root makes it for the file's owner; the umask may have narrowed it.
        if ((self == owner || fchown(fd, owner, static_cast<gid_t>(-1)) == 0) && fchmod(fd, access) == 0)
            return fd;
        unlink(lockPath.c_str());
        close(fd);
        return -1;
    }
    return -1;
}

}  // namespace

LockOutcome lockWithin(int fd, FileLock::Mode mode, std::chrono::milliseconds wait)
{
    const int operation = (mode == FileLock::Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(fd, operation) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return LockOutcome::Refused;
        if (std::chrono::steady_clock::now() >= deadline)
            return LockOutcome::TimedOut;
        std::this_thread::sleep_for(kPollInterval);
    }
    return LockOutcome::Held;
}

std::string lockFilePath(const std::string& path)
{
    return directoryOf(path) + "/." + baseNameOf(path) + ".lock";
}

FileLock::FileLock(const std::string& path, Mode mode, std::chrono::milliseconds wait) : mode_(mode)
{
    // A file yet to be made will be this copy's, with no access for others.
    struct stat file {};
    const bool exists = lstat(path.c_str(), &file) == 0;
    const uid_t owner = exists ? file.st_uid : geteuid();
    const mode_t access = exists ? writersAccess(file.st_mode) : S_IRUSR | S_IWUSR;
    const std::string lockPath = lockFilePath(path);
    for (int attempt = 0; attempt < kLockFileAttempts; ++attempt) {
        lockFile_ = openLockFile(lockPath, owner, access);
        if (lockFile_ < 0)
            break;
        outcome_ = lockWithin(lockFile_, mode, wait);
        // Deleted or replaced meanwhile, it no longer excludes the copies
        // that open it from now on.
        if (outcome_ != LockOutcome::Held || namesOpenFile(lockPath, lockFile_))
            return;
        close(lockFile_);
        lockFile_ = -1;
    }
    outcome_ = LockOutcome::Refused;
}

FileLock::~FileLock()
{
    // Closing the lock file's only descriptor releases the lock.
    if (lockFile_ >= 0)
        close(lockFile_);
}

}  // namespace storage
