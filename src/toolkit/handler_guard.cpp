/*
 * Handlers run inside a catch-all that turns exceptions into calls to one replaceable presenter.
 * Ending the program sets a flag that blocks later handlers, then throws a private type which the
 * same catch-all swallows silently.
 */
#include "toolkit/handler_guard.h"

#include <QApplication>
#include <QWidget>
#include <iostream>
#include <utility>

namespace toolkit {
namespace {

bool terminating = false;

// Thrown by terminateProgram to unwind the handler that called it.
struct TerminateRequest {};

FailurePresenter& installedFailurePresenter()
{
    static FailurePresenter presenter;
    return presenter;
}

void presentFailure(const std::string& message)
{
    if (const FailurePresenter& presenter = installedFailurePresenter())
        presenter(message);
    else
        std::cerr << message << '\n';
}

}  // namespace

ScopedFailurePresenter::ScopedFailurePresenter(FailurePresenter presenter)
    : previous_(std::exchange(installedFailurePresenter(), std::move(presenter)))
{}

ScopedFailurePresenter::~ScopedFailurePresenter()
{
    installedFailurePresenter() = std::move(previous_);
}

void runGuarded(const std::function<void()>& handler)
{
    if (terminating)
        return;
    try {
        handler();
    } catch (const TerminateRequest&) {
    } catch (const std::exception& error) {
        presentFailure(error.what());
    } catch (...) {
        presentFailure("Unknown error");
    }
}

void terminateProgram()
{
    // Set before the windows are hidden, so that a guarded handler run by the hiding returns at
    // once.
    terminating = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
    // Not a std::exception, so nothing is presented; outside runGuarded nothing here would catch
    // it.
    throw TerminateRequest{};
}

}  // namespace toolkit
