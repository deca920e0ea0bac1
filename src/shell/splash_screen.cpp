#include "shell/splash_screen.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include "toolkit/controls.h"
#include "toolkit/window_placement.h"
#include "toolkit/x11_window.h"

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
    auto* label = new toolkit::Label(this, 24, 8, QStringLiteral("Loading..."),
                                     toolkit::makeFont(QStringLiteral("Times New Roman"), 27, true), Qt::white);
    label->setBackground(Qt::black);
}

void SplashScreen::showAndPaint()
{
    // Frameless: the window is its own frame.
    const toolkit::DevicePixels pixels = toolkit::DevicePixels::of(*this);
    move(pixels.toLogical(toolkit::centredIn(toolkit::desktopOnServer(*this), pixels.toDevice(size()))));
    show();
    raise();
    // Sleeps until the display answers, so the window is drawn the moment it
    // is exposed; the deadline's own timer ends the wait on a display that
    // never exposes it.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(kExposeDeadlineMs);
    while (!(windowHandle() && windowHandle()->isExposed()) && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
