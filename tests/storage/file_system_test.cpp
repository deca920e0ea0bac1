/*
 * Exercises the storage functions that find, create, read and replace files against a real
 * temporary directory, and checks both the result and what is left on disk. Faults are provoked
 * through the system itself: a removed directory, permission bits, a link owned by another user, a
 * descriptor limit. Creation results and thrown errors are turned into one string, so a single
 * comparison covers both. Causes that cannot be provoked are passed to the error mapping directly
 * as errno values.
 */
#include "storage/file_system.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "file_test_support.h"
#include "storage/safe_file.h"

namespace {

using file_test::readBytes;
using file_test::writeBytes;

const std::string kNewContent = "[Options]\r\n";

// "message|code", or what createFile gave.
std::string creationOutcome(const std::string& path)
{
    try {
        switch (storage::createFile(path, kNewContent)) {
        case storage::Creation::Created:
            return "created";
        case storage::Creation::Existed:
            return "existed";
        case storage::Creation::WriteFailed:
            return "write failed";
        }
        // Reached only by a value outside the enumerators, since each case above returns.
        return "unknown";
    } catch (const vocabulary::FileError& e) {
        return std::string(e.what()) + "|" + std::to_string(e.code);
    }
}

class FileSystemTest : public ::testing::Test {
protected:
    file_test::TempDir dir;
    // Declared after dir and so destroyed before it: whatever the guard does at its end, the
    // temporary directory is still there.
    file_test::CurrentDirGuard cwdGuard;
};

TEST_F(FileSystemTest, CurrentDirIsTheSystemsBytes)
{
    // A name that is no valid UTF-8 must come back unchanged.
    const std::string name = dir / "Spiel \xE4\xFF";
    std::filesystem::create_directory(name);
    ASSERT_EQ(chdir(name.c_str()), 0);
    EXPECT_EQ(storage::currentDirectory(), name);
}

TEST_F(FileSystemTest, RemovedCurrentDirIsPathNotFound)
{
    file_test::enterRemovedDirectory(dir.path());
    try {
        const std::string cwd = storage::currentDirectory();
        // Without this, a call that returns instead of throwing would let the test pass unnoticed.
        ADD_FAILURE() << "got " << cwd;
    } catch (const vocabulary::FileError& e) {
        EXPECT_STREQ(e.what(), "Invalid filename");
        EXPECT_EQ(e.code, 3);
    }
}

TEST_F(FileSystemTest, FileExistsOnlyForWhatIsNoDirectory)
{
    writeBytes(dir / "file", "x");
    std::filesystem::create_directory(dir / "folder");
    // Relative targets are resolved from the folder that holds the link, so these work whatever
    // the current directory is.
    std::filesystem::create_symlink("file", dir / "to-file");
    std::filesystem::create_symlink("folder", dir / "to-folder");
    std::filesystem::create_symlink("nothing", dir / "dangling");

    EXPECT_TRUE(storage::fileExists(dir / "file"));
    EXPECT_TRUE(storage::fileExists(dir / "to-file"));
    EXPECT_FALSE(storage::fileExists(dir / "folder"));
    EXPECT_FALSE(storage::fileExists(dir / "to-folder"));
    // A link counts by what it leads to, so one that leads nowhere is no file although the link
    // itself is there.
    EXPECT_FALSE(storage::fileExists(dir / "dangling"));
    EXPECT_FALSE(storage::fileExists(dir / "missing"));
    EXPECT_FALSE(storage::fileExists(dir / "missing/file"));
}

TEST_F(FileSystemTest, CreateFileWritesTheContentAndNeverReplaces)
{
    const std::string path = dir / "Options.ini";
    EXPECT_EQ(creationOutcome(path), "created");
    EXPECT_EQ(readBytes(path), kNewContent);
    EXPECT_EQ(file_test::entriesOf(dir.path()), std::vector<std::string>{"Options.ini"});

    // Different from kNewContent, so that a second creation that overwrote the file would show.
    writeBytes(path, "score=1");
    EXPECT_EQ(creationOutcome(path), "existed");
    EXPECT_EQ(readBytes(path), "score=1");
    // The listing also shows that the refused creation left no extra file behind.
    EXPECT_EQ(file_test::entriesOf(dir.path()), std::vector<std::string>{"Options.ini"});
}

TEST_F(FileSystemTest, CreateFileFollowsADanglingLink)
{
    std::filesystem::create_symlink("real.ini", dir / "Options.ini");
    EXPECT_EQ(creationOutcome(dir / "Options.ini"), "created");
    EXPECT_EQ(readBytes(dir / "real.ini"), kNewContent);
}

// In a sticky folder that others may write to, anyone may plant a link, so a
// link is followed only where the kernel would follow it with
// fs.protected_symlinks set. One that is not stands where the file would be,
// as a file the game may not read: read as none, never written, never
// created through.
TEST_F(FileSystemTest, LinksInASharedFolderAreFollowedAsTheKernelFollowsThem)
{
    if (!file_test::runningAsRoot())
        GTEST_SKIP() << "needs root, who alone gives a link to another user";
    const uid_t nobody = file_test::kUnprivilegedId;
    // The follower is root, user 0. In the first row the link belongs to neither the follower nor
    // the folder's owner, so it is refused; the next two rows each make one of these match. The
    // last two drop the sticky bit or the write access for all, and then the link's owner no
    // longer matters.
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a sticky folder all may write", 01777, 0, nobody, false},
        {"the follower's own link there", 01777, 0, 0, true},
        {"the folder owner's link there", 01777, nobody, nobody, true},
        {"another user's link in a folder all may write, not sticky", 0777, 0, nobody, true},
        {"another user's link in a sticky folder only its group may write", 01775, 0, nobody, true},
    };
    const std::string secret = dir / "secret";
    std::filesystem::create_directory(secret);
    const std::string victim = secret + "/victim.conf";
    const std::string missing = secret + "/missing.conf";
    for (const auto& c : cases) {
        for (const std::string& target : {victim, missing}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", to " << target);
            const std::string shared = dir / "shared";
            // Removes the link of the round before without following it, so the target outside the
            // folder survives.
            std::filesystem::remove_all(shared);
            std::filesystem::create_directory(shared);
            ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
            // Set explicitly, because the umask limits the mode a new directory gets.
            ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
            // A followed link to this path makes the replacement below create it, so it has to go
            // before the next round. The victim is rewritten for the same reason.
            std::filesystem::remove(missing);
            writeBytes(victim, kNewContent);
            const std::string link = shared + "/Options.ini";
            std::filesystem::create_symlink(target, link);
            // lchown changes the link itself; chown would go through to the target, and fail where
            // that is missing.
            ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

            EXPECT_EQ(storage::resolveLinks(link), c.followed ? std::optional(target) : std::nullopt);
            // A refused link counts as an existing file even when its target is missing. A
            // followed one reports its target: true for the victim, false for the missing file.
            EXPECT_EQ(storage::fileExists(link), !c.followed || target == victim);
            EXPECT_EQ(storage::readRegularFile(link).has_value(), c.followed && target == victim);
            const bool written = storage::replaceFileContent(
                link, [](const std::string&) { return storage::EditedContent{"[Options]\r\nname1=Bob\r\n"}; });
            EXPECT_EQ(written, c.followed);
            EXPECT_EQ(readBytes(victim), c.followed && target == victim ? "[Options]\r\nname1=Bob\r\n" : kNewContent);
            EXPECT_EQ(std::filesystem::exists(missing), c.followed && target == missing);
            // The new content goes to the target; the link must not be swapped for a plain file.
            EXPECT_TRUE(std::filesystem::is_symlink(link));
        }
    }
}

