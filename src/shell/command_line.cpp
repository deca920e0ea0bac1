/*
 * Scans the arguments from left to right and stops at the first one that asks for help or the
 * version; when none does, the answer is to play.
 */
#include "shell/command_line.h"

#include <string_view>

const std::string_view kUsage =
    "Usage: quov [--help | --version] [Qt options]\n"
    "Computer tennis for two players on one keyboard.\n"
    "\n"
    "The game keeps its options in Options.ini in the current directory.\n"
    "Player 1 steers with W, S, A and D, player 2 with the arrow keys.\n"
    "\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "  -display <name>      the X display to use instead of $DISPLAY\n"
    "  -platform <name>     Qt's platform plugin, such as offscreen\n"
    "\n"
    "Any other argument is ignored. See quov(6).\n";

CommandLineRequest commandLineRequest(int argc, const char* const* argv)
{
    // The scan starts at 1 because argv[0] names the program. It does not know which options take
    // a value, so `-platform --help` also prints the help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return CommandLineRequest::Help;
        if (arg == "--version")
            return CommandLineRequest::Version;
    }
    return CommandLineRequest::Play;
}
