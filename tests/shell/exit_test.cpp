#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace

// Both ways out end the process with exit code 0 and leave the options file
// exactly as it was. After Exit the probe also checks that no handler runs
// any more and that no window is left showing (exit codes 3 and 4; 2 when
// it finds no Exit command).
TEST(Exit, BothWaysOutEndWithCodeZeroAndWriteNothing)
{
    const QByteArray handEdited = "; kept as is\n[Options]\nname1=Ann\nscore=3\nspeed=7\nspeedball=2\nname2=Bob\n";
    for (const char* way : {"exit", "close"}) {
        QTemporaryDir directory;
        ASSERT_TRUE(directory.isValid());
        const QString options = directory.filePath(QStringLiteral("Options.ini"));
        {
            QFile file(options);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(handEdited);
        }
        QProcess game;
        game.setWorkingDirectory(directory.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QPA_OFFSCREEN_NO_GLX"), QStringLiteral("1"));
        game.setProcessEnvironment(environment);
        game.start(QStringLiteral(EXIT_PROBE_PATH), {QString::fromLatin1(way)});
        ASSERT_TRUE(game.waitForFinished(20000)) << way;
        EXPECT_EQ(game.exitStatus(), QProcess::NormalExit) << way;
        EXPECT_EQ(game.exitCode(), 0) << way << game.readAllStandardError().toStdString();
        EXPECT_EQ(readAll(options), handEdited) << way;
    }
}
