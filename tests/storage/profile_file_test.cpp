/*
 * Runs storage::readProfileString, storage::writeProfileString and storage::IniFile against real
 * files in a temporary directory and compares the results byte for byte. Tables of file texts fix
 * the parsing and editing rules for UTF-8, Windows-1251 and UTF-16 content. The later tests fix
 * what a write does to the file itself: its mode, owner, links, inode, and what remains after a
 * failure. A failed write shows as false from writeProfileString and as vocabulary::IniWriteError
 * from IniFile::writeString. Some checks depend on who runs them, because root passes permission
 * checks that stop other users.
 */
#include "storage/profile_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "vocabulary/errors.h"

namespace {

using namespace std::string_literals;
using file_test::readBytes;
using file_test::statOf;
using file_test::writeBytes;

// Every test gets its own directory, and path only names a file in it. Nothing creates that file
// until the test does, and several tests rely on its being absent at the start.
class ProfileFileTest : public ::testing::Test {
protected:
    file_test::TempDir dir;
    // Built from dir, so it has to stay declared after it: members are initialised in declaration
    // order.
    const std::string path = dir / "Options.ini";

    // The names of everything in the directory, to see that no temporary
    // file was left behind.
    std::vector<std::string> entries() const { return file_test::entriesOf(dir.path()); }
};

struct ReadCase {
    const char* what;
    // A std::string and not a C string, because some contents hold NUL bytes that must reach the
    // file.
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
};

// Builds long values of multi-byte characters. The std::string constructor that takes a count
// repeats a single char, so it cannot do this for "Ж", which is two bytes in UTF-8.
std::string repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text.append(piece);
    return text;
}

