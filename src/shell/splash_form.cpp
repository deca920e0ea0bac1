/*
 * Builds a small black notice and, when it is shown, processes events by hand until the window
 * system has exposed it, because a caller busy with start-up has no running loop to paint it.
 */
#include "shell/splash_form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>

#include "platform/application.h"
#include "platform/controls.h"

TSplashForm* SplashForm = nullptr;

namespace {
constexpr int kExposeDeadlineMs = 2000;
}

TSplashForm::TSplashForm() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setFixedSize(169, 49);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    auto* label = new platform::TLabel(this, 24, 8, QStringLiteral("Loading..."),
                                       platform::MakeFont(QStringLiteral("Times New Roman"), 27, true),
                                       Qt::white);
    label->SetBackground(Qt::black);
}

void TSplashForm::ShowAndPaint()
{
    move(platform::CentredOnDesktop(size()));
    show();
    raise();
    QElapsedTimer waited;
    waited.start();
    // Looks again about every 5 ms until the deadline. User input is left in the queue for later,
    // so no key or click is handled during the wait.
    while (!(windowHandle() && windowHandle()->isExposed()) && waited.elapsed() < kExposeDeadlineMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    // Draws immediately instead of queueing a paint event.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
