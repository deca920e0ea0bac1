/*
 * Keeps main windows at a fixed size while modal windows are open, and places and runs those modal
 * windows. ModalWindow::showModal holds a ModalSession for its whole run; the session freezes
 * every main window at its start, then releases them and returns the focus at its end. Each main
 * window counts its open sessions, so nested ones release it only when the last has closed. Sizes
 * called outer include a fixed allowance for the frame.
 */
#include "platform/top_level_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>

#include "platform/handler_guard.h"
#include "platform/message_window.h"

namespace platform {
namespace {

// Added to the client size instead of measuring the real frame: a client width of 400 always
// counts as 408 outside.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 46;

QList<FramedMainWindow*> mainWindows()
{
    QList<FramedMainWindow*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = dynamic_cast<FramedMainWindow*>(window))
            found << main;
    }
    return found;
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
    // height() includes the menu bar, which is taken off before the allowance is added: 322 with a
    // bar of 22 gives 346.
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
    // The minimum is set before the resize, which is held to the limits in force; an older, larger
    // minimum would keep the window too big.
    setMinimumSize(minimumOuterWidth - kFrameWidth, minimumOuterHeight - kFrameHeight + bar);
    resize(width, height + bar);
}

void FramedMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A window system that does not honour the fixed size is put back, and
    // the field stays as it is.
    if (frozen()) {
        // Resizing back raises another resize event, and this test ends the exchange once the
        // frozen size is reached.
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
    // Only a state gained by this change counts: minimising a window that was already maximised is
    // left alone.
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
    // Only the step from 0 to 1 saves the limits. A nested opening would save the frozen size as
    // both limits, and the window could not be resized afterwards.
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
    // The windows are looked up afresh, so one destroyed during the session is not touched.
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
    return centredOn(mainWindow_, frameGeometry().size());
}

void ModalWindow::showModal()
{
    // An error box of prepareToShow opens inside the session.
    const ModalSession session;
    // Preparation comes before the placing because it may change the size that the centring uses.
    // If it fails, the error is shown and the window still opens.
    runGuarded([this] { prepareToShow(); });
    if (!shownBefore_) {
        shownBefore_ = true;
        move(firstShowPosition());
    }
    exec();
}

void ModalWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter mean nothing to the window itself.
    switch (event->key()) {
    // QDialog would close on Esc and press the default button on Enter, so these keys stop here.
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QPoint centredIn(const QRect& area, QSize size)
{
    // In an area starting at 100 and 408 wide, a window 200 wide goes to 100 + 104 = 204. Negative
    // results become 0.
    return {std::max(0, area.left() + (area.width() - size.width()) / 2),
            std::max(0, area.top() + (area.height() - size.height()) / 2)};
}

QPoint centredOnDesktop(QSize size)
{
    return centredIn(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->virtualSize()), size);
}

QPoint centredOn(const FramedMainWindow& mainWindow, QSize size)
{
    // pos() is the corner of the frame, so it is paired with the outer size, not the client size.
    return centredIn(QRect(mainWindow.pos(), QSize(mainWindow.outerWidth(), mainWindow.outerHeight())), size);
}

}  // namespace platform
