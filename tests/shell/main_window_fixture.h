#pragma once

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

#include "shell/startup.h"
#include "toolkit/controls.h"

// The game built as start-up builds it, in a fresh temporary current
// directory, with the main window shown.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.isValid());
        previousDirectory_ = QDir::currentPath();
        QDir::setCurrent(directory_.path());
        game_ = std::make_unique<Game>();
        MainWindow& window = mainWindow();
        window.move(100, 60);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        game_.reset();
        QDir::setCurrent(previousDirectory_);
    }

    Game& game() { return *game_; }
    MainWindow& mainWindow() { return game_->mainWindow(); }
    match::Match& match() { return game_->match(); }
    const match::MatchState& state() { return game_->match().state(); }

    // The menu command with this caption, as the menu holds it.
    QAction& command(const QString& caption)
    {
        QAction* found = nullptr;
        for (QAction* action : mainWindow().findChildren<QAction*>()) {
            if (action->text() == caption) {
                EXPECT_EQ(found, nullptr) << "two commands " << caption.toStdString();
                found = action;
            }
        }
        if (!found)
            throw std::logic_error("no command " + caption.toStdString());
        return *found;
    }

    // The match timer. PreciseTimer declares no meta-object of its own, so
    // findChild would take any QTimer for one: the type is told by
    // dynamic_cast instead.
    toolkit::PreciseTimer& matchTimer()
    {
        toolkit::PreciseTimer* found = nullptr;
        for (QTimer* timer : mainWindow().findChildren<QTimer*>()) {
            if (auto* precise = dynamic_cast<toolkit::PreciseTimer*>(timer)) {
                EXPECT_EQ(found, nullptr) << "two precise timers";
                found = precise;
            }
        }
        if (!found)
            throw std::logic_error("no match timer");
        return *found;
    }

    // One period of the match timer, ended now rather than after 20 ms, so
    // that the test decides when the ball moves.
    void tick()
    {
        toolkit::PreciseTimer& timer = matchTimer();
        QTimerEvent period(timer.timerId());
        QCoreApplication::sendEvent(&timer, &period);
    }

    // Changes what the match holds and has the window draw it. The window
    // draws after every tick, and a tick changes nothing while play is
    // stopped, so play is stopped for that tick and set as asked after it.
    void changeMatch(const std::function<void(match::MatchState&)>& change)
    {
        match::MatchState changed = state();
        change(changed);
        const bool running = changed.running;
        changed.running = false;
        match() = match::Match(changed);
        tick();
        if (running)
            match().continuePlay();
    }

    QString optionsFile() const { return directory_.filePath(QStringLiteral("Options.ini")); }

private:
    QTemporaryDir directory_;
    QString previousDirectory_;
    std::unique_ptr<Game> game_;
};
