/*
 * Runs a complete game in a temporary directory and works its Settings dialog with key presses and
 * mouse clicks. openSettings queues one step per modal window, triggers the menu command and
 * returns once that command has ended. What the dialog shows is therefore noted inside the steps,
 * while the options file, the match state and the main window's labels are mostly checked after
 * the call. The dialog object outlives each showing, so what one showing left in its controls can
 * matter to the next. The tests place their own options file or match state before the showing
 * they examine, and often choose values that differ from the defaults so that a reload or restart
 * shows.
 */
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "file_test_support.h"
#include "first_start_file.h"
#include "modal_driver.h"
#include "shell/startup.h"
#include "toolkit/controls.h"

namespace {

// A QByteArray so that it compares directly with fileBytes(). The length is passed explicitly
// because a string_view promises no terminating zero.
const QByteArray kFirstStartBytes(kFirstStartFile.data(), static_cast<qsizetype>(kFirstStartFile.size()));

// What the dialog shows: the two names and the three slider positions.
struct Shown {
    QString name1;
    QString name2;
    // The slider's position from 1 to 10, which can differ from the number in the file: a stored
    // 263 shows as 5.
    int ball;
    int paddle;
    int score;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this through the type's namespace and prints both values with it when a
// comparison fails; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << '"' << shown.name1.toStdString() << "\" \"" << shown.name2.toStdString() << "\" " << shown.ball << ' '
               << shown.paddle << ' ' << shown.score;
}

// The numbers are passed as text so that a test can also store values such as "$A", " 7" or
// "fast". Key order and line ends match kFirstStartFile, so the result serves both as a file to
// load and as the exact bytes expected after a save: Player1, Player2 and three times "5" give
// kFirstStartBytes.
QByteArray optionsText(const QByteArray& name1, const QByteArray& name2, const QByteArray& speedBall,
                       const QByteArray& speed, const QByteArray& score)
{
    return "[Options]\r\nname1=" + name1 + "\r\nname2=" + name2 + "\r\nspeedball=" + speedBall + "\r\nspeed=" + speed
        + "\r\nscore=" + score + "\r\n";
}

// Keys as the player presses them, to whatever has the focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Looked up anew at each press, so a Tab sent by one call decides which control receives the
    // next.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}

// Typed characters carry their text (QTest::keyClicks cannot type Cyrillic).
void type(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const QChar c : text) {
        // The key code is 0 and only the text is set, so the edit inserts the character from the
        // text. One event pair goes out per UTF-16 unit, which suits the Latin and Cyrillic names
        // used here; a character beyond the basic plane would arrive as two halves.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        // sendEvent delivers before it returns, so events on the stack are enough.
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    }
}

