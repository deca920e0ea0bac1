#pragma once

#include <QDialog>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>

namespace toolkit {

// The main window. Its outer size is defined the same on every window
// manager: the client area (the field below the menu bar) plus 8 pixels across
// and 46 down. sizeChanged runs, guarded, on every change of size and once
// before the window is first drawn. While a modal window of the game is open
// the window keeps its size, its place and its state and does not close, as
// if it were disabled: whatever the window manager does meanwhile is undone.
class FramedMainWindow : public QMainWindow {
public:
    int32_t outerWidth() const;
    int32_t outerHeight() const;
    // Ask for a new outer width or height; the left and top edges stay.
    void setOuterWidth(int32_t width);
    void setOuterHeight(int32_t height);
    // Sets the client area's size and the smallest outer size the window
    // may take; call once the menu bar is in place.
    void setClientSize(int width, int height, int minimumOuterWidth, int minimumOuterHeight);
    // Shows the window with its frame centred on the desktop.
    void showCentredOnDesktop();
    // Where the frame stands: the window manager's once the window has been
    // shown in one, otherwise the window's position with its outer size.
    QRect frameRect() const;

protected:
    virtual void sizeChanged() {}
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Closing the main window ends the message loop; it is refused only while
    // a modal window is open.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class ModalSession;
    void modalWindowOpened();
    void modalWindowClosed();
    bool frozen() const { return modalWindowsOpen_ > 0; }
    // Back to the state and the place the window had when it froze.
    void undoWhileFrozen();

    int menuBarHeight() const;

    int modalWindowsOpen_ = 0;
    QRect frozenGeometry_;
    Qt::WindowStates frozenState_;
    QSize minimumBeforeFreeze_;
    QSize maximumBeforeFreeze_;
};

// One modal window of the game open, for as long as the session lives:
// message windows, error boxes and every ModalWindow open inside one. The
// first session freezes the main window, the last releases it, shown and not
// minimised, and lays the field out if its size changed meanwhile; each gives
// the keyboard focus back as it ends. Meanwhile the modal window is transient
// for the window it opens over (modalOwner) and is shown again whenever a
// window manager minimises it.
class ModalSession {
public:
    explicit ModalSession(QWidget& modal);
    ~ModalSession();
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;

private:
    std::unique_ptr<QObject> keeper_;
};

// The window a modal window opening now belongs to: the modal window active
// now, else the main window once it is shown, else none (the error box of a
// failed start-up, before the main window has appeared).
QWidget* modalOwner();

// A window shown modally over the main window. prepareToShow runs, guarded,
// before the window becomes visible; no key closes it and nothing is a
// default button. Its place is chosen at the first showing only, centred on
// the main window unless the window says otherwise.
class ModalWindow : public QDialog {
public:
    explicit ModalWindow(const FramedMainWindow& mainWindow);

    // Shows the window modally and returns when it has been closed.
    void showModal();

protected:
    virtual void prepareToShow() {}
    // Where the window goes at its first showing.
    virtual QPoint firstShowPosition() const;
    void keyPressEvent(QKeyEvent* event) override;

    const FramedMainWindow& mainWindow() const { return mainWindow_; }

private:
    const FramedMainWindow& mainWindow_;
    bool shownBefore_ = false;
};

// A window's outer size: the frame's that a window manager drew around it,
// otherwise the window's own.
QSize framedSize(const QWidget& window);
// Once a window manager has framed the shown `window`, moves it to where
// `place` puts it then: a place chosen before knew only the window's own size.
// Zero extents mean the frame is the window itself; a window whose manager
// announces nothing stays.
void placeWhenFramed(QWidget& window, std::function<QPoint()> place);

// Where a window of `size` stands centred on `area`: each coordinate divided
// with truncation and raised to 0 if negative.
QPoint centredIn(const QRect& area, QSize size);
// Centred on the whole desktop, as measured from its origin.
QPoint centredOnDesktop(QSize size);
// Centred on the main window's frame.
QPoint centredOn(const FramedMainWindow& mainWindow, QSize size);

}  // namespace toolkit
