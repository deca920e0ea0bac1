#include "toolkit/menu_letters.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "toolkit/handler_guard.h"
#include "toolkit/keys.h"

namespace toolkit {
namespace {

// The US letter at the key's place, as a capital, when the key types one
// letter of another alphabet; 0 otherwise.
char latinStandIn(const QKeyEvent& press)
{
    const QString text = press.text();
    if (text.size() != 1 || !text.at(0).isLetter() || text.at(0).unicode() < 0x80)
        return 0;
    return usLetterAt(press.nativeScanCode());
}

Qt::Key letterKey(char letter)
{
    return static_cast<Qt::Key>(Qt::Key_A + (letter - 'A'));
}

// The first item a keyboard can choose, which Qt highlights when Alt and a
// letter open a menu.
QAction* firstChoosable(const QMenu& menu)
{
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            return action;
    }
    return nullptr;
}

class MenuLetters : public QObject {
public:
    explicit MenuLetters(QMenuBar& bar) : QObject(&bar), bar_(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto& press = static_cast<QKeyEvent&>(*event);
        const char letter = latinStandIn(press);
        if (letter == 0)
            return false;
        bool taken = false;
        runGuarded([&] {
            taken = watched == bar_.window() ? chooseOnBar(press, letter) : passToMenu(*watched, press, letter);
        });
        return taken;
    }

private:
    // The open menu gets a copy of the press that types the US letter; the
    // copy is Latin, so it passes this filter on its way.
    static bool passToMenu(QObject& menu, QKeyEvent& press, char letter)
    {
        const QChar latin = press.text().at(0).isLower() ? QChar(letter).toLower() : QChar(letter);
        QKeyEvent copy(QEvent::KeyPress, letterKey(letter), press.modifiers(), press.nativeScanCode(),
                       press.nativeVirtualKey(), press.nativeModifiers(), QString(latin), press.isAutoRepeat(),
                       press.count());
        QCoreApplication::sendEvent(&menu, &copy);
        press.setAccepted(copy.isAccepted());
        return true;
    }

    // What Qt does for the bar's Alt key of that letter: its menu opens with
    // the first item highlighted, or its command runs.
    bool chooseOnBar(const QKeyEvent& press, char letter)
    {
        if (press.modifiers() != Qt::AltModifier)
            return false;
        const QKeySequence wanted(Qt::ALT | letterKey(letter));
        for (QAction* action : bar_.actions()) {
            if (!action->isVisible() || !action->isEnabled() || QKeySequence::mnemonic(action->text()) != wanted)
                continue;
            if (QMenu* menu = action->menu()) {
                bar_.setActiveAction(action);
                menu->setActiveAction(firstChoosable(*menu));
            } else {
                action->trigger();
            }
            return true;
        }
        return false;
    }

    QMenuBar& bar_;
};

}  // namespace

void chooseMenuLettersByPosition(QMenuBar& bar)
{
    auto* letters = new MenuLetters(bar);
    bar.window()->installEventFilter(letters);
    for (QMenu* menu : bar.findChildren<QMenu*>())
        menu->installEventFilter(letters);
}

}  // namespace toolkit
