#include "shell/splash_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include "platform/controls.h"
#include "platform/top_level_windows.h"

namespace {
constexpr int kExposeDeadlineMs = 2000;
}

SplashScreen::SplashScreen() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(169, 49);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    auto* label = new platform::Label(this, 24, 8, QStringLiteral("Loading..."),
                                      platform::makeFont(QStringLiteral("Times New Roman"), 27, true), Qt::white);
    label->setBackground(Qt::black);
}

void SplashScreen::showAndPaint()
{
    move(platform::centredOnDesktop(size()));
    show();
    raise();
    QElapsedTimer waited;
    waited.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kExposeDeadlineMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
