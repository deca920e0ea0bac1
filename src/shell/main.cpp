/*
 * Answers --help and --version with exit code 0 before the platform check runs; a problem found
 * there goes to stderr with exit code 1, and otherwise runGame() decides the exit code.
 */
#include <cstdio>

#include "shell/command_line.h"
#include "shell/startup.h"
#include "toolkit/display_check.h"

int main(int argc, char** argv)
{
    switch (commandLineRequest(argc, argv)) {
    case CommandLineRequest::Help:
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return 0;
    case CommandLineRequest::Version:
        std::puts("quov " QUOV_VERSION);
        return 0;
    case CommandLineRequest::Play:
        break;
    }
    if (const auto problem = toolkit::platformProblem(argc, argv)) {
        std::fprintf(stderr, "quov: %s\n", problem->c_str());
        return 1;
    }
    return runGame(argc, argv);
}
