// Kept apart from the window code: the X headers define macros (None, Bool,
// Status) that clash with Qt's names.
#include "toolkit/frame_extents.h"

#include <QGuiApplication>
#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace toolkit {

std::optional<QMargins> frameExtents(const QWidget& window)
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const WId id = window.internalWinId();
    if (!x11 || !x11->display() || id == 0)
        return std::nullopt;
    Display* display = x11->display();
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", True);
    if (extents == 0)
        return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<QMargins> margins;
    if (XGetWindowProperty(display, id, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && type == XA_CARDINAL && format == 32 && count == 4) {
        // Left, right, top, bottom; Xlib hands 32-bit items over as longs.
        const auto* sides = reinterpret_cast<const long*>(data);
        margins = QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                           static_cast<int>(sides[3]));
    }
    if (data)
        XFree(data);
    return margins;
}

}  // namespace toolkit
