#pragma once

#include <functional>

#include "match/match.h"
#include "options/loads.h"
#include "options/settings_dialog.h"
#include "screens/about_screen.h"
#include "shell/main_window.h"

// The match, its options and the three long-lived windows, created hidden in
// start-up's order (the main window with its creation load first, then the
// About screen, then the Settings dialog) and destroyed in the reverse order.
class Game {
public:
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    match::Match& match() { return match_; }
    MainWindow& mainWindow() { return mainWindow_; }
    SettingsDialog& settings() { return settings_; }

private:
    match::Match match_;
    options::MatchOptions options_{match_};
    MainWindow mainWindow_{match_, options_};
    AboutScreen about_{mainWindow_};
    SettingsDialog settings_{mainWindow_};
};

// Start-up and shutdown: the splash screen while the game is built, the
// message loop, then everything destroyed. `onLoopStarted`, when given, runs
// once the loop has started (the tests use it to work the game from inside).
int runGame(int& argc, char** argv, const std::function<void(Game&)>& onLoopStarted = {});
