#include <QAction>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "positions.h"
#include "toolkit/message_window.h"

// The Game and Options commands chosen through the shown main window's menu
// actions, each from the same moment of a match, so that a command wired to
// another handler shows in what it leaves.

namespace {

struct Layout {
    Pos paddle1;
    Pos paddle2;
    Pos ball;
};

// Where the first layout of the 750 by 500 window puts the boxes.
constexpr Layout kServeLayout{{0, 5}, {705, 5}, {100, 125}};
// Both paddles some steps away from their serve places, the ball out in the
// field.
constexpr Layout kMidMatchLayout{{40, 125}, {625, 85}, {420, 260}};

struct Scores {
    int32_t player1;
    int32_t player2;
};

struct Names {
    const char* player1;
    const char* player2;
};

// The names the first start writes into the options file.
constexpr Names kDefaultNames{"Player1", "Player2"};
constexpr Names kMidMatchNames{"Ann", "Bob"};
constexpr Scores kMidMatchScores{3, 2};

// A message window or error box as the presenter took it.
struct Recorded {
    toolkit::MessageKind kind;
    std::string text;
    bool operator==(const Recorded&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Recorded& recorded)
{
    return out << (recorded.kind == toolkit::MessageKind::Error ? "error box " : "message ")
               << ::testing::PrintToString(recorded.text);
}

// What the match holds and the window shows.
struct Showing {
    bool running;
    Scores scores;
    Layout layout;
    Names names;
};

class MenuCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        loaded_ = state();
    }

    // The match at 3:2 between Ann and Bob, with the options of the first
    // start and play running or paused.
    void setUpMidMatch(bool running)
    {
        changeMatch([this, running](match::MatchState& midMatch) {
            midMatch = loaded_;
            midMatch.score1 = kMidMatchScores.player1;
            midMatch.score2 = kMidMatchScores.player2;
            place(midMatch.paddle1, kMidMatchLayout.paddle1);
            place(midMatch.paddle2, kMidMatchLayout.paddle2);
            place(midMatch.ball, kMidMatchLayout.ball);
            midMatch.name1 = kMidMatchNames.player1;
            midMatch.name2 = kMidMatchNames.player2;
            midMatch.running = running;
        });
    }

    void expectShowing(const Showing& wanted)
    {
        const match::MatchState& held = state();
        const MainWindow& window = mainWindow();
        EXPECT_EQ(held.running, wanted.running);

        EXPECT_EQ(held.score1, wanted.scores.player1);
        EXPECT_EQ(held.score2, wanted.scores.player2);
        EXPECT_EQ(window.scoreLabel(1).text(), QString::number(wanted.scores.player1));
        EXPECT_EQ(window.scoreLabel(2).text(), QString::number(wanted.scores.player2));

        const auto corner = [](Pos pos) { return QPoint(pos.left, pos.top); };
        EXPECT_EQ(posOf(held.paddle1), wanted.layout.paddle1);
        EXPECT_EQ(posOf(held.paddle2), wanted.layout.paddle2);
        EXPECT_EQ(posOf(held.ball), wanted.layout.ball);
        EXPECT_EQ(window.paddleControl(1).pos(), corner(wanted.layout.paddle1));
        EXPECT_EQ(window.paddleControl(2).pos(), corner(wanted.layout.paddle2));
        EXPECT_EQ(window.ballControl().pos(), corner(wanted.layout.ball));

        EXPECT_EQ(held.name1, wanted.names.player1);
        EXPECT_EQ(held.name2, wanted.names.player2);
        EXPECT_EQ(window.nameLabel(1).text(), QString::fromUtf8(wanted.names.player1));
        EXPECT_EQ(window.nameLabel(2).text(), QString::fromUtf8(wanted.names.player2));
    }

private:
    match::MatchState loaded_;
};

TEST_F(MenuCommandsTest, EachCommandLeavesTheMatchAndTheWindowAsItsRulesSay)
{
    const struct {
        const char* caption;
        bool runningBefore;
        Showing after;
        std::vector<Recorded> recorded;
    } cases[] = {
        {"&Restart", false, {true, {0, 0}, kServeLayout, kMidMatchNames}, {}},
        {"&Pause", true, {false, kMidMatchScores, kMidMatchLayout, kMidMatchNames}, {}},
        {"&Continue", false, {true, kMidMatchScores, kMidMatchLayout, kMidMatchNames}, {}},
        // The rules leave play as it was, running here.
        {"&Rules",
         true,
         {true, kMidMatchScores, kMidMatchLayout, kMidMatchNames},
         {{toolkit::MessageKind::Message,
           "Ann: W - вверх, S - вниз, A - влево, D - вправо\r\n\r\n"
           "Bob: up - вверх, down - вниз, left - влево, right - вправо"}}},
        {"&Defaults", false, {true, {0, 0}, kServeLayout, kDefaultNames}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        setUpMidMatch(c.runningBefore);
        std::vector<Recorded> recorded;
        {
            const toolkit::ScopedMessagePresenter recorder(
                [&recorded](toolkit::MessageKind kind, const std::string& text) {
                    recorded.push_back({kind, text});
                });
            command(QString::fromLatin1(c.caption)).trigger();
        }
        expectShowing(c.after);
        EXPECT_EQ(recorded, c.recorded);
    }
}

}  // namespace
