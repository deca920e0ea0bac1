#pragma once

#include <exception>
#include <functional>
#include <string>

namespace toolkit {

// Every event handler is entered through runGuarded: a failure raised inside
// ends that handler and is shown through the failure presenter, so no
// exception ever crosses Qt's event loop. Once the program is terminating,
// handlers no longer run at all.
void runGuarded(const std::function<void()>& handler);

// Ends the program from inside a handler: later handlers (a queued tick
// included) do nothing, the windows are hidden and every event loop is told
// to end with exit code 0. Never returns to its caller.
[[noreturn]] void terminateProgram();

// Shows the text of a failure that ended a handler: the application installs
// the error box. With none installed, the text goes to standard error.
using FailurePresenter = std::function<void(const std::string& message)>;

// Sends the failures runGuarded catches to the presenter while it lives, then
// restores what was there before.
class ScopedFailurePresenter {
public:
    explicit ScopedFailurePresenter(FailurePresenter presenter);
    ~ScopedFailurePresenter();
    ScopedFailurePresenter(const ScopedFailurePresenter&) = delete;
    ScopedFailurePresenter& operator=(const ScopedFailurePresenter&) = delete;

private:
    FailurePresenter previous_;
};

}  // namespace toolkit
