#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modal_driver.h"
#include "toolkit/application_title.h"
#include "toolkit/handler_guard.h"
#include "toolkit/message_window.h"
#include "toolkit/top_level_windows.h"
#include "vocabulary/errors.h"

namespace {

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QPoint centreOffset;
    // The text's room in the box: its margins on the left and the right, and
    // whether it is as wide as its widest line.
    int leftOfText = 0;
    int rightOfText = 0;
    bool textFillsItsRoom = false;
    std::optional<QRect> iconPlace;
};

// Records what the open box shows, then presses OK with the mouse.
ModalDriver::Step record(ShownBox& shown)
{
    return [&shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        shown.format = box->textFormat();
        for (QAbstractButton* button : box->buttons())
            shown.buttons << button->text();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        shown.centreOffset =
            box->pos() - QPoint((screen.width() - box->width()) / 2, (screen.height() - box->height()) / 2);
        if (const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.leftOfText = text->x();
            shown.rightOfText = box->width() - text->geometry().right() - 1;
            shown.textFillsItsRoom =
                text->fontMetrics().boundingRect(QRect(0, 0, 1 << 14, 1 << 14), 0, text->text()).width()
                == text->width();
        }
        const auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        if (icon && icon->isVisible())
            shown.iconPlace = icon->geometry();
        modal::clickButton(modal, QStringLiteral("OK"));
    };
}

// Handles events until `done` holds or a second has passed.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 1000)
        QTest::qWait(10);
    return done();
}

}  // namespace

TEST(MessageWindow, ShowsPlainTextCentredWithOneOkButton)
{
    ModalDriver driver;
    ShownBox shown;
    driver.then(record(shown));
    toolkit::showMessage("<b>Bob</b>: W - up\r\nsecond line");
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(shown.title, QString::fromStdString(toolkit::applicationTitle()));
    EXPECT_EQ(shown.text, QStringLiteral("<b>Bob</b>: W - up\nsecond line"));
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
    EXPECT_EQ(shown.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(shown.centreOffset, QPoint(0, 0));
}

// The Rules message and the win message have no icon, and no room kept for
// one: their text has the same margin on both sides. The error box keeps its
// icon, left of the text.
TEST(MessageWindow, KeepsRoomForAnIconOnlyWhereItShowsOne)
{
    const std::string rules = "A: W - вверх, S - вниз\r\n\r\nB: up - вверх, down - вниз";
    const struct {
        const char* name;
        std::function<void()> show;
        bool icon;
    } boxes[] = {
        {"the message window", [&] { toolkit::showMessage(rules); }, false},
        {"the error box", [&] { toolkit::showErrorBox(rules); }, true},
    };
    for (const auto& b : boxes) {
        ModalDriver driver;
        ShownBox shown;
        driver.then(record(shown));
        b.show();
        ASSERT_TRUE(driver.done()) << b.name;
        EXPECT_TRUE(shown.textFillsItsRoom) << b.name;
        EXPECT_GT(shown.rightOfText, 0) << b.name;
        EXPECT_EQ(shown.iconPlace.has_value(), b.icon) << b.name;
        if (shown.iconPlace) {
            EXPECT_LT(shown.iconPlace->right(), shown.leftOfText) << b.name;
        } else {
            EXPECT_EQ(shown.leftOfText, shown.rightOfText) << b.name;
        }
    }
}

TEST(MessageWindow, EnterAndEscapePressOk)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        ModalDriver driver;
        driver.then([key](QWidget* modal) { QTest::keyClick(modal, key); });
        toolkit::showMessage("press a key");
        EXPECT_TRUE(driver.done()) << key;
        EXPECT_FALSE(driver.seen().join(QLatin1Char('|')).contains(QStringLiteral("stray"))) << key;
    }
}

// The timer's own third tick closes the box: were ticks held back while it is
// open, only the driver's watchdog would close it, as a stray.
TEST(MessageWindow, TimerKeepsTickingWhileOpen)
{
    QWidget* open = nullptr;
    int ticksWhileOpen = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (open == nullptr || ++ticksWhileOpen < 3)
            return;
        timer.stop();
        modal::clickButton(open, QStringLiteral("OK"));
    });
    ModalDriver driver;
    driver.then([&open](QWidget* modal) { open = modal; });
    timer.start();
    toolkit::showMessage("waiting");
    EXPECT_EQ(ticksWhileOpen, 3);
    EXPECT_FALSE(driver.seen().join(QLatin1Char('|')).contains(QStringLiteral("stray")));
}

