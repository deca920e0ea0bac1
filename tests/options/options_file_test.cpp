#include "options/options_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "file_test_support.h"
#include "first_start_file.h"
#include "platform/errors.h"

namespace {

using file_test::ReadBytes;
using file_test::WriteBytes;

// "written", or the message of the write that failed.
std::string DefaultsOutcome(const std::string& path)
{
    try {
        options::WriteDefaultOptions(path);
        return "written";
    } catch (const platform::EIniFileException& e) {
        return e.what();
    }
}

class OptionsFileTest : public ::testing::Test {
protected:
    file_test::TempDir dir;
    file_test::CurrentDirGuard cwdGuard;
    const std::string path = dir / "Options.ini";
};

TEST_F(OptionsFileTest, PathIsTheCurrentDirectoryPlusTheFileName)
{
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(options::FormOptionsPath(), path);
}

TEST_F(OptionsFileTest, RemovedCurrentDirectoryNeverGivesTheRootsFile)
{
    file_test::EnterRemovedDirectory(dir.path());
    try {
        const std::string formed = options::FormOptionsPath();
        ADD_FAILURE() << "formed " << formed;
    } catch (const platform::EInOutError& e) {
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
}

TEST_F(OptionsFileTest, FirstStartWritesExactlyTheSixDefaultLines)
{
    ASSERT_TRUE(options::EnsureOptionsFile(path));
    EXPECT_EQ(ReadBytes(path), "");
    options::WriteDefaultOptions(path);
    EXPECT_EQ(ReadBytes(path), kFirstStartFile);
    EXPECT_EQ(kFirstStartFile.size(), 72u);
}

TEST_F(OptionsFileTest, EnsureLeavesAnExistingFileAlone)
{
    const std::string contents[] = {"", "[Options]\r\nscore=9\r\n"};
    for (const std::string& content : contents) {
        WriteBytes(path, content);
        EXPECT_FALSE(options::EnsureOptionsFile(path));
        EXPECT_EQ(ReadBytes(path), content);
    }
}

TEST_F(OptionsFileTest, EnsureFailsWhereNoFileCanBeCreated)
{
    std::filesystem::create_directory(path);
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {path, "File access denied"},
        {dir / "gone/Options.ini", "Invalid filename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            options::EnsureOptionsFile(c.path);
            ADD_FAILURE() << "created";
        } catch (const platform::EInOutError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(OptionsFileTest, DefaultsReplaceTheFiveValuesAndKeepTheRest)
{
    WriteBytes(path,
               "; kept\r\n"
               "[Options]\r\n"
               "score=9\r\n"
               "name1=Ann\r\n"
               "[Window]\r\n"
               "left=3\r\n");
    options::WriteDefaultOptions(path);
    EXPECT_EQ(ReadBytes(path),
              "; kept\r\n"
              "[Options]\r\n"
              "score=5\r\n"
              "name1=Player1\r\n"
              "name2=Player2\r\n"
              "speedball=5\r\n"
              "speed=5\r\n"
              "[Window]\r\n"
              "left=3\r\n");
}

TEST_F(OptionsFileTest, DefaultsOnAReadOnlyFileFailAtTheFirstWrite)
{
    const std::string before = "[Options]\r\nname1=Ann\r\n";
    WriteBytes(path, before);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    file_test::GiveToUnprivilegedUser(path);
    file_test::GiveToUnprivilegedUser(dir.path().string());

    const std::string outcome = file_test::RunUnprivileged([&] {
        return DefaultsOutcome(path);
    });
    EXPECT_EQ(outcome, "Unable to write to " + path);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(OptionsFileTest, DefaultsStopAtTheWriteThatFails)
{
    ASSERT_TRUE(options::EnsureOptionsFile(path));
    // Room for the first line pair only. The third write alone would fit
    // again, so a write attempted after the failing one would show.
    const std::string firstWrite = "[Options]\r\nname1=Player1\r\n";
    const std::string outcome = file_test::RunWithFileSizeLimit(firstWrite.size() + 14, [&] {
        return DefaultsOutcome(path);
    });
    EXPECT_EQ(outcome, "Unable to write to " + path);
    EXPECT_EQ(ReadBytes(path), firstWrite);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
