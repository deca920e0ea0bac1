#pragma once

#include <QMainWindow>
#include <QRect>
#include <cstdint>

#include "toolkit/modal_freeze.h"

namespace toolkit {

// The main window. Its outer size is defined the same on every window
// manager: the client area (the field below the menu bar) plus 8 pixels across
// and 46 down, in logical pixels. sizeChanged runs, guarded, on every change
// of size and once before the window is first drawn. While a modal window of
// the game is open the window is frozen (modal_freeze.h) and does not close.
class FramedMainWindow : public QMainWindow {
public:
    FramedMainWindow();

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
    // Where the frame stands, in device pixels: the window manager's once it
    // has said, otherwise the window with its outer size.
    QRect frameOnServer() const;

protected:
    virtual void sizeChanged() {}
    // The native window, once it exists, asks the window manager for its
    // frame, which is then known before the window is first shown.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Closing the main window ends the message loop; it is refused only while
    // a modal window is open.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class ModalSession;
    ModalFreeze& freeze() { return freeze_; }

    int menuBarHeight() const;
    // The 8 by 46 pixels around the client area outside the window itself.
    QMargins outerFrame() const;

    ModalFreeze freeze_;
    bool nativeWindowKnown_ = false;
    bool frameRequested_ = false;
};

}  // namespace toolkit
