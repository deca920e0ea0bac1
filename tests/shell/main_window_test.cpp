#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include "main_window_fixture.h"
#include "modal_driver.h"

namespace {

QStringList captions(const QList<QAction*>& actions)
{
    QStringList captions;
    for (const QAction* action : actions)
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// The drop-down menu that the menu bar's entry with this caption opens.
QMenu* menuOf(const QMenuBar& bar, const QString& caption)
{
    for (const QAction* action : bar.actions()) {
        if (action->text() == caption)
            return action->menu();
    }
    return nullptr;
}

// The window at 750 by 500 outer pixels with the field, the score bar, the
// paddles and the ball where the first layout puts them.
void expectTheSmallestWindowInTheServeLayout(const MainWindow& window)
{
    EXPECT_EQ(window.outerWidth(), 750);
    EXPECT_EQ(window.outerHeight(), 500);
    EXPECT_EQ(window.centralWidget()->size(), QSize(742, 454));
    EXPECT_EQ(window.scoreBar().geometry(), QRect(0, 413, 742, 41));
    EXPECT_EQ(window.paddleControl(1).pos(), QPoint(0, 5));
    EXPECT_EQ(window.paddleControl(2).pos(), QPoint(705, 5));
    EXPECT_EQ(window.ballControl().pos(), QPoint(100, 125));
}

void sendRelease(QWidget* window, int key, quint32 scanCode, const QString& text, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, scanCode, 0, 0, text, autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scanCode, 0, 0, text, autoRepeat);
    QApplication::sendEvent(window, &press);
    QApplication::sendEvent(window, &release);
}

}  // namespace

TEST_F(MainWindowTest, HasItsCaptionAndMenu)
{
    EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("Quov"));
    const QMenuBar& bar = *mainWindow().menuBar();
    EXPECT_FALSE(bar.isNativeMenuBar());
    EXPECT_EQ(captions(bar.actions()), (QStringList{"&Game", "&Options", "&About"}));
    const QMenu* gameMenu = menuOf(bar, QStringLiteral("&Game"));
    const QMenu* optionsMenu = menuOf(bar, QStringLiteral("&Options"));
    ASSERT_NE(gameMenu, nullptr);
    ASSERT_NE(optionsMenu, nullptr);
    EXPECT_EQ(captions(gameMenu->actions()), (QStringList{"&Restart", "&Pause", "&Continue", "-", "&Exit"}));
    EXPECT_EQ(captions(optionsMenu->actions()), (QStringList{"&Rules", "&Settings", "&Defaults"}));
    EXPECT_EQ(command(QStringLiteral("&About")).menu(), nullptr);
    for (QAction* action : mainWindow().findChildren<QAction*>())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
}

TEST_F(MainWindowTest, OpensInTheServeLayoutAtTheSmallestSize)
{
    const MainWindow& window = mainWindow();
    expectTheSmallestWindowInTheServeLayout(window);
    EXPECT_EQ(window.ballControl().size(), QSize(16, 30));
    EXPECT_EQ(window.paddleControl(1).size(), QSize(36, 48));
    EXPECT_EQ(window.scoreLabel(1).text(), QStringLiteral("0"));
    EXPECT_EQ(window.scoreLabel(2).text(), QStringLiteral("0"));
    EXPECT_EQ(window.nameLabel(1).text(), QStringLiteral("Player1"));
    EXPECT_EQ(window.nameLabel(2).text(), QStringLiteral("Player2"));
    EXPECT_EQ(window.nameLabel(1).x(), 10);
    // The lines of the score bar, each at least its height.
    const struct {
        const toolkit::Label& label;
        int top, height;
    } lines[] = {{window.scoreLabel(1), 10, 24},
                 {window.scoreLabel(2), 10, 24},
                 {window.scoreSeparator(), 5, 33},
                 {window.nameLabel(1), 13, 21},
                 {window.nameLabel(2), 13, 21}};
    for (const auto& line : lines) {
        EXPECT_EQ(line.label.y(), line.top) << line.label.text().toStdString();
        EXPECT_EQ(line.label.height(), line.height) << line.label.text().toStdString();
    }
    EXPECT_FALSE(state().running);
}

