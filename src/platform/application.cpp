#include "platform/application.h"

#include <QIcon>

#include "artwork.h"
#include "platform/application_title.h"
#include "platform/keys.h"
#include "platform/top_level_windows.h"

namespace platform {

Application::Application(int& argc, char** argv) : app_(argc, argv)
{
    requestDetectableAutoRepeat();
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(artwork::kIcon)));
    // Docks and task bars find the desktop entry, and its icon, by this name
    // (on X11 by the window class, quov, which the entry names too).
    QGuiApplication::setDesktopFileName(QStringLiteral(QUOV_APP_ID));
    // Closing the main window ends the loop; the hidden About screen and
    // Settings dialog must not keep it running.
    QApplication::setQuitOnLastWindowClosed(false);
}

// A Windows process may be started with the request to show its window
// maximised or minimised; X11 and Wayland pass no such request, so the main
// window always opens at its normal size.
int Application::run(FramedMainWindow& mainWindow)
{
    mainWindow.move(centredOnDesktop(QSize(mainWindow.outerWidth(), mainWindow.outerHeight())));
    mainWindow.show();
    mainWindow.activateWindow();
    return QApplication::exec();
}

std::string applicationTitle()
{
    return titleFromExecutablePath(QCoreApplication::applicationFilePath().toStdString());
}

}  // namespace platform
