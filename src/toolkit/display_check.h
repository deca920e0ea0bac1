#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// The platform the player chose for Qt, by its -platform option or by
// QT_QPA_PLATFORM: "xcb:nograb", say, or a list to try in turn,
// "wayland;xcb". Empty when none was chosen.
std::string_view chosenPlatform(int argc, const char* const* argv);

// Why the game cannot start on the platform Qt would use, in one line, or
// nothing when it can. The platform is the chosen one, or X11: its plugin
// must be installed, and its display must answer (for X11 the display of
// Qt's -display option or DISPLAY; for Wayland the compositor's socket). A
// Wayland session without DISPLAY is one that runs no Xwayland. Looks at
// the options and variables as Qt would, so that what is missing is said
// instead of Qt's abort. Needs no QApplication.
std::optional<std::string> platformProblem(int argc, const char* const* argv);

}  // namespace toolkit
