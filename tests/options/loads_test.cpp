/*
 * Checks how the texts of the options file reach a match by three ways: the load at start-up, the
 * load after a settings change and the return to the defaults. The tests work on real files in a
 * temporary directory, which is made the current one because start-up forms the path from there.
 * They compare the match's state, the file's bytes and the error message. Start-up leaves play
 * stopped; the other two restart the match when they succeed and leave its points and places alone
 * when they fail.
 */
#include "options/loads.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "file_test_support.h"
#include "first_start_file.h"
#include "match/match.h"
#include "positions.h"
#include "vocabulary/errors.h"

namespace {

using file_test::readBytes;
using file_test::writeBytes;

// Gathers the numbers a load sets, so that one comparison shows them all. They are int because a
// stream would print an int8_t as a character.
struct Numbers {
    int ballDx;
    int ballDy;
    int paddleStep;
    int targetScore;
    bool operator==(const Numbers&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Numbers& n)
{
    return out << "{ballDx " << n.ballDx << ", ballDy " << n.ballDy << ", paddleStep " << n.paddleStep
               << ", targetScore " << n.targetScore << "}";
}

Numbers numbersOf(const match::MatchState& state)
{
    return {state.ballVelocity.dx, state.ballVelocity.dy, state.paddleStep, state.targetScore};
}

// The message of the error the load raised, or "" when it ran through.
std::string failureOf(const std::function<void()>& load)
{
    // Other kinds of exception are not turned into text; they leave this function and fail the
    // test.
    try {
        load();
        return "";
    } catch (const vocabulary::Exception& e) {
        return e.what();
    }
}

// Ann and Bob differ from the default names, so a test can tell a loaded file from the defaults.
// The numbers go in as given, which lets a row use empty or invalid text.
std::string optionsText(const std::string& speedBall, const std::string& speed, const std::string& score)
{
    return "[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=" + speedBall + "\r\nspeed=" + speed + "\r\nscore=" + score
        + "\r\n";
}

// The main window's smallest outer size, which a restart lays the serve out on.
constexpr match::Size kOuterSize{750, 500};

// A match as the main window creates it: nothing loaded yet, play stopped.
match::MatchState createdMatch()
{
    match::MatchState state;
    state.outerSize = kOuterSize;
    return state;
}

// `path` is built from `dir` and `options` from `match`, so the order of the members has to stay.
class LoadsTest : public ::testing::Test {
protected:
    file_test::TempDir dir;
    file_test::CurrentDirGuard cwdGuard;
    const std::string path = dir / "Options.ini";
    match::Match match{createdMatch()};
    // Acts on the `match` member, so a test may assign a new match to it and go on using this
    // object.
    options::MatchOptions options{match};

    // If this assertion fails, GoogleTest skips the test body, so no options file is written to
    // the directory the run was started from.
    void SetUp() override { ASSERT_EQ(chdir(dir.path().c_str()), 0); }

    const match::MatchState& state() const { return match.state(); }

    // A match under way: points scored, the ball and paddles away from the
    // serve layout.
    void midMatch(bool running)
    {
        // Starts from the present state, so the names, speeds and target of an earlier load stay
        // and can be checked after the next one.
        match::MatchState underWay = state();
        underWay.score1 = 3;
        underWay.score2 = 4;
        place(underWay.ball, {400, 300});
        underWay.paddle1.top = 200;
        underWay.paddle2.top = 250;
        underWay.running = running;
        match = match::Match(underWay);
    }

    // Compares with the values midMatch() sets, so the two have to be changed together.
    bool matchUntouched(bool running) const
    {
        return state().running == running && state().score1 == 3 && state().score2 == 4
            && posOf(state().ball) == Pos{400, 300} && state().paddle1.top == 200 && state().paddle2.top == 250;
    }

