#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "options/settings_dialog.h"
#include "screens/about.h"
#include "shell/main_window.h"

// The three windows built as start-up builds them, in a fresh temporary
// current directory, with the main window shown.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory_.isValid());
        previousDirectory_ = QDir::currentPath();
        QDir::setCurrent(directory_.path());
        Match = std::make_unique<match::MatchState>();
        Form1 = new TForm1;
        Form1->FormCreate();
        About = new TAbout;
        Settings = new TSettings;
        Form1->move(100, 60);
        Form1->show();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    void TearDown() override
    {
        delete Settings;
        delete About;
        delete Form1;
        Settings = nullptr;
        About = nullptr;
        Form1 = nullptr;
        Match.reset();
        QDir::setCurrent(previousDirectory_);
    }

    QString OptionsFile() const { return directory_.filePath(QStringLiteral("Options.ini")); }

private:
    QTemporaryDir directory_;
    QString previousDirectory_;
};