TEST_F(MainWindowTest, ResizeLaysTheFieldOutForTheNewWidth)
{
    const struct {
        int outerWidth;
        int score1, separator, score2, paddle2, name2;
    } cases[] = {
        {750, 345, 375, 405, 705, 570},
        {751, 345, 375, 405, 706, 571},
        {1000, 470, 500, 530, 955, 820},
    };
    MainWindow& window = mainWindow();
    for (const auto& c : cases) {
        changeMatch([](match::MatchState& moved) {
            moved.paddle1.left = 200;
            moved.paddle1.top = 200;
            moved.ball.left = 300;
            moved.ball.top = 300;
        });
        window.resize(c.outerWidth - 8, window.height() + 10);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.outerWidth(), c.outerWidth);
        EXPECT_EQ(window.scoreLabel(1).x(), c.score1) << c.outerWidth;
        EXPECT_EQ(window.scoreSeparator().x(), c.separator) << c.outerWidth;
        EXPECT_EQ(window.scoreLabel(2).x(), c.score2) << c.outerWidth;
        EXPECT_EQ(window.paddleControl(2).pos(), QPoint(c.paddle2, 5)) << c.outerWidth;
        EXPECT_EQ(window.nameLabel(2).x(), c.name2) << c.outerWidth;
        EXPECT_EQ(window.paddleControl(1).pos(), QPoint(0, 5)) << c.outerWidth;
        EXPECT_EQ(window.ballControl().pos(), QPoint(100, 125)) << c.outerWidth;
    }
}

TEST_F(MainWindowTest, SnapsBackToTheSmallestSize)
{
    MainWindow& window = mainWindow();
    // A window manager may honour the minimum size or ignore it; then the
    // resize handler itself sets the size back, running again nested.
    for (bool minimumIgnored : {false, true}) {
        SCOPED_TRACE(minimumIgnored ? "minimum ignored" : "minimum honoured");
        window.resize(1000, 700);
        QCoreApplication::processEvents();
        // Play runs, but the ball stands still, so that a tick falling due
        // meanwhile cannot move it off the serve position.
        changeMatch([](match::MatchState& midMatch) {
            midMatch.running = true;
            midMatch.ballVelocity = {0, 0};
            midMatch.score1 = 3;
            midMatch.paddle1.left = 200;
            midMatch.paddle1.top = 200;
            midMatch.ball.left = 300;
            midMatch.ball.top = 300;
        });
        if (minimumIgnored)
            window.setMinimumSize(0, 0);
        window.resize(300, 200);
        QCoreApplication::processEvents();
        expectTheSmallestWindowInTheServeLayout(window);
        EXPECT_EQ(window.scoreSeparator().x(), 375);
        // A resize only lays out: the score and the play state stay.
        EXPECT_EQ(state().score1, 3);
        EXPECT_EQ(window.scoreLabel(1).text(), QStringLiteral("3"));
        EXPECT_TRUE(state().running);
    }
}

TEST_F(MainWindowTest, BallIsHiddenUnderPaddlesAndScoreBar)
{
    const auto redPixels = [](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixelColor(x, y) == QColor(255, 0, 0);
        return count;
    };
    const auto ballAt = [this](int left, int top) {
        changeMatch([left, top](match::MatchState& moved) {
            moved.ball.left = left;
            moved.ball.top = top;
        });
        return mainWindow().centralWidget()->grab().toImage();
    };
    // Half under paddle 1's picture, half out on the field.
    QImage field = ballAt(28, 20);
    EXPECT_EQ(redPixels(field, QRect(28, 20, 8, 30)), 0);
    EXPECT_GT(redPixels(field, QRect(36, 20, 8, 30)), 0);
    // Half under the score bar.
    field = ballAt(200, 400);
    EXPECT_EQ(redPixels(field, QRect(200, 413, 16, 17)), 0);
    EXPECT_GT(redPixels(field, QRect(200, 400, 16, 13)), 0);
}

