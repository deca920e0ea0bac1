#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

#include "file_test_support.h"
#include "first_start_file.h"
#include "main_window_fixture.h"
#include "modal_driver.h"

namespace {

const QByteArray kFirstStartBytes(kFirstStartFile.data(), static_cast<qsizetype>(kFirstStartFile.size()));

// What the dialog shows: the two names and the three slider positions.
struct Shown {
    QString name1;
    QString name2;
    int ball;
    int paddle;
    int score;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << '"' << shown.name1.toStdString() << "\" \"" << shown.name2.toStdString() << "\" "
               << shown.ball << ' ' << shown.paddle << ' ' << shown.score;
}

Shown ShownNow()
{
    return {Settings->Edit1->text(), Settings->Edit2->text(), Settings->tr1->value(),
            Settings->tr2->value(), Settings->tr3->value()};
}

QByteArray OptionsText(const QByteArray& name1, const QByteArray& name2, const QByteArray& speedBall,
                       const QByteArray& speed, const QByteArray& score)
{
    return "[Options]\r\nname1=" + name1 + "\r\nname2=" + name2 + "\r\nspeedball=" + speedBall
           + "\r\nspeed=" + speed + "\r\nscore=" + score + "\r\n";
}

// Keys as the player presses them, to whatever has the focus.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
}

// Typed characters carry their text (QTest::keyClicks cannot type Cyrillic).
void Type(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    }
}

