#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include "main_window_fixture.h"
#include "modal_driver.h"
#include "positions.h"

namespace {

QStringList Captions(const QList<QAction*>& actions)
{
    QStringList captions;
    for (const QAction* action : actions)
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// The window at 750 by 500 outer pixels with the field, the score bar, the
// paddles and the ball where the first layout puts them.
void ExpectTheSmallestWindowInTheServeLayout()
{
    EXPECT_EQ(Form1->Width(), 750);
    EXPECT_EQ(Form1->Height(), 500);
    EXPECT_EQ(Form1->centralWidget()->size(), QSize(742, 454));
    EXPECT_EQ(Form1->Panel1->geometry(), QRect(0, 413, 742, 41));
    EXPECT_EQ(PosOf(*Form1->go), (Pos{0, 5}));
    EXPECT_EQ(PosOf(*Form1->go2), (Pos{705, 5}));
    EXPECT_EQ(PosOf(*Form1->ball), (Pos{100, 125}));
}

void SendRelease(QWidget* window, int key, quint32 scanCode, const QString& text, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, scanCode, 0, 0, text, autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, scanCode, 0, 0, text, autoRepeat);
    QApplication::sendEvent(window, &press);
    QApplication::sendEvent(window, &release);
}

}  // namespace

TEST_F(MainWindowTest, HasItsCaptionAndMenu)
{
    EXPECT_EQ(Form1->windowTitle(), QStringLiteral("Quov"));
    EXPECT_FALSE(Form1->MainMenu1->isNativeMenuBar());
    EXPECT_EQ(Captions(Form1->MainMenu1->actions()),
              (QStringList{"&Game", "&Options", "&About"}));
    EXPECT_EQ(Captions(Form1->N1->actions()), (QStringList{"&Restart", "&Pause", "&Continue", "-", "&Exit"}));
    EXPECT_EQ(Captions(Form1->Options1->actions()), (QStringList{"&Rules", "&Settings", "&Defaults"}));
    EXPECT_EQ(Form1->About1->menu(), nullptr);
    for (QAction* action : Form1->findChildren<QAction*>())
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
}

TEST_F(MainWindowTest, OpensInTheServeLayoutAtTheSmallestSize)
{
    ExpectTheSmallestWindowInTheServeLayout();
    EXPECT_EQ(Form1->ball->size(), QSize(16, 30));
    EXPECT_EQ(Form1->go->size(), QSize(36, 48));
    EXPECT_EQ(Form1->sc1->CaptionText(), QStringLiteral("0"));
    EXPECT_EQ(Form1->sc2->CaptionText(), QStringLiteral("0"));
    EXPECT_EQ(Form1->Label1->CaptionText(), QStringLiteral("Player1"));
    EXPECT_EQ(Form1->Label2->CaptionText(), QStringLiteral("Player2"));
    EXPECT_EQ(Form1->Label1->x(), 10);
    EXPECT_EQ(Match->Running, 0);
}

TEST_F(MainWindowTest, ResizeLaysTheFieldOutForTheNewWidth)
{
    const struct {
        int outerWidth;
        int sc1, raz, sc2, go2, label2;
    } cases[] = {
        {750, 345, 375, 405, 705, 570},
        {751, 345, 375, 405, 706, 571},
        {1000, 470, 500, 530, 955, 820},
    };
    for (const auto& c : cases) {
        Form1->go->move(200, 200);
        Form1->ball->move(300, 300);
        Form1->resize(c.outerWidth - 8, Form1->height() + 10);
        QCoreApplication::processEvents();
        EXPECT_EQ(Form1->Width(), c.outerWidth);
        EXPECT_EQ(Form1->sc1->x(), c.sc1) << c.outerWidth;
        EXPECT_EQ(Form1->raz->x(), c.raz) << c.outerWidth;
        EXPECT_EQ(Form1->sc2->x(), c.sc2) << c.outerWidth;
        EXPECT_EQ(PosOf(*Form1->go2), (Pos{c.go2, 5})) << c.outerWidth;
        EXPECT_EQ(Form1->Label2->x(), c.label2) << c.outerWidth;
        EXPECT_EQ(PosOf(*Form1->go), (Pos{0, 5})) << c.outerWidth;
        EXPECT_EQ(PosOf(*Form1->ball), (Pos{100, 125})) << c.outerWidth;
    }
}