// Clicks into the edit and replaces its text by typing.
void retype(QLineEdit& edit, const QString& text)
{
    QTest::mouseClick(&edit, Qt::LeftButton);
    press(Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A has selected the old text, and the first typed character replaces it. Typing an empty
    // string would send nothing and leave the old text in place, so that case deletes the
    // selection instead.
    if (text.isEmpty())
        press(Qt::Key_Backspace);
    else
        type(text);
}

// A step for a message window or error box: notes its text and presses OK.
ModalDriver::Step noteAndDismiss(QStringList& texts)
{
    // The step keeps a reference, so the list must outlive the openSettings call that runs it.
    // Several steps may share one list, which then holds the texts in the order the windows
    // appeared.
    return [&texts](QWidget* modal) {
        texts << modal::text(modal);
        modal::clickButton(modal, QStringLiteral("OK"));
    };
}

// The game built as start-up builds it, in a fresh temporary current
// directory, with the main window shown.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.isValid());
        previousDirectory_ = QDir::currentPath();
        // Must come before the game is built: the game forms the path of its options file from the
        // current directory, and would otherwise read and write Options.ini wherever the tests
        // were started.
        QDir::setCurrent(directory_.path());
        game_ = std::make_unique<Game>();
        mainWindow().move(100, 60);
        mainWindow().show();
        mainWindow().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
    }

    void TearDown() override
    {
        // The game goes first, while its folder is still the current directory. The process then
        // leaves the folder before directory_ is destroyed and deletes it.
        game_.reset();
        QDir::setCurrent(previousDirectory_);
    }

    MainWindow& mainWindow() { return game_->mainWindow(); }
    SettingsDialog& dialog() { return game_->settings(); }
    const match::MatchState& state() { return game_->match().state(); }

    // Built from the temporary folder, not from the current directory, so it still names the right
    // file after a test has moved the process elsewhere.
    QString optionsFile() const { return directory_.filePath(QStringLiteral("Options.ini")); }

    QByteArray fileBytes() const
    {
        QFile file(optionsFile());
        // The marker keeps a file that cannot be opened apart from an empty one, so a failed
        // comparison tells which it was.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void writeFile(const QByteArray& bytes) const
    {
        // The QFile closes at the end of the function and so flushes its buffer; the bytes are on
        // file before the game's next load.
        QFile file(optionsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Reads the live controls, so it belongs inside a step, while the dialog is up. The order of
    // the values must follow the fields of Shown.
    Shown shownNow()
    {
        return {dialog().name1Edit().text(), dialog().name2Edit().text(), dialog().ballSpeedSlider().value(),
                dialog().paddleSpeedSlider().value(), dialog().targetScoreSlider().value()};
    }

    // Returns only after the button's handler has run. If the handler opens an error box, that is
    // not before the box is dismissed, so a test that expects one wraps this call in later().
    void clickApply() { QTest::mouseClick(&dialog().applyButton(), Qt::LeftButton); }

    // For an action that opens another modal window: the driver must be free
    // to handle that window, so the action runs from the dialog's own event
    // loop.
    void later(std::function<void()> action) { QTimer::singleShot(0, &dialog(), std::move(action)); }

    // Options > Settings as the player chooses it from the menu bar, each
    // step acting on the next modal window shown; returns once the command
    // (showing, closing, reload) has ended, with the windows seen.
    QStringList openSettings(std::vector<ModalDriver::Step> steps)
    {
        QAction* command = menuCommand(QStringLiteral("&Options"), QStringLiteral("&Settings"));
        // Reported with ADD_FAILURE because the ASSERT macros return without a value and do not
        // compile in a function that returns a list.
        if (command == nullptr) {
            ADD_FAILURE() << "no Options > Settings in the menu bar";
            return {};
        }
        ModalDriver driver;
        for (ModalDriver::Step& step : steps)
            driver.then(std::move(step));
        // Blocks while the dialog is open: the steps run inside this call, from the dialog's event
        // loop. The driver and whatever the steps capture by reference must therefore live until
        // it returns.
        command->trigger();
        EXPECT_TRUE(driver.done());
        return driver.seen();
    }

    // Options > Settings, closed with the close box as soon as it shows;
    // returns what it showed.
    Shown showAndClose()
    {
        // Starts with all three sliders at 0, a position outside 1 to 10, so a step that never ran
        // cannot pass for a real showing.
        Shown shown{};
        openSettings({[&](QWidget* modal) {
            shown = shownNow();
            modal::closeBox(modal);
        }});
        return shown;
    }

    // Puts the match into one in progress and stopped, so that a restart
    // shows; the main window draws it at its next tick.
    void midMatch()
    {
        // Differs from a fresh match in everything expectRestarted checks: 3:2 against 0:0, the
        // ball at (300, 300) against (100, 125), and stopped against running. Being stopped also
        // keeps the ball where expectNotRestarted looks for it.
        changeMatch([](match::MatchState& underWay) {
            underWay.score1 = 3;
            underWay.score2 = 2;
            underWay.ball.left = 300;
            underWay.ball.top = 300;
            underWay.running = false;
        });
    }

    // The match as the window holds it, changed; the window keeps its size.
    void changeMatch(const std::function<void(match::MatchState&)>& change)
    {
        match::MatchState changed = state();
        change(changed);
        // Assigned into the existing Match object, so references to it held elsewhere in the game
        // stay valid.
        game_->match() = match::Match(changed);
    }

    // The command ends by drawing the match, so the window shows the match.
    void expectRestarted()
    {
        EXPECT_EQ(mainWindow().scoreLabel(1).text(), QStringLiteral("0"));
        EXPECT_EQ(mainWindow().scoreLabel(2).text(), QStringLiteral("0"));
        EXPECT_EQ(mainWindow().ballControl().pos(), QPoint(100, 125));
        EXPECT_TRUE(state().running);
    }

    void expectNotRestarted()
    {
        // The values midMatch() set, so this check makes sense only in a test that called it.
        EXPECT_EQ(mainWindow().scoreLabel(1).text(), QStringLiteral("3"));
        EXPECT_EQ(mainWindow().ballControl().pos(), QPoint(300, 300));
        EXPECT_FALSE(state().running);
    }

private:
    // Compares the texts exactly, including the "&" that marks the shortcut letter, and returns
    // the first match. Null means that the menu or the command was not found; openSettings turns
    // that into a failure.
    QAction* menuCommand(const QString& menu, const QString& command)
    {
        for (QAction* entry : mainWindow().menuBar()->actions()) {
            if (entry->text() != menu || entry->menu() == nullptr)
                continue;
            for (QAction* action : entry->menu()->actions()) {
                if (action->text() == command)
                    return action;
            }
        }
        return nullptr;
    }

    QTemporaryDir directory_;
    QString previousDirectory_;
    // Held by pointer because the game may be built only after SetUp has changed the current
    // directory, which is later than the fixture's members are constructed.
    std::unique_ptr<Game> game_;
};

TEST_F(SettingsDialogTest, FirstShowingShowsTheFirstStartValuesWithTheBallSpeedFocused)
{
    Shown shown{};
    QWidget* focus = nullptr;
    const QStringList seen = openSettings({[&](QWidget* modal) {
        EXPECT_EQ(modal, &dialog());
        shown = shownNow();
        // Noted while the dialog is up, since closing it takes the focus away from its controls.
        focus = QApplication::focusWidget();
        modal::closeBox(modal);
    }});
    EXPECT_EQ(seen, QStringList{QStringLiteral("Настройки")});
    EXPECT_EQ(shown, (Shown{"Player1", "Player2", 5, 5, 5}));
    EXPECT_EQ(focus, &dialog().ballSpeedSlider());
    EXPECT_EQ(dialog().size(), QSize(348, 243));
    // Equal minimum and maximum sizes mean that the player cannot resize the dialog.
    EXPECT_EQ(dialog().minimumSize(), dialog().maximumSize());
}

// The dialog gets its native window, its face and its labels' sizes only
// when it first shows: each control is then on screen in its box, every
// label measured to its text.
TEST_F(SettingsDialogTest, ItsWindowAndControlsAreReadyAtTheFirstShowing)
{
    // Checked before anything else touches the dialog. The table below only looks up pointers to
    // existing child widgets, which needs no native window; positions, sizes and the font are read
    // later, inside the step.
    EXPECT_FALSE(dialog().testAttribute(Qt::WA_WState_Created));
    const auto labelHolding = [this](const QString& text) -> QWidget* {
        for (QWidget* child : dialog().findChildren<QWidget*>()) {
            if (auto* label = dynamic_cast<toolkit::Label*>(child); label && label->text() == text)
                return label;
        }
        return nullptr;
    };
    const struct {
        const char* name;
        QWidget* control;
        // Left, top, width and height within the dialog. Label 1, for example, covers x 8 to 178,
        // and its edit begins at 184.
        QRect box;
    } controls[] = {
        {"label 1", labelHolding(QStringLiteral("Имя первого игрока:")), {8, 8, 171, 17}},
        {"label 2", labelHolding(QStringLiteral("Имя второго игрока:")), {8, 48, 171, 17}},
        {"label 3", labelHolding(QStringLiteral("Скорость мяча:")), {48, 88, 126, 17}},
        {"label 4", labelHolding(QStringLiteral("Скорость игроков:")), {24, 128, 153, 17}},
        {"label 5", labelHolding(QStringLiteral("До скольки играть:")), {16, 168, 162, 17}},
        {"edit 1", &dialog().name1Edit(), {184, 8, 150, 21}},
        {"edit 2", &dialog().name2Edit(), {184, 48, 150, 21}},
        {"ball speed", &dialog().ballSpeedSlider(), {176, 88, 155, 25}},
        {"paddle speed", &dialog().paddleSpeedSlider(), {176, 128, 155, 25}},
        {"target score", &dialog().targetScoreSlider(), {176, 168, 155, 25}},
        {"apply", &dialog().applyButton(), {136, 208, 97, 25}},
    };
    bool exposed = false;
    QFont editFont;
    openSettings({[&](QWidget* modal) {
        exposed = modal->windowHandle() != nullptr && modal->windowHandle()->isExposed();
        editFont = dialog().name1Edit().font();
        for (const auto& c : controls) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.control, nullptr);
            EXPECT_TRUE(c.control->isVisible());
            EXPECT_EQ(c.control->geometry(), c.box);
        }
        modal::closeBox(modal);
    }});
    EXPECT_TRUE(exposed);
    // The edits show the window's own face.
    EXPECT_EQ(editFont, toolkit::makeFont(QStringLiteral("MS Sans Serif"), 11, false));
}

