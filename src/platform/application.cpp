#include "platform/application.h"

#include <QIcon>
#include <QGuiApplication>
#include <QScreen>

#include "artwork.h"
#include "platform/application_title.h"
#include "platform/form.h"
#include "platform/keys.h"

namespace platform {
namespace {

std::string title;
QWidget* mainForm = nullptr;

}  // namespace

TApplication::TApplication(int& argc, char** argv) : app_(argc, argv)
{
    RequestDetectableAutoRepeat();
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(artwork::kIcon)));
    // Closing the main window ends the loop; the hidden About screen and
    // Settings dialog must not keep it running.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication()
{
    DestroyForms();
}

// A Windows process may be started with the request to show its window
// maximised or minimised; X11 and Wayland pass no such request, so the main
// window always opens at its normal size.
int TApplication::Run()
{
    if (auto* main = dynamic_cast<TMainForm*>(mainForm)) {
        main->move(CentredOnDesktop(QSize(main->Width(), main->Height())));
        main->show();
        main->activateWindow();
    }
    return QApplication::exec();
}

void TApplication::DestroyForms()
{
    while (!forms_.empty())
        forms_.pop_back();
}

const std::string& ApplicationTitle()
{
    if (title.empty())
        title = ApplicationTitleFromPath(QCoreApplication::applicationFilePath().toStdString());
    return title;
}

QWidget* MainForm()
{
    return mainForm;
}

void RegisterMainForm(QWidget* form)
{
    if (!mainForm)
        mainForm = form;
}

void UnregisterMainForm(QWidget* form)
{
    if (mainForm == form)
        mainForm = nullptr;
}

QPoint CentredIn(const QRect& area, QSize size)
{
    return {std::max(0, area.left() + (area.width() - size.width()) / 2),
            std::max(0, area.top() + (area.height() - size.height()) / 2)};
}

QPoint CentredOnDesktop(QSize size)
{
    return CentredIn(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->virtualSize()), size);
}

QPoint CentredOnMainForm(QSize size)
{
    QRect outer;
    if (auto* main = dynamic_cast<TMainForm*>(mainForm))
        outer = QRect(main->pos(), QSize(main->Width(), main->Height()));
    return CentredIn(outer, size);
}

}  // namespace platform
