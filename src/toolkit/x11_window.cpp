// Kept apart from the window code: the X headers define macros (None, Bool,
// Status) that clash with Qt's names.
#include "toolkit/x11_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace toolkit {
namespace {

// The X display, or null off X11.
Display* x11Display()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Whether the window has the property, of any type.
bool hasProperty(Display* display, Window window, const char* name)
{
    const Atom property = XInternAtom(display, name, True);
    if (property == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data)
            == Success
        && type != 0;
    if (data)
        XFree(data);
    return found;
}

}  // namespace

bool awaitsWindowManager(const QWidget& window)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    if (!display || id == 0)
        return false;
    return hasProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK")
        && !hasProperty(display, id, "WM_STATE");
}

std::optional<QMargins> frameExtents(const QWidget& window)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    if (!display || id == 0)
        return std::nullopt;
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

void writeTransientFor(const QWidget& window, const QWidget* owner)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    if (!display || id == 0)
        return;
    if (owner && owner->internalWinId() != 0)
        XSetTransientForHint(display, id, owner->internalWinId());
    else
        XDeleteProperty(display, id, XA_WM_TRANSIENT_FOR);
    XFlush(display);
}

std::optional<QSize> sizeOnServer(const QWidget& window)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    XWindowAttributes attributes{};
    if (!display || id == 0 || XGetWindowAttributes(display, id, &attributes) == 0)
        return std::nullopt;
    return QSize(attributes.width, attributes.height);
}

void requestSize(const QWidget& window, QSize size)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    if (!display || id == 0 || size.isEmpty())
        return;
    XResizeWindow(display, id, static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()));
    XFlush(display);
}

}  // namespace toolkit