namespace {

// relations() returns pairs of an interface and its relation. The target is recognised by the
// object behind the interface, so the check does not depend on getting the same interface pointer
// back.
bool relatedAs(QAccessibleInterface& from, QAccessibleInterface& to, QAccessible::Relation relation)
{
    const auto related = from.relations(relation);
    return std::any_of(related.begin(), related.end(), [&](const auto& pair) {
        return pair.first->object() == to.object() && pair.second == relation;
    });
}

}  // namespace

// A screen reader tells the controls apart by their labels: each control is
// named by its label, and each label and its control point at each other.
TEST_F(SettingsDialogTest, EachControlIsNamedByItsLabelAndLinkedWithIt)
{
    const struct {
        const char* label;
        QWidget* control;
        QAccessible::Role role;
    } cases[] = {
        {"Имя первого игрока:", &dialog().name1Edit(), QAccessible::EditableText},
        {"Имя второго игрока:", &dialog().name2Edit(), QAccessible::EditableText},
        {"Скорость мяча:", &dialog().ballSpeedSlider(), QAccessible::Slider},
        {"Скорость игроков:", &dialog().paddleSpeedSlider(), QAccessible::Slider},
        {"До скольки играть:", &dialog().targetScoreSlider(), QAccessible::Slider},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString text = QString::fromUtf8(c.label);
        toolkit::Label* label = nullptr;
        for (auto* child : dialog().findChildren<QWidget*>()) {
            if (auto* found = dynamic_cast<toolkit::Label*>(child); found && found->text() == text)
                label = found;
        }
        ASSERT_NE(label, nullptr);
        // Qt owns and caches these interfaces, so the test does not delete them.
        QAccessibleInterface* readLabel = QAccessible::queryAccessibleInterface(label);
        QAccessibleInterface* readControl = QAccessible::queryAccessibleInterface(c.control);
        EXPECT_EQ(readLabel->role(), QAccessible::StaticText);
        EXPECT_EQ(readLabel->text(QAccessible::Name), text);
        EXPECT_EQ(readControl->role(), c.role);
        EXPECT_EQ(readControl->text(QAccessible::Name), text);
        // The control is labelled by the label, the label is the control's.
        EXPECT_TRUE(relatedAs(*readControl, *readLabel, QAccessible::Label));
        EXPECT_TRUE(relatedAs(*readLabel, *readControl, QAccessible::Labelled));
    }
    // The button has no label beside it and is named by its own caption.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&dialog().applyButton())->text(QAccessible::Name),
              QStringLiteral("Применить"));
}

