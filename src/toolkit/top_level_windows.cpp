#include "toolkit/top_level_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

#include "toolkit/frame_extents.h"
#include "toolkit/handler_guard.h"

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
// manager's word is looked for a while; a window still without one then has
// no window manager and stays where it is.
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

    void look()
    {
        // The window itself is placed inside the frame: Qt's move() would
        // place the frame by Qt's own reading of it.
        const std::optional<QMargins> margins = frameExtents(window_);
        if (margins && !margins->isNull())
            window_.setGeometry(QRect(place_() + QPoint(margins->left(), margins->top()), window_.size()));
        if (margins || ++looks_ == kLooks) {
            timer_.stop();
            deleteLater();
        }
    }

    QWidget& window_;
    std::function<QPoint()> place_;
    QTimer timer_;
    int looks_ = 0;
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
    if (QWidget* below = QApplication::activeModalWidget()) {
        below->activateWindow();
        return;
    }
    for (FramedMainWindow* main : mainWindows()) {
        if (main->isVisible()) {
            main->activateWindow();
            return;
        }
    }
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
        if (size() != frozenSize_)
            resize(frozenSize_);
        return;
    }
    runGuarded([this] { sizeChanged(); });
}

void FramedMainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !frozen())
        return;
    // A maximised or full-screen state taken meanwhile is given back.
    constexpr Qt::WindowStates kSized = Qt::WindowMaximized | Qt::WindowFullScreen;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (windowState() & kSized & ~before)
        setWindowState(before);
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
    frozenSize_ = size();
    setFixedSize(frozenSize_);
}

void FramedMainWindow::modalWindowClosed()
{
    if (--modalWindowsOpen_ > 0)
        return;
    setMinimumSize(minimumBeforeFreeze_);
    setMaximumSize(maximumBeforeFreeze_);
}

ModalSession::ModalSession()
{
    for (FramedMainWindow* main : mainWindows())
        main->modalWindowOpened();
}

ModalSession::~ModalSession()
{
    for (FramedMainWindow* main : mainWindows())
        main->modalWindowClosed();
    returnFocusAfterModal();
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
    const ModalSession session;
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
