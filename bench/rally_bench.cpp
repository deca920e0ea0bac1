// Ten seconds of a rally in the real game on the offscreen platform: the
// intervals between the match timer's ticks and the CPU time the process
// uses per second of play. Compare the CPU figure with reference_window's.

#include <QAction>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

#include "rally_meter.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "toolkit/controls.h"

namespace {

// The match timer. PreciseTimer declares no meta-object of its own, so
// findChild would take any QTimer for one: the type is told by dynamic_cast.
const QObject* matchTimerOf(const MainWindow& window)
{
    for (const QTimer* timer : window.findChildren<QTimer*>()) {
        if (dynamic_cast<const toolkit::PreciseTimer*>(timer))
            return timer;
    }
    return nullptr;
}

void trigger(MainWindow& window, const QString& caption)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == caption)
            action->trigger();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The game keeps its options file in the current directory: play in a
    // fresh one, which the first start fills with the defaults.
    char pattern[] = "/tmp/quov-rally-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || chdir(dir) != 0) {
        std::perror("rally_bench: temporary directory");
        return 1;
    }

    Game* game = nullptr;
    const QObject* matchTimer = nullptr;
    std::string score;
    RallyMeter meter(
        [&matchTimer](const QObject* object) { return object == matchTimer; }, std::chrono::seconds(10),
        [&game, &score] {
            const MainWindow& window = game->mainWindow();
            score = (window.scoreLabel(1).text() + QLatin1Char(':') + window.scoreLabel(2).text()).toStdString();
            trigger(game->mainWindow(), QStringLiteral("&Exit"));
        });

    const int code = runGame(argc, argv, [&](Game& started) {
        game = &started;
        matchTimer = matchTimerOf(started.mainWindow());
        // At speed 5 with both paddles left at their serve positions the served
        // ball shuttles between them for ever and nobody scores; the target
        // out of reach keeps a stray point from ending the rally.
        trigger(started.mainWindow(), QStringLiteral("&Restart"));
        started.match().setBallVelocity({5, 5});
        started.match().setTargetScore(std::numeric_limits<int8_t>::max());
        meter.start();
    });

    std::filesystem::remove_all(dir);
    meter.print("quov rally (offscreen)", true);
    std::printf("  score after the rally       %8s      (0:0: the rally never broke)\n", score.c_str());
    return code;
}