TEST_F(SettingsDialogTest, FirstShowingIsCentredOverTheMainWindowLaterOnesStayWhereLeft)
{
    // The main window with its frame: pos() is the frame's top left corner, so the outer width and
    // height have to go with it.
    const QRect outer(mainWindow().pos(), QSize(mainWindow().outerWidth(), mainWindow().outerHeight()));
    QRect first;
    QRect client;
    openSettings({[&](QWidget* modal) {
        first = modal->frameGeometry();
        client = modal->geometry();
        modal->move(first.topLeft() + QPoint(30, 20));  // as the player drags it
        modal::closeBox(modal);
    }});
    // Moved between the two showings so that the second one tells the cases apart: a dialog
    // centred anew would follow the main window by (40, 10) and miss the expected position.
    mainWindow().move(mainWindow().pos() + QPoint(40, 10));
    QPoint second;
    openSettings({[&](QWidget* modal) {
        second = modal->pos();
        modal::closeBox(modal);
    }});
    // The frame is not known before the window first shows, so the centre
    // can be off by as much as the frame is wide.
    const QPoint offCentre = first.center() - outer.center();
    // The distance from the frame's left edge to the client area is the frame's width on that
    // side, and 1 more allows for the rounding of a centre between pixels. With a frame 4 pixels
    // wide, a centre off by up to 5 passes.
    EXPECT_LE(std::abs(offCentre.x()), client.left() - first.left() + 1) << offCentre.x();
    EXPECT_LE(std::abs(offCentre.y()), client.top() - first.top() + 1) << offCentre.y();
    EXPECT_EQ(second, first.topLeft() + QPoint(30, 20));
}

TEST_F(SettingsDialogTest, TabWalksTheControlsAndOnlyTheButtonTakesEnter)
{
    QList<QWidget*> order;
    bool openAfterEsc = false;
    bool openAfterEnterInEdit = false;
    openSettings({[&](QWidget* modal) {
        // Notes the focus before each Tab. There are six stops, so the seventh entry is the first
        // control again and proves that the walk wraps round.
        for (int i = 0; i < 7; ++i) {
            order << QApplication::focusWidget();
            press(Qt::Key_Tab);
        }
        press(Qt::Key_Escape);
        openAfterEsc = modal->isVisible();
        QTest::mouseClick(&dialog().name1Edit(), Qt::LeftButton);
        press(Qt::Key_Return);
        press(Qt::Key_Enter);
        // Applying closes the dialog, so a dialog still visible here shows that neither Enter key
        // in an edit reached the button.
        openAfterEnterInEdit = modal->isVisible();
        modal::closeBox(modal);
    }});
    EXPECT_EQ(order,
              (QList<QWidget*>{&dialog().ballSpeedSlider(), &dialog().paddleSpeedSlider(), &dialog().name1Edit(),
                               &dialog().name2Edit(), &dialog().applyButton(), &dialog().targetScoreSlider(),
                               &dialog().ballSpeedSlider()}));
    EXPECT_TRUE(openAfterEsc);
    EXPECT_TRUE(openAfterEnterInEdit);
    EXPECT_EQ(fileBytes(), kFirstStartBytes);
}