TEST_F(ProfileFileTest, ReadsHandWrittenFilesByTheWindowsRules)
{
    using namespace std::string_literals;
    // Longer than the 2047 units a read returns at most. The unit depends on the encoding of the
    // file: a UTF-8 value is cut at 2047 bytes, so "x" and 1023 two-byte letters (1 + 2046) are
    // what remains, while a Windows-1251 value keeps 2047 characters, which come back as 4094
    // bytes of UTF-8.
    const std::string longValue(3000, 'v');
    // Names match without regard to letter case, the first matching section and key win, and a
    // section that is present but lacks the key is not continued by a later one of the same name.
    // An empty value is a found value, so it gives "" and not the default. A header counts only at
    // the start of a line, after blanks: "[a][Options]" opens section a. The literals with a NUL
    // need the s suffix to keep their full length, and "\0" stands apart from "7" because "\07"
    // would be one octal escape.
    const ReadCase cases[] = {
        {"the key's value", "[Options]\r\nname1=Ann\r\n", "Options", "name1", "Ann"},
        {"missing section", "[Other]\r\nname1=Ann\r\n", "Options", "name1", "default"},
        {"missing key", "[Options]\r\nname2=Bob\r\n", "Options", "name1", "default"},
        {"empty file", "", "Options", "name1", "default"},
        {"nothing after '='", "[Options]\r\nname1=\r\n", "Options", "name1", ""},
        {"only blanks after '='", "[Options]\r\nname1=  \t\r\n", "Options", "name1", ""},
        {"double quotes", "[Options]\r\nname1=\"Ann Lee\"\r\n", "Options", "name1", "Ann Lee"},
        {"single quotes", "[Options]\r\nname1='Ann'\r\n", "Options", "name1", "Ann"},
        {"unmatched quotes", "[Options]\r\nname1=\"Ann'\r\n", "Options", "name1", "\"Ann'"},
        {"one quote", "[Options]\r\nname1=\"\r\n", "Options", "name1", "\""},
        {"quotes inside", "[Options]\r\nname1=A \"B\" C\r\n", "Options", "name1", "A \"B\" C"},
        {"blanks around everything", "  [ Options ]  \r\n\t name1 \t=  Ann Lee \t\r\n", "Options", "name1", "Ann Lee"},
        {"letter case of names", "[OPTIONS]\r\nName1=Ann\r\n", "options", "NAME1", "Ann"},
        {"first duplicate key", "[Options]\r\nname1=Ann\r\nname1=Bob\r\n", "Options", "name1", "Ann"},
        {"first duplicate section", "[Options]\r\nname2=Bob\r\n[Options]\r\nname1=Ann\r\n", "Options", "name1",
         "default"},
        {"comment line", "[Options]\r\n;name1=Ann\r\nname1=Bob\r\n", "Options", "name1", "Bob"},
        {"line without '='", "[Options]\r\nname1\r\nname1=Bob\r\n", "Options", "name1", "Bob"},
        {"key before any section", "name1=Ann\r\n[Options]\r\n", "Options", "name1", "default"},
        {"'[' inside lines before the section", "x=[Options]\r\n[a][Options]\r\n[Options]\r\nname1=Ann\r\n", "Options",
         "name1", "Ann"},
        {"a line of '[' before the section", "x=" + std::string(4096, '[') + "\r\n[Options]\r\nname1=Ann\r\n",
         "Options", "name1", "Ann"},
        {"a header in the last line, no line end", "[Options]", "Options", "name1", "default"},
        {"key of the next section", "[Options]\r\n[Other]\r\nname1=Ann\r\n", "Options", "name1", "default"},
        {"'=' in the value", "[Options]\r\nname1=a=b\r\n", "Options", "name1", "a=b"},
        {"LF line ends", "[Options]\nname2=Bob\nname1=Ann\n", "Options", "name1", "Ann"},
        {"no line end at the end", "[Options]\r\nscore=7", "Options", "score", "7"},
        {"carriage return alone at the end", "[Options]\r\nscore=7\r", "Options", "score", "7"},
        {"carriage returns before the line feed", "[Options]\r\nscore=7\r\r\nspeed=2\r\n", "Options", "score", "7"},
        {"byte-order mark", "\xEF\xBB\xBF[Options]\r\nname1=Ann\r\n", "Options", "name1", "Ann"},
        {"text after the header", "[Options] ; game\r\nname1=Ann\r\n", "Options", "name1", "Ann"},
        {"UTF-8 name", "[Options]\r\nname1=Игорь\r\n", "Options", "name1", "Игорь"},
        {"Windows-1251 name", "[Options]\r\nname1=\xC8\xE3\xEE\xF0\xFC\r\n", "Options", "name1", "Игорь"},
        {"3000-byte value", "[Options]\r\nname1=" + longValue + "\r\n", "Options", "name1", longValue.substr(0, 2047)},
        {"long Windows-1251 value keeps 2047 characters", "[Options]\r\nname1=" + std::string(3000, '\xC0') + "\r\n",
         "Options", "name1", repeated("А", 2047)},
        {"a NUL byte ends the value", "[Options]\r\nscore=7\0 9\r\n"s, "Options", "score", "7"},
        {"a NUL byte first leaves it empty",
         "[Options]\r\nscore=\0"
         "7\r\n"s,
         "Options", "score", ""},
        {"long UTF-8 value cut to a whole character",
         std::string("[Options]\r\nname1=x").append(repeated("Ж", 1500)).append("\r\n"), "Options", "name1",
         std::string("x").append(repeated("Ж", 1023))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the content of the same file, so nothing carries over from the case
        // before.
        writeBytes(path, c.content);
        EXPECT_EQ(storage::readProfileString(path, c.section, c.key, "default"), c.expected);
    }
}

// Four things in turn stand at the path or in place of it: no file, no parent directory, a
// directory, and a FIFO. The caller's default must come back each time, with no exception.
TEST_F(ProfileFileTest, ReadOfWhatIsNoReadableFileGivesTheDefault)
{
    EXPECT_EQ(storage::readProfileString(path, "Options", "name1", "previous"), "previous");
    EXPECT_EQ(storage::readProfileString(dir / "gone/Options.ini", "Options", "name1", "previous"), "previous");
    std::filesystem::create_directory(path);
    EXPECT_EQ(storage::readProfileString(path, "Options", "name1", "previous"), "previous");
    // mkfifo fails with EEXIST while the directory still has the name.
    std::filesystem::remove(path);
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A read that opened it in the ordinary way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(storage::readProfileString(path, "Options", "name1", "previous"), "previous");
}

// There is no file here, so each read falls back to its default. Only spaces at the end are
// dropped: "Ann  " gives "Ann" and "  " gives "", but a tab at the end and a space in front stay.
TEST_F(ProfileFileTest, DefaultLosesItsTrailingSpacesOnly)
{
    const struct {
        const char* defaultValue;
        const char* read;
    } cases[] = {{"Ann  ", "Ann"}, {"  ", ""}, {" Ann", " Ann"}, {"Ann\t", "Ann\t"}, {"A n", "A n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultValue);
        EXPECT_EQ(storage::readProfileString(path, "Options", "name1", c.defaultValue), c.read);
    }
}

// before and after are the whole file, so a case also fails when a write disturbs bytes outside
// the line it is meant to change.
struct WriteCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    std::string value;
    std::string after;
};

TEST_F(ProfileFileTest, WriteChangesOnlyTheValueOrAddsALine)
{
    // Puts the wanted section in the middle, with a decoy name1 in front of it, a comment and a
    // blank line after its last key, and LF line ends further down. A new key must land right
    // after "NAME1 = Ann", before the comment, and not at the end of the section.
    const std::string mixed =
        "; options of the game\r\n"
        "[Other]\r\n"
        "name1=Elsewhere\r\n"
        "\r\n"
        "[Options]\r\n"
        "score=3\r\n"
        "NAME1 = Ann\r\n"
        "; players end here\r\n"
        "\r\n"
        "[Last]\n"
        "x=1\n";
    // A line the write adds ends in CRLF even in an LF file, while existing lines keep their ends.
    // A last line without a line feed is first closed with CRLF, also when it ends in a lone
    // carriage return, which gives "score=3\r\r\n". Line breaks and NULs in a value become one
    // space per character, so "a\r\n[x]" is stored as "a  [x]" with two spaces and cannot start a
    // new section.
    const WriteCase cases[] = {
        {"empty file", "", "Options", "name1", "Player1", "[Options]\r\nname1=Player1\r\n"},
        {"present key keeps its line, letter case and blanks", mixed, "Options", "name1", "Bob",
         "; options of the game\r\n[Other]\r\nname1=Elsewhere\r\n\r\n[Options]\r\nscore=3\r\nNAME1 = Bob\r\n"
         "; players end here\r\n\r\n[Last]\n"
         "x=1\n"},
        {"keys in another order keep it", "[Options]\r\nscore=3\r\nspeed=2\r\nname1=Ann\r\n", "Options", "speed", "9",
         "[Options]\r\nscore=3\r\nspeed=9\r\nname1=Ann\r\n"},
        {"missing key after the section's last key", mixed, "Options", "speed", "5",
         "; options of the game\r\n[Other]\r\nname1=Elsewhere\r\n\r\n[Options]\r\nscore=3\r\nNAME1 = Ann\r\n"
         "speed=5\r\n; players end here\r\n\r\n[Last]\n"
         "x=1\n"},
        {"missing key in an empty section", "[Options]\n[Last]\n", "Options", "score", "5",
         "[Options]\nscore=5\r\n[Last]\n"},
        {"missing key after a last line without line end", "[Options]\r\nscore=3", "Options", "speed", "5",
         "[Options]\r\nscore=3\r\nspeed=5\r\n"},
        {"missing key after a last line ending in a carriage return alone", "[Options]\r\nscore=3\r", "Options",
         "speed", "5", "[Options]\r\nscore=3\r\r\nspeed=5\r\n"},
        {"missing section at the end", "[Other]\r\nx=1\r\n", "Options", "name1", "Ann",
         "[Other]\r\nx=1\r\n[Options]\r\nname1=Ann\r\n"},
        {"missing section after a last line without line end", "[Other]\nx=1", "Options", "name1", "Ann",
         "[Other]\nx=1\r\n[Options]\r\nname1=Ann\r\n"},
        {"LF file keeps its LF line", "[Options]\nname1=Ann\nscore=3\n", "Options", "name1", "Bob",
         "[Options]\nname1=Bob\nscore=3\n"},
        {"only the first duplicate changes", "[Options]\r\nname1=A\r\nname1=B\r\n[options]\r\nname1=C\r\n", "Options",
         "name1", "Z", "[Options]\r\nname1=Z\r\nname1=B\r\n[options]\r\nname1=C\r\n"},
        {"byte-order mark stays", "\xEF\xBB\xBF[Options]\r\nname1=Ann\r\n", "Options", "name1", "Bob",
         "\xEF\xBB\xBF[Options]\r\nname1=Bob\r\n"},
        {"byte-order mark alone", "\xEF\xBB\xBF", "Options", "name1", "Bob", "\xEF\xBB\xBF[Options]\r\nname1=Bob\r\n"},
        {"empty value", "[Options]\r\nname1=Ann\r\n", "Options", "name1", "", "[Options]\r\nname1=\r\n"},
        {"line breaks in the value become spaces", "[Options]\r\nname1=Ann\r\n", "Options", "name1", "a\r\n[x]\nb\rc",
         "[Options]\r\nname1=a  [x] b c\r\n"},
        {"a NUL in the value becomes a space", "[Options]\r\nname1=Ann\r\n", "Options", "name1",
         std::string("Ann\0Lee", 7), "[Options]\r\nname1=Ann Lee\r\n"},
        {"Windows-1251 bytes elsewhere stay", "[Options]\r\nname1=\xC8\xE3\xEE\r\nscore=1\r\n", "Options", "score", "2",
         "[Options]\r\nname1=\xC8\xE3\xEE\r\nscore=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path, c.before);
        // ASSERT ends the whole test at the first failed write, so the later cases do not run
        // then.
        ASSERT_TRUE(storage::writeProfileString(path, c.section, c.key, c.value));
        EXPECT_EQ(readBytes(path), c.after);
    }
}

// A file saved as "Unicode" by a Windows editor: UTF-16 after its byte-order
// mark, in either order.
std::string utf16(const std::u16string& text, bool bigEndian)
{
    // The byte-order mark U+FEFF, spelled out in the order the units below will have.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        // Splits a unit into its two bytes: "Ж" is 0x0416, so high is 0x04 and low is 0x16,
        // written as 04 16 big-endian and 16 04 little-endian. Surrogates pass through as plain
        // units, paired or not, which lets the cases write malformed text.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_F(ProfileFileTest, ReadsUtf16FilesOfEitherOrder)
{
    // The limit for UTF-16 files is 2047 code units, counted before the conversion to UTF-8. 3000
    // one-unit letters are therefore cut to 2047, which is 4094 bytes in the result.
    const std::u16string longName(3000, u'Ж');
    // Each of these characters takes two units. 1023 of them fill 2046, and the next would end at
    // 2048, so the read stops one unit short of the limit instead of returning half a pair.
    std::u16string manyPairs;
    for (int i = 0; i < 1500; ++i)
        manyPairs += u"\U0001F3BE";
    // Results are always UTF-8, whatever the file holds. A surrogate without its partner has no
    // UTF-8 form and reads as U+FFFD. Its literal is split before the "b", which the hexadecimal
    // escape would otherwise take as one more digit.
    const struct {
        const char* what;
        std::u16string text;
        const char* key;
        std::string expected;
    } cases[] = {
        {"Cyrillic names", u"[Options]\r\nname1=Игорь\r\nname2=Пётр\r\n", "name2", "Пётр"},
        {"LF line ends and blanks", u"[ Options ]\n  name1 = 'Ann Lee' \n", "name1", "Ann Lee"},
        {"a missing key", u"[Options]\r\nname2=Bob\r\n", "name1", "default"},
        {"a value ends at a NUL", u"[Options]\r\nname1=Ann\0Lee\r\n"s, "name1", "Ann"},
        {"a surrogate pair", u"[Options]\r\nname1=\U0001F3BE!\r\n", "name1", "\U0001F3BE!"},
        {"a surrogate without its partner",
         u"[Options]\r\nname1=a\xD800"
         u"b\r\n"s,
         "name1", "a\uFFFDb"},
        {"2047 code units of a long value", u"[Options]\r\nname1=" + longName + u"\r\n", "name1", repeated("Ж", 2047)},
        {"a pair that would pass 2047 units stays out", u"[Options]\r\nname1=" + manyPairs + u"\r\n", "name1",
         repeated("\U0001F3BE", 1023)},
    };
    for (const bool bigEndian : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (bigEndian ? ", big-endian" : ", little-endian"));
            writeBytes(path, utf16(c.text, bigEndian));
            EXPECT_EQ(storage::readProfileString(path, "Options", c.key, "default"), c.expected);
        }
    }
}

TEST_F(ProfileFileTest, WritesUtf16FilesBackAsUtf16)
{
    // Values are passed as UTF-8 and must be stored in the byte order of the file, with its mark
    // kept. The lone surrogate in the comment line has to survive unchanged: a write that turned
    // the whole text into UTF-8 and back with replacement characters would lose it.
    const struct {
        const char* what;
        std::u16string before;
        const char* key;
        const char* value;
        std::u16string after;
    } cases[] = {
        {"a value replaced", u"[Options]\r\nname1=Ann\r\nname2=Bob\r\n", "name1", "Игорь",
         u"[Options]\r\nname1=Игорь\r\nname2=Bob\r\n"},
        {"LF line ends stay", u"[Options]\nname1=Ann\nscore=3\n", "score", "10", u"[Options]\nname1=Ann\nscore=10\n"},
        {"a missing key added", u"[Options]\r\nname1=Ann\r\n", "speed", "5", u"[Options]\r\nname1=Ann\r\nspeed=5\r\n"},
        {"the mark alone", u"", "name1", "\U0001F3BE", u"[Options]\r\nname1=\U0001F3BE\r\n"},
        {"a surrogate without its partner elsewhere stays", u"; a\xDC00\r\n[Options]\r\nname1=Ann\r\n"s, "name1", "Bo",
         u"; a\xDC00\r\n[Options]\r\nname1=Bo\r\n"s},
    };
    for (const bool bigEndian : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (bigEndian ? ", big-endian" : ", little-endian"));
            writeBytes(path, utf16(c.before, bigEndian));
            ASSERT_TRUE(storage::writeProfileString(path, "Options", c.key, c.value));
            EXPECT_EQ(readBytes(path), utf16(c.after, bigEndian));
        }
    }
}