TEST_F(MainWindowTest, KeyReleasesSteerByPositionOnEveryLayout)
{
    match().setPaddleStep(40);
    const struct {
        int key;
        quint32 scanCode;
        const char* text;
        QPoint paddle1;
    } cases[] = {
        {Qt::Key_S, 39, "s", {0, 45}},
        {Qt::Key_S, 0, "s", {0, 85}},
        // The S position under a Russian layout.
        {0x42b, 39, "ы", {0, 125}},
        {Qt::Key_D, 40, "d", {40, 125}},
        // A W produced by another position (a different Latin layout) does not steer.
        {Qt::Key_W, 52, "w", {40, 125}},
    };
    MainWindow& window = mainWindow();
    for (const auto& c : cases) {
        sendRelease(&window, c.key, c.scanCode, QString::fromUtf8(c.text));
        EXPECT_EQ(window.paddleControl(1).pos(), c.paddle1) << c.text << " " << c.scanCode;
    }
    sendRelease(&window, Qt::Key_Left, 113, QString());
    EXPECT_EQ(window.paddleControl(2).pos(), QPoint(665, 5));
    // The keypad's 2 with Num Lock off (X keycode 88) is a down arrow too.
    sendRelease(&window, Qt::Key_Down, 88, QString());
    EXPECT_EQ(window.paddleControl(2).pos(), QPoint(665, 45));
    EXPECT_TRUE(state().running);
}

TEST_F(MainWindowTest, AutoRepeatReleasesMoveNothing)
{
    match().setPaddleStep(40);
    MainWindow& window = mainWindow();
    for (int i = 0; i < 5; ++i)
        sendRelease(&window, Qt::Key_S, 39, QStringLiteral("s"), true);
    EXPECT_EQ(window.paddleControl(1).pos(), QPoint(0, 5));
    EXPECT_FALSE(state().running);
    sendRelease(&window, Qt::Key_S, 39, QStringLiteral("s"));
    EXPECT_EQ(window.paddleControl(1).pos(), QPoint(0, 45));
}

TEST_F(MainWindowTest, AltReleaseStartsPlayAndArrowsStillSteer)
{
    match().setPaddleStep(40);
    MainWindow& window = mainWindow();
    QTest::keyClick(&window, Qt::Key_Alt);
    EXPECT_TRUE(state().running);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(&window, Qt::Key_Left);
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(window.paddleControl(2).pos(), QPoint(665, 45));
    match().pause();
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_TRUE(state().running);
}

TEST_F(MainWindowTest, AltAndAccessKeyOpensItsMenuAndEscGivesTheArrowsBack)
{
    match().setPaddleStep(40);
    MainWindow& window = mainWindow();
    QTest::keyClick(&window, Qt::Key_G, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_EQ(popup, menuOf(*window.menuBar(), QStringLiteral("&Game")));
    // Leaving a menu with Esc must not leave the menu bar holding the
    // keyboard, where the down arrow would open the menu again.
    QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), window.menuBar());
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_Down);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(window.paddleControl(2).pos(), QPoint(705, 45));
    if (QWidget* reopened = QApplication::activePopupWidget())
        reopened->close();
}

