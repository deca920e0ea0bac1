#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <string_view>
#include <vector>

#include "main_window_fixture.h"
#include "modal_driver.h"

// While a modal window of the game is open, the main window keeps its size,
// its place and its state and stays open whatever the window system asks,
// and the field stays where it was; each modal window is transient for the
// window it opened over. Once the last one has closed, the window resizes
// and lays out as before.

namespace {

// Somewhere between the smallest and the largest size, so that a freeze
// released to the wrong limits shows.
constexpr QSize kOuterSizeBefore(900, 620);
constexpr QPoint kPlaceBefore(100, 60);

struct Field {
    QRect geometry;
    QPoint ball;
    QPoint paddle1;
    QPoint paddle2;
    match::Size matchSize;
    bool operator==(const Field&) const = default;
};

Field fieldOf(const MainWindow& window, const match::MatchState& state)
{
    return {window.geometry(), window.ballControl().pos(), window.paddleControl(1).pos(), window.paddleControl(2).pos(),
            state.outerSize};
}

void PrintTo(const Field& field, std::ostream* os)
{
    *os << "{window " << field.geometry.width() << "x" << field.geometry.height() << "+" << field.geometry.x() << "+"
        << field.geometry.y() << ", ball " << field.ball.x() << "," << field.ball.y() << ", paddles "
        << field.paddle1.x() << "," << field.paddle1.y() << " and " << field.paddle2.x() << "," << field.paddle2.y()
        << ", match " << field.matchSize.width << "x" << field.matchSize.height << "}";
}

class ModalFreezeTest : public MainWindowTest {
protected:
    void setOuterSize(QSize size)
    {
        MainWindow& window = mainWindow();
        window.setOuterWidth(size.width());
        window.setOuterHeight(size.height());
        QCoreApplication::processEvents();
        ASSERT_EQ(QSize(window.outerWidth(), window.outerHeight()), size);
    }

