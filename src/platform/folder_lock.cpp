#include "platform/folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>

#include "platform/file_system.h"

namespace platform {
namespace {

// flock has no timeout of its own, so the wait polls.
constexpr std::chrono::milliseconds kPollInterval{10};

}  // namespace

FolderLock::FolderLock(const std::string& path, Mode mode, std::chrono::milliseconds wait)
    : folder_(open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (folder_ < 0)
        return;
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (flock(folder_, operation) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return;
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut_ = true;
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

FolderLock::~FolderLock()
{
    // Closing the folder's only descriptor releases the lock.
    if (folder_ >= 0)
        close(folder_);
}

}  // namespace platform
