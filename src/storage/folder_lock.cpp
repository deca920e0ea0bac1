/*
 * Opens the folder that holds a file and polls for a shared or exclusive flock on it until the
 * lock is granted, refused or out of time; the object's descriptor then carries the lock.
 */
#include "storage/folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>

#include "storage/file_system.h"

namespace storage {
namespace {

// flock has no timeout of its own, so the wait polls.
constexpr std::chrono::milliseconds kPollInterval{10};

}  // namespace

LockOutcome lockWithin(int fd, FolderLock::Mode mode, std::chrono::milliseconds wait)
{
    const int operation = (mode == FolderLock::Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(fd, operation) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return LockOutcome::Refused;
        // Checked only after a failed try, so a wait of zero still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline)
            return LockOutcome::TimedOut;
        std::this_thread::sleep_for(kPollInterval);
    }
    return LockOutcome::Held;
}

FolderLock::FolderLock(const std::string& path, Mode mode, std::chrono::milliseconds wait)
    : folder_(open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // When the open fails, outcome_ stays Refused, so held() and timedOut() are both false.
    if (folder_ >= 0)
        outcome_ = lockWithin(folder_, mode, wait);
}

FolderLock::~FolderLock()
{
    // Closing the folder's only descriptor releases the lock.
    if (folder_ >= 0)
        close(folder_);
}

}  // namespace storage
