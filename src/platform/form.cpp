/*
 * Gives the main window an outer size computed from fixed frame allowances, not the real frame,
 * and runs modal windows that block in ShowModal until closed. Outer heights are corrected by
 * MenuBarHeight, because Qt's height includes the menu bar and the client area does not. The main
 * window is registered for as long as it exists.
 */
#include "platform/form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>

#include "platform/application.h"
#include "platform/handler_guard.h"
#include "platform/message_window.h"

namespace platform {
namespace {

constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 46;

}  // namespace

TMainForm::TMainForm()
{
    RegisterMainForm(this);
}

TMainForm::~TMainForm()
{
    UnregisterMainForm(this);
}

int TMainForm::MenuBarHeight() const
{
    // Before the first showing the bar has no geometry yet; its size hint is
    // the height it will get.
    const QMenuBar* bar = menuBar();
    if (bar->isVisible() && bar->height() > 0)
        return bar->height();
    return bar->sizeHint().height();
}

int32_t TMainForm::Width() const
{
    return width() + kFrameWidth;
}

int32_t TMainForm::Height() const
{
    // A 400-pixel client area under a 22-pixel bar is 422 high to Qt and 422 - 22 + 46 = 446 here;
    // SetHeight inverts this.
    return height() - MenuBarHeight() + kFrameHeight;
}

void TMainForm::SetWidth(int32_t outerWidth)
{
    if (outerWidth != Width())
        resize(outerWidth - kFrameWidth, height());
}

void TMainForm::SetHeight(int32_t outerHeight)
{
    if (outerHeight != Height())
        resize(width(), outerHeight - kFrameHeight + MenuBarHeight());
}

void TMainForm::SetClientSize(int width, int height, int minimumOuterWidth, int minimumOuterHeight)
{
    const int bar = MenuBarHeight();
    setMinimumSize(minimumOuterWidth - kFrameWidth, minimumOuterHeight - kFrameHeight + bar);
    resize(width, height + bar);
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Guarded([this] { FormResize(); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Application turns off quitting on the last closed window, so the loop has to be ended here.
    QCoreApplication::quit();
}

TModalForm::TModalForm()
{
    setModal(true);
}

QPoint TModalForm::FirstShowPosition() const
{
    return CentredOnMainForm(frameGeometry().size());
}

void TModalForm::ShowModal()
{
    // Runs before the position is chosen, so a size set in FormShow counts in the first placement.
    Guarded([this] { FormShow(); });
    if (!shownBefore_) {
        shownBefore_ = true;
        move(FirstShowPosition());
    }
    exec();
    ReturnFocusAfterModal();
}

void TModalForm::keyPressEvent(QKeyEvent* event)
{
    // Esc and Enter mean nothing to the window itself.
    switch (event->key()) {
    // QDialog would close on Esc and press a default button on Enter.
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

}  // namespace platform
