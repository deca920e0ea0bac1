/*
 * Both kinds of message take one path: Present hands the text to the installed presenter if there
 * is one, and otherwise blocks in a modal box until the user closes it. The presenter is a single
 * slot shared by the whole program, which ScopedMessagePresenter fills for its own lifetime. A box
 * that has closed then passes the keyboard focus on to whichever window is left to take it.
 */
#include "platform/message_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <utility>

#include "platform/application.h"
#include "platform/errors.h"

namespace platform {
namespace {

// Empty while the modal boxes are in use.
MessagePresenter& InstalledPresenter()
{
    static MessagePresenter presenter;
    return presenter;
}

// A message box that centres itself on the screen once its size is fixed
// (a parentless box is otherwise placed by the window system).
class CentredMessageBox : public QMessageBox {
protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect desktop = screen->geometry();
        // A box 400 wide on a screen 1920 wide goes 760 in from the screen's left edge. One larger
        // than the screen gets offset 0 rather than a negative one, so its top left corner stays
        // visible.
        move(desktop.x() + std::max(0, (desktop.width() - width()) / 2),
             desktop.y() + std::max(0, (desktop.height() - height()) / 2));
    }
};

QString DisplayText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void ShowBox(QMessageBox::Icon icon, const std::string& text)
{
    CentredMessageBox box;
    box.setIcon(icon);
    box.setWindowTitle(QString::fromStdString(ApplicationTitle()));
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayText(text));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    // exec() has already hidden the box, so the search for an active modal window finds the one
    // below it.
    ReturnFocusAfterModal();
}

void Present(MessageKind kind, QMessageBox::Icon icon, const std::string& text)
{
    // A presenter gets the text with its "\r\n" pairs intact, and no focus is moved for it.
    if (const MessagePresenter& presenter = InstalledPresenter())
        presenter(kind, text);
    else
        ShowBox(icon, text);
}

}  // namespace

// The presenter in force before is kept and put back on destruction, so nested scopes must end in
// reverse order.
ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter presenter)
    : previous_(std::exchange(InstalledPresenter(), std::move(presenter)))
{
}

ScopedMessagePresenter::~ScopedMessagePresenter()
{
    InstalledPresenter() = std::move(previous_);
}

void ShowMessage(const std::string& text)
{
    Present(MessageKind::Message, QMessageBox::NoIcon, text);
}

void ShowErrorBox(const std::string& message)
{
    Present(MessageKind::Error, QMessageBox::Critical, WithFullStop(message));
}

void ReturnFocusAfterModal()
{
    if (QWidget* below = QApplication::activeModalWidget())
        below->activateWindow();
    else if (QWidget* main = MainForm(); main && main->isVisible())
        main->activateWindow();
}

}  // namespace platform
