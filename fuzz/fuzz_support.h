#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// What every target needs: a place for the files it hands to the profile
// functions or the options loads, and a way to stop with a reason libFuzzer
// records as a crash.
namespace fuzz {

[[noreturn]] inline void fail(const char* broken)
{
    std::fprintf(stderr, "broken: %s\n", broken);
    std::abort();
}

inline void require(bool holds, const char* broken)
{
    if (!holds)
        fail(broken);
}

// A directory of this process alone, made at the first use and removed at
// exit. It lies under $TMPDIR when that is set, else in memory under
// /dev/shm, so that a run costs no disk writes.
class ScratchDir {
public:
    static const ScratchDir& get()
    {
        static const ScratchDir dir;
        return dir;
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    ScratchDir()
    {
        const char* tmpdir = std::getenv("TMPDIR");
        std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/dev/shm";
        if (access(base.c_str(), W_OK) != 0)
            base = "/tmp";
        std::string pattern = base + "/quov-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            fail("cannot make the scratch directory");
        path_ = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::string path_;
};

// Puts exactly these bytes into the file, replacing whatever was there.
inline void writeFileBytes(const std::string& path, std::string_view bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(fd >= 0, "cannot open a scratch file");
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        require(written > 0, "cannot write a scratch file");
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    require(close(fd) == 0, "cannot close a scratch file");
}

inline std::string readFileBytes(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    require(fd >= 0, "cannot open a scratch file for reading");
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    require(got == 0, "cannot read a scratch file");
    close(fd);
    return bytes;
}

// FNV-1a: picks the lookups of an input, the same ones on every run of it.
inline uint64_t hashOf(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace fuzz
