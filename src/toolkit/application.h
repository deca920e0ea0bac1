#pragma once

#include <QApplication>

#include "toolkit/handler_guard.h"

namespace toolkit {

class FramedMainWindow;

// The application object, created before any window: it asks the display
// for the key handling the game needs, sets the application icon and shows
// the failures of handlers in the error box while it lives. run shows the
// main window centred on the desktop and dispatches messages until the loop
// ends.
class Application {
public:
    Application(int& argc, char** argv);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    int run(FramedMainWindow& mainWindow);

private:
    QApplication app_;
    ScopedFailurePresenter failures_;
};

}  // namespace toolkit
