#include "options/loads.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fake_match_window.h"
#include "file_test_support.h"
#include "first_start_file.h"
#include "platform/errors.h"

namespace {

using file_test::ReadBytes;
using file_test::WriteBytes;

struct Numbers {
    int BallDX;
    int BallDY;
    int PlayerStep;
    int WinScore;
    bool operator==(const Numbers&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Numbers& n)
{
    return out << "{BallDX " << n.BallDX << ", BallDY " << n.BallDY << ", PlayerStep " << n.PlayerStep
               << ", WinScore " << n.WinScore << "}";
}

Numbers NumbersOf(const match::MatchState& state)
{
    return {state.BallDX, state.BallDY, state.PlayerStep, state.WinScore};
}

// The message of the platform error the load raised, or "" when it ran through.
std::string FailureOf(const std::function<void()>& load)
{
    try {
        load();
        return "";
    } catch (const platform::Exception& e) {
        return e.what();
    }
}

std::string OptionsText(const std::string& speedBall, const std::string& speed, const std::string& score)
{
    return "[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=" + speedBall + "\r\nspeed=" + speed + "\r\nscore=" + score
        + "\r\n";
}

class LoadsTest : public ::testing::Test {
protected:
    file_test::TempDir dir;
    file_test::CurrentDirGuard cwdGuard;
    const std::string path = dir / "Options.ini";
    match::MatchState state;
    FakeMatchWindow window;

    void SetUp() override { ASSERT_EQ(chdir(dir.path().c_str()), 0); }

    // A match under way: points scored, the ball and paddles away from the
    // serve layout.
    void MidMatch(uint8_t running)
    {
        window.sc1Text.SetCaption("3");
        window.sc2Text.SetCaption("4");
        window.ballBox.SetLeft(400);
        window.ballBox.SetTop(300);
        window.goBox.SetTop(200);
        window.go2Box.SetTop(250);
        state.Running = running;
    }

    bool MatchUntouched(uint8_t running) const
    {
        return state.Running == running && window.sc1Text.Caption() == "3" && window.sc2Text.Caption() == "4"
            && window.ballBox.Left() == 400 && window.ballBox.Top() == 300 && window.goBox.Top() == 200
            && window.go2Box.Top() == 250;
    }