TEST_F(MainWindowTest, SnapsBackToTheSmallestSize)
{
    // A window manager may honour the minimum size or ignore it; then the
    // resize handler itself sets the size back, running again nested.
    for (bool minimumIgnored : {false, true}) {
        SCOPED_TRACE(minimumIgnored ? "minimum ignored" : "minimum honoured");
        Form1->resize(1000, 700);
        QCoreApplication::processEvents();
        // Play runs, but the ball stands still, so that a tick falling due
        // meanwhile cannot move it off the serve position.
        Match->Running = 1;
        Match->BallDX = 0;
        Match->BallDY = 0;
        Form1->sc1->SetCaption("3");
        Form1->go->move(200, 200);
        Form1->ball->move(300, 300);
        if (minimumIgnored)
            Form1->setMinimumSize(0, 0);
        Form1->resize(300, 200);
        QCoreApplication::processEvents();
        ExpectTheSmallestWindowInTheServeLayout();
        EXPECT_EQ(Form1->raz->x(), 375);
        // A resize only lays out: the score and the play state stay.
        EXPECT_EQ(Form1->sc1->CaptionText(), QStringLiteral("3"));
        EXPECT_EQ(Match->Running, 1);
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
    // Half under paddle 1's picture, half out on the field.
    Form1->ball->move(28, 20);
    QImage field = Form1->centralWidget()->grab().toImage();
    EXPECT_EQ(redPixels(field, QRect(28, 20, 8, 30)), 0);
    EXPECT_GT(redPixels(field, QRect(36, 20, 8, 30)), 0);
    // Half under the score bar.
    Form1->ball->move(200, 400);
    field = Form1->centralWidget()->grab().toImage();
    EXPECT_EQ(redPixels(field, QRect(200, 413, 16, 17)), 0);
    EXPECT_GT(redPixels(field, QRect(200, 400, 16, 13)), 0);
}

TEST_F(MainWindowTest, KeyReleasesSteerByPositionOnEveryLayout)
{
    Match->PlayerStep = 40;
    const struct {
        int key;
        quint32 scanCode;
        const char* text;
        Pos paddle1;
    } cases[] = {
        {Qt::Key_S, 39, "s", {0, 45}},
        {Qt::Key_S, 0, "s", {0, 85}},
        // The S position under a Russian layout.
        {0x42b, 39, "ы", {0, 125}},
        {Qt::Key_D, 40, "d", {40, 125}},
        // A W produced by another position (a different Latin layout) does not steer.
        {Qt::Key_W, 52, "w", {40, 125}},
    };
    for (const auto& c : cases) {
        SendRelease(Form1, c.key, c.scanCode, QString::fromUtf8(c.text));
        EXPECT_EQ(PosOf(*Form1->go), c.paddle1) << c.text << " " << c.scanCode;
    }
    SendRelease(Form1, Qt::Key_Left, 113, QString());
    EXPECT_EQ(PosOf(*Form1->go2), (Pos{665, 5}));
    // The keypad's 2 with Num Lock off (X keycode 88) is a down arrow too.
    SendRelease(Form1, Qt::Key_Down, 88, QString());
    EXPECT_EQ(PosOf(*Form1->go2), (Pos{665, 45}));
    EXPECT_EQ(Match->Running, 1);
}

TEST_F(MainWindowTest, AutoRepeatReleasesMoveNothing)
{
    Match->PlayerStep = 40;
    for (int i = 0; i < 5; ++i)
        SendRelease(Form1, Qt::Key_S, 39, QStringLiteral("s"), true);
    EXPECT_EQ(PosOf(*Form1->go), (Pos{0, 5}));
    EXPECT_EQ(Match->Running, 0);
    SendRelease(Form1, Qt::Key_S, 39, QStringLiteral("s"));
    EXPECT_EQ(PosOf(*Form1->go), (Pos{0, 45}));
}

TEST_F(MainWindowTest, AltReleaseStartsPlayAndArrowsStillSteer)
{
    Match->PlayerStep = 40;
    QTest::keyClick(Form1, Qt::Key_Alt);
    EXPECT_EQ(Match->Running, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(Form1, Qt::Key_Left);
    QTest::keyClick(Form1, Qt::Key_Down);
    EXPECT_EQ(PosOf(*Form1->go2), (Pos{665, 45}));
    Match->Running = 0;
    QTest::keyClick(Form1, Qt::Key_F10);
    EXPECT_EQ(Match->Running, 1);
}

TEST_F(MainWindowTest, AltAndAccessKeyOpensItsMenuAndEscGivesTheArrowsBack)
{
    Match->PlayerStep = 40;
    QTest::keyClick(Form1, Qt::Key_G, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_EQ(popup, Form1->N1);
    // Leaving a menu with Esc must not leave the menu bar holding the
    // keyboard, where the down arrow would open the menu again.
    QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), Form1->MainMenu1);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : Form1, Qt::Key_Down);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(PosOf(*Form1->go2), (Pos{705, 45}));
    if (QWidget* reopened = QApplication::activePopupWidget())
        reopened->close();
}

TEST_F(MainWindowTest, WinIsAnnouncedWithTheScoreAndTheBallServed)
{
    Match->WinScore = 1;
    Match->BallDX = 5;
    Match->BallDY = 5;
    Match->PlayerName1 = "Player1";
    Form1->ball->move(730, 200);
    Match->Running = 1;
    ModalDriver driver;
    QString shown;
    driver.then([&](QWidget* modal) {
        shown = modal::text(modal);
        modal::clickButton(modal, QStringLiteral("OK"));
    });
    QTRY_VERIFY_WITH_TIMEOUT(driver.done() && !QApplication::activeModalWidget(), 3000);
    EXPECT_EQ(shown, QStringLiteral("Победил Player1!\nСчет: 1:0"));
    EXPECT_EQ(Match->Running, 0);
    EXPECT_EQ(PosOf(*Form1->ball), (Pos{100, 125}));
}

TEST_F(MainWindowTest, PlaysOnWithPositionsFarOutsideTheField)
{
    // A partly failed load can leave -128 as the ball's speed, which stays
    // -128 when reversed; the ball then runs out past the 32-bit limits.
    Match->BallDX = -128;
    Match->BallDY = -128;
    Match->WinScore = 127;
    Match->Running = 1;
    Form1->ball->move(-2147483600, 2147483600);
    for (int tick = 0; tick < 100; ++tick) {
        Form1->Timer1Timer();
        if (tick % 50 == 0)
            (void)Form1->grab();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Match->BallDX, -128);
    EXPECT_EQ(Match->Running, 1);
}