// A win announced over the Rules message (or over the Settings dialog) must
// leave the keyboard with the window still open below it, and only the last
// window to close hands it back to the main window.
TEST(MessageWindow, ClosingGivesTheFocusToTheWindowBelow)
{
    toolkit::FramedMainWindow main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    ModalDriver driver;
    QWidget* outer = nullptr;
    QWidget* activeAfterInner = nullptr;
    driver.then([&](QWidget* modal) {
        outer = modal;
        QTimer::singleShot(0, [] { toolkit::showMessage("inner"); });
    });
    driver.then([](QWidget* modal) { modal::clickButton(modal, QStringLiteral("OK")); });
    driver.then([&](QWidget* modal) {
        waitFor([&] { return QApplication::activeWindow() == outer; });
        activeAfterInner = QApplication::activeWindow();
        modal::clickButton(modal, QStringLiteral("OK"));
    });
    toolkit::showMessage("outer");
    waitFor([&] { return QApplication::activeWindow() == &main; });

    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.seen().size(), 3);
    EXPECT_NE(outer, nullptr);
    EXPECT_EQ(activeAfterInner, outer);
    EXPECT_EQ(QApplication::activeWindow(), &main);
}

TEST(HandlerGuard, ShowsTheFailureInTheErrorBoxAndGoesOn)
{
    const struct {
        const char* raised;
        const char* shown;
    } cases[] = {
        {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
        {"Unable to write to /tmp/x/Options.ini", "Unable to write to /tmp/x/Options.ini."},
        {"I/O error 21", "I/O error 21."},
        {"already ends.", "already ends."},
    };
    for (const auto& c : cases) {
        ModalDriver driver;
        ShownBox shown;
        driver.then(record(shown));
        bool after = false;
        toolkit::runGuarded([&] {
            throw vocabulary::Exception(c.raised);
            after = true;
        });
        EXPECT_FALSE(after);
        EXPECT_EQ(shown.text.toStdString(), c.shown);
        EXPECT_EQ(shown.icon, QMessageBox::Critical);
        EXPECT_EQ(shown.format, Qt::PlainText);
        EXPECT_EQ(shown.title, QString::fromStdString(toolkit::applicationTitle()));
    }
}

// The guard itself shows nothing: a failure goes to the presenter installed
// then, as raised, and something that is no exception is an unknown error.
TEST(HandlerGuard, SendsTheFailureToTheInstalledPresenter)
{
    std::vector<std::string> failures;
    ModalDriver driver;
    {
        const toolkit::ScopedFailurePresenter scope(
            [&failures](const std::string& message) { failures.push_back(message); });
        toolkit::runGuarded([] { throw vocabulary::Exception("Disk full"); });
        toolkit::runGuarded([] { throw 42; });
    }
    EXPECT_TRUE(driver.seen().isEmpty()) << driver.seen().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(failures, (std::vector<std::string>{"Disk full", "Unknown error"}));
}

// An installed presenter takes every message window and error box, with the
// error's full stop, and opens nothing modal; an inner one gives way to the
// outer one, and the last one gone brings the boxes back.
TEST(MessagePresenter, TakesTheBoxesWhileInstalledAndRestoresThem)
{
    using Shown = std::pair<toolkit::MessageKind, std::string>;
    std::vector<Shown> outer;
    std::vector<Shown> inner;
    ModalDriver driver;
    {
        const toolkit::ScopedMessagePresenter outerScope(
            [&outer](toolkit::MessageKind kind, const std::string& text) { outer.emplace_back(kind, text); });
        toolkit::showMessage("line\r\nnext");
        {
            const toolkit::ScopedMessagePresenter innerScope(
                [&inner](toolkit::MessageKind kind, const std::string& text) { inner.emplace_back(kind, text); });
            toolkit::runGuarded([] { throw vocabulary::Exception("'x' is not a valid integer value"); });
        }
        toolkit::showErrorBox("already ends.");
    }
    EXPECT_TRUE(driver.seen().isEmpty()) << driver.seen().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(outer,
              (std::vector<Shown>{{toolkit::MessageKind::Message, "line\r\nnext"},
                                  {toolkit::MessageKind::Error, "already ends."}}));
    EXPECT_EQ(inner, (std::vector<Shown>{{toolkit::MessageKind::Error, "'x' is not a valid integer value."}}));

    ShownBox shown;
    driver.then(record(shown));
    toolkit::showErrorBox("back in the box");
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(shown.text, QStringLiteral("back in the box."));
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
}
