// The menu bar's and the menus' access letters under layouts of other
// alphabets: by the key's position, and by character for a Latin letter.

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

#include "toolkit/menu_letters.h"

namespace {

// X keycodes of the US positions used here.
constexpr quint32 kPositionG = 42, kPositionR = 27, kPositionS = 39, kPositionA = 38, kPositionO = 32;

// A window with a Game menu (Restart, Pause) and an About command, which
// records what runs.
class LettersWindow : public QMainWindow {
public:
    LettersWindow()
    {
        QMenuBar* bar = menuBar();
        bar->setNativeMenuBar(false);
        game = bar->addMenu(QStringLiteral("&Game"));
        addCommand(*game, "&Restart");
        addCommand(*game, "&Pause");
        about = new QAction(QStringLiteral("&About"), this);
        connect(about, &QAction::triggered, this, [this] { ran += "About;"; });
        bar->addAction(about);
        toolkit::chooseMenuLettersByPosition(*bar);
    }

    void addCommand(QMenu& menu, const char* caption)
    {
        QAction* action = menu.addAction(QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this, [this, caption] { ran += std::string(caption + 1) + ";"; });
    }

    QMenu* game = nullptr;
    QAction* about = nullptr;
    std::string ran;
};

void press(QWidget& receiver, QEvent::Type type, Qt::KeyboardModifiers modifiers, quint32 scanCode, const char* text)
{
    QKeyEvent event(type, Qt::Key_unknown, modifiers, scanCode, 0, 0, QString::fromUtf8(text));
    QCoreApplication::sendEvent(&receiver, &event);
}

}  // namespace

TEST(MenuLetters, AnOpenMenuTakesItsLettersByPositionAndLatinLettersByCharacter)
{
    // clang-format off
    const struct {
        QEvent::Type type;
        quint32 scanCode;
        const char* text;
        const char* ran;
        bool stillOpen;
    } cases[] = {
        {QEvent::KeyPress, kPositionR, "к", "Restart;", false},   // Russian, at R
        {QEvent::KeyPress, kPositionR, "К", "Restart;", false},   // with Shift
        {QEvent::KeyPress, kPositionR, "r", "Restart;", false},
        {QEvent::KeyPress, kPositionR, "p", "Pause;", false},     // a Latin layout with P there
        {QEvent::KeyPress, kPositionS, "ы", "", true},            // no item at S
        {QEvent::KeyRelease, kPositionR, "к", "", true},          // releases are left alone
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LettersWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.menuBar()->setActiveAction(window.game->menuAction());
        ASSERT_TRUE(window.game->isVisible());
        press(*window.game, c.type, Qt::NoModifier, c.scanCode, c.text);
        EXPECT_EQ(window.ran, c.ran);
        EXPECT_EQ(window.game->isVisible(), c.stillOpen);
    }
}

TEST(MenuLetters, AltWithALetterOfAnotherAlphabetOpensOrRunsTheBarsItemAtItsPosition)
{
    // clang-format off
    const struct {
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        const char* text;
        bool gameOpen;
        const char* ran;
    } cases[] = {
        {Qt::AltModifier, kPositionG, "п", true, ""},
        {Qt::AltModifier, kPositionA, "ф", false, "About;"},
        {Qt::AltModifier, kPositionO, "щ", false, ""},            // no item at O
        {Qt::NoModifier, kPositionA, "ф", false, ""},             // Alt is needed
        {Qt::AltModifier | Qt::ShiftModifier, kPositionA, "Ф", false, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LettersWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        press(window, QEvent::KeyPress, c.modifiers, c.scanCode, c.text);
        EXPECT_EQ(window.game->isVisible(), c.gameOpen);
        if (c.gameOpen) {
            EXPECT_EQ(window.game->activeAction(), window.game->actions().at(0)) << "Restart not highlighted";
        }
        EXPECT_EQ(window.ran, c.ran);
    }
}
