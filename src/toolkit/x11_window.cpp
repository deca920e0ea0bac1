// Kept apart from the window code: the X headers define macros (None, Bool,
// Status) that clash with Qt's names.
#include "toolkit/x11_window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace toolkit {
namespace {

// The X display, or null off X11.
Display* x11Display()
{
    // The native interface is null when Qt runs on a platform other than X11, so each function
    // below tests the display before any Xlib call.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// How long the game waits, at most, for the frame a window manager said it
// would announce, and how often it looks meanwhile. A manager answers within
// a few milliseconds of the request; one that does not is corrected for once
// the window is shown.
constexpr std::chrono::milliseconds kFrameAnswerBound{50};
constexpr std::chrono::milliseconds kFrameAnswerLook{1};

// The 32-bit items of a window's property of this type, at most `most` of
// them; nothing where the window has no such property. Xlib hands 32-bit
// items over as longs.
std::optional<std::vector<unsigned long>> itemsOf(Display* display, ::Window window, Atom property, Atom type,
                                                  long most)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<std::vector<unsigned long>> items;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actual, &format, &count, &after, &data)
            == Success
        && actual == type && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        items.emplace(longs, longs + count);
    }
    if (data)
        XFree(data);
    return items;
}

// Whether the window manager lists `name` in _NET_SUPPORTED.
bool managerSupports(Display* display, const char* name)
{
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom wanted = XInternAtom(display, name, True);
    if (supported == 0 || wanted == 0)
        return false;
    const auto atoms = itemsOf(display, DefaultRootWindow(display), supported, XA_ATOM, 1024);
    return atoms && std::find(atoms->begin(), atoms->end(), wanted) != atoms->end();
}

}  // namespace

DevicePixels DevicePixels::of(const QWidget& window)
{
    return DevicePixels(window.devicePixelRatioF());
}

// Qt scales a value to device pixels by the ratio and back by its inverse,
// each coordinate rounded on its own.
QSize DevicePixels::toDevice(QSize logical) const
{
    return {qRound(logical.width() * ratio_), qRound(logical.height() * ratio_)};
}

QPoint DevicePixels::toDevice(QPoint logical) const
{
    return {qRound(logical.x() * ratio_), qRound(logical.y() * ratio_)};
}

QMargins DevicePixels::toDevice(const QMargins& logical) const
{
    return {qRound(logical.left() * ratio_), qRound(logical.top() * ratio_), qRound(logical.right() * ratio_),
            qRound(logical.bottom() * ratio_)};
}

QRect DevicePixels::toDevice(const QRect& logical) const
{
    return {toDevice(logical.topLeft()), toDevice(logical.size())};
}

QSize DevicePixels::toLogical(QSize device) const
{
    const double inverse = 1.0 / ratio_;
    return {qRound(device.width() * inverse), qRound(device.height() * inverse)};
}

QPoint DevicePixels::toLogical(QPoint device) const
{
    const double inverse = 1.0 / ratio_;
    return {qRound(device.x() * inverse), qRound(device.y() * inverse)};
}

QMargins DevicePixels::toLogical(const QMargins& device) const
{
    const double inverse = 1.0 / ratio_;
    return {qRound(device.left() * inverse), qRound(device.top() * inverse), qRound(device.right() * inverse),
            qRound(device.bottom() * inverse)};
}

QRect DevicePixels::toLogical(const QRect& device) const
{
    return {toLogical(device.topLeft()), toLogical(device.size())};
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
    const auto sides = itemsOf(display, id, extents, XA_CARDINAL, 4);
    if (!sides || sides->size() != 4)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto side = [&](int i) { return static_cast<int>((*sides)[i]); };
    return QMargins(side(0), side(2), side(1), side(3));
}

bool requestFrameExtents(const QWidget& window)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    if (!display || id == 0 || !managerSupports(display, "_NET_REQUEST_FRAME_EXTENTS"))
        return false;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = id;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureNotifyMask | SubstructureRedirectMask, &request);
    XFlush(display);
    return true;
}

