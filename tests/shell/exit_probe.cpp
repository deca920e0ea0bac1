#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>

#include "shell/main_window.h"
#include "shell/startup.h"

namespace {

// Game > Exit with play running, then a while of the event loop: after Exit
// no handler may run any more (a tick would move the ball) and every window
// is hidden. A breach ends the process with a code of its own.
void ExitAndCheckThatNothingRunsAfter()
{
    Match->Running = 1;
    const QPoint served = Form1->ball->pos();
    Form1->Exit1->trigger();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents();
    if (Form1->ball->pos() != served)
        std::_Exit(3);
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            std::_Exit(4);
    }
}

}  // namespace

// The game itself, told from inside to leave by Game > Exit ("exit") or by
// closing its window ("close") as soon as its loop runs.
int main(int argc, char** argv)
{
    const bool useExit = argc > 1 && std::strcmp(argv[1], "exit") == 0;
    return RunGame(argc, argv, [useExit] {
        if (useExit)
            ExitAndCheckThatNothingRunsAfter();
        else
            Form1->close();
    });
}
