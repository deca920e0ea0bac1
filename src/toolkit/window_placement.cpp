#include "toolkit/window_placement.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "toolkit/x11_window.h"

namespace toolkit {
namespace {

// How far from where it stood, or where the game put it, and from the size
// it had, a window may be and still count as left there: Qt rounds
// each place it passes to the server to the nearest device pixel, and a
// manager may fit the size to the window's size hints.
constexpr int kPlaceSlack = 2;

// The window itself as the server has it once it shows, and before, as Qt
// will give it: a native window not shown yet may still have the size it
// was created with.
QRect ownOnServer(const QWidget& window)
{
    return shownOnServer(window).value_or(DevicePixels::of(window).toDevice(window.geometry()));
}

bool near(QPoint a, QPoint b)
{
    return std::abs(a.x() - b.x()) <= kPlaceSlack && std::abs(a.y() - b.y()) <= kPlaceSlack;
}

// Places its window once a window manager has framed it. The frame comes some
// moments after the window is shown and no Qt event says when, so the window
// manager's word is looked for a while from when the window shows, which on a
// busy machine can be seconds after the game mapped it; a window still
// without one then has no frame to be placed by and stays where it is. Zero extents place the window
// too, but the looking goes on: a manager may announce zeros before the
// frame it draws. The window is placed while it stands where the game put
// it, or where its manager showed it; a window moved elsewhere since,
// resized, maximised or put in full screen is left as it is.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget& window, QPoint framePut, const std::optional<QMargins>& placedFor, FramePlace place)
        : QObject(&window), window_(window), place_(std::move(place)), framePut_(framePut), placedFor_(placedFor)
    {
        connect(&timer_, &QTimer::timeout, this, &FramePlacement::look);
        timer_.start(kLookEveryMs);
    }

private:
    static constexpr int kLookEveryMs = 20;
    // Looks once the window shows: on a busy machine a manager can take the
    // window, and show it, seconds after the game mapped it.
    static constexpr int kLooks = 100;
    // Looks before, for a window that never shows, such as one hidden at once.
    static constexpr int kLooksBeforeShown = 1500;

    void look()
    {
        if (!size_.isValid())
            size_ = DevicePixels::of(window_).toDevice(window_.size());
        // A window that has just shown stands where its manager put it, and
        // may still be on its way there.
        bool justShown = false;
        if (!shown_) {
            if (const std::optional<QRect> own = shownOnServer(window_)) {
                shown_ = own->topLeft();
                justShown = true;
            }
        }
        if (asked_)
            askAgainIfDropped();
        const std::optional<QMargins> margins = frameExtents(window_);
        // The first frame announced places the window wherever it stands: a
        // manager may have moved it by a policy of its own before it said,
        // and no player chose that place.
        const bool placed =
            margins && (!placedFor_ || margins == placedFor_ || justShown || leftAsItWas(*margins));
        if (placed && margins != placedFor_) {
            placedFor_ = margins;
            place(*margins);
        }
        if ((placed && !margins->isNull() && !asked_)
            || (shown_ ? ++looks_ == kLooks : ++looksBeforeShown_ == kLooksBeforeShown))
            stop();
    }

    // A manager that tells the frame as it takes the window, as fluxbox
    // does, may drop a request that comes meanwhile and show the window where
    // it stood: while it stands there, the request goes again. Once it shows
    // where it was asked to, or anywhere else, the request is done.
    void askAgainIfDropped()
    {
        const std::optional<QRect> own = shownOnServer(window_);
        if (!own)
            return;
        if (near(own->topLeft(), askedFrom_) && !near(own->topLeft(), *asked_))
            requestPlace(window_, *asked_);
        else
            asked_.reset();
    }