TEST_F(SettingsDialogTest, EnterOrSpaceOnTheFocusedButtonApplies)
{
    const struct {
        Qt::Key key;
        const char* name;
    } cases[] = {{Qt::Key_Return, "Ann"}, {Qt::Key_Enter, "Bob"}, {Qt::Key_Space, "Cy"}};
    for (const auto& c : cases) {
        openSettings({[&](QWidget*) {
            retype(dialog().name1Edit(), QString::fromLatin1(c.name));
            // From the first name, one Tab leads to the second name and the next to the button. No
            // step closes the dialog: the key under test has to apply, and applying closes it.
            // Each pass types a different name, so the name in the match proves that this pass's
            // key saved it.
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), &dialog().applyButton());
            press(c.key);
        }});
        EXPECT_FALSE(dialog().isVisible()) << c.name;
        EXPECT_EQ(state().name1, c.name);
    }
}

TEST_F(SettingsDialogTest, SliderKeysStepByOneAndPageByTwoWithinOneToTen)
{
    const struct {
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {5, Qt::Key_Right, 6},    {5, Qt::Key_Up, 6},       {5, Qt::Key_Left, 4}, {5, Qt::Key_Down, 4},
        {5, Qt::Key_PageUp, 7},   {5, Qt::Key_PageDown, 3}, {5, Qt::Key_Home, 1}, {5, Qt::Key_End, 10},
        {10, Qt::Key_PageUp, 10}, {2, Qt::Key_PageDown, 1}, {1, Qt::Key_Left, 1}, {9, Qt::Key_PageUp, 10},
    };
    openSettings({[&](QWidget* modal) {
        for (const auto& c : cases) {
            // Home puts the slider at 1 whatever the previous case left, and from - 1 presses of
            // Right bring it to the start value: four presses for 5. The last cases cover the
            // ends, where 9 plus a page of 2 stops at 10 and 2 minus a page stops at 1.
            press(Qt::Key_Home);
            for (int i = 1; i < c.from; ++i)
                press(Qt::Key_Right);
            press(c.key);
            EXPECT_EQ(dialog().ballSpeedSlider().value(), c.to) << c.from << " key " << c.key;
        }
        modal::closeBox(modal);
    }});
}

TEST_F(SettingsDialogTest, ApplyWithoutChangesRewritesTheSameValuesAndRestarts)
{
    midMatch();
    openSettings({[this](QWidget*) { clickApply(); }});
    EXPECT_EQ(fileBytes(), kFirstStartBytes);
    expectRestarted();
    // The paddle step is the speed plus 35, so the default speed of 5 gives 40.
    EXPECT_EQ(state().paddleStep, 40);
    EXPECT_EQ(state().ballVelocity.dx, 5);
    EXPECT_EQ(state().targetScore, 5);
}

TEST_F(SettingsDialogTest, ApplySavesWhatThePlayerSetAndTheMatchPlaysIt)
{
    midMatch();
    openSettings({[this](QWidget*) {
        // The ball speed has the focus at first, so Right takes it from 5 to 6. After Tab, PageUp
        // takes the paddle speed from 5 to 7. From the second name, two Tabs pass the button and
        // reach the target score, which Down lowers from 5 to 4.
        press(Qt::Key_Right);
        press(Qt::Key_Tab);
        press(Qt::Key_PageUp);
        retype(dialog().name1Edit(), QStringLiteral("Аня"));
        retype(dialog().name2Edit(), QStringLiteral("Lee"));
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        press(Qt::Key_Down);
        clickApply();
    }});
    EXPECT_EQ(fileBytes(), optionsText("Аня", "Lee", "6", "7", "4"));
    expectRestarted();
    EXPECT_EQ(state().ballVelocity.dx, 6);
    EXPECT_EQ(state().ballVelocity.dy, 6);
    EXPECT_EQ(state().paddleStep, 42);
    EXPECT_EQ(state().targetScore, 4);
    EXPECT_EQ(mainWindow().nameLabel(1).text(), QStringLiteral("Аня"));
    EXPECT_EQ(mainWindow().nameLabel(2).text(), QStringLiteral("Lee"));
}

TEST_F(SettingsDialogTest, CloseBoxWritesNothingYetReloadsAndRestarts)
{
    midMatch();
    openSettings({[this](QWidget* modal) {
        press(Qt::Key_Tab);
        // Moves the paddle speed to 10. Had that been kept, the paddle step below would be 45
        // instead of 40.
        press(Qt::Key_End);
        retype(dialog().name1Edit(), QStringLiteral("Zed"));
        retype(dialog().name2Edit(), QString());
        modal::closeBox(modal);
    }});
    EXPECT_EQ(fileBytes(), kFirstStartBytes);
    expectRestarted();
    EXPECT_EQ(state().name1, "Player1");
    EXPECT_EQ(state().paddleStep, 40);

    // The second showing reads the file again, which replaces the discarded names and slider
    // position still held by the controls.
    EXPECT_EQ(showAndClose(), (Shown{"Player1", "Player2", 5, 5, 5}));
}

