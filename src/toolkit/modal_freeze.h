#pragma once

#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace toolkit {

// The main window while a modal window of the game is open: it keeps its
// size, its place and its state, as if it were disabled, and whatever the
// window manager does meanwhile is undone. The freeze lifts when the last
// modal window closes.
class ModalFreeze {
public:
    // `layOut` runs, guarded, when the window's size changed meanwhile.
    ModalFreeze(QWidget& window, std::function<void()> layOut);

    bool active() const { return modalWindowsOpen_ > 0; }
    // A modal window opened or closed.
    void modalWindowOpened();
    void modalWindowClosed();

    // From the window's own events while the freeze is active: a size, a
    // place or a state other than the frozen one is put back.
    void sizeChanged();
    void placeChanged();
    void stateChanged();

private:
    // Back to the state and the place the window had when it froze.
    void undo();

    QWidget& window_;
    std::function<void()> layOut_;
    int modalWindowsOpen_ = 0;
    QRect frozenGeometry_;
    Qt::WindowStates frozenState_;
    QSize minimumBeforeFreeze_;
    QSize maximumBeforeFreeze_;
};

}  // namespace toolkit