    // Whether the window still stands as the game put it or as it showed,
    // with the size it showed at, by what the server has now: Qt may not have
    // heard yet of a move or a maximise.
    bool leftAsItWas(const QMargins& margins) const
    {
        if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return false;
        const QRect now = ownOnServer(window_);
        if (!near(QPoint(now.width(), now.height()), QPoint(size_.width(), size_.height())))
            return false;
        // A manager puts the frame's corner where it was asked, or, some of
        // them, the window's own, or a place of its own choosing.
        return near(now.topLeft(), framePut_ + QPoint(margins.left(), margins.top())) || near(now.topLeft(), framePut_)
            || (shown_ && near(now.topLeft(), *shown_));
    }

    void place(const QMargins& margins)
    {
        // The window itself is placed inside the frame: Qt's move() would
        // place the frame by Qt's own reading of it.
        const DevicePixels pixels = DevicePixels::of(window_);
        const QRect own = ownOnServer(window_);
        framePut_ = place_(own.size().grownBy(margins));
        const QPoint inside = framePut_ + QPoint(margins.left(), margins.top());
        asked_ = inside;
        askedFrom_ = own.topLeft();
        if (pixels.toLogical(inside) != window_.geometry().topLeft())
            window_.setGeometry(QRect(pixels.toLogical(inside), window_.size()));
    }

    void stop()
    {
        timer_.stop();
        deleteLater();
    }

    QWidget& window_;
    FramePlace place_;
    // Where the game last put the frame's corner, in device pixels.
    QPoint framePut_;
    // The frame the window was last placed for.
    std::optional<QMargins> placedFor_;
    // Where the window itself was last asked to stand, until it has stood
    // somewhere since, and where it stood then, in device pixels.
    std::optional<QPoint> asked_;
    QPoint askedFrom_;
    // Where the window first showed on the server, and its size then, in
    // device pixels.
    std::optional<QPoint> shown_;
    QSize size_;
    QTimer timer_;
    int looks_ = 0;
    int looksBeforeShown_ = 0;
};

}  // namespace

QPoint centredIn(const QRect& area, QSize size)
{
    return {std::max(0, area.left() + (area.width() - size.width()) / 2),
            std::max(0, area.top() + (area.height() - size.height()) / 2)};
}

QRect desktopOnServer(const QWidget& window)
{
    if (const std::optional<QSize> screen = screenOnServer(window))
        return {QPoint(0, 0), *screen};
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return DevicePixels::of(window).toDevice(QRect(QPoint(0, 0), screen->virtualSize()));
}

QRect frameOnServer(const QWidget& window, const QMargins& guess)
{
    const std::optional<QRect> shown = shownOnServer(window);
    const DevicePixels pixels = DevicePixels::of(window);
    const QRect own = shown.value_or(pixels.toDevice(window.geometry()));
    if (const std::optional<QMargins> extents = frameExtents(window))
        return own.marginsAdded(*extents);
    if (shown)
        return own.marginsAdded(guess);
    // Not on the server, or not shown there yet: the frame's corner is where
    // Qt has it, where a move() puts it, which a platform with frames of its
    // own, as the plain offscreen one, sets apart from the window.
    return {pixels.toDevice(window.pos()), own.marginsAdded(guess).size()};
}

void placeFramed(QWidget& window, const std::optional<QMargins>& announced, QSize guessed, FramePlace place)
{
    const DevicePixels pixels = DevicePixels::of(window);
    const QSize frame = announced ? ownOnServer(window).size().grownBy(*announced) : guessed;
    const QPoint put = place(frame);
    if (announced) {
        // The window itself inside the frame its manager will draw.
        window.setGeometry(QRect(pixels.toLogical(put + QPoint(announced->left(), announced->top())), window.size()));
    } else {
        // Before the window is shown a move places its frame's corner: the
        // manager puts the frame there, whatever it turns out to be.
        window.move(pixels.toLogical(put));
    }
    new FramePlacement(window, put, announced, std::move(place));
}

void placeFramed(QWidget& window, FramePlace place)
{
    placeFramed(window, frameExtents(window), frameOnServer(window).size(), std::move(place));
}

}  // namespace toolkit
