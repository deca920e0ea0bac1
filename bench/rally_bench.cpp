// Ten seconds of a rally in the real game on the offscreen platform: the
// intervals between the match timer's ticks and the CPU time the process
// uses per second of play. Compare the CPU figure with reference_window's.

#include <QAction>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

#include "rally_meter.h"
#include "shell/main_window.h"
#include "shell/startup.h"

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

    std::string score;
    RallyMeter meter([](const QObject* object) { return object == Form1->Timer1; },
                     std::chrono::seconds(10), [&score] {
        score = Form1->sc1->Caption() + ":" + Form1->sc2->Caption();
        Form1->Exit1->trigger();
    });

    const int code = RunGame(argc, argv, [&meter] {
        // At speed 5 with both paddles left at their serve positions the served
        // ball shuttles between them for ever and nobody scores; the target
        // out of reach keeps a stray point from ending the rally.
        Form1->N2->trigger();
        Match->BallDX = 5;
        Match->BallDY = 5;
        Match->WinScore = std::numeric_limits<int8_t>::max();
        meter.Start();
    });

    std::filesystem::remove_all(dir);
    meter.Print("quov rally (offscreen)", true);
    std::printf("  score after the rally       %8s      (0:0: the rally never broke)\n", score.c_str());
    return code;
}
