#include "shell/startup.h"

#include <QTimer>
#include <csignal>
#include <memory>

#include "platform/application.h"
#include "platform/handler_guard.h"
#include "shell/splash_screen.h"

Game::Game()
{
    mainWindow_.setModalWindows(about_, settings_);
    // Like the main window, both get their native windows now, still hidden.
    about_.winId();
    settings_.winId();
}

int runGame(int& argc, char** argv, const std::function<void(Game&)>& onLoopStarted)
{
    // A write past a file-size limit must fail as a write error ("Unable to
    // write to ...") instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::Application application(argc, argv);

    auto splash = std::make_unique<SplashScreen>();
    splash->showAndPaint();
    Game game;
    splash.reset();

    if (onLoopStarted)
        QTimer::singleShot(0, [&] { platform::runGuarded([&] { onLoopStarted(game); }); });
    return application.run(game.mainWindow());
}
