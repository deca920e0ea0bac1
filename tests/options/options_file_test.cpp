/*
 * Checks the functions that form the path of the options file, create it, rewrite its values and
 * read them back, comparing whole files byte for byte. Creation and rewriting are kept apart:
 * creation leaves an existing file alone, while rewriting replaces the option values and keeps the
 * other lines. The failure cases limit the file size, take away write permission or put a
 * directory in the way, then check both the message and what is left on disk.
 */
#include "options/options_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "first_start_file.h"
#include "vocabulary/errors.h"

namespace {

using file_test::readBytes;
using file_test::writeBytes;

// "written", or the message of the write that failed.
std::string defaultsOutcome(const std::string& path)
{
    try {
        options::writeOptions(path, options::defaultOptions());
        return "written";
    } catch (const vocabulary::IniWriteError& e) {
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
    EXPECT_EQ(options::optionsPath(), path);
}

// Without a current directory there is nothing to put before the file name, and an empty prefix
// would form /Options.ini, a file in the root directory.
TEST_F(OptionsFileTest, RemovedCurrentDirectoryNeverGivesTheRootsFile)
{
    file_test::enterRemovedDirectory(dir.path());
    try {
        const std::string formed = options::optionsPath();
        ADD_FAILURE() << "formed " << formed;
    } catch (const vocabulary::FileError& e) {
        EXPECT_STREQ(e.what(), "Invalid filename");
    }
}

TEST_F(OptionsFileTest, FirstStartWritesExactlyTheSixDefaultLines)
{
    // The lines take 11 + 15 + 15 + 13 + 9 + 9 bytes, line ends included.
    EXPECT_EQ(kFirstStartFile.size(), 72u);
    const struct {
        const char* what;
        std::function<void()> create;
    } ways[] = {
        {"ensured", [&] { options::ensureDefaultOptionsFile(path); }},
        {"written", [&] { options::writeOptions(path, options::defaultOptions()); }},
        {"created", [&] { EXPECT_TRUE(options::createOptionsFile(path, options::defaultOptions())); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        // Two of the three ways leave an existing file alone, so the one made in the round before
        // has to go first. Removing a missing file, as in the first round, is no error.
        std::filesystem::remove(path);
        way.create();
        EXPECT_EQ(readBytes(path), kFirstStartFile);
        // Also shows that no temporary file stays behind.
        EXPECT_EQ(file_test::entriesOf(dir.path()), std::vector<std::string>{"Options.ini"});
    }
}

// Existence decides, not content: an empty file is kept too. createOptionsFile() reports this by
// returning false and not by an error.
TEST_F(OptionsFileTest, CreationLeavesAnExistingFileAlone)
{
    const std::string contents[] = {"", "[Options]\r\nscore=9\r\n"};
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        writeBytes(path, content);
        EXPECT_FALSE(options::createOptionsFile(path, options::defaultOptions()));
        EXPECT_EQ(readBytes(path), content);
        options::ensureDefaultOptionsFile(path);
        EXPECT_EQ(readBytes(path), content);
    }
}

// The file is made in one write, so a disk that takes only part of it leaves
// no file at all, and the next start tries again.
TEST_F(OptionsFileTest, CreationThatCannotWriteItAllLeavesNoFile)
{
    // One byte short of the whole file.
    const std::string outcome = file_test::runWithFileSizeLimit(kFirstStartFile.size() - 1, [&] {
        try {
            options::ensureDefaultOptionsFile(path);
            return std::string("created");
        } catch (const vocabulary::IniWriteError& e) {
            return std::string(e.what());
        }
    });
    EXPECT_EQ(outcome, "Unable to write to " + path);
    EXPECT_TRUE(file_test::entriesOf(dir.path()).empty());
}

// A directory standing where the file should go and a missing parent directory give different
// messages.
TEST_F(OptionsFileTest, CreationFailsWhereNoFileCanBeCreated)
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
            options::createOptionsFile(c.path, options::defaultOptions());
            ADD_FAILURE() << "created";
        } catch (const vocabulary::FileError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Keys already there get their value in place, so score stays ahead of name1. Missing keys are
// added at the end of their own section, before [Window], in key order.
TEST_F(OptionsFileTest, DefaultsReplaceTheFiveValuesAndKeepTheRest)
{
    writeBytes(path,
               "; kept\r\n"
               "[Options]\r\n"
               "score=9\r\n"
               "name1=Ann\r\n"
               "[Window]\r\n"
               "left=3\r\n");
    options::writeOptions(path, options::defaultOptions());
    EXPECT_EQ(readBytes(path),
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

// The texts stand for name1, name2, speedball, speed and score, in that order. A key with nothing
// after `=` counts as present, so speed is empty and not d4.
TEST_F(OptionsFileTest, ReadTakesEachOptionFromItsKeyOrItsDefault)
{
    writeBytes(path, "[Options]\r\nscore=9\r\nname2=Bob\r\nspeed=\r\n");
    const options::OptionTexts read = options::readOptions(path, {"d1", "d2", "d3", "d4", "d5"});
    EXPECT_EQ(read, (options::OptionTexts{"d1", "Bob", "d3", "", "9"}));
}

TEST_F(OptionsFileTest, DefaultsOnAReadOnlyFileFailAtTheFirstWrite)
{
    const std::string before = "[Options]\r\nname1=Ann\r\n";
    writeBytes(path, before);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Owning the file does not help against mode 0444, so the unprivileged write is refused.
    file_test::giveToUnprivilegedUser(path);
    file_test::giveToUnprivilegedUser(dir.path().string());

    const std::string outcome = file_test::runUnprivileged([&] { return defaultsOutcome(path); });
    EXPECT_EQ(outcome, "Unable to write to " + path);
    EXPECT_EQ(readBytes(path), before);
}

// The keys are written one at a time under a limit of 26 + 14 = 40 bytes. name2 takes 15 more and
// would need 41, so it fails by one byte; speedball takes 13 and would fit at 39.
TEST_F(OptionsFileTest, DefaultsStopAtTheWriteThatFails)
{
    writeBytes(path, "");
    // Room for the first line pair only. The third write alone would fit
    // again, so a write attempted after the failing one would show.
    const std::string firstWrite = "[Options]\r\nname1=Player1\r\n";
    const std::string outcome =
        file_test::runWithFileSizeLimit(firstWrite.size() + 14, [&] { return defaultsOutcome(path); });
    EXPECT_EQ(outcome, "Unable to write to " + path);
    // The failed write leaves the file as the last complete one made it, not cut short.
    EXPECT_EQ(readBytes(path), firstWrite);
    EXPECT_EQ(file_test::entriesOf(dir.path()), std::vector<std::string>{"Options.ini"});
}

}  // namespace