TEST_F(SettingsDialogTest, ADiscardedNameStaysOnlyForANameKeyMissingFromTheFile)
{
    openSettings({[this](QWidget* modal) {
        retype(dialog().name1Edit(), QStringLiteral("Zed"));
        retype(dialog().name2Edit(), QStringLiteral("Yan"));
        modal::closeBox(modal);
    }});
    // Leaves out name1. The first edit still holds "Zed" from the previous showing, and that text
    // stands in for the missing key, while "Yan" gives way to the stored "Bo".
    writeFile("[Options]\r\nname2=Bo\r\nspeedball=3\r\nspeed=4\r\nscore=6\r\n");
    EXPECT_EQ(showAndClose(), (Shown{"Zed", "Bo", 3, 4, 6}));
}

TEST_F(SettingsDialogTest, SlidersShowTheFileNumbersTheirWholeValueInRange)
{
    const struct {
        // The texts as stored, in the file's key order; the three numbers after them are the
        // slider positions expected for them.
        QByteArray speedBall, speed, score;
        int ball, paddle, scoreShown;
    } cases[] = {
        {"2", "3", "4", 2, 3, 4},
        {"0", "-1", "11", 5, 5, 5},
        {"11", "0", "-1", 5, 5, 5},
        // Whole values out of range whose low bytes would be in range.
        {"263", "265", "-250", 5, 5, 5},
        {"$A", " 7", "0x3", 10, 7, 3},
    };
    for (const auto& c : cases) {
        writeFile(optionsText("Ann", "Bob", c.speedBall, c.speed, c.score));
        EXPECT_EQ(showAndClose(), (Shown{"Ann", "Bob", c.ball, c.paddle, c.scoreShown}))
            << c.speedBall.constData() << ' ' << c.speed.constData() << ' ' << c.score.constData();
    }
}

TEST_F(SettingsDialogTest, BallSpeed263PlaysAs7ShowsAs5AndIsStoredAs5)
{
    // The match takes the low byte, 263 - 256 = 7, while the dialog tests the whole number, finds
    // it outside 1 to 10 and shows 5. Closing alone leaves 263 in the file; applying stores the
    // slider's 5, and from then on the match plays 5 as well.
    writeFile(optionsText("Player1", "Player2", "263", "5", "5"));
    EXPECT_EQ(showAndClose().ball, 5);
    EXPECT_EQ(state().ballVelocity.dx, 7);

    openSettings({[this](QWidget*) { clickApply(); }});
    EXPECT_EQ(fileBytes(), kFirstStartBytes);
    EXPECT_EQ(state().ballVelocity.dx, 5);
}

TEST_F(SettingsDialogTest, AllTensGiveTheFastestLongestMatch)
{
    writeFile(optionsText("Player1", "Player2", "10", "10", "10"));
    EXPECT_EQ(showAndClose(), (Shown{"Player1", "Player2", 10, 10, 10}));
    EXPECT_EQ(state().ballVelocity.dx, 10);
    EXPECT_EQ(state().ballVelocity.dy, 10);
    EXPECT_EQ(state().paddleStep, 45);
    EXPECT_EQ(state().targetScore, 10);
}

TEST_F(SettingsDialogTest, AnEmptyNameIsStoredAndEmptiesTheScoreLabel)
{
    openSettings({[this](QWidget*) {
        retype(dialog().name2Edit(), QString());
        clickApply();
    }});
    // The key is written with nothing after the "=". It therefore counts as present, and the
    // reload takes the empty name instead of falling back to an earlier one.
    EXPECT_EQ(fileBytes(), optionsText("Player1", "", "5", "5", "5"));
    EXPECT_EQ(state().name2, "");
    EXPECT_EQ(mainWindow().nameLabel(2).text(), QString());
}

TEST_F(SettingsDialogTest, PastedLineBreaksAndNulsBecomeSpacesAndLongNamesAreKept)
{
    QString afterPaste;
    qsizetype longPasteLength = 0;
    openSettings({[&](QWidget*) {
        QGuiApplication::clipboard()->setText(QStringLiteral("Ann\r\nLee\nMay\rJo") + QChar(u'\0')
                                              + QStringLiteral("Kim"));
        // Typing leaves the cursor behind "]", and Left puts it between the brackets. The paste
        // must land there, and the "!" typed next shows that the cursor ended up behind the pasted
        // text. The pair "\r\n" becomes one space, as do the lone "\n", the lone "\r" and the zero
        // character.
        retype(dialog().name1Edit(), QStringLiteral("[]"));
        press(Qt::Key_Left);
        press(Qt::Key_V, Qt::ControlModifier);
        type(QStringLiteral("!"));
        afterPaste = dialog().name1Edit().text();
        // Longer than the 32767 characters a QLineEdit accepts by default, so the whole text
        // arrives only if the dialog raises that limit.
        QGuiApplication::clipboard()->setText(QString(40000, u'x'));
        retype(dialog().name2Edit(), QString());
        press(Qt::Key_V, Qt::ControlModifier);
        longPasteLength = dialog().name2Edit().text().size();
        retype(dialog().name2Edit(), QStringLiteral("Bo"));
        clickApply();
    }});
    EXPECT_EQ(afterPaste, QStringLiteral("[Ann Lee May Jo Kim!]"));
    EXPECT_EQ(longPasteLength, 40000);
    EXPECT_EQ(fileBytes(), optionsText("[Ann Lee May Jo Kim!]", "Bo", "5", "5", "5"));
}

