#include "toolkit/modal_keeping.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

#include "toolkit/framed_main_window.h"
#include "toolkit/x11_window.h"

namespace toolkit {
namespace {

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

ModalSession::ModalSession(QWidget& modal) : keeper_(std::make_unique<ModalKeeper>(modal, modalOwner()))
{
    for (FramedMainWindow* main : mainWindows())
        main->freeze().modalWindowOpened();
}

ModalSession::~ModalSession()
{
    keeper_.reset();
    for (FramedMainWindow* main : mainWindows())
        main->freeze().modalWindowClosed();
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

}  // namespace toolkit
