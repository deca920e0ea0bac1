#include "toolkit/modal_window.h"

#include <QKeyEvent>

#include "toolkit/framed_main_window.h"
#include "toolkit/handler_guard.h"
#include "toolkit/modal_keeping.h"
#include "toolkit/window_placement.h"

namespace toolkit {

ModalWindow::ModalWindow(const FramedMainWindow& mainWindow) : mainWindow_(mainWindow)
{
    setModal(true);
}

void ModalWindow::showModal()
{
    // An error box of prepareToShow opens inside the session.
    const ModalSession session(*this);
    runGuarded([this] { prepareToShow(); });
    if (!shownBefore_) {
        shownBefore_ = true;
        placeFramed(*this, [this](QSize frame) { return centredIn(mainWindow_.frameOnServer(), frame); });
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

}  // namespace toolkit
