#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// The platform the player chose for Qt, by its -platform option or by
// QT_QPA_PLATFORM: "xcb:nograb", say, or a list to try in turn,
// "wayland;xcb". Empty when none was chosen.
std::string_view chosenPlatform(int argc, const char* const* argv);

// Why the X display the game would open cannot be opened, or nothing when it
// can (or when Qt is told to use another platform, such as offscreen). Looks
// at Qt's own -platform and -display options and at QT_QPA_PLATFORM and
// DISPLAY, as Qt would, so that a missing display is one clear line instead
// of Qt's abort. Needs no QApplication.
std::optional<std::string> displayProblem(int argc, const char* const* argv);

}  // namespace toolkit