TEST_F(ProfileFileTest, WrittenValuesReadBack)
{
    const char* const values[] = {"Игорь", "", "a=b", "10", "Ann Lee"};
    // One object serves all the writes, and each value is read back by path while the object is
    // still alive. A write held back until the destructor would fail here. The empty value must
    // read as "" and not as the default.
    storage::IniFile ini(path);
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ini.writeString("Options", "name1", value);
        EXPECT_EQ(storage::readProfileString(path, "Options", "name1", "default"), value);
    }
}

TEST_F(ProfileFileTest, OpeningTheObjectTouchesNoFile)
{
    {
        // The inner scope ends the object's life before the check, so neither its constructor nor
        // its destructor may create the file.
        storage::IniFile ini(path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ProfileFileTest, WriteCreatesAMissingFileWithTheUsualMode)
{
    // The mode of a new file depends on the umask of the process, so it is pinned for the write:
    // 0666 without the bits of 022 is 0644. The earlier mask is put back for the tests that
    // follow.
    const mode_t mask = umask(022);
    storage::IniFile(path).writeString("Options", "speed", "5");
    umask(mask);
    EXPECT_EQ(readBytes(path), "[Options]\r\nspeed=5\r\n");
    // st_mode also carries the file type, and 07777 leaves only the permission and special bits.
    EXPECT_EQ(statOf(path).st_mode & 07777, 0644u);
}

TEST_F(ProfileFileTest, WriteKeepsTheModeAndLeavesNoTemporaryFile)
{
    writeBytes(path, "[Options]\r\nscore=3\r\n");
    // Not the 0644 a new file gets under the common umask of 022, so a replacement that failed to
    // copy the old mode would show.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    storage::IniFile(path).writeString("Options", "score", "4");
    EXPECT_EQ(readBytes(path), "[Options]\r\nscore=4\r\n");
    EXPECT_EQ(statOf(path).st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"Options.ini"});
}

TEST_F(ProfileFileTest, ReadOnlyFileFailsAndStaysUntouched)
{
    const std::string before = "[Options]\r\nname1=Ann\r\n";
    writeBytes(path, before);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The user owns the directory too and could create and rename files in it. The refusal must
    // therefore come from the mode of the file, 0444.
    file_test::giveToUnprivilegedUser(dir.path().string());
    file_test::giveToUnprivilegedUser(path);

    // The outcome travels back as one string that joins the value read and the error text, and the
    // checks are made on it outside the unprivileged call.
    const std::string outcome = file_test::runUnprivileged([&] {
        storage::IniFile ini(path);
        const std::string read = storage::readProfileString(path, "Options", "name1", "default");
        try {
            ini.writeString("Options", "name1", "Bob");
            return read + "|written";
        } catch (const vocabulary::IniWriteError& e) {
            return read + "|" + e.what();
        }
    });
    EXPECT_EQ(outcome, "Ann|Unable to write to " + path);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"Options.ini"});
}

