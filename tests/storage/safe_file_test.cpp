#include "storage/safe_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "storage/folder_lock.h"
#include "storage/profile_file.h"
#include "vocabulary/errors.h"

namespace {

using file_test::entriesOf;
using file_test::readBytes;
using file_test::statOf;
using file_test::writeBytes;
using storage::FolderLock;

const std::string kBefore = "[Options]\r\nname1=Ann\r\n";

// An open descriptor, closed at the end; what another copy of the game
// would hold.
class Held {
public:
    Held(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool lock(int operation) const { return fd_ >= 0 && flock(fd_, operation | LOCK_NB) == 0; }

private:
    int fd_;
};

// "written", or the message of the failed write.
std::string writeOutcome(const std::string& path, const std::string& value)
{
    try {
        storage::IniFile(path).writeString("Options", "name1", value);
        return "written";
    } catch (const vocabulary::IniWriteError& e) {
        return e.what();
    }
}

class SafeFileTest : public ::testing::Test {
protected:
    file_test::TempDir dir;
    const std::string path = dir / "Options.ini";
};

TEST_F(SafeFileTest, FolderLockWaitsOnlyForWhatConflicts)
{
    constexpr std::chrono::milliseconds kShortWait{50};
    const struct {
        const char* what;
        int held;  // 0: nothing held
        FolderLock::Mode wanted;
        bool timedOut;
    } cases[] = {
        {"a read, nothing held", 0, FolderLock::Mode::Shared, false},
        {"a write, nothing held", 0, FolderLock::Mode::Exclusive, false},
        {"a read beside a read", LOCK_SH, FolderLock::Mode::Shared, false},
        {"a write beside a read", LOCK_SH, FolderLock::Mode::Exclusive, true},
        {"a read beside a write", LOCK_EX, FolderLock::Mode::Shared, true},
        {"a write beside a write", LOCK_EX, FolderLock::Mode::Exclusive, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Held other(dir.path(), O_RDONLY | O_DIRECTORY);
        ASSERT_TRUE(c.held == 0 || other.lock(c.held));
        const FolderLock lock(path, c.wanted, kShortWait);
        EXPECT_EQ(lock.timedOut(), c.timedOut);
        EXPECT_EQ(lock.held(), !c.timedOut);
        EXPECT_GE(lock.folder(), 0);
    }
    // Where the folder cannot be opened there is no lock to wait for, and
    // none is held.
    const FolderLock nowhere(dir / "missing/Options.ini", FolderLock::Mode::Exclusive, kShortWait);
    EXPECT_FALSE(nowhere.timedOut());
    EXPECT_FALSE(nowhere.held());
    EXPECT_LT(nowhere.folder(), 0);
}

// A copy of the game that holds the lock and is stopped: after the wait a
// write gives up and a read reads anyway.
TEST_F(SafeFileTest, AStoppedHolderFailsWritesAndLetsReadsThrough)
{
    writeBytes(path, kBefore);
    const Held other(dir.path(), O_RDONLY | O_DIRECTORY);
    ASSERT_TRUE(other.lock(LOCK_EX));

    EXPECT_EQ(storage::readProfileString(path, "Options", "name1", "default"), "Ann");
    EXPECT_EQ(writeOutcome(path, "Bob"), "Unable to write to " + path);
    std::filesystem::remove(path);
    EXPECT_EQ(writeOutcome(path, "Bob"), "Unable to write to " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SafeFileTest, AFolderThatCannotBeOpenedIsLockedThroughTheFile)
{
    // Others, or without root the owner, may enter the folder but not read it.
    ASSERT_EQ(chmod(dir.path().c_str(), file_test::runningAsRoot() ? 0711 : 0311), 0);
    const struct {
        const char* what;
        bool held;
        std::string outcome;
        std::string after;
    } cases[] = {
        {"nothing held", false, "Ann|written", "[Options]\r\nname1=Bob\r\n"},
        {"another copy holds the file", true, "Ann|Unable to write to " + path, kBefore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, kBefore);
        file_test::giveToUnprivilegedUser(path);
        const Held other(path, O_RDONLY);
        ASSERT_TRUE(!c.held || other.lock(LOCK_EX));
        const std::string outcome = file_test::runUnprivileged([&] {
            const std::string read = storage::readProfileString(path, "Options", "name1", "default");
            return read + "|" + writeOutcome(path, "Bob");
        });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(readBytes(path), c.after);
    }
}

TEST_F(SafeFileTest, WritesRemoveTheTemporariesOfDeadWritersOnly)
{
    std::filesystem::create_directory(dir / "sub");
    const struct {
        const char* name;
        bool dead;  // left by a writer that is gone
    } leftovers[] = {
        {".Options.ini.aZ09xy", true},   {".Options.ini.live12", false},  // locked: its writer is alive
        {".Options.ini.tmp", false},                                      // not a temporary's name
        {".Options.ini.abcdefg", false}, {".other.ini.aZ09xy", false},    // another file's
        {"Options.ini.aZ09xy", false},
    };
    const struct {
        const char* what;
        bool existing;
        std::function<void()> write;
    } writes[] = {
        {"a replaced file", true, [&] { EXPECT_EQ(writeOutcome(path, "Bob"), "written"); }},
        {"a created file", false, [&] { EXPECT_EQ(storage::createFile(path, kBefore), storage::Creation::Created); }},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        std::filesystem::remove(path);
        if (write.existing)
            writeBytes(path, kBefore);
        std::vector<std::string> kept = {"Options.ini", "sub"};
        for (const auto& leftover : leftovers) {
            writeBytes(dir / leftover.name, "x");
            if (!leftover.dead)
                kept.push_back(leftover.name);
        }
        // A link and a folder under a temporary's name are no temporaries.
        std::filesystem::create_symlink("Options.ini", dir / ".Options.ini.link01");
        std::filesystem::create_directory(dir / "sub/.Options.ini.sub001");
        kept.push_back(".Options.ini.link01");
        std::sort(kept.begin(), kept.end());
        const Held liveWriter(dir / ".Options.ini.live12", O_RDONLY);
        ASSERT_TRUE(liveWriter.lock(LOCK_EX));

        write.write();

        EXPECT_EQ(entriesOf(dir.path()), kept);
        EXPECT_TRUE(std::filesystem::exists(dir / "sub/.Options.ini.sub001"));
        for (const auto& name : kept) {
            if (name != "Options.ini" && name != "sub")
                std::filesystem::remove(dir / name);
        }
    }
}

TEST_F(SafeFileTest, AFileOverTheLimitReadsAsNoneAndIsNeverWritten)
{
    const std::string options = "[Options]\r\nname1=Ann\r\n";
    const auto fillTo = [&](std::size_t size) { return options + std::string(size - options.size(), ';'); };
    const struct {
        const char* what;
        std::function<void()> make;
        bool withinLimit;
    } cases[] = {
        {"exactly the limit", [&] { writeBytes(path, fillTo(storage::kMaxFileBytes)); }, true},
        {"a byte more", [&] { writeBytes(path, fillTo(storage::kMaxFileBytes + 1)); }, false},
        {"a sparse 4 GiB file",
         [&] {
             writeBytes(path, options);
             ASSERT_EQ(truncate(path.c_str(), off_t{4} << 30), 0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const struct stat before = statOf(path);

        EXPECT_EQ(storage::readRegularFile(path).has_value(), c.withinLimit);
        EXPECT_EQ(storage::readProfileString(path, "Options", "name1", "default"), c.withinLimit ? "Ann" : "default");
        EXPECT_EQ(writeOutcome(path, "A"), c.withinLimit ? "written" : "Unable to write to " + path);

        const struct stat after = statOf(path);
        if (!c.withinLimit) {
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Options.ini"});
    }
}

TEST_F(SafeFileTest, AWriteThatWouldPassTheLimitFailsAndChangesNothing)
{
    const std::string before = kBefore + std::string(storage::kMaxFileBytes - kBefore.size() - 2, ';');
    writeBytes(path, before);
    EXPECT_EQ(writeOutcome(path, "Ann"), "written");
    EXPECT_EQ(writeOutcome(path, "Annabel"), "Unable to write to " + path);
    EXPECT_EQ(readBytes(path), before);
}

}  // namespace
