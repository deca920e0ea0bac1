#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;

namespace toolkit {

// Where the game puts its windows. A window is placed by its frame, the one
// its window manager draws around it, and every place here is in the
// server's device pixels, which the frame extents are in (x11_window.h).

// Where a frame of `size` stands centred on `area`: each coordinate divided
// with truncation and raised to 0 if negative.
QPoint centredIn(const QRect& area, QSize size);

// The whole desktop, as measured from its origin, in device pixels.
QRect desktopOnServer(const QWidget& window);

// Where the window's frame stands: the window with the frame its manager
// announces around it, and without one the window with `guess` around it,
// from Qt's corner of the frame where the window is not shown on the server.
QRect frameOnServer(const QWidget& window, const QMargins& guess = {});

// Where a window's frame goes, given the frame's size.
using FramePlace = std::function<QPoint(QSize frame)>;

// Puts a window that is about to be shown where `place` puts its frame: the
// window with the extents its manager `announced` around it, or, before the
// manager has said, a frame of the `guessed` size. Once a window manager
// announces other extents, the window is moved to where `place` puts that
// frame, as long as it still stands where it was put or where its manager
// first showed it: a place the manager or the player chose since, a
// maximised or a full-screen window, and a window whose size has changed
// meanwhile are left as they are. Zero extents mean
// the frame is the window itself; a window whose manager announces nothing
// stays.
void placeFramed(QWidget& window, const std::optional<QMargins>& announced, QSize guessed, FramePlace place);

// The same for a window whose frame is as it stands now: the extents its
// manager has announced, or else the frame frameOnServer gives.
void placeFramed(QWidget& window, FramePlace place);

}  // namespace toolkit
