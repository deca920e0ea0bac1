#pragma once

#include <QMargins>
#include <QSize>
#include <optional>

class QWidget;

namespace toolkit {

// What the X server and its window manager hold of a top-level window that
// Qt does not tell or does not ask for.

// The frame a window manager has put around a shown top-level window, as it
// announces it (_NET_FRAME_EXTENTS): nothing until it has, and nothing
// without a window manager or off X11. Qt's own frame geometry can be read
// while the frame is still being built and then kept.
std::optional<QMargins> frameExtents(const QWidget& window);

// Whether a window manager that announces frames runs (the root window's
// _NET_SUPPORTING_WM_CHECK) and has not taken the shown window yet (no
// WM_STATE). On a busy machine that can be seconds after the window is
// mapped. False off X11.
bool awaitsWindowManager(const QWidget& window);

// Names `owner` in the window's WM_TRANSIENT_FOR, or removes the property
// when there is none: Qt names its hidden client leader for a dialog that has
// no transient parent. Nothing off X11.
void writeTransientFor(const QWidget& window, const QWidget* owner);

// The size the window has on the X server, which Qt may not know: a size put
// back while the window was frozen is what Qt believes even where a tiling
// manager refused it. Nothing off X11.
std::optional<QSize> sizeOnServer(const QWidget& window);

// Sends the window manager a configure request for this size even when Qt
// believes the window has it already, which Qt would drop. A manager that
// held back a request while the size was fixed then has a newer one.
void requestSize(const QWidget& window, QSize size);

}  // namespace toolkit
