/*
 * Checks the locking, reading and writing of an options file on a real file system, in a directory
 * made anew for each test. A test sets up the file's bytes, owner or mode, may take a lock through
 * a Held as another copy of the game would, then calls the storage code in this process or in an
 * unprivileged child. writeOutcome turns a write into text to compare, keptOf takes a snapshot of
 * what is not text, and entriesOf shows whether a temporary stayed behind. Tables run as loops
 * inside one test, so a pass has to overwrite or remove what the pass before left.
 */
#include "storage/safe_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "file_test_support.h"
#include "storage/file_lock.h"
#include "storage/profile_file.h"
#include "vocabulary/errors.h"

namespace {

using file_test::entriesOf;
using file_test::readBytes;
using file_test::statOf;
using file_test::writeBytes;
using storage::FileLock;

const std::string kBefore = "[Options]\r\nname1=Ann\r\n";

// An open descriptor, closed at the end; what another copy of the game
// would hold.
class Held {
public:
    // Without O_CREAT a missing file leaves fd_ at -1; lock() then returns false and the
    // destructor closes nothing.
    Held(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    // flock ties a lock to the open file description, so this one conflicts even with a lock that
    // the same process takes through another open, and no second process is needed. LOCK_NB makes
    // a lock that cannot be had fail the test at once instead of hanging it. A descriptor opened
    // O_RDONLY can take LOCK_EX too.
    bool lock(int operation) const { return fd_ >= 0 && flock(fd_, operation | LOCK_NB) == 0; }

private:
    int fd_;
};

// "written", or the message of the failed write.
std::string writeOutcome(const std::string& path, const std::string& value)
{
    try {
        // Only IniWriteError becomes text. Any other exception goes on to the caller, so it cannot
        // pass for an expected failure.
        storage::IniFile(path).writeString("Options", "name1", value);
        return "written";
    } catch (const vocabulary::IniWriteError& e) {
        return e.what();
    }
}

// Everything of a file that a write must keep besides its text.
struct Kept {
    mode_t mode;
    uid_t owner;
    gid_t group;
    // -1 where the flags cannot be read; two snapshots of such a file still agree here.
    int flags;
    std::map<std::string, std::string> attributes;
    bool operator==(const Kept&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both snapshots when they differ.
// The mode includes the file type, so a regular 0644 file shows as 100644, and PrintToString
// escapes the raw bytes of a value such as an ACL.
void PrintTo(const Kept& kept, std::ostream* out)
{
    *out << std::oct << kept.mode << std::dec << " " << kept.owner << ":" << kept.group << " flags " << kept.flags;
    for (const auto& [name, value] : kept.attributes)
        *out << " " << name << "=" << ::testing::PrintToString(value);
}

Kept keptOf(const std::string& path)
{
    const struct stat info = statOf(path);
    Kept kept{info.st_mode, info.st_uid, info.st_gid, 0, {}};
    std::string names(4096, '\0');
    // listxattr returns -1 where attributes are not supported or the names need more than the 4096
    // bytes; the max turns that into an empty list.
    names.resize(static_cast<std::size_t>(std::max<ssize_t>(listxattr(path.c_str(), names.data(), names.size()), 0)));
    // Each name ends with a NUL, the last one too. For "user.a" and "user.b", 14 bytes in all, at
    // goes 0, 7, 14 and the loop ends. Without that last NUL, find would give npos, and npos + 1
    // is 0, the first name again.
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        std::string value(4096, '\0');
        // A failed getxattr gives -1, which as a size_t is more than a string can hold, so resize
        // throws and the test fails.
        value.resize(static_cast<std::size_t>(getxattr(path.c_str(), name.c_str(), value.data(), value.size())));
        kept.attributes[name] = value;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (ioctl(fd, FS_IOC_GETFLAGS, &kept.flags) != 0)
        kept.flags = -1;
    close(fd);
    return kept;
}

// An access ACL as the kernel keeps it: entries of a tag, permissions and an
// id, after a version.
std::string accessAcl(const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>>& entries)
{
    std::string acl;
    // The type of the argument decides how many bytes are added, so the fixed-width types matter:
    // 4 for the version, then 2 + 2 + 4 for each entry. Five entries make 44 bytes.
    const auto append = [&](auto value) { acl.append(reinterpret_cast<const char*>(&value), sizeof value); };
    append(std::uint32_t{2});
    for (const auto& [tag, permissions, id] : entries) {
        append(tag);
        append(permissions);
        append(id);
    }
    return acl;
}

class SafeFileTest : public ::testing::Test {
protected:
    // What the first access makes beside the file.
    void makeLockFile() const { const FileLock made(path, FileLock::Mode::Shared); }

    // Declared before path, whose initializer uses it; members are initialized in the order of
    // declaration.
    file_test::TempDir dir;
    // entriesOf leaves out the lock file by a fixed name made from this one, so the two names have
    // to change together.
    const std::string path = dir / "Options.ini";
};

TEST_F(SafeFileTest, FileLockWaitsOnlyForWhatConflicts)
{
    constexpr std::chrono::milliseconds kShortWait{50};
    const struct {
        const char* what;
        int held;  // 0: nothing held
        FileLock::Mode wanted;
        bool timedOut;
    } cases[] = {
        {"a read, nothing held", 0, FileLock::Mode::Shared, false},
        {"a write, nothing held", 0, FileLock::Mode::Exclusive, false},
        {"a read beside a read", LOCK_SH, FileLock::Mode::Shared, false},
        {"a write beside a read", LOCK_SH, FileLock::Mode::Exclusive, true},
        {"a read beside a write", LOCK_EX, FileLock::Mode::Shared, true},
        {"a write beside a write", LOCK_EX, FileLock::Mode::Exclusive, true},
    };
    writeBytes(path, kBefore);
    // The Held in the loop does not create the lock file, so it has to be there first.
    makeLockFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened in the "nothing held" cases as well: an open descriptor without a lock must not
        // hold anyone up.
        const Held other(storage::lockFilePath(path), O_RDWR);
        ASSERT_TRUE(c.held == 0 || other.lock(c.held));
        const FileLock lock(path, c.wanted, kShortWait);
        EXPECT_EQ(lock.timedOut(), c.timedOut);
        EXPECT_EQ(lock.held(), !c.timedOut);
    }
    // Where no lock file can be made there is no lock to wait for, and none
    // is held.
    const FileLock nowhere(dir / "missing/Options.ini", FileLock::Mode::Exclusive, kShortWait);
    EXPECT_FALSE(nowhere.timedOut());
    EXPECT_FALSE(nowhere.held());
}

// The lock file is the file owner's and open to just the file's writers, so
// that no one else can hold up a write; one that is not is replaced, and the
// lock of whoever holds it is not waited for.
TEST_F(SafeFileTest, TheLockFileIsOpenToTheFilesWritersOnly)
{
    if (!file_test::runningAsRoot())
        GTEST_SKIP() << "needs root, who alone gives a file to another user";
    const uid_t nobody = file_test::kUnprivilegedId;
    const struct {
        const char* what;
        mode_t fileMode;
        uid_t fileOwner;
        // A lock file there before, held by another: its owner and mode.
        std::optional<std::pair<uid_t, mode_t>> planted;
        // Read and write for each class that may write the file, nothing for the rest. From 0646
        // the owner's 6 stays 6, the group's 4 has no write bit and becomes 0, and the others' 6
        // stays 6: 0606.
        mode_t lockMode;
        uid_t lockOwner;
        bool held;  // false: the planted lock file serves, and its holder keeps it
    } cases[] = {
        {"a file only its owner writes", 0644, 0, std::nullopt, 0600, 0, true},
        {"a file its group writes", 0664, 0, std::nullopt, 0660, 0, true},
        {"a file all write", 0646, 0, std::nullopt, 0606, 0, true},
        {"another user's file", 0600, nobody, std::nullopt, 0600, nobody, true},
        {"a lock file open to fewer than the writers", 0666, 0, std::pair<uid_t, mode_t>{0, 0600}, 0666, 0, false},
        {"a lock file open to more than the writers", 0644, 0, std::pair<uid_t, mode_t>{0, 0666}, 0600, 0, true},
        {"a lock file of another user", 0644, 0, std::pair<uid_t, mode_t>{nobody, 0600}, 0600, 0, true},
        {"a lock file of the file's former owner", 0644, nobody, std::pair<uid_t, mode_t>{0, 0600}, 0600, nobody, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string lockPath = storage::lockFilePath(path);
        // The lock file of the pass before would otherwise serve this one, and the cases without a
        // planted file would not see one made.
        std::filesystem::remove(lockPath);
        writeBytes(path, kBefore);
        ASSERT_EQ(chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        if (c.planted) {
            writeBytes(lockPath, "");
            ASSERT_EQ(chown(lockPath.c_str(), c.planted->first, c.planted->first), 0);
            ASSERT_EQ(chmod(lockPath.c_str(), c.planted->second), 0);
        }
        // Whoever opened the planted lock file holds it.
        const Held other(lockPath, O_RDONLY);
        // With nothing planted the open above finds no file, and the first half of the condition
        // lets the case go on.
        ASSERT_TRUE(!c.planted || other.lock(LOCK_EX));

        const FileLock lock(path, FileLock::Mode::Exclusive, std::chrono::milliseconds(50));
        // A replaced lock file is a new inode, which the lock on the old one does not cover, so
        // the lock is had although other still holds its own. The lock file open to too few is
        // kept and only its mode widened to 0666, so there the holder still counts and the wait
        // runs out.
        EXPECT_EQ(lock.held(), c.held);
        EXPECT_EQ(lock.timedOut(), !c.held);
        const struct stat info = statOf(lockPath);
        EXPECT_EQ(info.st_mode & 07777, c.lockMode);
        EXPECT_EQ(info.st_uid, c.lockOwner);
    }
}

// A copy of the game that holds the lock and is stopped: after the wait a
// write gives up and a read reads anyway.
TEST_F(SafeFileTest, AStoppedHolderFailsWritesAndLetsReadsThrough)
{
    writeBytes(path, kBefore);
    makeLockFile();
    const Held other(storage::lockFilePath(path), O_RDWR);
    ASSERT_TRUE(other.lock(LOCK_EX));

    EXPECT_EQ(storage::readProfileString(path, "Options", "name1", "default"), "Ann");
    EXPECT_EQ(writeOutcome(path, "Bob"), "Unable to write to " + path);
    // The lock file stays, so a write that would have to create the options file is held up as
    // well and must leave none behind.
    std::filesystem::remove(path);
    EXPECT_EQ(writeOutcome(path, "Bob"), "Unable to write to " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A renamed copy takes all of these on before it takes the file's place.
TEST_F(SafeFileTest, AWriteKeepsTheFilesAttributesFlagsOwnerAndMode)
{
    // Fills the id of the entries that name no particular user. Only the second entry names one,
    // kUnprivilegedId, with 6 for read and write.
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    const std::string acl = accessAcl({{0x01, 6, kNoId},
                                       {0x02, 6, file_test::kUnprivilegedId},
                                       {0x04, 4, kNoId},
                                       {0x10, 6, kNoId},
                                       {0x20, 4, kNoId}});
    const struct {
        const char* what;
        bool needsRoot;
        // Puts the property on the file; false where the file system refuses it, and the case is
        // then passed over with a message instead of failing.
        std::function<bool()> give;
    } cases[] = {
        {"a user attribute", false, [&] { return setxattr(path.c_str(), "user.quov.note", "kept", 4, 0) == 0; }},
        {"an ACL that lets another user write", false,
         [&] { return setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0; }},
        {"the attribute flags d and A", false,
         [&] {
             const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
             int flags = 0;
             // The flags are read first so that those already set stay. The comma expression adds
             // the two new ones before the second ioctl, which runs only if the first succeeded.
             const bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
                 && (flags |= FS_NODUMP_FL | FS_NOATIME_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
             close(fd);
             return set;
         }},
        {"another user's file and group", true,
         [&] { return chown(path.c_str(), file_test::kUnprivilegedId, 1000) == 0 && chmod(path.c_str(), 0640) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !file_test::runningAsRoot()) {
            std::cout << "not run without root: " << c.what << "\n";
            continue;
        }
        // Writing over the old file would keep its inode, and with it the attributes, flags and
        // owner given in the pass before.
        std::filesystem::remove(path);
        writeBytes(path, kBefore);
        if (!c.give()) {
            std::cout << "the file system takes no " << c.what << "\n";
            continue;
        }
        const Kept before = keptOf(path);
        const ino_t inode = statOf(path).st_ino;

        EXPECT_EQ(writeOutcome(path, "Bob"), "written");

        EXPECT_EQ(keptOf(path), before);
        // A rewrite in place would keep all of the above without effort, so only a new inode shows
        // that the copy took them on. The old file still exists while the copy is made, so its
        // number cannot be given out again.
        EXPECT_NE(statOf(path).st_ino, inode) << "rewritten in place, not renamed over";
        EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"Options.ini"});
    }
}

TEST_F(SafeFileTest, AFolderThatTakesNoLockFileIsLockedThroughTheFile)
{
    // Others, or without root the owner, may enter the folder but neither
    // read it nor make a file in it.
    ASSERT_EQ(chmod(dir.path().c_str(), file_test::runningAsRoot() ? 0711 : 0111), 0);
    const struct {
        const char* what;
        bool held;
        // What was read and what the write gave, joined by "|". A failed expectation in the child
        // would be lost when it exits, so the child returns text and the parent compares it.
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
        // The child inherits the descriptor of other, but the lock lasts until the parent's copy
        // is closed too. The storage code opens the file anew, so it meets that lock as a
        // stranger's.
        const std::string outcome = file_test::runUnprivileged([&] {
            const std::string read = storage::readProfileString(path, "Options", "name1", "default");
            return read + "|" + writeOutcome(path, "Bob");
        });
        EXPECT_EQ(outcome, c.outcome);
        // The child can neither create nor rename anything in the folder, so a new text here was
        // written into the file itself.
        EXPECT_EQ(readBytes(path), c.after);
    }
}

TEST_F(SafeFileTest, WritesRemoveTheTemporariesOfDeadWritersOnly)
{
    std::filesystem::create_directory(dir / "sub");
    const struct {
        // A temporary's name is a dot, the file's name, a dot and six characters. "tmp" has three
        // and "abcdefg" seven, so both stay; "live12" fits and is spared only for its lock.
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
        // createFile has to find no file to report Created, and the first pass left one.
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
        // entriesOf returns its names sorted, and vectors compare in order.
        std::sort(kept.begin(), kept.end());
        const Held liveWriter(dir / ".Options.ini.live12", O_RDONLY);
        ASSERT_TRUE(liveWriter.lock(LOCK_EX));

        write.write();

        EXPECT_EQ(entriesOf(dir.path()), kept);
        EXPECT_TRUE(std::filesystem::exists(dir / "sub/.Options.ini.sub001"));
        // create_symlink throws if the name exists, so the link has to go before the next pass;
        // remove takes the link, not its target.
        for (const auto& name : kept) {
            if (name != "Options.ini" && name != "sub")
                std::filesystem::remove(dir / name);
        }
    }
}

TEST_F(SafeFileTest, AFileOverTheLimitReadsAsNoneAndIsNeverWritten)
{
    const std::string options = "[Options]\r\nname1=Ann\r\n";
    // The options take 22 bytes and semicolons fill the rest, so the file has exactly the size
    // asked for.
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
             // Extends the file with a hole that takes no disk space. The size is 2 to the 32nd,
             // which would read as 0 if cut to 32 bits; off_t keeps the shift itself from
             // overflowing an int.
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
        // "A" is two bytes shorter than "Ann", so the file of a byte more would end within the
        // limit. The write must fail all the same: the size found counts, not only the size to be
        // written.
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
    // The file ends up two bytes below the limit. "Ann" over "Ann" adds nothing and fits;
    // "Annabel" adds four bytes and would pass the limit by two.
    const std::string before = kBefore + std::string(storage::kMaxFileBytes - kBefore.size() - 2, ';');
    writeBytes(path, before);
    EXPECT_EQ(writeOutcome(path, "Ann"), "written");
    EXPECT_EQ(writeOutcome(path, "Annabel"), "Unable to write to " + path);
    EXPECT_EQ(readBytes(path), before);
}

}  // namespace
