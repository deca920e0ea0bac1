#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "artwork.h"
#include "modal_driver.h"
#include "screens/about_screen.h"
#include "toolkit/controls.h"
#include "toolkit/jpeg_decoder.h"
#include "toolkit/top_level_windows.h"

namespace {

const QColor kYellow(255, 255, 0);

// A main window of the game's smallest outer size, 750 by 500, shown at a
// given place, with a fresh About screen that has never been shown.
class AboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        showMainWindowAt(QPoint(100, 60));
        // Qt drops a move to where the pointer already is, and an earlier
        // test may have left it over the very point a test moves to.
        QTest::mouseMove(main_->windowHandle(), QPoint(5, 5));
    }

    void showMainWindowAt(QPoint position)
    {
        about_.reset();
        main_.reset();
        main_ = std::make_unique<toolkit::FramedMainWindow>();
        main_->setClientSize(742, 454, 750, 500);
        main_->move(position);
        main_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
        ASSERT_EQ(main_->pos(), position);
        ASSERT_EQ(QSize(main_->outerWidth(), main_->outerHeight()), QSize(750, 500));
        about_ = std::make_unique<AboutScreen>(*main_);
    }

    void moveMainWindowTo(QPoint position)
    {
        main_->move(position);
        QCoreApplication::processEvents();
        ASSERT_EQ(main_->pos(), position);
    }

    // Shows the screen modally; `step` runs on it once it is on screen.
    // Returns where the screen stood. A screen still open after a few
    // seconds is a failure, and is closed so that the test ends.
    QPoint showAbout(ModalDriver::Step step)
    {
        QPoint shownAt;
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [this] {
            ADD_FAILURE() << "the About screen did not close";
            about_->close();
        });
        stuck.start(5000);
        ModalDriver driver;
        driver.then([&](QWidget* modal) {
            EXPECT_EQ(modal, about_.get());
            shownAt = modal->pos();
            step(modal);
        });
        about_->showModal();
        EXPECT_TRUE(driver.done());
        EXPECT_FALSE(driver.seen().join(QLatin1Char(' ')).contains(QLatin1String("stray")))
            << driver.seen().join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(about_->isVisible());
        return shownAt;
    }

    static void moveMouse(QWidget* window, QPoint at) { QTest::mouseMove(window->windowHandle(), at); }

    // The screen's texts: the title, the two lines about the game and the
    // two addresses. Label declares no meta-object of its own, so
    // findChildren would take the picture for one: the type is told by
    // dynamic_cast instead.
    QList<toolkit::Label*> texts() const
    {
        QList<toolkit::Label*> labels;
        for (QWidget* child : about_->findChildren<QWidget*>()) {
            if (auto* label = dynamic_cast<toolkit::Label*>(child))
                labels << label;
        }
        return labels;
    }

    // The one text that holds `fragment`.
    toolkit::Label* textHolding(const QString& fragment) const
    {
        toolkit::Label* found = nullptr;
        for (toolkit::Label* label : texts()) {
            if (label->text().contains(fragment)) {
                EXPECT_EQ(found, nullptr) << "two texts hold " << fragment.toStdString();
                found = label;
            }
        }
        if (!found)
            throw std::logic_error("no text holds " + fragment.toStdString());
        return found;
    }

    std::unique_ptr<toolkit::FramedMainWindow> main_;
    std::unique_ptr<AboutScreen> about_;
};

TEST_F(AboutTest, FirstShowingIsCentredOnTheMainWindowClampedToZero)
{
    // 750 - 370 = 380 and 500 - 119 = 381: the odd half is truncated.
    const struct {
        QPoint mainWindow;
        QPoint about;
    } cases[] = {
        {{100, 60}, {290, 250}},
        {{-250, 20}, {0, 210}},
        {{40, -300}, {230, 0}},
        {{-400, -250}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "main window at " << c.mainWindow.x() << ", " << c.mainWindow.y());
        showMainWindowAt(c.mainWindow);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(showAbout(modal::closeBox), c.about);
    }
}

TEST_F(AboutTest, LaterShowingsKeepTheFirstPlace)
{
    const QPoint first = showAbout(modal::closeBox);
    EXPECT_EQ(first, QPoint(290, 250));
    moveMainWindowTo(QPoint(400, 300));
    EXPECT_EQ(showAbout(modal::closeBox), first);
    main_->resize(1000, 700);
    EXPECT_EQ(showAbout(modal::closeBox), first);
}

