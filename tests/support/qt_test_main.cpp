#include <QApplication>
#include <gtest/gtest.h>

// Widget tests run on Qt's offscreen platform unless a display is asked for,
// so test discovery works without one. Its windows get no frame, as under no
// window manager, where the game's own outer size is the frame.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUOV_OFFSCREEN_CONFIG);
    if (!qEnvironmentVariableIsSet("QT_QPA_OFFSCREEN_NO_GLX"))
        qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