    void writeOptions(const char* text)
    {
        QFile file(optionsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Ball and paddles away from the serve layout, play stopped, so that
    // only a resize could move them.
    void moveOffTheServeLayout()
    {
        changeMatch([](match::MatchState& moved) {
            moved.running = false;
            moved.paddle1.left = 40;
            moved.paddle1.top = 125;
            moved.ball.left = 420;
            moved.ball.top = 260;
        });
    }

    // One step past player 1's point line on the next tick, with a target
    // of one point: the tick announces a win.
    void setUpWinOnNextTick()
    {
        changeMatch([](match::MatchState& nearTheLine) {
            nearTheLine.targetScore = 1;
            nearTheLine.ballVelocity = {5, 5};
            nearTheLine.ball.left = nearTheLine.outerSize.width - 20;
            nearTheLine.ball.top = 200;
            nearTheLine.running = true;
        });
    }

    // The window a modal window must be transient for.
    QWindow* ownerWindow(const char* owner)
    {
        if (std::string_view(owner) == "the Settings dialog")
            return game().settings().windowHandle();
        return mainWindow().windowHandle();
    }

    // Every way the window system has to resize, move, minimise or close the
    // window, each of which must change nothing while a modal window is open.
    void expectFrozen()
    {
        MainWindow& window = mainWindow();
        const Field before = fieldOf(window, state());
        EXPECT_EQ(window.minimumSize(), window.maximumSize());

        window.resize(1200, 800);
        // A window system that ignores the fixed size.
        window.windowHandle()->resize(1100, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(fieldOf(window, state()), before) << "resized";

        // A window manager's move, as fluxbox makes on a maximise request.
        window.windowHandle()->setPosition(window.geometry().topLeft() + QPoint(37, 23));
        QCoreApplication::processEvents();
        EXPECT_EQ(fieldOf(window, state()), before) << "moved";

        for (Qt::WindowState taken : {Qt::WindowMaximized, Qt::WindowFullScreen, Qt::WindowMinimized}) {
            window.windowHandle()->setWindowState(taken);
            QCoreApplication::processEvents();
            EXPECT_FALSE(window.windowState() & taken) << taken;
            EXPECT_EQ(fieldOf(window, state()), before) << taken;
        }

        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
    }

    // A modal window minimised by its own button is shown again at once.
    static void expectShownAfterMinimising(QWidget* modal)
    {
        modal->windowHandle()->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        EXPECT_FALSE(modal->isMinimized());
        EXPECT_TRUE(modal->isVisible());
    }

    // After the last modal window: the limits are back and a resize lays
    // the field out again.
    void expectReleased()
    {
        MainWindow& window = mainWindow();
        EXPECT_EQ(QSize(window.outerWidth(), window.outerHeight()), kOuterSizeBefore);
        EXPECT_EQ(window.pos(), kPlaceBefore);
        EXPECT_FALSE(window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        EXPECT_NE(window.minimumSize(), window.maximumSize());
        moveOffTheServeLayout();
        window.resize(300, 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(QSize(window.outerWidth(), window.outerHeight()), QSize(750, 500));
        EXPECT_EQ(window.ballControl().pos(), QPoint(100, 125));
        window.resize(1200, 800);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.size(), QSize(1200, 800));
        EXPECT_EQ(window.paddleControl(2).pos(), QPoint(1208 - 45, 5));
    }
};

constexpr const char* kGoodOptions = "[Options]\nname1=A\nname2=B\nspeedball=5\nspeed=5\nscore=5\n";
// Every load of these fails, the dialog's show included.
constexpr const char* kBadOptions = "[Options]\nname1=A\nname2=B\nspeedball=abc\nspeed=5\nscore=5\n";

void clickOk(QWidget* modal)
{
    modal::clickButton(modal, QStringLiteral("OK"));
}

void closeByBox(QWidget* modal)
{
    modal::closeBox(modal);
}

TEST_F(ModalFreezeTest, NoModalWindowLetsTheMainWindowChange)
{
    constexpr const char* kMain = "the main window";
    constexpr const char* kSettings = "the Settings dialog";
    using Step = ModalDriver::Step;
    const auto frozenThen = [this](const Step& close, const char* owner) {
        return [this, close, owner](QWidget* modal) {
            EXPECT_EQ(modal->windowHandle()->transientParent(), ownerWindow(owner)) << "not owned by " << owner;
            expectFrozen();
            expectShownAfterMinimising(modal);
            close(modal);
        };
    };
    // Later, not inside the step: the driver acts on the announcement
    // while the tick waits for it.
    const auto winThen = [this](QWidget*) {
        QTimer::singleShot(0, &mainWindow(), [this] {
            setUpWinOnNextTick();
            tick();
        });
    };
    const struct {
        const char* what;
        const char* options;
        const char* command;  // or null for a win on the next tick
        std::vector<Step> steps;
    } cases[] = {
        {"the win announcement", kGoodOptions, nullptr, {frozenThen(clickOk, kMain)}},
        {"the rules", kGoodOptions, "&Rules", {frozenThen(clickOk, kMain)}},
        {"the Settings dialog", kGoodOptions, "&Settings", {frozenThen(closeByBox, kMain)}},
        {"the About screen", kGoodOptions, "&About", {frozenThen(closeByBox, kMain)}},
        // The error box of the dialog's show opens before the dialog, that
        // of the reload after it has closed.
        {"the error boxes of the Settings dialog",
         kBadOptions,
         "&Settings",
         {frozenThen(clickOk, kMain), frozenThen(closeByBox, kMain), frozenThen(clickOk, kMain)}},
        // A win over the open dialog belongs to it, and closes before it.
        {"a win during the Settings dialog",
         kGoodOptions,
         "&Settings",
         {winThen, frozenThen(clickOk, kSettings), frozenThen(closeByBox, kMain)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setOuterSize(kOuterSizeBefore);
        mainWindow().move(kPlaceBefore);
        writeOptions(c.options);
        moveOffTheServeLayout();
        ModalDriver driver;
        for (const Step& step : c.steps)
            driver.then(step);
        if (c.command) {
            command(QString::fromLatin1(c.command)).trigger();
        } else {
            setUpWinOnNextTick();
            tick();
        }
        EXPECT_TRUE(driver.done());
        EXPECT_EQ(driver.seen().filter(QStringLiteral("stray")), QStringList());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        expectReleased();
    }
}

}  // namespace

namespace {

// The error box of a failed creation load opens over the hidden main window,
// and neither blocks nor stands in for the first layout when it is shown.
TEST(ModalFreezeAtStartUp, ErrorBoxOfTheCreationLoadLeavesTheFirstLayoutToTheShowing)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString previousDirectory = QDir::currentPath();
    QDir::setCurrent(directory.path());
    QFile file(directory.filePath(QStringLiteral("Options.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kBadOptions);
    file.close();

    bool mainWindowShown = true;
    ModalDriver driver;
    driver.then([&mainWindowShown](QWidget* box) {
        // Nothing shown yet for it to belong to.
        EXPECT_EQ(box->windowHandle()->transientParent(), nullptr);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (dynamic_cast<MainWindow*>(window))
                mainWindowShown = window->isVisible();
        }
        clickOk(box);
    });
    {
        Game game;
        EXPECT_TRUE(driver.done());
        EXPECT_FALSE(mainWindowShown);
        MainWindow& window = game.mainWindow();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(QSize(window.outerWidth(), window.outerHeight()), QSize(750, 500));
        EXPECT_EQ(window.paddleControl(2).pos(), QPoint(705, 5));
        EXPECT_EQ(window.ballControl().pos(), QPoint(100, 125));
        window.resize(1000, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.paddleControl(2).pos(), QPoint(1008 - 45, 5));
    }
    QDir::setCurrent(previousDirectory);
}

}  // namespace