std::optional<QMargins> awaitFrameExtents(const QWidget& window)
{
    // No event loop runs meanwhile: each look is one round trip to the server.
    const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerBound;
    while (true) {
        if (std::optional<QMargins> margins = frameExtents(window))
            return margins;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(kFrameAnswerLook);
    }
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

std::optional<QRect> shownOnServer(const QWidget& window)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!display || id == 0 || XGetWindowAttributes(display, id, &attributes) == 0
        || attributes.map_state != IsViewable
        || !XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QRect(x, y, attributes.width, attributes.height);
}

std::optional<QSize> screenOnServer(const QWidget& window)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    XWindowAttributes attributes{};
    if (!display || id == 0 || XGetWindowAttributes(display, id, &attributes) == 0 || !attributes.screen)
        return std::nullopt;
    return QSize(WidthOfScreen(attributes.screen), HeightOfScreen(attributes.screen));
}

namespace {

void sendResize(Display* display, WId id, QSize size)
{
    XResizeWindow(display, id, static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()));
    XFlush(display);
}

// Whether there were steps to take out.
bool dropResizeSteps(Display* display, WId id)
{
    XSizeHints hints{};
    long given = 0;
    if (XGetWMNormalHints(display, id, &hints, &given) == 0 || !(hints.flags & PResizeInc))
        return false;
    // The base size counts only for the steps, and goes with them.
    hints.flags &= ~(PResizeInc | PBaseSize);
    XSetWMNormalHints(display, id, &hints);
    XFlush(display);
    return true;
}

// Takes the steps out after each of Qt's writes of the hints, which the
// server announces to Qt as a property change of the window.
class ResizeStepsFilter : public QObject, public QAbstractNativeEventFilter {
public:
    ResizeStepsFilter(QWidget& window, Display* display)
        : QObject(&window), window_(window), display_(display), id_(window.internalWinId()),
          hints_(XInternAtom(display, "WM_NORMAL_HINTS", False))
    {
        qApp->installNativeEventFilter(this);
        dropResizeSteps(display_, id_);
    }
    ~ResizeStepsFilter() override { qApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->window != id_ || change->atom != hints_ || change->state != XCB_PROPERTY_NEW_VALUE
            || !dropResizeSteps(display_, id_))
            return false;
        // A manager that fits the window to the steps the moment Qt writes
        // them, as icewm does, has made it a step smaller meanwhile. The size
        // Qt wrote them for, the one it believes until the manager's answer
        // comes, is asked for again after hints without them.
        sendResize(display_, id_, DevicePixels::of(window_).toDevice(window_.size()));
        return false;
    }

private:
    QWidget& window_;
    Display* display_;
    WId id_;
    Atom hints_;
};

}  // namespace

void keepWithoutResizeSteps(QWidget& window)
{
    Display* display = x11Display();
    if (!display || window.internalWinId() == 0)
        return;
    // Qt scales a base size that was never set, -1, with the steps, and
    // writes it with them: -2 at 150%, which fluxbox, reading the hints
    // before the steps were out, took for 65534. A base of 0 means none.
    if (QWindow* handle = window.windowHandle())
        handle->setBaseSize(QSize(0, 0));
    new ResizeStepsFilter(window, display);
}

void requestSize(const QWidget& window, QSize size)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    if (!display || id == 0 || size.isEmpty())
        return;
    // Qt may have just written the hints with their steps again, and a
    // manager fits a request to the hints it has when the request comes.
    dropResizeSteps(display, id);
    sendResize(display, id, size);
}

void requestPlace(const QWidget& window, QPoint place)
{
    Display* display = x11Display();
    const WId id = window.internalWinId();
    if (!display || id == 0)
        return;
    XMoveWindow(display, id, place.x(), place.y());
    XFlush(display);
}

}  // namespace toolkit