TEST_F(SettingsDialogTest, AFileDeletedWhileRunningIsRecreatedAtTheNextShowing)
{
    // All five values differ from the defaults, so a return to the defaults is visible in the
    // dialog and in the match.
    writeFile(optionsText("Ann", "Bob", "3", "2", "7"));
    openSettings({[](QWidget* modal) { modal::closeBox(modal); }});
    ASSERT_EQ(state().ballVelocity.dx, 3);

    ASSERT_TRUE(QFile::remove(optionsFile()));
    Shown shown{};
    QByteArray fileWhileShown;
    openSettings({[&](QWidget* modal) {
        shown = shownNow();
        // Read while the dialog is still open, which shows that the showing itself creates the
        // file, before the reload that follows closing.
        fileWhileShown = fileBytes();
        modal::closeBox(modal);
    }});
    EXPECT_EQ(shown, (Shown{"Player1", "Player2", 5, 5, 5}));
    EXPECT_EQ(fileWhileShown, kFirstStartBytes);
    EXPECT_EQ(state().name1, "Player1");
    EXPECT_EQ(state().ballVelocity.dx, 5);
    EXPECT_EQ(state().paddleStep, 40);
    EXPECT_EQ(state().targetScore, 5);
}

// Makes the options file read-only for the scope. Root ignores permission
// bits, so as root the scope runs as an unprivileged user.
class ReadOnlyOptionsFile {
public:
    ReadOnlyOptionsFile(const QString& file, const QString& directory)
    {
        EXPECT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);
        if (file_test::runningAsRoot()) {
            // QTemporaryDir creates its folder for the owner alone, so the unprivileged user could
            // not reach the file in it. Both chmod calls must come before the switch of user,
            // which gives up the right to make them.
            EXPECT_EQ(chmod(QFile::encodeName(directory).constData(), 0755), 0);
            EXPECT_EQ(seteuid(file_test::kUnprivilegedId), 0);
        }
    }
    ~ReadOnlyOptionsFile()
    {
        // Switches back only if the constructor switched. Only the effective user was changed, so
        // the process may return to root, and it does so before TearDown and the removal of the
        // temporary folder.
        if (geteuid() == file_test::kUnprivilegedId) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    // A copy would switch back to root at its own end, while the original scope still relies on
    // the unprivileged user.
    ReadOnlyOptionsFile(const ReadOnlyOptionsFile&) = delete;
    ReadOnlyOptionsFile& operator=(const ReadOnlyOptionsFile&) = delete;
};

TEST_F(SettingsDialogTest, AReadOnlyFileReportsTheFailedWriteAndKeepsTheDialogOpen)
{
    midMatch();
    // The path as the game forms it, from the current directory.
    const QString formedPath = QFileInfo(optionsFile()).canonicalFilePath();
    const QString directory = QFileInfo(optionsFile()).absolutePath();
    ReadOnlyOptionsFile readOnly(optionsFile(), directory);
    QStringList errors;
    bool stillOpen = false;
    QString nameStillTyped;
    // Three steps for two windows: the error box opens above the dialog, and once it is dismissed
    // the dialog is the next modal window again, with the typed name still in it.
    openSettings({
        [this](QWidget*) {
            retype(dialog().name1Edit(), QStringLiteral("Ann"));
            later([this] { clickApply(); });
        },
        noteAndDismiss(errors),
        [&](QWidget* modal) {
            stillOpen = modal == &dialog() && modal->isVisible();
            nameStillTyped = dialog().name1Edit().text();
            modal::closeBox(modal);
        },
    });
    EXPECT_EQ(errors, QStringList{QStringLiteral("Unable to write to ") + formedPath + QStringLiteral(".")});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(nameStillTyped, QStringLiteral("Ann"));
    EXPECT_EQ(fileBytes(), kFirstStartBytes);
    // Closing after the failed write still reloads the unchanged file, so the match restarts and
    // "Ann" is dropped.
    expectRestarted();
    EXPECT_EQ(state().name1, "Player1");
}

