#pragma once

#include <chrono>
#include <string>

namespace storage {

// How long one copy of the game waits for another copy's lock.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// How a wait for a lock ended: Refused where the descriptor takes no such
// lock at all.
enum class LockOutcome { Held, TimedOut, Refused };

// A lock that the copies of the game take on the folder of a file around
// each access to it: shared for a read, exclusive for a write. It holds
// however the file gets its new content, since a renamed copy replaces the
// file but not its folder. The wait is bounded, so a stopped copy cannot
// freeze another. Where the folder cannot be opened (no read permission) or
// refuses the lock (NFS emulates these locks with record locks, which a
// folder cannot take exclusively), the file itself is locked instead, with
// lockWithin; where neither takes a lock there is nothing to wait for.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };

    // Waits up to `wait` for the lock on the folder that holds `path`.
    FolderLock(const std::string& path, Mode mode, std::chrono::milliseconds wait = kLockWait);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // True when another holder kept the lock for the whole wait.
    bool timedOut() const { return outcome_ == LockOutcome::TimedOut; }
    // True when this copy holds the folder's lock.
    bool held() const { return outcome_ == LockOutcome::Held; }
    // The open folder, for work inside it; -1 when it could not be opened.
    int folder() const { return folder_; }

private:
    int folder_ = -1;
    LockOutcome outcome_ = LockOutcome::Refused;
};

// Waits up to `wait` for the lock on an open file or folder, which lasts as
// long as the descriptor.
LockOutcome lockWithin(int fd, FolderLock::Mode mode, std::chrono::milliseconds wait = kLockWait);

}  // namespace storage
