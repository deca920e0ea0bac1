#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace match {

// A control's box in the main window's client coordinates.
struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Box&) const = default;
};

// The main window's outer size: frame, caption and menu bar included. Every
// limit of the rules is an offset from it.
struct Size {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const Size&) const = default;
};

// The ball's displacement per tick, in pixels: right and down are positive.
struct Velocity {
    int8_t dx = 0;
    int8_t dy = 0;
    bool operator==(const Velocity&) const = default;
};

// The option texts of the numbers as the last load read them; each is the
// default of the next read of its key.
struct LastRead {
    std::string ballSpeed;
    std::string paddleSpeed;
    std::string targetScore;
    bool operator==(const LastRead&) const = default;
};

// Everything a match is, as the main window is created: the boxes in their
// created places, no score, no speed, no names, play stopped.
struct MatchState {
    Size outerSize;
    Box ball{352, 184, 16, 30};
    Box paddle1{0, 0, 36, 48};
    Box paddle2{704, 0, 36, 48};
    int32_t score1 = 0;
    int32_t score2 = 0;
    Velocity ballVelocity;
    int8_t paddleStep = 0;
    int8_t targetScore = 0;
    std::string name1;
    std::string name2;
    bool running = false;
    LastRead lastRead;
};

// What a key release can be: one of the eight steering keys, or any other key,
// which only starts play.
enum class Key {
    Paddle1Up,
    Paddle1Down,
    Paddle1Left,
    Paddle1Right,
    Paddle2Up,
    Paddle2Down,
    Paddle2Left,
    Paddle2Right,
    Other,
};

// Where the match announces a win, with the ball still where it scored. The
// announcement is modal: ticks that arrive before it returns find play
// stopped, and a resize meanwhile still lays the field out anew.
class WinAnnouncer {
public:
    virtual ~WinAnnouncer() = default;
    virtual void announceWin(const std::string& message) = 0;
};

// A match between two players on a field the size of the main window. The
// window passes on its ticks, key releases, size changes and menu commands,
// and then draws state(); the options loads set the values they convert,
// one by one. The options file's path stays with the options code.
class Match {
public:
    explicit Match(MatchState state = {}) : state_(std::move(state)) {}

    const MatchState& state() const { return state_; }

    // One 20 ms tick. While play runs the ball turns back at the field's
    // lines and at the paddles, moves one step, gives at most one point, and
    // both players are tested for a win; a win stops play, is announced and
    // serves the ball again. While play is stopped a tick does nothing.
    void tick(WinAnnouncer& announcer);

    // Any key starts or resumes play; a steering key also moves its paddle
    // one step, and a step that would leave the field is taken back whole.
    void keyReleased(Key key);

    // Game > Restart: both scores to 0, the serve layout, play on. The ball
    // keeps the direction it had.
    void restart();
    // Game > Pause: the ball stands still until a key release or a command.
    void pause();
    // Game > Continue: play on from where the ball stands. After a win this
    // lets the same win be announced again at the next tick.
    void continuePlay();
    // Options > Rules: both players' keys under their names, three lines.
    std::string rulesText() const;

    // The main window has been created at this outer size: the paddles take
    // their serve places, the ball stays where it was made.
    void placePaddles(Size outerSize);
    // The main window has a new outer size: the serve layout for it. Scores,
    // speeds and play stay as they are.
    void resize(Size outerSize);

    // The values a load converts, each stored the moment it is known.
    void setNames(std::string name1, std::string name2);
    void setLastRead(LastRead texts);
    void setBallVelocity(Velocity velocity);
    void setPaddleStep(int8_t step);
    void setTargetScore(int8_t score);

private:
    void serveBall();
    void announceIfWon(WinAnnouncer& announcer, int32_t score, const std::string& name);

    MatchState state_;
};

}  // namespace match