// Clicks into the edit and replaces its text by typing.
void Retype(QLineEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    Press(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        Press(Qt::Key_Backspace);
    else
        Type(text);
}

void ClickApply()
{
    QTest::mouseClick(Settings->Button1, Qt::LeftButton);
}

// A step for a message window or error box: notes its text and presses OK.
ModalDriver::Step NoteAndDismiss(QStringList& texts)
{
    return [&texts](QWidget* modal) {
        texts << modal::text(modal);
        modal::clickButton(modal, QStringLiteral("OK"));
    };
}

// For an action that opens another modal window: the driver must be free to
// handle that window, so the action runs from the dialog's own event loop.
void Later(std::function<void()> action)
{
    QTimer::singleShot(0, Settings, std::move(action));
}

class SettingsDialogTest : public MainWindowTest {
protected:
    QByteArray FileBytes() const
    {
        QFile file(OptionsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void WriteFile(const QByteArray& bytes) const
    {
        QFile file(OptionsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Options > Settings as the player chooses it, each step acting on the
    // next modal window shown; returns once the command (showing, closing,
    // reload) has ended, with the windows seen.
    static QStringList OpenSettings(std::vector<ModalDriver::Step> steps)
    {
        ModalDriver driver;
        for (ModalDriver::Step& step : steps)
            driver.then(std::move(step));
        Form1->Change1->trigger();
        EXPECT_TRUE(driver.done());
        return driver.seen();
    }

    // Options > Settings, closed with the close box as soon as it shows;
    // returns what it showed.
    static Shown ShowAndClose()
    {
        Shown shown{};
        OpenSettings({[&](QWidget* modal) {
            shown = ShownNow();
            modal::closeBox(modal);
        }});
        return shown;
    }

    // Marks the match as one in progress, so that a restart shows.
    static void MidMatch()
    {
        Form1->sc1->SetCaption("3");
        Form1->sc2->SetCaption("2");
        Form1->ball->move(300, 300);
        Match->Running = 0;
    }

    static void ExpectRestarted()
    {
        EXPECT_EQ(Form1->sc1->CaptionText(), QStringLiteral("0"));
        EXPECT_EQ(Form1->sc2->CaptionText(), QStringLiteral("0"));
        EXPECT_EQ(Form1->ball->pos(), QPoint(100, 125));
        EXPECT_EQ(Match->Running, 1);
    }

    static void ExpectNotRestarted()
    {
        EXPECT_EQ(Form1->sc1->CaptionText(), QStringLiteral("3"));
        EXPECT_EQ(Form1->ball->pos(), QPoint(300, 300));
        EXPECT_EQ(Match->Running, 0);
    }
};

TEST_F(SettingsDialogTest, FirstShowingShowsTheFirstStartValuesWithTheBallSpeedFocused)
{
    Shown shown{};
    QWidget* focus = nullptr;
    const QStringList seen = OpenSettings({[&](QWidget* modal) {
        EXPECT_EQ(modal, Settings);
        shown = ShownNow();
        focus = QApplication::focusWidget();
        modal::closeBox(modal);
    }});
    EXPECT_EQ(seen, QStringList{QStringLiteral("Настройки")});
    EXPECT_EQ(shown, (Shown{"Player1", "Player2", 5, 5, 5}));
    EXPECT_EQ(focus, Settings->tr1);
    EXPECT_EQ(Settings->size(), QSize(348, 243));
    EXPECT_EQ(Settings->minimumSize(), Settings->maximumSize());
}

TEST_F(SettingsDialogTest, FirstShowingIsCentredOverTheMainWindowLaterOnesStayWhereLeft)
{
    const QRect outer(Form1->pos(), QSize(Form1->Width(), Form1->Height()));
    QRect first;
    QRect client;
    OpenSettings({[&](QWidget* modal) {
        first = modal->frameGeometry();
        client = modal->geometry();
        modal->move(first.topLeft() + QPoint(30, 20));  // as the player drags it
        modal::closeBox(modal);
    }});
    Form1->move(Form1->pos() + QPoint(40, 10));
    QPoint second;
    OpenSettings({[&](QWidget* modal) {
        second = modal->pos();
        modal::closeBox(modal);
    }});
    // The frame is not known before the window first shows, so the centre
    // can be off by as much as the frame is wide.
    const QPoint offCentre = first.center() - outer.center();
    EXPECT_LE(std::abs(offCentre.x()), client.left() - first.left() + 1) << offCentre.x();
    EXPECT_LE(std::abs(offCentre.y()), client.top() - first.top() + 1) << offCentre.y();
    EXPECT_EQ(second, first.topLeft() + QPoint(30, 20));
}

TEST_F(SettingsDialogTest, TabWalksTheControlsAndOnlyTheButtonTakesEnter)
{
    QList<QWidget*> order;
    bool openAfterEsc = false;
    bool openAfterEnterInEdit = false;
    OpenSettings({[&](QWidget* modal) {
        for (int i = 0; i < 7; ++i) {
            order << QApplication::focusWidget();
            Press(Qt::Key_Tab);
        }
        Press(Qt::Key_Escape);
        openAfterEsc = modal->isVisible();
        QTest::mouseClick(Settings->Edit1, Qt::LeftButton);
        Press(Qt::Key_Return);
        Press(Qt::Key_Enter);
        openAfterEnterInEdit = modal->isVisible();
        modal::closeBox(modal);
    }});
    EXPECT_EQ(order, (QList<QWidget*>{Settings->tr1, Settings->tr2, Settings->Edit1, Settings->Edit2,
                                      Settings->Button1, Settings->tr3, Settings->tr1}));
    EXPECT_TRUE(openAfterEsc);
    EXPECT_TRUE(openAfterEnterInEdit);
    EXPECT_EQ(FileBytes(), kFirstStartBytes);
}

TEST_F(SettingsDialogTest, EnterOrSpaceOnTheFocusedButtonApplies)
{
    const struct {
        Qt::Key key;
        const char* name;
    } cases[] = {{Qt::Key_Return, "Ann"}, {Qt::Key_Enter, "Bob"}, {Qt::Key_Space, "Cy"}};
    for (const auto& c : cases) {
        OpenSettings({[&](QWidget*) {
            Retype(Settings->Edit1, QString::fromLatin1(c.name));
            Press(Qt::Key_Tab);
            Press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), Settings->Button1);
            Press(c.key);
        }});
        EXPECT_FALSE(Settings->isVisible()) << c.name;
        EXPECT_EQ(Match->PlayerName1, c.name);
    }
}

TEST_F(SettingsDialogTest, SliderKeysStepByOneAndPageByTwoWithinOneToTen)
{
    const struct {
        int from;
        Qt::Key key;
        int to;
    } cases[] = {
        {5, Qt::Key_Right, 6},    {5, Qt::Key_Up, 6},     {5, Qt::Key_Left, 4},
        {5, Qt::Key_Down, 4},     {5, Qt::Key_PageUp, 7}, {5, Qt::Key_PageDown, 3},
        {5, Qt::Key_Home, 1},     {5, Qt::Key_End, 10},   {10, Qt::Key_PageUp, 10},
        {2, Qt::Key_PageDown, 1}, {1, Qt::Key_Left, 1},   {9, Qt::Key_PageUp, 10},
    };
    OpenSettings({[&](QWidget* modal) {
        for (const auto& c : cases) {
            Press(Qt::Key_Home);
            for (int i = 1; i < c.from; ++i)
                Press(Qt::Key_Right);
            Press(c.key);
            EXPECT_EQ(Settings->tr1->value(), c.to) << c.from << " key " << c.key;
        }
        modal::closeBox(modal);
    }});
}

TEST_F(SettingsDialogTest, ApplyWithoutChangesRewritesTheSameValuesAndRestarts)
{
    MidMatch();
    OpenSettings({[](QWidget*) { ClickApply(); }});
    EXPECT_EQ(FileBytes(), kFirstStartBytes);
    ExpectRestarted();
    EXPECT_EQ(Match->PlayerStep, 40);
    EXPECT_EQ(Match->BallDX, 5);
    EXPECT_EQ(Match->WinScore, 5);
}

TEST_F(SettingsDialogTest, ApplySavesWhatThePlayerSetAndTheMatchPlaysIt)
{
    MidMatch();
    OpenSettings({[](QWidget*) {
        Press(Qt::Key_Right);
        Press(Qt::Key_Tab);
        Press(Qt::Key_PageUp);
        Retype(Settings->Edit1, QStringLiteral("Аня"));
        Retype(Settings->Edit2, QStringLiteral("Lee"));
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        Press(Qt::Key_Down);
        ClickApply();
    }});
    EXPECT_EQ(FileBytes(), OptionsText("Аня", "Lee", "6", "7", "4"));
    ExpectRestarted();
    EXPECT_EQ(Match->BallDX, 6);
    EXPECT_EQ(Match->BallDY, 6);
    EXPECT_EQ(Match->PlayerStep, 42);
    EXPECT_EQ(Match->WinScore, 4);
    EXPECT_EQ(Form1->Label1->CaptionText(), QStringLiteral("Аня"));
    EXPECT_EQ(Form1->Label2->CaptionText(), QStringLiteral("Lee"));
}

TEST_F(SettingsDialogTest, CloseBoxWritesNothingYetReloadsAndRestarts)
{
    MidMatch();
    OpenSettings({[](QWidget* modal) {
        Press(Qt::Key_Tab);
        Press(Qt::Key_End);
        Retype(Settings->Edit1, QStringLiteral("Zed"));
        Retype(Settings->Edit2, QString());
        modal::closeBox(modal);
    }});
    EXPECT_EQ(FileBytes(), kFirstStartBytes);
    ExpectRestarted();
    EXPECT_EQ(Match->PlayerName1, "Player1");
    EXPECT_EQ(Match->PlayerStep, 40);

    EXPECT_EQ(ShowAndClose(), (Shown{"Player1", "Player2", 5, 5, 5}));
}

TEST_F(SettingsDialogTest, ADiscardedNameStaysOnlyForANameKeyMissingFromTheFile)
{
    OpenSettings({[](QWidget* modal) {
        Retype(Settings->Edit1, QStringLiteral("Zed"));
        Retype(Settings->Edit2, QStringLiteral("Yan"));
        modal::closeBox(modal);
    }});
    WriteFile("[Options]\r\nname2=Bo\r\nspeedball=3\r\nspeed=4\r\nscore=6\r\n");
    EXPECT_EQ(ShowAndClose(), (Shown{"Zed", "Bo", 3, 4, 6}));
}

TEST_F(SettingsDialogTest, SlidersShowTheFileNumbersTheirWholeValueInRange)
{
    const struct {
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
        WriteFile(OptionsText("Ann", "Bob", c.speedBall, c.speed, c.score));
        EXPECT_EQ(ShowAndClose(), (Shown{"Ann", "Bob", c.ball, c.paddle, c.scoreShown}))
            << c.speedBall.constData() << ' ' << c.speed.constData() << ' ' << c.score.constData();
    }
}

TEST_F(SettingsDialogTest, BallSpeed263PlaysAs7ShowsAs5AndIsStoredAs5)
{
    WriteFile(OptionsText("Player1", "Player2", "263", "5", "5"));
    EXPECT_EQ(ShowAndClose().ball, 5);
    EXPECT_EQ(Match->BallDX, 7);

    OpenSettings({[](QWidget*) { ClickApply(); }});
    EXPECT_EQ(FileBytes(), kFirstStartBytes);
    EXPECT_EQ(Match->BallDX, 5);
}

TEST_F(SettingsDialogTest, AllTensGiveTheFastestLongestMatch)
{
    WriteFile(OptionsText("Player1", "Player2", "10", "10", "10"));
    EXPECT_EQ(ShowAndClose(), (Shown{"Player1", "Player2", 10, 10, 10}));
    EXPECT_EQ(Match->BallDX, 10);
    EXPECT_EQ(Match->BallDY, 10);
    EXPECT_EQ(Match->PlayerStep, 45);
    EXPECT_EQ(Match->WinScore, 10);
}

TEST_F(SettingsDialogTest, AnEmptyNameIsStoredAndEmptiesTheScoreLabel)
{
    OpenSettings({[](QWidget*) {
        Retype(Settings->Edit2, QString());
        ClickApply();
    }});
    EXPECT_EQ(FileBytes(), OptionsText("Player1", "", "5", "5", "5"));
    EXPECT_EQ(Match->PlayerName2, "");
    EXPECT_EQ(Form1->Label2->CaptionText(), QString());
}

TEST_F(SettingsDialogTest, PastedLineBreaksBecomeSpacesAndLongNamesAreKept)
{
    QString afterPaste;
    qsizetype longPasteLength = 0;
    OpenSettings({[&](QWidget*) {
        QGuiApplication::clipboard()->setText(QStringLiteral("Ann\r\nLee\nMay\rJo"));
        Retype(Settings->Edit1, QStringLiteral("[]"));
        Press(Qt::Key_Left);
        Press(Qt::Key_V, Qt::ControlModifier);
        Type(QStringLiteral("!"));
        afterPaste = Settings->Edit1->text();
        QGuiApplication::clipboard()->setText(QString(40000, u'x'));
        Retype(Settings->Edit2, QString());
        Press(Qt::Key_V, Qt::ControlModifier);
        longPasteLength = Settings->Edit2->text().size();
        Retype(Settings->Edit2, QStringLiteral("Bo"));
        ClickApply();
    }});
    EXPECT_EQ(afterPaste, QStringLiteral("[Ann Lee May Jo!]"));
    EXPECT_EQ(longPasteLength, 40000);
    EXPECT_EQ(FileBytes(), OptionsText("[Ann Lee May Jo!]", "Bo", "5", "5", "5"));
}

TEST_F(SettingsDialogTest, AFileDeletedWhileRunningIsRecreatedAtTheNextShowing)
{
    WriteFile(OptionsText("Ann", "Bob", "3", "2", "7"));
    OpenSettings({[](QWidget* modal) { modal::closeBox(modal); }});
    ASSERT_EQ(Match->BallDX, 3);

    ASSERT_TRUE(QFile::remove(OptionsFile()));
    Shown shown{};
    QByteArray fileWhileShown;
    OpenSettings({[&](QWidget* modal) {
        shown = ShownNow();
        fileWhileShown = FileBytes();
        modal::closeBox(modal);
    }});
    EXPECT_EQ(shown, (Shown{"Player1", "Player2", 5, 5, 5}));
    EXPECT_EQ(fileWhileShown, kFirstStartBytes);
    EXPECT_EQ(Match->PlayerName1, "Player1");
    EXPECT_EQ(Match->BallDX, 5);
    EXPECT_EQ(Match->PlayerStep, 40);
    EXPECT_EQ(Match->WinScore, 5);
}

// Makes the options file read-only for the scope. Root ignores permission
// bits, so as root the scope runs as an unprivileged user.
class ReadOnlyOptionsFile {
public:
    ReadOnlyOptionsFile(const QString& file, const QString& directory)
    {
        EXPECT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);
        if (file_test::RunningAsRoot()) {
            EXPECT_EQ(chmod(QFile::encodeName(directory).constData(), 0755), 0);
            EXPECT_EQ(seteuid(file_test::kUnprivilegedId), 0);
        }
    }
    ~ReadOnlyOptionsFile()
    {
        if (geteuid() == file_test::kUnprivilegedId) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    ReadOnlyOptionsFile(const ReadOnlyOptionsFile&) = delete;
    ReadOnlyOptionsFile& operator=(const ReadOnlyOptionsFile&) = delete;
};

TEST_F(SettingsDialogTest, AReadOnlyFileReportsTheFailedWriteAndKeepsTheDialogOpen)
{
    MidMatch();
    const QString directory = QFileInfo(OptionsFile()).absolutePath();
    ReadOnlyOptionsFile readOnly(OptionsFile(), directory);
    QStringList errors;
    bool stillOpen = false;
    QString nameStillTyped;
    OpenSettings({
        [](QWidget*) {
            Retype(Settings->Edit1, QStringLiteral("Ann"));
            Later(ClickApply);
        },
        NoteAndDismiss(errors),
        [&](QWidget* modal) {
            stillOpen = modal == Settings && modal->isVisible();
            nameStillTyped = Settings->Edit1->text();
            modal::closeBox(modal);
        },
    });
    EXPECT_EQ(errors, QStringList{QString::fromStdString("Unable to write to " + Match->OptionsPath + ".")});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(nameStillTyped, QStringLiteral("Ann"));
    EXPECT_EQ(FileBytes(), kFirstStartBytes);
    ExpectRestarted();
    EXPECT_EQ(Match->PlayerName1, "Player1");
}

TEST_F(SettingsDialogTest, ARemovedFolderIsReportedAtShowingAndApplyAndTheDialogStaysUsable)
{
    ShowAndClose();
    MidMatch();
    file_test::EnterRemovedDirectory(QFileInfo(OptionsFile()).absolutePath().toStdString());
    QStringList errors;
    Shown shown{};
    bool stillOpen = false;
    OpenSettings({
        NoteAndDismiss(errors),
        [&](QWidget*) {
            shown = ShownNow();
            Retype(Settings->Edit1, QStringLiteral("Ann"));
            Later(ClickApply);
        },
        NoteAndDismiss(errors),
        [&](QWidget* modal) {
            stillOpen = modal == Settings && modal->isVisible();
            modal::closeBox(modal);
        },
    });
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("Invalid filename.")));
    EXPECT_EQ(shown, (Shown{"Player1", "Player2", 5, 5, 5}));
    EXPECT_TRUE(stillOpen);
    // The main window keeps the path it formed at start-up.
    EXPECT_EQ(FileBytes(), kFirstStartBytes);
    ExpectRestarted();
    EXPECT_EQ(Match->PlayerName1, "Player1");
}

TEST_F(SettingsDialogTest, ANonNumericValueIsReportedAtShowingAndAgainAfterClosing)
{
    MidMatch();
    WriteFile(OptionsText("Ann", "Bob", "7", "fast", "3"));
    QStringList errors;
    bool dialogVisibleAtFirstError = true;
    Shown shown{};
    OpenSettings({
        [&](QWidget* modal) {
            dialogVisibleAtFirstError = Settings->isVisible();
            errors << modal::text(modal);
            modal::clickButton(modal, QStringLiteral("OK"));
        },
        [&](QWidget* modal) {
            EXPECT_EQ(modal, Settings);
            shown = ShownNow();
            modal::closeBox(modal);
        },
        NoteAndDismiss(errors),
    });
    EXPECT_FALSE(dialogVisibleAtFirstError);
    EXPECT_EQ(errors, QStringList(2, QStringLiteral("'fast' is not a valid integer value.")));
    // The names were read; no slider moved, not even the one tested first.
    EXPECT_EQ(shown, (Shown{"Ann", "Bob", 1, 1, 1}));
    ExpectNotRestarted();
    EXPECT_EQ(Form1->Label1->CaptionText(), QStringLiteral("Ann"));
    EXPECT_EQ(Match->BallDX, 7);
    EXPECT_EQ(Match->PlayerStep, 40);
}

TEST_F(SettingsDialogTest, AMissingNumberFailsOnlyAtShowingAndApplyMendsTheFile)
{
    MidMatch();
    WriteFile("[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=7\r\nspeed=2\r\n");
    QStringList errors;
    Shown shown{};
    OpenSettings({
        NoteAndDismiss(errors),
        [&](QWidget*) {
            shown = ShownNow();
            ClickApply();
        },
    });
    EXPECT_EQ(errors, QStringList{QStringLiteral("'' is not a valid integer value.")});
    EXPECT_EQ(shown, (Shown{"Ann", "Bob", 1, 1, 1}));
    EXPECT_EQ(FileBytes(), "[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=1\r\nspeed=1\r\nscore=1\r\n");
    ExpectRestarted();
    EXPECT_EQ(Match->WinScore, 1);
}

TEST_F(SettingsDialogTest, TheMatchGoesOnBehindTheDialogAndRestartsAfterIt)
{
    Match->WinScore = 1;
    Match->BallDX = 5;
    Match->BallDY = 0;
    Form1->ball->move(600, 200);
    Match->Running = 1;
    QString announced;
    bool dialogBehind = false;
    OpenSettings({
        [](QWidget* modal) { EXPECT_EQ(modal, Settings); },
        [&](QWidget* modal) {
            announced = modal::text(modal);
            dialogBehind = Settings->isVisible();
            modal::clickButton(modal, QStringLiteral("OK"));
        },
        [](QWidget* modal) {
            EXPECT_EQ(modal, Settings);
            EXPECT_EQ(Match->Running, 0);
            modal::closeBox(modal);
        },
    });
    EXPECT_EQ(announced, QStringLiteral("Победил Player1!\nСчет: 1:0"));
    EXPECT_TRUE(dialogBehind);
    ExpectRestarted();
}

}  // namespace
