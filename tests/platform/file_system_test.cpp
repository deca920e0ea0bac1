/*
 * Runs the file functions against a real temporary directory and checks both their results and the
 * errors they raise. Most creation tests go through CreationOutcome, which folds success or an
 * exception into one string, so that message and code are compared together. Causes that depend on
 * permissions or limits run through RunUnprivileged, and those that cannot be produced on demand
 * are passed to InOutErrorFor as bare system error numbers.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_test_support.h"

namespace {

using file_test::ReadBytes;
using file_test::WriteBytes;

// "message|code", or "created" when the file came to be.
std::string CreationOutcome(const std::string& path)
{
    try {
        platform::CreateEmptyFile(path);
        return "created";
    } catch (const platform::EInOutError& e) {
        return std::string(e.what()) + "|" + std::to_string(e.ErrorCode);
    }
}

class FileSystemTest : public ::testing::Test {
protected:
    file_test::TempDir dir;
    // Declared after dir and therefore destroyed before it, so the guard finishes its work while
    // the temporary directory still exists.
    file_test::CurrentDirGuard cwdGuard;
};

TEST_F(FileSystemTest, CurrentDirIsTheSystemsBytes)
{
    // A name that is no valid UTF-8 must come back unchanged.
    const std::string name = dir / "Spiel \xE4\xFF";
    // The byte 0xFF occurs in no UTF-8 text, so any decoding and encoding on the way would alter
    // the name.
    std::filesystem::create_directory(name);
    ASSERT_EQ(chdir(name.c_str()), 0);
    EXPECT_EQ(platform::GetCurrentDir(), name);
}

TEST_F(FileSystemTest, RemovedCurrentDirIsPathNotFound)
{
    file_test::EnterRemovedDirectory(dir.path());
    try {
        const std::string cwd = platform::GetCurrentDir();
        // Reached only if nothing was thrown; the path is printed to show what came back instead.
        ADD_FAILURE() << "got " << cwd;
    } catch (const platform::EInOutError& e) {
        EXPECT_STREQ(e.what(), "Invalid filename");
        EXPECT_EQ(e.ErrorCode, 3);
    }
}

TEST_F(FileSystemTest, FileExistsOnlyForWhatIsNoDirectory)
{
    WriteBytes(dir / "file", "x");
    std::filesystem::create_directory(dir / "folder");
    // Link targets are relative to the directory holding the link, so these work whatever the
    // current directory is. The checks follow the link: its target decides, and a missing target
    // counts as no file.
    std::filesystem::create_symlink("file", dir / "to-file");
    std::filesystem::create_symlink("folder", dir / "to-folder");
    std::filesystem::create_symlink("nothing", dir / "dangling");

    EXPECT_TRUE(platform::FileExists(dir / "file"));
    EXPECT_TRUE(platform::FileExists(dir / "to-file"));
    EXPECT_FALSE(platform::FileExists(dir / "folder"));
    EXPECT_FALSE(platform::FileExists(dir / "to-folder"));
    EXPECT_FALSE(platform::FileExists(dir / "dangling"));
    EXPECT_FALSE(platform::FileExists(dir / "missing"));
    EXPECT_FALSE(platform::FileExists(dir / "missing/file"));
}

TEST_F(FileSystemTest, CreateEmptyFileMakesZeroBytesAndNeverTruncates)
{
    const std::string path = dir / "Options.ini";
    EXPECT_EQ(CreationOutcome(path), "created");
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    WriteBytes(path, "[Options]\r\n");
    // Any error will do here; what matters is that the second creation is refused and the existing
    // bytes survive.
    EXPECT_NE(CreationOutcome(path), "created");
    EXPECT_EQ(ReadBytes(path), "[Options]\r\n");
}

TEST_F(FileSystemTest, CreateEmptyFileFollowsADanglingLink)
{
    // An exclusive open (O_EXCL) would fail on the link itself. Creation has to go through it and
    // make the target.
    std::filesystem::create_symlink("real.ini", dir / "Options.ini");
    EXPECT_EQ(CreationOutcome(dir / "Options.ini"), "created");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "real.ini"));
}

TEST_F(FileSystemTest, CreationFaultsGiveTheRuntimeErrors)
{
    WriteBytes(dir / "plain", "x");
    std::filesystem::create_directory(dir / "Options.ini");
    struct Case {
        std::string path;
        const char* outcome;
    };
    // A missing parent, a plain file used as a parent and an empty path all count as a bad name,
    // code 3. A directory in the file's place counts as denied access, code 5.
    const Case cases[] = {
        {dir / "missing/Options.ini", "Invalid filename|3"},
        {dir / "plain/Options.ini", "Invalid filename|3"},
        {dir / "Options.ini", "File access denied|5"},
        {"", "Invalid filename|3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CreationOutcome(c.path), c.outcome);
    }
}

TEST_F(FileSystemTest, CreationInADirectoryWithoutWriteAccessIsAccessDenied)
{
    // The directory can be entered and listed but not written to. Root would ignore these bits,
    // hence the unprivileged run below.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const std::string path = dir / "Options.ini";
    EXPECT_EQ(file_test::RunUnprivileged([&] { return CreationOutcome(path); }), "File access denied|5");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileSystemTest, CreationWithNoDescriptorLeftIsTooManyOpenFiles)
{
    const std::string path = dir / "Options.ini";
    const std::string outcome = file_test::RunUnprivileged([&] {
        // The hard limit is kept when the soft one drops to 0, because an unprivileged process may
        // raise its soft limit again only up to the hard one.
        rlimit saved{};
        if (getrlimit(RLIMIT_NOFILE, &saved) != 0)
            return std::string("getrlimit failed");
        // Only the creation runs without descriptors: the sanitizers' checks
        // of the exception object need a pipe of their own.
        const rlimit none{0, saved.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &none) != 0)
            return std::string("setrlimit failed");
        try {
            platform::CreateEmptyFile(path);
            // Restored on both ways out, before the result string is built, so that the rest of
            // the run has descriptors again.
            setrlimit(RLIMIT_NOFILE, &saved);
            return std::string("created");
        } catch (const platform::EInOutError& e) {
            setrlimit(RLIMIT_NOFILE, &saved);
            return std::string(e.what()) + "|" + std::to_string(e.ErrorCode);
        }
    });
    EXPECT_EQ(outcome, "Too many open files|4");
}

// The causes no test above can bring about on demand.
TEST(InOutErrorFor, NamesTheRuntimeErrorOfEachCause)
{
    // Causes without a runtime error of their own keep the system's number, both in the text and
    // as the code. On Linux EIO is 5, the same code as denied access, so only the message tells
    // those two apart.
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
        const platform::EInOutError error = platform::InOutErrorFor(c.systemError);
        EXPECT_EQ(error.what(), c.message);
        EXPECT_EQ(error.ErrorCode, c.errorCode);
    }
}

}  // namespace