// The read-only attribute of a Windows file refuses every user: a file
// without write bits is not written, even by root, who could open it.
TEST_F(ProfileFileTest, FileWithoutWriteBitsIsReadOnlyForEveryone)
{
    // A write bit for any class makes the file writable. 0460 gives one only to the group, yet the
    // write must succeed, while 0400 and 0000 have none and must be refused.
    const struct {
        mode_t mode;
        bool written;
    } cases[] = {{0444, false}, {0400, false}, {0000, false}, {0200, true}, {0604, true}, {0460, true}};
    const std::string before = "[Options]\r\nname1=Ann\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << c.mode);
        writeBytes(path, before);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const bool ownerMayWrite = (c.mode & 0200) != 0;
        if (!ownerMayWrite || file_test::runningAsRoot()) {
            EXPECT_EQ(storage::writeProfileString(path, "Options", "name1", "Bob"), c.written);
            EXPECT_EQ(readBytes(path), c.written ? "[Options]\r\nname1=Bob\r\n" : before);
            EXPECT_EQ(statOf(path).st_mode & 07777, c.mode);
            EXPECT_EQ(entries(), std::vector<std::string>{"Options.ini"});
        }
        // Gives the owner write access again, without which writeBytes could not refill the file
        // in the next round unless run by root.
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    }
}

