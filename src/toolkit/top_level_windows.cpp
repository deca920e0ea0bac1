#include "toolkit/top_level_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

#include "toolkit/handler_guard.h"
#include "toolkit/x11_window.h"

namespace toolkit {
namespace {

constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 46;

// The frame a window manager has drawn around the window, once it has said.
std::optional<QRect> knownFrame(const QWidget& window)
{
    if (const std::optional<QMargins> margins = frameExtents(window))
        return window.geometry().marginsAdded(*margins);
    return std::nullopt;
}

// Places its window once a window manager has framed it. The frame comes some
// moments after the window is shown and no Qt event says when, so the window
// manager's word is looked for a while from when the manager has taken the
// window, which on a busy machine can be seconds after it was shown; a window
// still without one then has no frame to be placed by and stays where it is.
// Zero extents place the window too, but the looking goes on: a manager may
// announce zeros before the frame it draws.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget& window, std::function<QPoint()> place)
        : QObject(&window), window_(window), place_(std::move(place))
    {
        connect(&timer_, &QTimer::timeout, this, &FramePlacement::look);
        timer_.start(kLookEveryMs);
    }

private:
    static constexpr int kLookEveryMs = 20;
    static constexpr int kLooks = 100;
    // A window the manager never takes, such as one hidden at once.
    static constexpr int kLooksAwaitingTheManager = 1500;

    void look()
    {
        // The window itself is placed inside the frame: Qt's move() would
        // place the frame by Qt's own reading of it.
        const std::optional<QMargins> margins = frameExtents(window_);
        if (margins && margins != placedFor_) {
            placedFor_ = margins;
            window_.setGeometry(QRect(place_() + QPoint(margins->left(), margins->top()), window_.size()));
        }
        const bool awaiting = awaitsWindowManager(window_) && ++looksAwaiting_ < kLooksAwaitingTheManager;
        if ((margins && !margins->isNull()) || (!awaiting && ++looks_ == kLooks)) {
            timer_.stop();
            deleteLater();
        }
    }

    QWidget& window_;
    std::function<QPoint()> place_;
    QTimer timer_;
    int looks_ = 0;
    int looksAwaiting_ = 0;
    std::optional<QMargins> placedFor_;
};

constexpr Qt::WindowStates kFrozenStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// Keeps an open modal window where the player can reach it: transient for its
// owner, so that every window manager keeps it above that window, and shown
// again at once when a manager minimises it, by its own button or along with
// the main window.
class ModalKeeper : public QObject {
public:
    ModalKeeper(QWidget& modal, QWidget* owner) : modal_(modal), owner_(owner)
    {
        modal.winId();
        QWindow* handle = modal.windowHandle();
        handle->setTransientParent(owner ? owner->windowHandle() : nullptr);
        // Qt writes WM_TRANSIENT_FOR as it maps the window, naming its client
        // leader when there is no owner, and says the window is visible just
        // before: queued, this comes right after.
        connect(
            handle, &QWindow::visibleChanged, this,
            [this](bool visible) {
                if (visible)
                    writeTransientFor(modal_, owner_);
            },
            Qt::QueuedConnection);
        modal.installEventFilter(this);
    }

    ~ModalKeeper() override { modal_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &modal_ && event->type() == QEvent::WindowStateChange && modal_.isMinimized()) {
            modal_.setWindowState(modal_.windowState() & ~Qt::WindowMinimized);
            modal_.activateWindow();
        }
        return false;
    }

private:
    QWidget& modal_;
    QPointer<QWidget> owner_;
};

QList<FramedMainWindow*> mainWindows()
{
    QList<FramedMainWindow*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = dynamic_cast<FramedMainWindow*>(window))
            found << main;
    }
    return found;
}

// Gives the keyboard focus back once a modal window has closed: to the modal
// window still open below it (a win announced over the Settings dialog or the
// Rules message), otherwise to the main window. Without a window manager
// nothing else does, and the next key presses would be lost.
void returnFocusAfterModal()
{
    if (QWidget* below = modalOwner())
        below->activateWindow();
}

}  // namespace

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

void FramedMainWindow::showCentredOnDesktop()
{
    move(centredOnDesktop(QSize(outerWidth(), outerHeight())));
    placeWhenFramed(*this, [this] { return centredOnDesktop(framedSize(*this)); });
    show();
}

QRect FramedMainWindow::frameRect() const
{
    return knownFrame(*this).value_or(QRect(pos(), QSize(outerWidth(), outerHeight())));
}

void FramedMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A window system that does not honour the fixed size is put back, and
    // the field stays as it is.
    if (frozen()) {
        if (size() != frozenGeometry_.size())
            resize(frozenGeometry_.size());
        return;
    }
    runGuarded([this] { sizeChanged(); });
}

void FramedMainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window manager may move the window without a change of state, as
    // fluxbox does on a maximise request; no move can be told from a drag.
    if (frozen() && geometry().topLeft() != frozenGeometry_.topLeft())
        undoWhileFrozen();
}

void FramedMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && frozen() && (windowState() & kFrozenStates) != frozenState_)
        undoWhileFrozen();
}

void FramedMainWindow::undoWhileFrozen()
{
    // The state first: leaving full screen or a maximised state moves the
    // window back by the manager's own memory of it, and then the place.
    if ((windowState() & kFrozenStates) != frozenState_)
        setWindowState((windowState() & ~kFrozenStates) | frozenState_);
    if (geometry() != frozenGeometry_)
        setGeometry(frozenGeometry_);
    // A minimised main window takes its transient modal windows along; the
    // modal one must have the keyboard again for its keys.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->activateWindow();
}

void FramedMainWindow::closeEvent(QCloseEvent* event)
{
    if (frozen()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

void FramedMainWindow::modalWindowOpened()
{
    if (modalWindowsOpen_++ > 0)
        return;
    minimumBeforeFreeze_ = minimumSize();
    maximumBeforeFreeze_ = maximumSize();
    frozenGeometry_ = geometry();
    frozenState_ = windowState() & kFrozenStates & ~Qt::WindowMinimized;
    setFixedSize(frozenGeometry_.size());
}

void FramedMainWindow::modalWindowClosed()
{
    if (--modalWindowsOpen_ > 0)
        return;
    setMinimumSize(minimumBeforeFreeze_);
    setMaximumSize(maximumBeforeFreeze_);
    // A manager that held back a resize asked for meanwhile, as mutter does,
    // would apply it now: a request for the size the window has comes after.
    const QSize now = sizeOnServer(*this).value_or(size());
    requestSize(*this, now);
    // Minimised meanwhile along with a modal window that came back alone.
    if (isVisible()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
    }
    // A tiling manager gives the window a new tile whenever it likes, and
    // ignores the size put back meanwhile: the field is laid out for the
    // tile, by the resize event where Qt still believes the old size.
    if (now != size())
        resize(now);
    else if (now != frozenGeometry_.size())
        runGuarded([this] { sizeChanged(); });
}

ModalSession::ModalSession(QWidget& modal) : keeper_(std::make_unique<ModalKeeper>(modal, modalOwner()))
{
    for (FramedMainWindow* main : mainWindows())
        main->modalWindowOpened();
}

ModalSession::~ModalSession()
{
    keeper_.reset();
    for (FramedMainWindow* main : mainWindows())
        main->modalWindowClosed();
    returnFocusAfterModal();
}

QWidget* modalOwner()
{
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    for (FramedMainWindow* main : mainWindows()) {
        if (main->isVisible())
            return main;
    }
    return nullptr;
}

ModalWindow::ModalWindow(const FramedMainWindow& mainWindow) : mainWindow_(mainWindow)
{
    setModal(true);
}

QPoint ModalWindow::firstShowPosition() const
{
    return centredOn(mainWindow_, framedSize(*this));
}

void ModalWindow::showModal()
{
    // An error box of prepareToShow opens inside the session.
    const ModalSession session(*this);
    runGuarded([this] { prepareToShow(); });
    if (!shownBefore_) {
        shownBefore_ = true;
        move(firstShowPosition());
        placeWhenFramed(*this, [this] { return firstShowPosition(); });
    }
    exec();
}

void ModalWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter mean nothing to the window itself.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QSize framedSize(const QWidget& window)
{
    return knownFrame(window).value_or(window.geometry()).size();
}

void placeWhenFramed(QWidget& window, std::function<QPoint()> place)
{
    new FramePlacement(window, std::move(place));
}

QPoint centredIn(const QRect& area, QSize size)
{
    return {std::max(0, area.left() + (area.width() - size.width()) / 2),
            std::max(0, area.top() + (area.height() - size.height()) / 2)};
}

QPoint centredOnDesktop(QSize size)
{
    return centredIn(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->virtualSize()), size);
}

QPoint centredOn(const FramedMainWindow& mainWindow, QSize size)
{
    return centredIn(mainWindow.frameRect(), size);
}

}  // namespace toolkit
