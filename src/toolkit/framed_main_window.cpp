#include "toolkit/framed_main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>

#include "toolkit/handler_guard.h"
#include "toolkit/window_placement.h"
#include "toolkit/x11_window.h"

namespace toolkit {
namespace {

constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 46;

}  // namespace

FramedMainWindow::FramedMainWindow() : freeze_(*this, [this] { sizeChanged(); })
{}

int FramedMainWindow::menuBarHeight() const
{
    // Before the first showing the bar has no geometry yet; its size hint is
    // the height it will get.
    const QMenuBar* bar = menuBar();
    if (bar->isVisible() && bar->height() > 0)
        return bar->height();
    return bar->sizeHint().height();
}

int32_t FramedMainWindow::outerWidth() const
{
    return width() + kFrameWidth;
}

int32_t FramedMainWindow::outerHeight() const
{
    return height() - menuBarHeight() + kFrameHeight;
}

void FramedMainWindow::setOuterWidth(int32_t outerWidth)
{
    if (outerWidth != this->outerWidth())
        resize(outerWidth - kFrameWidth, height());
}

void FramedMainWindow::setOuterHeight(int32_t outerHeight)
{
    if (outerHeight != this->outerHeight())
        resize(width(), outerHeight - kFrameHeight + menuBarHeight());
}

void FramedMainWindow::setClientSize(int width, int height, int minimumOuterWidth, int minimumOuterHeight)
{
    const int bar = menuBarHeight();
    setMinimumSize(minimumOuterWidth - kFrameWidth, minimumOuterHeight - kFrameHeight + bar);
    resize(width, height + bar);
}

QMargins FramedMainWindow::outerFrame() const
{
    return {0, 0, kFrameWidth, kFrameHeight - menuBarHeight()};
}

bool FramedMainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange && internalWinId() != 0 && !nativeWindowKnown_) {
        nativeWindowKnown_ = true;
        keepWithoutResizeSteps(*this);
        frameRequested_ = requestFrameExtents(*this);
    }
    return QMainWindow::event(event);
}

void FramedMainWindow::showCentredOnDesktop()
{
    // A manager that answers the request has said by now, or within a moment;
    // the window then maps where it stays. Otherwise the outer size is the
    // guess, and the place is corrected once the manager has framed it.
    const std::optional<QMargins> announced = frameRequested_ ? awaitFrameExtents(*this) : std::optional<QMargins>();
    const QSize guessed = DevicePixels::of(*this).toDevice(QSize(outerWidth(), outerHeight()));
    placeFramed(*this, announced, guessed, [this](QSize frame) { return centredIn(desktopOnServer(*this), frame); });
    show();
    // A manager may have fitted the window to the steps Qt wrote as it mapped
    // it, as kwin does: the size is asked for again without them.
    requestSize(*this, DevicePixels::of(*this).toDevice(size()));
}

QRect FramedMainWindow::frameOnServer() const
{
    return toolkit::frameOnServer(*this, DevicePixels::of(*this).toDevice(outerFrame()));
}

void FramedMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (freeze_.active()) {
        freeze_.sizeChanged();
        return;
    }
    runGuarded([this] { sizeChanged(); });
}

void FramedMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (freeze_.active())
        freeze_.placeChanged();
}

void FramedMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && freeze_.active())
        freeze_.stateChanged();
}

void FramedMainWindow::closeEvent(QCloseEvent* event)
{
    if (freeze_.active()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

}  // namespace toolkit
