#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace toolkit {

// The X server and its window manager speak device pixels; Qt's widget API
// takes logical ones, the device pixels divided by the window's device-pixel
// ratio. Every size and place that comes from the server or goes to it
// passes through here, rounded as Qt rounds its own: a size, a place and each
// margin to the nearest pixel, a rectangle by its place and its size. A
// logical value taken to device pixels and back is exact; a device value is
// compared with the device image of a logical one, never divided back.
class DevicePixels {
public:
    explicit DevicePixels(double ratio) : ratio_(ratio) {}
    // At the window's own ratio, which Qt takes from its screen, Xft.dpi and
    // QT_SCALE_FACTOR.
    static DevicePixels of(const QWidget& window);

    double ratio() const { return ratio_; }

    QSize toDevice(QSize logical) const;
    QPoint toDevice(QPoint logical) const;
    QMargins toDevice(const QMargins& logical) const;
    QRect toDevice(const QRect& logical) const;

    QSize toLogical(QSize device) const;
    QPoint toLogical(QPoint device) const;
    QMargins toLogical(const QMargins& device) const;
    QRect toLogical(const QRect& device) const;

private:
    double ratio_;
};

// What the X server and its window manager hold of a top-level window that
// Qt does not tell or does not ask for, in the server's device pixels.

// The frame a window manager has put around a top-level window, as it
// announces it (_NET_FRAME_EXTENTS): nothing until it has, and nothing
// without a window manager or off X11. Qt's own frame geometry can be read
// while the frame is still being built and then kept.
std::optional<QMargins> frameExtents(const QWidget& window);

// Asks the window manager for the frame it will put around the window, which
// has its native window but is not shown yet (_NET_REQUEST_FRAME_EXTENTS),
// where the manager says it answers the request. Returns whether it was asked.
bool requestFrameExtents(const QWidget& window);

// The extents a window manager announces for a window whose frame was asked
// for, looked for a short bounded time while the caller waits; nothing when
// the answer has not come by then.
std::optional<QMargins> awaitFrameExtents(const QWidget& window);

// Names `owner` in the window's WM_TRANSIENT_FOR, or removes the property
// when there is none: Qt names its hidden client leader for a dialog that has
// no transient parent. Nothing off X11.
void writeTransientFor(const QWidget& window, const QWidget* owner);

// The size the window has on the X server, which Qt may not know: a size put
// back while the window was frozen is what Qt believes even where a tiling
// manager refused it. Nothing off X11.
std::optional<QSize> sizeOnServer(const QWidget& window);

// Where the window itself stands on the screen and its size, as the server
// has them now, whatever Qt has been told so far, while the window is mapped
// and shows. Nothing before, or off X11.
std::optional<QRect> shownOnServer(const QWidget& window);

// The size of the screen the window is on, as the server has it. Nothing off
// X11.
std::optional<QSize> screenOnServer(const QWidget& window);

// Keeps resize steps, and the base size they count from, out of the window's
// size hints (WM_NORMAL_HINTS) for as long as it lives. The game asks for
// none, but Qt, when it scales, gives a window steps of one logical pixel,
// which it rounds to two device pixels at 150%: a manager that honours them
// can then give the window no odd size, such as 742 x 1.5 = 1113, and moves
// it off the size the game asks for. Qt writes the hints anew whenever a
// size limit or the geometry changes; each time the steps are taken out
// again, and the size Qt wrote them for is asked for anew, since a manager
// may have fitted the window to them meanwhile. Call once the native window
// exists. Nothing off X11.
void keepWithoutResizeSteps(QWidget& window);

// Sends the window manager a configure request for this size even when Qt
// believes the window has it already, which Qt would drop. A manager that
// held back a request while the size was fixed then has a newer one. The
// request goes after hints without resize steps, as keepWithoutResizeSteps
// keeps them, so that no manager fits it to steps Qt has just written.
void requestSize(const QWidget& window, QSize size);

// Sends the window manager a configure request for this place of the window
// itself, in device pixels, even when Qt believes the window stands there
// already, which Qt would drop.
void requestPlace(const QWidget& window, QPoint place);

}  // namespace toolkit