TEST_F(MainWindowTest, WinIsAnnouncedWithTheScoreAndTheBallServed)
{
    // One step to the right takes the ball past player 1's point line.
    changeMatch([](match::MatchState& nearTheLine) {
        nearTheLine.targetScore = 1;
        nearTheLine.ballVelocity = {5, 5};
        nearTheLine.name1 = "Player1";
        nearTheLine.ball.left = 730;
        nearTheLine.ball.top = 200;
        nearTheLine.running = true;
    });
    ModalDriver driver;
    QString shown;
    QPoint ballUnderTheMessage;
    driver.then([&](QWidget* modal) {
        shown = modal::text(modal);
        ballUnderTheMessage = mainWindow().ballControl().pos();
        modal::clickButton(modal, QStringLiteral("OK"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(driver.done() && !QApplication::activeModalWidget(), 3000);
    EXPECT_EQ(shown, QStringLiteral("Победил Player1!\nСчет: 1:0"));
    // The players see where the ball scored until the message is closed.
    EXPECT_EQ(ballUnderTheMessage, QPoint(735, 205));
    EXPECT_FALSE(state().running);
    EXPECT_EQ(mainWindow().ballControl().pos(), QPoint(100, 125));
}

TEST_F(MainWindowTest, MatchGoesOnBehindTheRules)
{
    // Only the test's own periods move the ball while the message is open.
    matchTimer().stop();
    changeMatch([](match::MatchState& atTheLeftLine) {
        atTheLeftLine.targetScore = 10;
        atTheLeftLine.ballVelocity = {-5, 5};
        atTheLeftLine.score2 = 7;
        atTheLeftLine.ball.left = 3;
        atTheLeftLine.ball.top = 300;
        atTheLeftLine.running = true;
    });
    ModalDriver driver;
    QString shown;
    driver.then([&](QWidget* modal) {
        shown = modal::text(modal);
        for (int period = 0; period < 3; ++period)
            tick();
        modal::clickButton(modal, QStringLiteral("OK"));
    });
    command(QStringLiteral("&Rules")).trigger();
    ASSERT_TRUE(driver.done());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Player1: W - вверх"))) << shown.toStdString();
    // Out past the left line for a point, then back in.
    EXPECT_TRUE(state().running);
    EXPECT_EQ(mainWindow().ballControl().pos(), QPoint(8, 315));
    EXPECT_EQ(mainWindow().scoreLabel(2).text(), QStringLiteral("8"));
}

TEST_F(MainWindowTest, PlaysOnWithPositionsFarOutsideTheField)
{
    // A partly failed load can leave -128 as the ball's speed, which stays
    // -128 when reversed; the ball then runs out past the 32-bit limits.
    changeMatch([](match::MatchState& runaway) {
        runaway.ballVelocity = {-128, -128};
        runaway.targetScore = 127;
        runaway.running = true;
        runaway.ball.left = -2147483600;
        runaway.ball.top = 2147483600;
    });
    for (int period = 0; period < 100; ++period) {
        tick();
        if (period % 50 == 0)
            (void)mainWindow().grab();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(state().ballVelocity.dx, -128);
    EXPECT_TRUE(state().running);
}

// A screen reader reads the score bar's texts as they change, and finds no
// name on the field, the ball or the paddles: they are pictures.
TEST_F(MainWindowTest, AReaderHearsTheScoresAndNamesAndNoPicture)
{
    changeMatch([](match::MatchState& midMatch) {
        midMatch.score1 = 3;
        midMatch.score2 = 12;
        midMatch.name1 = "Ann & Bob";
        midMatch.name2 = "Иван";
    });
    MainWindow& window = mainWindow();
    const auto read = [](const QWidget& control) {
        QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&control));
        return std::pair(readable->role(), readable->text(QAccessible::Name));
    };
    const struct {
        const char* what;
        const QWidget& control;
        QAccessible::Role role;
        const char* name;
    } cases[] = {
        {"score 1", window.scoreLabel(1), QAccessible::StaticText, "3"},
        {"score 2", window.scoreLabel(2), QAccessible::StaticText, "12"},
        {"separator", window.scoreSeparator(), QAccessible::StaticText, ":"},
        {"name 1", window.nameLabel(1), QAccessible::StaticText, "Ann  Bob"},  // as "&" shows it
        {"name 2", window.nameLabel(2), QAccessible::StaticText, "Иван"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.control), std::pair(c.role, QString::fromUtf8(c.name)));
    }
    for (const QWidget* picture : {&window.ballControl(), &window.paddleControl(1), &window.paddleControl(2),
                                   static_cast<const QWidget*>(window.centralWidget())}) {
        EXPECT_EQ(read(*picture).second, QString());
        EXPECT_EQ(picture->focusPolicy(), Qt::NoFocus);
    }
}