TEST_F(SettingsDialogTest, ARemovedFolderIsReportedAtShowingAndApplyAndTheDialogStaysUsable)
{
    // An earlier showing gives the controls values to fall back on: the failing one below still
    // shows 5, 5, 5 from here. It must precede midMatch() because closing the dialog restarts the
    // match.
    showAndClose();
    midMatch();
    file_test::enterRemovedDirectory(QFileInfo(optionsFile()).absolutePath().toStdString());
    QStringList errors;
    Shown shown{};
    bool stillOpen = false;
    openSettings({
        noteAndDismiss(errors),
        [&](QWidget*) {
            shown = shownNow();
            retype(dialog().name1Edit(), QStringLiteral("Ann"));
            later([this] { clickApply(); });
        },
        noteAndDismiss(errors),
        [&](QWidget* modal) {
            stillOpen = modal == &dialog() && modal->isVisible();
            modal::closeBox(modal);
        },
    });
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("Invalid filename.")));
    EXPECT_EQ(shown, (Shown{"Player1", "Player2", 5, 5, 5}));
    EXPECT_TRUE(stillOpen);
    // The main window keeps the path it formed at start-up.
    EXPECT_EQ(fileBytes(), kFirstStartBytes);
    expectRestarted();
    EXPECT_EQ(state().name1, "Player1");
}

TEST_F(SettingsDialogTest, ANonNumericValueIsReportedAtShowingAndAgainAfterClosing)
{
    midMatch();
    writeFile(optionsText("Ann", "Bob", "7", "fast", "3"));
    QStringList errors;
    // Starts as true so that the check below fails if the first step never ran.
    bool dialogVisibleAtFirstError = true;
    Shown shown{};
    openSettings({
        [&](QWidget* modal) {
            dialogVisibleAtFirstError = dialog().isVisible();
            errors << modal::text(modal);
            modal::clickButton(modal, QStringLiteral("OK"));
        },
        [&](QWidget* modal) {
            EXPECT_EQ(modal, &dialog());
            shown = shownNow();
            modal::closeBox(modal);
        },
        noteAndDismiss(errors),
    });
    EXPECT_FALSE(dialogVisibleAtFirstError);
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("'fast' is not a valid integer value.")));
    // The names were read; no slider moved, not even the one tested first.
    EXPECT_EQ(shown, (Shown{"Ann", "Bob", 1, 1, 1}));
    // The reload after closing goes key by key and stops at "fast". The names and the ball speed
    // of 7 are already in the match by then, the paddle step keeps the 40 from start-up, and the
    // restart is not reached.
    expectNotRestarted();
    EXPECT_EQ(mainWindow().nameLabel(1).text(), QStringLiteral("Ann"));
    EXPECT_EQ(state().ballVelocity.dx, 7);
    EXPECT_EQ(state().paddleStep, 40);
}

TEST_F(SettingsDialogTest, AMissingNumberFailsOnlyAtShowingAndApplyMendsTheFile)
{
    midMatch();
    writeFile("[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=7\r\nspeed=2\r\n");
    QStringList errors;
    Shown shown{};
    openSettings({
        noteAndDismiss(errors),
        [&](QWidget*) {
            shown = shownNow();
            clickApply();
        },
    });
    EXPECT_EQ(errors, QStringList{QStringLiteral("'' is not a valid integer value.")});
    EXPECT_EQ(shown, (Shown{"Ann", "Bob", 1, 1, 1}));
    // Apply saves what the sliders show, so the valid 7 and 2 are overwritten with 1 as well. The
    // file then holds all five keys, and the reload raises no second error.
    EXPECT_EQ(fileBytes(), "[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=1\r\nspeed=1\r\nscore=1\r\n");
    expectRestarted();
    EXPECT_EQ(state().targetScore, 1);
}

TEST_F(SettingsDialogTest, TheMatchGoesOnBehindTheDialogAndRestartsAfterIt)
{
    // Straight at player 2's goal line, clear of the paddle: a point within
    // a few ticks, and the point wins.
    changeMatch([](match::MatchState& fastWin) {
        fastWin.targetScore = 1;
        fastWin.ballVelocity = {5, 0};
        fastWin.ball.left = 600;
        fastWin.ball.top = 200;
        fastWin.running = true;
    });
    QString announced;
    bool dialogBehind = false;
    // The first step leaves the dialog open, and the match ticks on in its event loop until the
    // win opens the second window. After OK the dialog is on top again for the third step, where
    // the match is stopped until closing restarts it.
    openSettings({
        [this](QWidget* modal) { EXPECT_EQ(modal, &dialog()); },
        [&](QWidget* modal) {
            announced = modal::text(modal);
            dialogBehind = dialog().isVisible();
            modal::clickButton(modal, QStringLiteral("OK"));
        },
        [this](QWidget* modal) {
            EXPECT_EQ(modal, &dialog());
            EXPECT_FALSE(state().running);
            modal::closeBox(modal);
        },
    });
    EXPECT_EQ(announced, QStringLiteral("Победил Player1!\nСчет: 1:0"));
    EXPECT_TRUE(dialogBehind);
    expectRestarted();
}

}  // namespace
