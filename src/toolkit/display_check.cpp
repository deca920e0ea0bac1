#include "toolkit/display_check.h"

#include <cstdlib>
#include <string_view>

#include <X11/Xlib.h>

namespace toolkit {
namespace {

// The value of one of Qt's options: "-name value", also spelt "--name".
std::optional<std::string_view> qtOption(int argc, const char* const* argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg.starts_with('-') && arg.substr(1) == name)
            return argv[i + 1];
    }
    return std::nullopt;
}

constexpr char kAdvice[] = "; run it inside a desktop session or set DISPLAY";

}  // namespace

std::string_view chosenPlatform(int argc, const char* const* argv)
{
    if (const auto option = qtOption(argc, argv, "platform"))
        return *option;
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    return variable ? variable : "";
}

std::optional<std::string> displayProblem(int argc, const char* const* argv)
{
    // No platform chosen means X11. A list of platforms falls back from one
    // to the next, which is Qt's to do.
    const std::string_view chosen = chosenPlatform(argc, argv);
    const std::string_view platform = chosen.substr(0, chosen.find(':'));
    if (chosen.find(';') != std::string_view::npos || (!platform.empty() && platform != "xcb"))
        return std::nullopt;

    std::string display;
    if (const auto option = qtOption(argc, argv, "display"))
        display = *option;
    else if (const char* variable = std::getenv("DISPLAY"))
        display = variable;
    if (display.empty())
        return std::string("cannot open a display: DISPLAY is not set") + kAdvice;

    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return "cannot open display \"" + display + "\"" + kAdvice;
    XCloseDisplay(connection);
    return std::nullopt;
}

}  // namespace toolkit
