#include "storage/profile_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "vocabulary/errors.h"

namespace {

using file_test::entriesOf;
using file_test::readBytes;
using file_test::writeBytes;

const std::string kRefused = "refused: ";

// A set-up step the system would not make. Without the mount capability
// that is no fault of the game's, and the test is skipped.
std::string refusedOrThrow(const std::string& what)
{
    const int error = errno;
    if (error == EPERM)
        return kRefused + what + ": " + std::strerror(error);
    throw std::runtime_error(what + " failed: " + std::strerror(error));
}

// Runs the operation in a child with a tmpfs of the size at the mount point.
// The child has a mount namespace of its own with nothing shared, so the
// mount is seen by no other process and goes with the child however it ends.
std::string onTinyDisk(const std::string& mountPoint, const std::string& size,
                       const std::function<std::string()>& operation)
{
    return file_test::runInChild([&] {
        if (unshare(CLONE_NEWNS) != 0)
            return refusedOrThrow("unshare(CLONE_NEWNS)");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return refusedOrThrow("making the mounts private");
        const std::string options = "size=" + size + ",mode=0755";
        if (mount("quov-test", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) != 0)
            return refusedOrThrow("mounting a tmpfs");
        return operation();
    });
}

// Grows the filler until the file system takes no more bytes.
void fillDisk(const std::string& filler)
{
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + filler);
    const std::string block(4096, 'f');
    ssize_t written;
    while ((written = write(fd, block.data(), block.size())) > 0) {}
    const int error = errno;
    close(fd);
    if (error != ENOSPC)
        throw std::runtime_error(std::string("filling the disk stopped with ") + std::strerror(error));
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

TEST(ProfileFileDiskFullTest, WriteThatFindsNoSpaceLeavesTheFileAsItWas)
{
    file_test::TempDir dir;
    const std::string disk = dir / "disk";
    std::filesystem::create_directory(disk);
    const std::string path = disk + "/Options.ini";
    const std::string before = "[Options]\r\nname1=Ann\r\nname2=Bob\r\n";
    // Longer than a page: the new content needs space the old one does not hold.
    const std::string longName(6000, 'n');

    const struct {
        const char* what;
        bool existing;
        bool hardLinked;  // rewritten in place
        std::string after;
    } cases[] = {
        {"a first creation", false, false, "[Options]\r\nname1=" + longName + "\r\n"},
        {"a renamed copy", true, false, "[Options]\r\nname1=" + longName + "\r\nname2=Bob\r\n"},
        {"in place", true, true, "[Options]\r\nname1=" + longName + "\r\nname2=Bob\r\n"},
    };

    const std::string outcome = onTinyDisk(disk, "64k", [&] {
        const std::string filler = disk + "/filler";
        const std::string backup = disk + "/backup.ini";
        const auto write = [&] {
            try {
                storage::IniFile(path).writeString("Options", "name1", longName);
                return std::string("written");
            } catch (const vocabulary::IniWriteError& e) {
                return std::string(e.what());
            }
        };
        std::string seen;
        for (const auto& c : cases) {
            std::filesystem::remove(path);
            std::filesystem::remove(backup);
            if (c.existing)
                writeBytes(path, before);
            if (c.hardLinked && link(path.c_str(), backup.c_str()) != 0)
                throw std::runtime_error("cannot link " + backup);
            fillDisk(filler);

            seen += std::string(c.what) + ": " + write() + "; ";
            if (c.existing)
                seen += readBytes(path) == before ? "old content" : "content changed";
            else
                seen += std::filesystem::exists(path) ? "a file left" : "no file";
            seen += "; " + joined(entriesOf(disk)) + "\n";

            std::filesystem::remove(filler);
            seen += std::string(c.what) + " with space: " + write() + "; ";
            seen += readBytes(path) == c.after ? "new content\n" : "wrong content\n";
        }
        return seen;
    });
    if (outcome.starts_with(kRefused))
        GTEST_SKIP() << "a private tmpfs needs the mount capability: " << outcome;

    const std::string failed = "Unable to write to " + path;
    EXPECT_EQ(outcome,
              "a first creation: " + failed + "; no file; filler\n"
              "a first creation with space: written; new content\n"
              "a renamed copy: " + failed + "; old content; Options.ini filler\n"
              "a renamed copy with space: written; new content\n"
              "in place: " + failed + "; old content; Options.ini backup.ini filler\n"
              "in place with space: written; new content\n");
}

}  // namespace
