#pragma once

#include <QApplication>
#include <string>

namespace platform {

class FramedMainWindow;

// The application object, created before any window: it asks the display
// for the key handling the game needs and sets the application icon. run
// shows the main window centred on the desktop and dispatches messages until
// the loop ends.
class Application {
public:
    Application(int& argc, char** argv);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    int run(FramedMainWindow& mainWindow);

private:
    QApplication app_;
};

// The caption of every message window and error box, derived anew from the
// executable's path.
std::string applicationTitle();

}  // namespace platform
