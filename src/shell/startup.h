#pragma once

#include <functional>

// Start-up and shutdown: the splash screen, the three long-lived windows in
// their order, the message loop, then the windows and the module's variables
// destroyed. `onLoopStarted`, when given, runs once the loop has started (the
// tests use it to work the game from inside).
int RunGame(int& argc, char** argv, const std::function<void()>& onLoopStarted = {});
