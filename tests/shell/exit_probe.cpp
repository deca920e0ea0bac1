#include <QAction>
#include <cstring>

#include "shell/main_window.h"
#include "shell/startup.h"

// The game itself, told from inside to leave by Game > Exit ("exit") or by
// closing its window ("close") as soon as its loop runs.
int main(int argc, char** argv)
{
    const bool useExit = argc > 1 && std::strcmp(argv[1], "exit") == 0;
    return RunGame(argc, argv, [useExit] {
        if (useExit)
            Form1->Exit1->trigger();
        else
            Form1->close();
    });
}
