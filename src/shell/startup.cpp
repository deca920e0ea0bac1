#include "shell/startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <csignal>
#include <memory>

#include "shell/splash_screen.h"
#include "toolkit/application.h"
#include "toolkit/handler_guard.h"

#ifdef QUOV_STARTUP_MARKS
#include <cstdio>
#include <ctime>
#endif

namespace {

#ifdef QUOV_STARTUP_MARKS
// Start-up's steps on standard error, each with the monotonic clock in
// milliseconds, for the start-up breakdown (cmake -DQUOV_STARTUP_MARKS=ON).
void mark(const char* step)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "quov-mark %.3f %s\n", static_cast<double>(now.tv_sec) * 1e3 + now.tv_nsec / 1e6, step);
}

// Marks the main window's first paint, and the moment the loop is idle again
// once that frame has gone to the display.
class FirstFrameMarks : public QObject {
public:
    explicit FirstFrameMarks(const QWidget& window) : window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == &window_) {
            qApp->removeEventFilter(this);
            mark("main window painting");
            QTimer::singleShot(0, [] { mark("main window drawn"); });
        }
        return false;
    }

private:
    const QWidget& window_;
};
#else
void mark(const char*)
{}
#endif

}  // namespace

Game::Game()
{
    mainWindow_.setModalWindows(about_, settings_);
    // Nobody sees the About screen or the Settings dialog before they first
    // show, so neither has a native window yet, and the polish each of their
    // widgets asked for at its creation waits for that showing too, instead of
    // holding up the main window's first frame.
    for (QWidget* hidden : {static_cast<QWidget*>(&about_), static_cast<QWidget*>(&settings_)}) {
        QCoreApplication::removePostedEvents(hidden, QEvent::PolishRequest);
        for (QWidget* child : hidden->findChildren<QWidget*>())
            QCoreApplication::removePostedEvents(child, QEvent::PolishRequest);
    }
}

int runGame(int& argc, char** argv, const std::function<void(Game&)>& onLoopStarted)
{
    mark("start-up");
    // A write past a file-size limit must fail as a write error ("Unable to
    // write to ...") instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    toolkit::Application application(argc, argv);
    mark("application");

    auto splash = std::make_unique<SplashScreen>();
    splash->showAndPaint();
    mark("splash drawn");
    Game game;
    mark("windows built");
    splash.reset();
    mark("splash gone");

#ifdef QUOV_STARTUP_MARKS
    FirstFrameMarks marks(game.mainWindow());
#endif
    if (onLoopStarted)
        QTimer::singleShot(0, [&] { toolkit::runGuarded([&] { onLoopStarted(game); }); });
    return application.run(game.mainWindow());
}