    // Expects the serve layout on 750 by 500, with paddle 2 at 750 - 45 = 705, and play running
    // even if it was stopped before the load.
    bool restarted() const
    {
        return state().running && state().score1 == 0 && state().score2 == 0 && posOf(state().paddle1) == Pos{0, 5}
        && posOf(state().paddle2) == Pos{kOuterSize.width - 45, 5} && posOf(state().ball) == Pos{100, 125};
    }
};

TEST_F(LoadsTest, FirstStartWritesTheDefaultsAndLoadsThem)
{
    options.loadAtStartup();

    EXPECT_EQ(options.path(), path);
    EXPECT_EQ(readBytes(path), kFirstStartFile);
    EXPECT_EQ(state().name1, "Player1");
    EXPECT_EQ(state().name2, "Player2");
    // The ball speed goes into both directions, and the speed of 5 becomes a paddle step of 5 + 35
    // = 40.
    EXPECT_EQ(numbersOf(state()), (Numbers{5, 5, 40, 5}));
    EXPECT_FALSE(state().running);
    EXPECT_EQ(state().score1, 0);
    // Not the serve place {100, 125}, because start-up takes the values over without a restart.
    EXPECT_EQ(posOf(state().ball), (Pos{352, 184}));
}

// An empty file counts as present, so no defaults are written. The missing ball speed then reads
// as empty text, which cannot be converted.
TEST_F(LoadsTest, StartupOnAnEmptyFileWritesNothingAndFailsOnTheEmptyText)
{
    writeBytes(path, "");
    EXPECT_EQ(failureOf([&] { options.loadAtStartup(); }), "'' is not a valid integer value");
    EXPECT_EQ(readBytes(path), "");
    EXPECT_EQ(numbersOf(state()), (Numbers{0, 0, 0, 0}));
    EXPECT_EQ(state().name1, "");
}

// Names need no conversion, so a missing one is no error, unlike a missing number.
TEST_F(LoadsTest, StartupWithoutNameKeysLoadsEmptyNames)
{
    writeBytes(path, "[Options]\r\nspeedball=5\r\nspeed=5\r\nscore=5\r\n");
    EXPECT_EQ(failureOf([&] { options.loadAtStartup(); }), "");
    EXPECT_EQ(state().name1, "");
    EXPECT_EQ(state().name2, "");
}

// The number is first cut to a signed byte: 263 is 256 + 7 and plays as 7, -250 + 256 gives 6, and
// 128 becomes -128. A result outside 1 to 10 is then replaced by 5, so 256, cut to 0, plays as 5.
// `$` marks hexadecimal, and $107 is 263.
TEST_F(LoadsTest, NumbersAreNarrowedToTheirLowByteBeforeTheRangeTest)
{
    struct Row {
        const char* text;
        int played;
    };
    const Row rows[] = {
        {"7", 7},   {"0", 5},   {"-3", 5},   {"11", 5}, {"128", 5}, {"256", 5},
        {"263", 7}, {"265", 9}, {"-250", 6}, {"1", 1},  {"10", 10}, {"$107", 7},
    };
    struct Load {
        const char* name;
        void (options::MatchOptions::*run)();
    };
    const Load loads[] = {{"start-up", &options::MatchOptions::loadAtStartup},
                          {"settings", &options::MatchOptions::loadAfterSettings}};
    // The Settings load reads the file whose path the start-up load formed.
    options.loadAtStartup();
    for (const auto& load : loads) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(load.name) + " load of " + row.text);
            writeBytes(path, optionsText(row.text, row.text, row.text));
            // A new match for each row, so a value left by the row before cannot pass for a loaded
            // one.
            match = match::Match(createdMatch());
            ASSERT_EQ(failureOf([&] { (options.*load.run)(); }), "");
            EXPECT_EQ(numbersOf(state()), (Numbers{row.played, row.played, row.played + 35, row.played}));
        }
    }
}

