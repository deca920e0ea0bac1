#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>

#include "shell/main_window.h"
#include "shell/startup.h"

namespace {

// The menu command with this caption.
QAction* command(MainWindow& window, const QString& caption)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// Game > Exit with play running, then a while of the event loop: after Exit
// no handler may run any more (a tick would move the ball) and every window
// is hidden. A breach, or a menu without Exit, ends the process with a code
// of its own.
void exitAndCheckThatNothingRunsAfter(Game& game)
{
    MainWindow& window = game.mainWindow();
    QAction* exitCommand = command(window, QStringLiteral("&Exit"));
    if (!exitCommand)
        std::_Exit(2);
    game.match().continuePlay();
    const QPoint served = window.ballControl().pos();
    exitCommand->trigger();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents();
    if (window.ballControl().pos() != served)
        std::_Exit(3);
    for (const QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (topLevel->isVisible())
            std::_Exit(4);
    }
}

}  // namespace

// The game itself, told from inside to leave by Game > Exit ("exit") or by
// closing its window ("close") as soon as its loop runs.
int main(int argc, char** argv)
{
    const bool useExit = argc > 1 && std::strcmp(argv[1], "exit") == 0;
    return runGame(argc, argv, [useExit](Game& game) {
        if (useExit)
            exitAndCheckThatNothingRunsAfter(game);
        else
            game.mainWindow().close();
    });
}