TEST_F(ProfileFileTest, WritableFileInAReadOnlyDirectoryIsRewrittenInPlace)
{
    writeBytes(path, "[Options]\r\nname1=Ann\r\nscore=3\r\n");
    file_test::giveToUnprivilegedUser(path);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    // With no write permission on the directory, an unprivileged user cannot create a copy beside
    // the file or rename one over it. Only writing into the existing file is left, and the
    // unchanged inode below proves that this happened.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const ino_t inode = statOf(path).st_ino;

    const std::string outcome = file_test::runUnprivileged([&] {
        storage::IniFile ini(path);
        // The three writes cover the ways the length can go in place: the same ("Ann" to "Bob"),
        // one byte longer ("3" to "10"), and a whole new line.
        ini.writeString("Options", "name1", "Bob");
        ini.writeString("Options", "score", "10");
        ini.writeString("Options", "speed", "1");
        return std::string("written");
    });
    EXPECT_EQ(outcome, "written");
    EXPECT_EQ(readBytes(path), "[Options]\r\nname1=Bob\r\nscore=10\r\nspeed=1\r\n");
    EXPECT_EQ(statOf(path).st_ino, inode);

    // A shorter content must not leave the old tail behind.
    const std::string shorterOutcome = file_test::runUnprivileged([&] {
        storage::IniFile(path).writeString("Options", "name1", "");
        return std::string("written");
    });
    EXPECT_EQ(shorterOutcome, "written");
    EXPECT_EQ(readBytes(path), "[Options]\r\nname1=\r\nscore=10\r\nspeed=1\r\n");
}

