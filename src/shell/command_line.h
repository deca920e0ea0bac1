#pragma once

#include <string_view>

// What the command line asks for. The game itself takes no arguments: Qt
// reads its own (-display, -platform and the rest) and every other argument
// is ignored, so a launcher that passes one still starts the game. Only
// --help (-h) and --version answer instead, the first of them that appears.
enum class CommandLineRequest { Play, Help, Version };

CommandLineRequest commandLineRequest(int argc, const char* const* argv);

// What --help prints.
extern const std::string_view kUsage;
