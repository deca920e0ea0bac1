#pragma once

#include <chrono>
#include <string>

namespace platform {

// How long one copy of the game waits for another copy's lock.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// A lock that the copies of the game take on the folder of a file around
// each access to it: shared for a read, exclusive for a write. It holds
// however the file gets its new content, since a renamed copy replaces the
// file but not its folder. The wait is bounded, so a stopped copy cannot
// freeze another; where its file system has no such locks there is nothing
// to wait for. A folder that cannot be opened (no read permission) is locked
// through the file itself, with lockWithin.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };

    // Waits up to `wait` for the lock on the folder that holds `path`.
    FolderLock(const std::string& path, Mode mode, std::chrono::milliseconds wait = kLockWait);
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // True when another holder kept the lock for the whole wait.
    bool timedOut() const { return timedOut_; }
    // The open folder, for work inside it; -1 when it could not be opened.
    int folder() const { return folder_; }

private:
    int folder_ = -1;
    bool timedOut_ = false;
};

// Waits up to `wait` for the lock on an open file or folder, which lasts as
// long as the descriptor; false only when another holder kept it for the
// whole wait.
bool lockWithin(int fd, FolderLock::Mode mode, std::chrono::milliseconds wait = kLockWait);

}  // namespace platform