TEST_F(ProfileFileTest, HardLinkedFileStaysOneFile)
{
    const std::string other = dir / "backup.ini";
    writeBytes(path, "[Options]\r\nscore=3\r\n");
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);

    // Renaming a new copy over path would leave backup.ini with the old text on the old inode. The
    // content, the shared inode and the link count of 2 together rule that out.
    storage::IniFile(path).writeString("Options", "score", "9");

    EXPECT_EQ(readBytes(other), "[Options]\r\nscore=9\r\n");
    EXPECT_EQ(statOf(path).st_ino, statOf(other).st_ino);
    EXPECT_EQ(statOf(path).st_nlink, 2u);
}

TEST_F(ProfileFileTest, SymbolicLinkUpdatesItsTargetAndStaysALink)
{
    std::filesystem::create_directory(dir.path() / "real");
    const std::string target = dir / "real/game.ini";
    writeBytes(target, "[Options]\r\nscore=3\r\n");
    // A relative target is resolved from the directory of the link, not from the working directory
    // of the process. A rename onto path itself would replace the link with a regular file.
    std::filesystem::create_symlink("real/game.ini", path);

    storage::IniFile(path).writeString("Options", "score", "8");

    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readBytes(target), "[Options]\r\nscore=8\r\n");
    EXPECT_EQ(storage::readProfileString(path, "Options", "score", ""), "8");
}

