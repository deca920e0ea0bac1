#include "toolkit/modal_freeze.h"

#include <QApplication>
#include <QWidget>
#include <utility>

#include "toolkit/handler_guard.h"
#include "toolkit/x11_window.h"

namespace toolkit {
namespace {

constexpr Qt::WindowStates kFrozenStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

ModalFreeze::ModalFreeze(QWidget& window, std::function<void()> layOut) : window_(window), layOut_(std::move(layOut))
{}

void ModalFreeze::modalWindowOpened()
{
    if (modalWindowsOpen_++ > 0)
        return;
    minimumBeforeFreeze_ = window_.minimumSize();
    maximumBeforeFreeze_ = window_.maximumSize();
    frozenGeometry_ = window_.geometry();
    frozenState_ = window_.windowState() & kFrozenStates & ~Qt::WindowMinimized;
    window_.setFixedSize(frozenGeometry_.size());
}

void ModalFreeze::modalWindowClosed()
{
    if (--modalWindowsOpen_ > 0)
        return;
    // A manager that held back a resize asked for meanwhile, as mutter does,
    // would apply it once the limits go: a request for the size the window
    // has takes its place first, and comes again after, for a manager that
    // applies the last request it got. The server's size is in device
    // pixels, and is compared with the device image of the size Qt believes.
    const DevicePixels pixels = DevicePixels::of(window_);
    const QSize believed = pixels.toDevice(window_.size());
    const QSize now = sizeOnServer(window_).value_or(believed);
    requestSize(window_, now);
    window_.setMinimumSize(minimumBeforeFreeze_);
    window_.setMaximumSize(maximumBeforeFreeze_);
    requestSize(window_, now);
    // Minimised meanwhile along with a modal window that came back alone.
    if (window_.isVisible()) {
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
        window_.raise();
    }
    // A tiling manager gives the window a new tile whenever it likes, and
    // ignores the size put back meanwhile: the field is laid out for the
    // tile, by the resize event where Qt still believes the old size.
    if (now != believed)
        window_.resize(pixels.toLogical(now));
    else if (window_.size() != frozenGeometry_.size())
        runGuarded(layOut_);
}

void ModalFreeze::sizeChanged()
{
    // A window system that does not honour the fixed size is put back, and
    // the field stays as it is.
    if (window_.size() != frozenGeometry_.size())
        window_.resize(frozenGeometry_.size());
}

void ModalFreeze::placeChanged()
{
    // A window manager may move the window without a change of state, as
    // fluxbox does on a maximise request; no move can be told from a drag.
    if (window_.geometry().topLeft() != frozenGeometry_.topLeft())
        undo();
}

void ModalFreeze::stateChanged()
{
    if ((window_.windowState() & kFrozenStates) != frozenState_)
        undo();
}

void ModalFreeze::undo()
{
    // The state first: leaving full screen or a maximised state moves the
    // window back by the manager's own memory of it, and then the place.
    if ((window_.windowState() & kFrozenStates) != frozenState_)
        window_.setWindowState((window_.windowState() & ~kFrozenStates) | frozenState_);
    if (window_.geometry() != frozenGeometry_)
        window_.setGeometry(frozenGeometry_);
    // A minimised main window takes its transient modal windows along; the
    // modal one must have the keyboard again for its keys.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->activateWindow();
}

}  // namespace toolkit
