#pragma once

#include "match/match.h"
#include "toolkit/framed_main_window.h"

class AboutScreen;
class QAction;
class SettingsDialog;

namespace options {
class MatchOptions;
}

namespace toolkit {
class BevelPanel;
class Label;
class Picture;
}  // namespace toolkit

// The match window: a black field with the ball and the two paddles, the
// score bar along the bottom, the menu, and the 20 ms match timer. It passes
// its ticks, key releases, size changes and commands to the match or the
// options loads, and after each draws what the match holds.
class MainWindow : public toolkit::FramedMainWindow, private match::WinAnnouncer {
public:
    // Builds the window hidden, then places the paddles and loads the options
    // as its creation; an error there is reported and the window stands.
    MainWindow(match::Match& match, options::MatchOptions& options);

    // The windows the menu opens, created after this one.
    void setModalWindows(AboutScreen& about, SettingsDialog& settings);

    // What a test reads of the drawn window.
    const QWidget& ballControl() const;
    const QWidget& paddleControl(int player) const;
    const toolkit::Label& scoreLabel(int player) const;
    const toolkit::Label& nameLabel(int player) const;
    const toolkit::Label& scoreSeparator() const;
    const toolkit::BevelPanel& scoreBar() const;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void sizeChanged() override;

private:
    void createControls();
    QAction* createCommand(const QString& caption, void (MainWindow::*handler)());
    void createActions();
    void createMenus();

    void restart();
    void pause();
    void continuePlay();
    void exitGame();
    void showRules();
    void openSettings();
    void restoreDefaults();
    void showAbout();

    void announceWin(const std::string& message) override;
    // Runs a call that changes the match, then draws the match, also when
    // the call fails: the error box then opens over what it did change.
    template <class Call>
    void play(Call call);
    void drawMatch();

    match::Match& match_;
    options::MatchOptions& options_;
    AboutScreen* about_ = nullptr;
    SettingsDialog* settings_ = nullptr;

    QAction* restartAction_ = nullptr;
    QAction* pauseAction_ = nullptr;
    QAction* continueAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* rulesAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* defaultsAction_ = nullptr;
    QAction* aboutAction_ = nullptr;

    toolkit::Label* ball_ = nullptr;
    toolkit::Picture* paddle1_ = nullptr;
    toolkit::Picture* paddle2_ = nullptr;
    toolkit::BevelPanel* scoreBar_ = nullptr;
    toolkit::Label* score1_ = nullptr;
    toolkit::Label* score2_ = nullptr;
    toolkit::Label* separator_ = nullptr;
    toolkit::Label* name1_ = nullptr;
    toolkit::Label* name2_ = nullptr;
};
