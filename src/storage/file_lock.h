#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace storage {

// How long one copy of the game waits for another copy's lock.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// How a wait for a lock ended: Refused where the descriptor takes no such
// lock at all.
enum class LockOutcome { Held, TimedOut, Refused };

// The lock that the copies of the game take around each access to a file:
// shared for a read, exclusive for a write. Only those who may write the
// file can hold it, so that nobody else can hold up a write or slow a start:
// it is taken on a lock file beside the file, ".<name>.lock", owned by the
// file's owner and open, for reading and writing alike, to just those
// classes of users (owner, group, others) that may write the file. Its
// mode follows the file's whenever a copy of the owner's or of root's takes
// it; the first such copy makes it, and it may be deleted at any time. It
// holds however the file gets its new content, since a renamed copy replaces
// the file but not the lock file. The wait is bounded, so that a stopped
// copy cannot freeze another.
//
// The owner and root replace a lock file that does not serve (of another
// owner, or open to more users than the file), since whoever opened it may
// hold it. Where none serves all the same (a folder that takes no new file,
// such as a read-only one, before one was made; a lock file this copy may
// not replace; a user whom only an ACL lets write the file, as the lock file
// follows the file's mode bits, not its ACL; a file system that takes no
// lock on it), the caller locks the file itself instead, with lockWithin on
// its descriptor. There anyone who may read the file can hold up a write for
// the wait, and a copy that locked the file does not exclude one that holds
// the lock file. On NFS the lock file's lock works between machines, as the
// kernel makes it a record lock, which the read-write descriptor takes in
// either mode.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    // Waits up to `wait` for the lock file's lock of the file at `path`.
    FileLock(const std::string& path, Mode mode, std::chrono::milliseconds wait = kLockWait);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // True when another holder kept the lock for the whole wait.
    bool timedOut() const { return outcome_ == LockOutcome::TimedOut; }
    // True when this copy holds the lock file's lock.
    bool held() const { return outcome_ == LockOutcome::Held; }
    Mode mode() const { return mode_; }

private:
    Mode mode_;
    int lockFile_ = -1;
    LockOutcome outcome_ = LockOutcome::Refused;
};

// Waits up to `wait` for the lock on an open file, which lasts as long as
// the descriptor.
LockOutcome lockWithin(int fd, FileLock::Mode mode, std::chrono::milliseconds wait = kLockWait);

// The lock file's path for the file at `path`.
std::string lockFilePath(const std::string& path);

}  // namespace storage
