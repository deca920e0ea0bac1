#include "toolkit/message_window.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <utility>

#include "toolkit/application_title.h"
#include "toolkit/top_level_windows.h"
#include "vocabulary/errors.h"

namespace toolkit {
namespace {

// Empty while the modal boxes are in use.
MessagePresenter& installedMessagePresenter()
{
    static MessagePresenter presenter;
    return presenter;
}

// A message box that centres itself on the screen once its size is fixed
// (a parentless box is otherwise placed by the window system), and its frame
// once a window manager has drawn one.
class CentredMessageBox : public QMessageBox {
protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!QGuiApplication::primaryScreen())
            return;
        const auto centred = [this] {
            return centredIn(QGuiApplication::primaryScreen()->geometry(), framedSize(*this));
        };
        move(centred());
        placeWhenFramed(*this, centred);
    }
};

QString displayText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

void showBox(QMessageBox::Icon icon, const std::string& text)
{
    CentredMessageBox box;
    box.setIcon(icon);
    box.setWindowTitle(QString::fromStdString(applicationTitle()));
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    const ModalSession session(box);
    box.exec();
}

void present(MessageKind kind, QMessageBox::Icon icon, const std::string& text)
{
    if (const MessagePresenter& presenter = installedMessagePresenter())
        presenter(kind, text);
    else
        showBox(icon, text);
}

}  // namespace

ScopedMessagePresenter::ScopedMessagePresenter(MessagePresenter presenter)
    : previous_(std::exchange(installedMessagePresenter(), std::move(presenter)))
{}

ScopedMessagePresenter::~ScopedMessagePresenter()
{
    installedMessagePresenter() = std::move(previous_);
}

void showMessage(const std::string& text)
{
    present(MessageKind::Message, QMessageBox::NoIcon, text);
}

void showErrorBox(const std::string& message)
{
    present(MessageKind::Error, QMessageBox::Critical, vocabulary::withFullStop(message));
}

}  // namespace toolkit
