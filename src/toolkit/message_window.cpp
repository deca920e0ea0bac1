#include "toolkit/message_window.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <utility>

#include "toolkit/application_title.h"
#include "toolkit/modal_keeping.h"
#include "toolkit/window_placement.h"
#include "toolkit/x11_window.h"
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
        placeFramed(*this, [this](QSize frame) {
            const QRect screen = DevicePixels::of(*this).toDevice(QGuiApplication::primaryScreen()->geometry());
            return centredIn(screen, frame);
        });
    }
};

// Qt keeps a column for the icon before the text also where there is none:
// an indent and the grid's spacing, 21 pixels more than the margin on the
// right. Without an icon the text gets the same margin on both sides.
void dropIconColumn(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    for (int i = 0; i < grid->count(); ++i) {
        if (QSpacerItem* indent = grid->itemAt(i)->spacerItem())
            indent->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    grid->setHorizontalSpacing(0);
    grid->invalidate();
}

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
    if (icon == QMessageBox::NoIcon)
        dropIconColumn(box);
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