TEST_F(FileSystemTest, CreationFaultsGiveTheRuntimeErrors)
{
    writeBytes(dir / "plain", "x");
    std::filesystem::create_directory(dir / "Options.ini");
    struct Case {
        std::string path;
        const char* outcome;
    };
    // A plain file used as a folder gives the same error as a missing folder, while a directory
    // standing at the path itself is access denied, not "existed".
    const Case cases[] = {
        {dir / "missing/Options.ini", "Invalid filename|3"},
        {dir / "plain/Options.ini", "Invalid filename|3"},
        {dir / "Options.ini", "File access denied|5"},
        {"", "Invalid filename|3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(creationOutcome(c.path), c.outcome);
    }
}

TEST_F(FileSystemTest, CreationInADirectoryWithoutWriteAccessIsAccessDenied)
{
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const std::string path = dir / "Options.ini";
    // Root is not held back by permission bits, so the creation has to run without its rights.
    EXPECT_EQ(file_test::runUnprivileged([&] { return creationOutcome(path); }), "File access denied|5");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileSystemTest, CreationWithNoDescriptorLeftIsTooManyOpenFiles)
{
    const std::string path = dir / "Options.ini";
    // Set-up failures come back as text too, so they fail the comparison at the end instead of
    // passing for a result.
    const std::string outcome = file_test::runUnprivileged([&] {
        rlimit saved{};
        if (getrlimit(RLIMIT_NOFILE, &saved) != 0)
            return std::string("getrlimit failed");
        // Only the creation runs without descriptors: the sanitizers' checks
        // of the exception object need a pipe of their own.
        const rlimit none{0, saved.rlim_max};
        // Only the soft limit drops to 0. The hard limit stays, because an unprivileged process
        // could not raise it again to restore the old value.
        if (setrlimit(RLIMIT_NOFILE, &none) != 0)
            return std::string("setrlimit failed");
        try {
            const storage::Creation creation = storage::createFile(path, kNewContent);
            setrlimit(RLIMIT_NOFILE, &saved);
            return std::string(creation == storage::Creation::Created ? "created" : "not created");
        } catch (const vocabulary::FileError& e) {
            // Restored before the exception is read, for the reason given above.
            setrlimit(RLIMIT_NOFILE, &saved);
            return std::string(e.what()) + "|" + std::to_string(e.code);
        }
    });
    EXPECT_EQ(outcome, "Too many open files|4");
}

// The causes no test above can bring about on demand.
TEST(FileErrorFor, NamesTheRuntimeErrorOfEachCause)
{
    // Causes without a message of their own keep the system's number in both text and code. On
    // Linux EIO is 5, the same code as access denied, so only the message tells these two apart.
    const struct {
        int systemError;
        std::string message;
        int errorCode;
    } cases[] = {
        {ENOSPC, "Disk full", 101},
        {EDQUOT, "Disk full", 101},
        {EROFS, "File access denied", 5},
        {ENFILE, "Too many open files", 4},
        {ENAMETOOLONG, "Invalid filename", 3},
        {EIO, "I/O error " + std::to_string(EIO), EIO},
        {ELOOP, "I/O error " + std::to_string(ELOOP), ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemError);
        const vocabulary::FileError error = storage::fileErrorFor(c.systemError);
        EXPECT_EQ(error.what(), c.message);
        EXPECT_EQ(error.code, c.errorCode);
    }
}

}  // namespace