    bool Restarted() const
    {
        return state.Running == 1 && window.sc1Text.Caption() == "0" && window.sc2Text.Caption() == "0"
            && window.goBox.Left() == 0 && window.goBox.Top() == 5 && window.go2Box.Left() == window.width - 45
            && window.go2Box.Top() == 5 && window.ballBox.Left() == 100 && window.ballBox.Top() == 125;
    }
};

TEST_F(LoadsTest, FirstStartWritesTheDefaultsAndShowsThem)
{
    options::StartupLoad(state, window);

    EXPECT_EQ(state.OptionsPath, path);
    EXPECT_EQ(ReadBytes(path), kFirstStartFile);
    EXPECT_EQ(window.label1Text.Caption(), "Player1");
    EXPECT_EQ(window.label2Text.Caption(), "Player2");
    EXPECT_EQ(NumbersOf(state), (Numbers{5, 5, 40, 5}));
    EXPECT_EQ(state.Running, 0);
    EXPECT_EQ(window.sc1Text.Caption(), "0");
    EXPECT_EQ(window.ballBox.Left(), 352);
    EXPECT_EQ(window.ballBox.Top(), 184);
}

TEST_F(LoadsTest, StartupOnAnEmptyFileWritesNothingAndFailsOnTheEmptyText)
{
    WriteBytes(path, "");
    EXPECT_EQ(FailureOf([&] { options::StartupLoad(state, window); }), "'' is not a valid integer value");
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(NumbersOf(state), (Numbers{0, 0, 0, 0}));
    EXPECT_EQ(window.label1Text.Caption(), "");
}

TEST_F(LoadsTest, StartupWithoutNameKeysShowsEmptyNames)
{
    WriteBytes(path, "[Options]\r\nspeedball=5\r\nspeed=5\r\nscore=5\r\n");
    EXPECT_EQ(FailureOf([&] { options::StartupLoad(state, window); }), "");
    EXPECT_EQ(window.label1Text.Caption(), "");
    EXPECT_EQ(window.label2Text.Caption(), "");
}

TEST_F(LoadsTest, NumbersAreNarrowedToTheirLowByteBeforeTheRangeTest)
{
    struct Row {
        const char* text;
        int played;
    };
    const Row rows[] = {
        {"7", 7}, {"0", 5}, {"-3", 5}, {"11", 5}, {"128", 5}, {"256", 5}, {"263", 7}, {"265", 9},
        {"-250", 6}, {"1", 1}, {"10", 10}, {"$107", 7},
    };
    struct Load {
        const char* name;
        std::function<void(match::MatchState&, match::MatchWindow&)> run;
    };
    const Load loads[] = {{"start-up", options::StartupLoad}, {"settings", options::SettingsLoad}};
    for (const auto& load : loads) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(load.name) + " load of " + row.text);
            WriteBytes(path, OptionsText(row.text, row.text, row.text));
            match::MatchState fresh;
            fresh.OptionsPath = path;
            ASSERT_EQ(FailureOf([&] { load.run(fresh, window); }), "");
            EXPECT_EQ(NumbersOf(fresh), (Numbers{row.played, row.played, row.played + 35, row.played}));
        }
    }
}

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
        WriteBytes(path, OptionsText(row.speedBall, row.speed, row.score));
        match::MatchState fresh;
        FakeMatchWindow freshWindow;
        EXPECT_EQ(FailureOf([&] { options::StartupLoad(fresh, freshWindow); }), row.message);
        EXPECT_EQ(NumbersOf(fresh), row.after);
        EXPECT_EQ(freshWindow.label1Text.Caption(), "Ann");
        EXPECT_EQ(freshWindow.label2Text.Caption(), "Bob");
        EXPECT_EQ(fresh.SpeedBallText, row.speedBall);
        EXPECT_EQ(fresh.SpeedText, row.speed);
        EXPECT_EQ(fresh.ScoreText, row.score);
        EXPECT_EQ(fresh.Running, 0);
    }
}

