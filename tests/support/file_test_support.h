#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// Files and users for the tests that touch the disk.
namespace file_test {

// Root ignores file permissions, so permission faults are made for this user.
inline constexpr uid_t kUnprivilegedId = 65534;

inline bool runningAsRoot()
{
    return geteuid() == 0;
}

// A fresh directory, removed with everything in it at the end, even where a
// test left parts of it read-only. Others may enter it, so that an
// unprivileged child reaches its files.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quov-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::permissions(path_, std::filesystem::perms(0755));
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Puts the current directory back however the test ends.
class CurrentDirGuard {
public:
    CurrentDirGuard() : saved_(std::filesystem::current_path()) {}
    CurrentDirGuard(const CurrentDirGuard&) = delete;
    CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;
    ~CurrentDirGuard() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

// Hands the path to the unprivileged user; as another user the files are
// the test's own already.
inline void giveToUnprivilegedUser(const std::string& path)
{
    if (runningAsRoot() && lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0)
        throw std::runtime_error("cannot chown " + path);
}

// The lock file that the copies of the game keep beside the options file.
inline const std::string kLockFileName = ".Options.ini.lock";

// The names in the directory, sorted, to see that nothing was left behind:
// all but the lock file, which stays by design.
inline std::vector<std::string> entriesOf(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename() != kLockFileName)
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline struct stat statOf(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot stat " + path);
    return info;
}

// Runs the operation in a child process, so that what it changes of the
// process (user, limits, signals, current directory) ends with it, and
// returns the text it produced. An exception escaping the operation comes
// back as "uncaught: <what>".
inline std::string runInChild(const std::function<std::string()>& operation)
{
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        close(channel[0]);
        std::string result;
        try {
            result = operation();
        } catch (const std::exception& e) {
            result = std::string("uncaught: ") + e.what();
        }
        std::size_t sent = 0;
        while (sent < result.size()) {
            const ssize_t n = write(channel[1], result.data() + sent, result.size() - sent);
            if (n <= 0)
                _exit(2);
            sent += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            result.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("child failed");
    return result;
}

// runInChild without privileges: as root, as the unprivileged user with no
// groups.
inline std::string runUnprivileged(const std::function<std::string()>& operation)
{
    return runInChild([&] {
        if (runningAsRoot()
            && (setgroups(0, nullptr) != 0 || setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0
                || setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0))
            return std::string("cannot drop privileges");
        return operation();
    });
}

// runInChild with no file allowed to grow past maxBytes: a write beyond
// fails as on a full disk (and does not kill the child).
inline std::string runWithFileSizeLimit(rlim_t maxBytes, const std::function<std::string()>& operation)
{
    return runInChild([&] {
        const rlimit limit{maxBytes, maxBytes};
        if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("cannot limit the file size");
        return operation();
    });
}

// Makes a new directory below parent the current one and removes it, as
// when the game's folder is deleted while it runs.
inline void enterRemovedDirectory(const std::filesystem::path& parent)
{
    const std::string gone = (parent / "gone").string();
    std::filesystem::create_directory(gone);
    if (chdir(gone.c_str()) != 0)
        throw std::runtime_error("cannot enter " + gone);
    std::filesystem::remove(gone);
}

}  // namespace file_test
