#include "toolkit/application.h"

#include <QIcon>

#include "artwork.h"
#include "toolkit/display_check.h"
#include "toolkit/keys.h"
#include "toolkit/message_window.h"
#include "toolkit/framed_main_window.h"

namespace toolkit {
namespace {

// On a Wayland desktop Qt would take its Wayland platform, where a window
// cannot place itself and key releases lose X11's auto-repeat test. Unless
// the player chose a platform (Qt's -platform option or QT_QPA_PLATFORM), the
// game asks for X11, which is XWayland there. Returns argc, for QApplication.
int& preferX11(int& argc, char** argv)
{
    if (chosenPlatform(argc, argv).empty())
        qputenv("QT_QPA_PLATFORM", "xcb");
    return argc;
}

}  // namespace

Application::Application(int& argc, char** argv) : app_(preferX11(argc, argv), argv), failures_(showErrorBox)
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
    mainWindow.showCentredOnDesktop();
    mainWindow.activateWindow();
    return QApplication::exec();
}

}  // namespace toolkit