TEST_F(LoadsTest, StartupThatCannotMakeTheFileReadsNothing)
{
    using Load = std::function<std::string()>;
    const std::string locked = dir / "locked";
    std::filesystem::create_directory(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    struct Row {
        const char* what;
        std::function<std::string(const Load&)> runFaulty;
        std::string message;
        bool emptyFileLeft;
    };
    const Row rows[] = {
        {"folder removed",
         [&](const Load& load) {
             return file_test::RunInChild([&] {
                 file_test::EnterRemovedDirectory(dir.path());
                 return load();
             });
         },
         "Invalid filename", false},
        {"folder without write access",
         [&](const Load& load) {
             return file_test::RunUnprivileged([&] {
                 return chdir(locked.c_str()) == 0 ? load() : std::string("cannot enter ") + locked;
             });
         },
         "File access denied", false},
        {"no room for the defaults", [](const Load& load) { return file_test::RunWithFileSizeLimit(0, load); },
         "Unable to write to " + path, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string outcome = row.runFaulty([] {
            match::MatchState fresh;
            FakeMatchWindow freshWindow;
            const std::string failure = FailureOf([&] { options::StartupLoad(fresh, freshWindow); });
            const bool nothingRead = NumbersOf(fresh) == Numbers{0, 0, 0, 0} && fresh.PlayerName1.empty()
                && fresh.SpeedBallText.empty() && freshWindow.label1Text.Caption().empty();
            return failure + (nothingRead ? "|nothing read" : "|read");
        });
        EXPECT_EQ(outcome, row.message + "|nothing read");
        EXPECT_EQ(std::filesystem::exists(path), row.emptyFileLeft);
        if (row.emptyFileLeft) {
            EXPECT_EQ(ReadBytes(path), "");
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(locked));
}

TEST_F(LoadsTest, DefaultsRestoreTheFileAndRestartTheMatch)
{
    WriteBytes(path,
               "[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=9\r\nspeed=2\r\nscore=3\r\n"
               "[Window]\r\nleft=3\r\n");
    options::StartupLoad(state, window);
    MidMatch(0);

    EXPECT_EQ(FailureOf([&] { options::LoadDefaults(state, window); }), "");

    EXPECT_EQ(ReadBytes(path), std::string(kFirstStartFile) + "[Window]\r\nleft=3\r\n");
    EXPECT_EQ(window.label1Text.Caption(), "Player1");
    EXPECT_EQ(window.label2Text.Caption(), "Player2");
    EXPECT_EQ(NumbersOf(state), (Numbers{5, 5, 30, 5}));
    EXPECT_TRUE(Restarted());
}

TEST_F(LoadsTest, DefaultsRecreateAFileThatWasRemoved)
{
    options::StartupLoad(state, window);
    std::filesystem::remove(path);
    EXPECT_EQ(FailureOf([&] { options::LoadDefaults(state, window); }), "");
    EXPECT_EQ(ReadBytes(path), kFirstStartFile);
}

TEST_F(LoadsTest, DefaultsOnAReadOnlyFileOnlyReportTheWrite)
{
    const std::string handEdited = OptionsText("9", "2", "3");
    WriteBytes(path, handEdited);
    options::StartupLoad(state, window);
    MidMatch(1);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    file_test::GiveToUnprivilegedUser(path);
    file_test::GiveToUnprivilegedUser(dir.path().string());

    const std::string outcome = file_test::RunUnprivileged([&] {
        const std::string failure = FailureOf([&] { options::LoadDefaults(state, window); });
        const bool untouched = MatchUntouched(1) && NumbersOf(state) == Numbers{9, 9, 37, 3}
            && window.label1Text.Caption() == "Ann";
        return failure + (untouched ? "|untouched" : "|changed");
    });
    EXPECT_EQ(outcome, "Unable to write to " + path + "|untouched");
    EXPECT_EQ(ReadBytes(path), handEdited);
}

TEST_F(LoadsTest, DefaultsWhereNoFileCanBeCreatedDoNothingElse)
{
    options::StartupLoad(state, window);
    MidMatch(1);
    state.OptionsPath = dir / "gone/Options.ini";
    EXPECT_EQ(FailureOf([&] { options::LoadDefaults(state, window); }), "Invalid filename");
    EXPECT_TRUE(MatchUntouched(1));
    EXPECT_EQ(NumbersOf(state), (Numbers{5, 5, 40, 5}));
}

TEST_F(LoadsTest, SettingsLoadWithoutAFileKeepsTheValuesAndRestarts)
{
    WriteBytes(path, OptionsText("9", "2", "3"));
    options::StartupLoad(state, window);
    std::filesystem::remove(path);
    MidMatch(0);

    EXPECT_EQ(FailureOf([&] { options::SettingsLoad(state, window); }), "");

    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(NumbersOf(state), (Numbers{9, 9, 37, 3}));
    EXPECT_EQ(window.label1Text.Caption(), "Ann");
    EXPECT_TRUE(Restarted());
}

TEST_F(LoadsTest, SettingsLoadKeepsThePreviousTextOfAMissingKey)
{
    WriteBytes(path, OptionsText("9", "2", "3"));
    options::StartupLoad(state, window);
    WriteBytes(path, "[Options]\r\nname1=Cid\r\nspeedball=4\r\n");

    options::SettingsLoad(state, window);

    EXPECT_EQ(NumbersOf(state), (Numbers{4, 4, 37, 3}));
    EXPECT_EQ(window.label1Text.Caption(), "Cid");
    EXPECT_EQ(window.label2Text.Caption(), "Bob");
}

TEST_F(LoadsTest, SettingsLoadWithABadTextDoesNotRestart)
{
    WriteBytes(path, OptionsText("7", "7", "7"));
    options::StartupLoad(state, window);
    MidMatch(1);
    WriteBytes(path, OptionsText("11", "abc", "2"));

    EXPECT_EQ(FailureOf([&] { options::SettingsLoad(state, window); }), "'abc' is not a valid integer value");

    // The ball speed was converted, untested; the rest keeps the earlier load.
    EXPECT_EQ(NumbersOf(state), (Numbers{11, 7, 42, 7}));
    EXPECT_TRUE(MatchUntouched(1));
}

}  // namespace