// Names and number texts are all stored before the first conversion; then ball speed, speed and
// score are converted in that order. In the last row 128 has become -128 and the step is a bare
// 11, because the second ball component, the added 35 and the range test wait until all three are
// converted.
TEST_F(LoadsTest, FailedStartupKeepsWhatWasConvertedBeforeTheBadText)
{
    struct Row {
        const char* speedBall;
        const char* speed;
        const char* score;
        const char* message;
        Numbers after;
    };
    // 128 and 11 are out of range: seeing them shows that no range test ran.
    const Row rows[] = {
        {"abc", "7", "7", "'abc' is not a valid integer value", {0, 0, 0, 0}},
        {"", "7", "7", "'' is not a valid integer value", {0, 0, 0, 0}},
        {"128", "abc", "7", "'abc' is not a valid integer value", {-128, 0, 0, 0}},
        {"128", "11", "1e3", "'1e3' is not a valid integer value", {-128, 0, 11, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        writeBytes(path, optionsText(row.speedBall, row.speed, row.score));
        match = match::Match(createdMatch());
        EXPECT_EQ(failureOf([&] { options.loadAtStartup(); }), row.message);
        EXPECT_EQ(numbersOf(state()), row.after);
        EXPECT_EQ(state().name1, "Ann");
        EXPECT_EQ(state().name2, "Bob");
        EXPECT_EQ(state().lastRead, (match::LastRead{row.speedBall, row.speed, row.score}));
        EXPECT_FALSE(state().running);
    }
}

TEST_F(LoadsTest, StartupThatCannotMakeTheFileReadsNothing)
{
    using Load = std::function<std::string()>;
    const std::string locked = dir / "locked";
    std::filesystem::create_directory(locked);
    // Without the write bit no file can be created here, but root is not held back by modes, so
    // this row runs unprivileged.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    struct Row {
        const char* what;
        std::function<std::string(const Load&)> runFaulty;
        std::string message;
    };
    const Row rows[] = {
        {"folder removed",
         [&](const Load& load) {
             return file_test::runInChild([&] {
                 file_test::enterRemovedDirectory(dir.path());
                 return load();
             });
         },
         "Invalid filename"},
        {"folder without write access",
         [&](const Load& load) {
             return file_test::runUnprivileged(
                 [&] { return chdir(locked.c_str()) == 0 ? load() : std::string("cannot enter ") + locked; });
         },
         "File access denied"},
        // The defaults go in with one write, so none of them is no file at all.
        {"no room for the defaults", [](const Load& load) { return file_test::runWithFileSizeLimit(0, load); },
         "Unable to write to " + path},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The state is judged inside the callable and the verdict returned as text, because a
        // change made in another process would not show in this fixture.
        const std::string outcome = row.runFaulty([this] {
            const std::string failure = failureOf([&] { options.loadAtStartup(); });
            const bool nothingRead = numbersOf(state()) == Numbers{0, 0, 0, 0} && state().name1.empty()
                && state().lastRead.ballSpeed.empty();
            return failure + (nothingRead ? "|nothing read" : "|read");
        });
        EXPECT_EQ(outcome, row.message + "|nothing read");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The unprivileged row works in this directory, so the check on `path` would not notice a file
    // left here.
    EXPECT_TRUE(std::filesystem::is_empty(locked));
}

// The defaults replace the option lines and the [Window] section stays. The paddle step is 30
// here, whereas loading the same speed=5 gives 40.
TEST_F(LoadsTest, DefaultsRestoreTheFileAndRestartTheMatch)
{
    writeBytes(path,
               "[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=9\r\nspeed=2\r\nscore=3\r\n"
               "[Window]\r\nleft=3\r\n");
    options.loadAtStartup();
    midMatch(false);

    EXPECT_EQ(failureOf([&] { options.restoreDefaults(); }), "");

    EXPECT_EQ(readBytes(path), std::string(kFirstStartFile) + "[Window]\r\nleft=3\r\n");
    EXPECT_EQ(state().name1, "Player1");
    EXPECT_EQ(state().name2, "Player2");
    EXPECT_EQ(numbersOf(state()), (Numbers{5, 5, 30, 5}));
    EXPECT_TRUE(restarted());
}

// The path formed at start-up is used again, and the file is made anew.
TEST_F(LoadsTest, DefaultsRecreateAFileThatWasRemoved)
{
    options.loadAtStartup();
    std::filesystem::remove(path);
    EXPECT_EQ(failureOf([&] { options.restoreDefaults(); }), "");
    EXPECT_EQ(readBytes(path), kFirstStartFile);
}

// The write comes before any change to the match, so its failure leaves the loaded 9, 9, 2 + 35 =
// 37 and 3 in place and play running.
TEST_F(LoadsTest, DefaultsOnAReadOnlyFileOnlyReportTheWrite)
{
    const std::string handEdited = optionsText("9", "2", "3");
    writeBytes(path, handEdited);
    options.loadAtStartup();
    midMatch(true);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The unprivileged user gets both the file and its directory, so that the read-only mode is
    // what stops the write.
    file_test::giveToUnprivilegedUser(path);
    file_test::giveToUnprivilegedUser(dir.path().string());

    const std::string outcome = file_test::runUnprivileged([&] {
        const std::string failure = failureOf([&] { options.restoreDefaults(); });
        const bool untouched =
            matchUntouched(true) && numbersOf(state()) == Numbers{9, 9, 37, 3} && state().name1 == "Ann";
        return failure + (untouched ? "|untouched" : "|changed");
    });
    EXPECT_EQ(outcome, "Unable to write to " + path + "|untouched");
    EXPECT_EQ(readBytes(path), handEdited);
}

TEST_F(LoadsTest, DefaultsWhereNoFileCanBeCreatedDoNothingElse)
{
    // The folder the game started in is removed while it runs; the path
    // formed at start-up still names a file in it.
    const std::string folder = dir / "gone";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    options.loadAtStartup();
    std::filesystem::remove_all(folder);
    midMatch(true);

    EXPECT_EQ(failureOf([&] { options.restoreDefaults(); }), "Invalid filename");
    EXPECT_TRUE(matchUntouched(true));
    // A step of 40 and not 30 shows that no default was applied.
    EXPECT_EQ(numbersOf(state()), (Numbers{5, 5, 40, 5}));
}

// The texts remembered from start-up are converted again, which counts as a success, so the match
// restarts. Unlike start-up, this load does not create the file.
TEST_F(LoadsTest, SettingsLoadWithoutAFileKeepsTheValuesAndRestarts)
{
    writeBytes(path, optionsText("9", "2", "3"));
    options.loadAtStartup();
    std::filesystem::remove(path);
    midMatch(false);

    EXPECT_EQ(failureOf([&] { options.loadAfterSettings(); }), "");

    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(numbersOf(state()), (Numbers{9, 9, 37, 3}));
    EXPECT_EQ(state().name1, "Ann");
    EXPECT_TRUE(restarted());
}

// A missing key falls back on the text read last, not on a default: speed 2 gives 37 again and the
// score stays 3.
TEST_F(LoadsTest, SettingsLoadKeepsThePreviousTextOfAMissingKey)
{
    writeBytes(path, optionsText("9", "2", "3"));
    options.loadAtStartup();
    writeBytes(path, "[Options]\r\nname1=Cid\r\nspeedball=4\r\n");

    options.loadAfterSettings();

    EXPECT_EQ(numbersOf(state()), (Numbers{4, 4, 37, 3}));
    EXPECT_EQ(state().name1, "Cid");
    EXPECT_EQ(state().name2, "Bob");
}

TEST_F(LoadsTest, SettingsLoadWithABadTextDoesNotRestart)
{
    writeBytes(path, optionsText("7", "7", "7"));
    options.loadAtStartup();
    midMatch(true);
    writeBytes(path, optionsText("11", "abc", "2"));

    EXPECT_EQ(failureOf([&] { options.loadAfterSettings(); }), "'abc' is not a valid integer value");

    // The ball speed was converted, untested; the rest keeps the earlier load.
    EXPECT_EQ(numbersOf(state()), (Numbers{11, 7, 42, 7}));
    // The restart comes after the conversions, so a bad text leaves the points and places alone
    // and play running.
    EXPECT_TRUE(matchUntouched(true));
}

}  // namespace
