#pragma once

#include <exception>
#include <functional>

namespace platform {

// Every event handler is entered through runGuarded: a failure raised inside
// ends that handler and is shown in the error box, so no exception ever
// crosses Qt's event loop. Once the program is terminating, handlers no
// longer run at all.
void runGuarded(const std::function<void()>& handler);

// Ends the program from inside a handler: later handlers (a queued tick
// included) do nothing, the windows are hidden and every event loop is told
// to end with exit code 0. Never returns to its caller.
[[noreturn]] void terminateProgram();

}  // namespace platform