TEST_F(ProfileFileTest, DanglingSymbolicLinkCreatesItsTarget)
{
    // The target does not exist yet. The write has to follow the link and create game.ini, not put
    // a file in place of the link.
    std::filesystem::create_symlink("game.ini", path);
    storage::IniFile(path).writeString("Options", "score", "8");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readBytes(dir / "game.ini"), "[Options]\r\nscore=8\r\n");
}

TEST_F(ProfileFileTest, FileOfAnotherUserKeepsItsOwner)
{
    if (!file_test::runningAsRoot())
        GTEST_SKIP() << "only root can write a file of another user";
    writeBytes(path, "[Options]\r\nscore=3\r\n");
    // A copy made by root would belong to root. With mode 0600 the real owner would then lose all
    // access to the file, so the owner and group must be carried over as well as the mode.
    file_test::giveToUnprivilegedUser(path);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);

    storage::IniFile(path).writeString("Options", "score", "6");

    EXPECT_EQ(readBytes(path), "[Options]\r\nscore=6\r\n");
    EXPECT_EQ(statOf(path).st_uid, file_test::kUnprivilegedId);
    EXPECT_EQ(statOf(path).st_gid, file_test::kUnprivilegedId);
    EXPECT_EQ(statOf(path).st_mode & 07777, 0600u);
}

