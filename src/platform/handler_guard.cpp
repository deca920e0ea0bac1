/*
 * Runs handlers so that their exceptions end in an error box instead of reaching the caller. Once
 * terminateProgram has set the flag, later runGuarded calls return without running their handler.
 */
#include "platform/handler_guard.h"

#include <QApplication>
#include <QWidget>

#include "platform/message_window.h"

namespace platform {
namespace {

bool terminating = false;

// Thrown by terminateProgram to unwind the handler that called it.
struct TerminateRequest {};

}  // namespace

void runGuarded(const std::function<void()>& handler)
{
    if (terminating)
        return;
    try {
        handler();
    } catch (const TerminateRequest&) {
    } catch (const std::exception& error) {
        showErrorBox(error.what());
    } catch (...) {
        showErrorBox("Unknown error");
    }
}

void terminateProgram()
{
    terminating = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(0);
    // Skips the rest of the calling handler, so this must be called from inside runGuarded, which
    // swallows the request silently.
    throw TerminateRequest{};
}

}  // namespace platform
