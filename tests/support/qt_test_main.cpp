#include <QApplication>
#include <gtest/gtest.h>

#include "toolkit/handler_guard.h"
#include "toolkit/message_window.h"

// Widget tests run on Qt's offscreen platform unless a display is asked for,
// so test discovery works without one. Its windows get no frame, as under no
// window manager, where the game's own outer size is the frame. Failures of
// handlers go to the error box, as the game's application object sends them.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUOV_OFFSCREEN_CONFIG);
    if (!qEnvironmentVariableIsSet("QT_QPA_OFFSCREEN_NO_GLX"))
        qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const toolkit::ScopedFailurePresenter failures(toolkit::showErrorBox);
    return RUN_ALL_TESTS();
}