// A file that may not grow (a full disk on a file system that cannot reserve
// space, a quota, a size limit) fails midway through the new content.
TEST_F(ProfileFileTest, WriteStoppedMidwayLeavesTheOldContentWhole)
{
    const std::string before = "[Options]\r\nname1=Ann\r\nname2=Bob\r\n";
    const std::string backup = dir / "backup.ini";
    const struct {
        const char* what;
        bool hardLinked;
        std::vector<std::string> entries;
    } cases[] = {
        {"replaced by a new file", false, {"Options.ini"}},
        {"rewritten in place", true, {"Options.ini", "backup.ini"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the rest because link() fails when the name exists, and because path must
        // have a single link again in a case that is not hard-linked.
        std::filesystem::remove(backup);
        writeBytes(path, before);
        if (c.hardLinked) {
            ASSERT_EQ(link(path.c_str(), backup.c_str()), 0);
        }

        // The old text is 33 bytes and "Annabel" makes it 37, so the new content cannot be
        // completed under a limit of 33. This must hold for both ways of writing: the copy has to
        // be removed again, and the file rewritten in place has to keep its old bytes.
        const std::string outcome = file_test::runWithFileSizeLimit(before.size(), [&] {
            return std::string(storage::writeProfileString(path, "Options", "name1", "Annabel") ? "written" : "failed");
        });

        EXPECT_EQ(outcome, "failed");
        EXPECT_EQ(readBytes(path), before);
        EXPECT_EQ(entries(), c.entries);
        // One link for each name listed: 1 for the replaced file, 2 for the hard-linked one.
        EXPECT_EQ(statOf(path).st_nlink, c.entries.size());
    }
}

TEST_F(ProfileFileTest, ReadsAndWritesLeaveNoDescriptorOpen)
{
    // Counts the entries of /proc/self/fd, the open descriptors of the process on Linux. The
    // iterator's own descriptor is among them, but it is so in both counts and cancels out.
    const auto openDescriptors = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    const std::string linked = dir / "linked.ini";
    writeBytes(linked, "[Options]\r\nscore=3\r\n");
    // The second link is what makes the later write to linked.ini an in-place rewrite.
    ASSERT_EQ(link(linked.c_str(), (dir / "backup.ini").c_str()), 0);
    std::filesystem::create_directory(dir / "folder.ini");
    // Taken after the setup, so that only the calls below can change the number.
    const auto before = openDescriptors();

    // No file, a new file, a replaced one, a read, an in-place rewrite, and a
    // write and a read that fail on a directory.
    storage::readProfileString(path, "Options", "score", "");
    storage::writeProfileString(path, "Options", "score", "1");
    storage::writeProfileString(path, "Options", "score", "2");
    storage::readProfileString(path, "Options", "score", "");
    storage::writeProfileString(linked, "Options", "score", "4");
    storage::writeProfileString(dir / "folder.ini", "Options", "score", "5");
    storage::readProfileString(dir / "folder.ini", "Options", "score", "");

    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(readBytes(path), "[Options]\r\nscore=2\r\n");
    EXPECT_EQ(readBytes(linked), "[Options]\r\nscore=4\r\n");
}

TEST_F(ProfileFileTest, WriteWhereNoFileCanBeFailsWithThePath)
{
    std::filesystem::create_directory(path);
    const std::string missingDir = dir / "gone/Options.ini";
    // The first path is a directory, the second lies in a directory that does not exist. In both
    // cases the message must name the path as the caller gave it.
    for (const std::string& where : {path, missingDir}) {
        SCOPED_TRACE(where);
        storage::IniFile ini(where);
        try {
            ini.writeString("Options", "name1", "Ann");
            // Reached only if writeString returns without throwing, which is a failure here.
            ADD_FAILURE() << "written";
        } catch (const vocabulary::IniWriteError& e) {
            EXPECT_EQ(e.what(), "Unable to write to " + where);
        }
    }
    // The failed writes may leave nothing behind: no temporary file inside the directory, and no
    // parent directory created on the way.
    EXPECT_TRUE(std::filesystem::is_empty(path));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

}  // namespace