TEST_F(AboutTest, MovingOverTheTextsLeavesItOpenAndOverThePictureClosesIt)
{
    showAbout([this](QWidget* modal) {
        const QList<toolkit::Label*> labels = texts();
        ASSERT_EQ(labels.size(), 5);
        for (toolkit::Label* label : labels) {
            moveMouse(modal, label->geometry().center());
            moveMouse(modal, label->geometry().topLeft());
            EXPECT_TRUE(modal->isVisible()) << label->text().toStdString();
        }
        // Left of the title, above the first text line.
        moveMouse(modal, QPoint(20, 10));
        EXPECT_FALSE(modal->isVisible());
    });
    EXPECT_EQ(about_->result(), QDialog::Rejected);
}

TEST_F(AboutTest, NoKeyClosesItButTheDesktopCloseRequestDoes)
{
    showAbout([](QWidget* modal) {
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Q}) {
            QTest::keyClick(modal->windowHandle(), key);
            EXPECT_TRUE(modal->isVisible()) << QKeySequence(key).toString().toStdString();
        }
        modal::closeBox(modal);
    });
}

TEST_F(AboutTest, TimerTicksGoOnWhileItIsOpen)
{
    constexpr int kTicksWanted = 5;
    std::optional<int> ticksAtOpening;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticksAtOpening && ticks - *ticksAtOpening == kTicksWanted)
            moveMouse(about_.get(), QPoint(20, 10));
    });
    timer.start(20);
    showAbout([&](QWidget*) { ticksAtOpening = ticks; });
    ASSERT_TRUE(ticksAtOpening.has_value());
    EXPECT_EQ(ticks - *ticksAtOpening, kTicksWanted);
}

// The picture is compiled into the game, so it always decodes; the screen
// decodes it only when it first shows.
TEST_F(AboutTest, ThePictureIsDecodedWhenTheScreenFirstOpens)
{
    const QImage flames = toolkit::decodeJpeg(artwork::read(artwork::kAboutFlames));
    ASSERT_EQ(flames.size(), QSize(371, 120));
    EXPECT_TRUE(about_->picture().isNull());
    QImage atFirstShowing;
    showAbout([&](QWidget* modal) {
        atFirstShowing = about_->picture();
        modal::closeBox(modal);
    });
    EXPECT_EQ(atFirstShowing, flames);
}

TEST_F(AboutTest, ShowsThePictureUnscaledWithYellowTextsOverIt)
{
    const QImage flames = toolkit::decodeJpeg(artwork::read(artwork::kAboutFlames));
    ASSERT_EQ(flames.size(), QSize(371, 120));
    QImage shown;
    showAbout([&](QWidget* modal) {
        shown = modal->grab().toImage();
        modal::closeBox(modal);
    });
    ASSERT_EQ(shown.size(), QSize(370, 119));

    ASSERT_EQ(texts().size(), 5);
    toolkit::Label* const url = textHolding(QStringLiteral("URL:"));
    toolkit::Label* const mail = textHolding(QStringLiteral("E-mail:"));
    // Each at its place, and as high as its line (the addresses' line holds
    // their descenders).
    const struct {
        toolkit::Label* label;
        QPoint at;
        int height;
    } labels[] = {
        {textHolding(QStringLiteral("Quov")), {144, 0}, 33},
        {textHolding(QStringLiteral("теннис")), {0, 40}, 16},
        {textHolding(QStringLiteral("правила")), {0, 56}, 16},
        {url, {0, 100}, 19},
        {mail, {176, 100}, 19},
    };
    const auto underALabel = [&](QPoint point) {
        for (const auto& l : labels)
            if (l.label->geometry().contains(point))
                return true;
        return false;
    };

    // Everywhere outside the texts' boxes the picture shows pixel for pixel,
    // so it is neither scaled, shifted nor centred.
    int bare = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (underALabel(QPoint(x, y)))
                continue;
            ++bare;
            ASSERT_EQ(shown.pixelColor(x, y), flames.pixelColor(x, y)) << x << ", " << y;
        }
    }
    EXPECT_GT(bare, 370 * 119 / 2);

    // Each text is yellow and at its place, with the picture showing
    // between its letters.
    for (const auto& l : labels) {
        const QString caption = l.label->text();
        SCOPED_TRACE(caption.toStdString());
        EXPECT_EQ(l.label->pos(), l.at);
        EXPECT_EQ(l.label->height(), l.height);
        const QRect box = l.label->geometry() & shown.rect();
        int yellow = 0, picture = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor pixel = shown.pixelColor(x, y);
                yellow += pixel == kYellow && flames.pixelColor(x, y) != kYellow;
                picture += pixel == flames.pixelColor(x, y);
            }
        }
        EXPECT_GT(yellow, caption.size());
        EXPECT_GT(picture, box.width() * box.height() / 2);
    }
    // The two addresses share the bottom line without running into each other.
    EXPECT_LT(url->geometry().right(), mail->x());
}

}  // namespace
