/*
 * Predicts whether Qt could start on this machine by reading the same options and variables and
 * trying the connections itself. platformProblem walks the list of candidate platforms, and
 * problemOf tests each one, its plugin first and then its display or compositor. Each probe
 * returns a sentence for the player, or nullopt when it finds no obstacle. Nothing is kept between
 * calls, and a connection opened as a test is closed again at once.
 */
#include "toolkit/display_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>

#include "toolkit/platform_plugins.h"

namespace toolkit {
namespace {

// The value of one of Qt's options: "-name value", also spelt "--name".
std::optional<std::string_view> qtOption(int argc, const char* const* argv, std::string_view name)
{
    // Stops one short of argc so that argv[i + 1] is a real argument; an option that comes last,
    // without a value, counts as not given.
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg.starts_with('-') && arg.substr(1) == name)
            return argv[i + 1];
    }
    return std::nullopt;
}

// Unset and empty variables both come back as "", so callers treat them alike.
std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

constexpr char kAdvice[] = "; run it inside a desktop session or set DISPLAY";

std::optional<std::string> x11Problem(int argc, const char* const* argv)
{
    const auto option = qtOption(argc, argv, "display");
    const std::string display = option ? std::string(*option) : variable("DISPLAY");
    // The option is tested apart from its value: a -display given with an empty value gets the
    // general message below, even in a Wayland session.
    if (display.empty() && !option && !variable("WAYLAND_DISPLAY").empty())
        return "the Wayland session runs no Xwayland, which the game needs (the xwayland package)";
    if (display.empty())
        return std::string("cannot open a display: DISPLAY is not set") + kAdvice;

    Display* connection = XOpenDisplay(display.c_str());
    if (!connection)
        return "cannot open display \"" + display + "\"" + kAdvice;
    XCloseDisplay(connection);
    return std::nullopt;
}

// Whether a program listens on the Unix socket at `path`.
bool answers(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero too, which the copy below includes: where sun_path
    // has 108 bytes, as on Linux, 107 characters is the longest that fits.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return false;
    // Connecting, rather than looking for the file, tells a live compositor from a socket file
    // left behind by one that has ended.
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// The compositor's socket, where the Wayland client library looks for it: a
// socket handed over in WAYLAND_SOCKET, else WAYLAND_DISPLAY ("wayland-0"
// when unset) in XDG_RUNTIME_DIR, or WAYLAND_DISPLAY itself when absolute.
std::optional<std::string> waylandProblem(const std::string& platform)
{
    if (!variable("WAYLAND_SOCKET").empty())
        return std::nullopt;
    std::string socket = variable("WAYLAND_DISPLAY");
    if (socket.empty())
        socket = "wayland-0";
    const std::string start = "cannot use the platform \"" + platform + "\": ";
    // A relative name is joined to the folder: "wayland-1" with "/run/user/1000" gives
    // "/run/user/1000/wayland-1".
    if (!socket.starts_with('/')) {
        const std::string folder = variable("XDG_RUNTIME_DIR");
        if (folder.empty())
            return start + "XDG_RUNTIME_DIR is not set, so no Wayland compositor can be found";
        socket = folder + "/" + socket;
    }
    if (!answers(socket))
        return start + "no Wayland compositor answers at \"" + socket + "\"";
    return std::nullopt;
}

std::optional<std::string> missingPlugin(const std::string& platform, const std::vector<std::string>& folders)
{
    const std::string start = "cannot use the platform \"" + platform + "\": Qt has no plugin for it";
    if (platform.starts_with("wayland"))
        return start + " (the qt6-wayland package)";
    std::string installed;
    for (const std::string& name : installedPlatforms(folders))
        installed += (installed.empty() ? "" : ", ") + name;
    return start + (installed.empty() ? " nor for any other" : " (there are " + installed + ")");
}

// The problem of one platform (its name without the plugin's options).
std::optional<std::string> problemOf(const std::string& platform, const std::vector<std::string>& folders, int argc,
                                     const char* const* argv)
{
    if (!hasPlatformPlugin(folders, platform))
        return missingPlugin(platform, folders);
    if (platform == "xcb")
        return x11Problem(argc, argv);
    if (platform.starts_with("wayland"))
        return waylandProblem(platform);
    // Any other platform is checked for its plugin alone.
    return std::nullopt;
}

}  // namespace

// The view points into argv or the environment, so use it before the variable is changed. An
// option, even with an empty value, wins over the variable.
std::string_view chosenPlatform(int argc, const char* const* argv)
{
    if (const auto option = qtOption(argc, argv, "platform"))
        return *option;
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    return variable ? variable : "";
}

std::optional<std::string> platformProblem(int argc, const char* const* argv)
{
    // No platform chosen means X11. Qt tries a list of platforms in turn and
    // takes the first that starts, so the list fails only where each fails,
    // and then for the first one's reason.
    std::string_view chosen = chosenPlatform(argc, argv);
    if (chosen.empty())
        chosen = "xcb";
    const std::vector<std::string> folders = platformPluginFolders(qtOption(argc, argv, "platformpluginpath"));
    std::optional<std::string> first;
    while (!chosen.empty()) {
        const std::string_view entry = chosen.substr(0, chosen.find(';'));
        // The last entry has no semicolon after it, so the count is capped at what is left.
        // "wayland;xcb" loses 8 characters, then min(3, 4) = 3, which empties the view and ends
        // the loop.
        chosen.remove_prefix(std::min(chosen.size(), entry.size() + 1));
        // Plugin options after the colon are cut off: "xcb:nograb" is checked as "xcb".
        std::string platform(entry.substr(0, entry.find(':')));
        if (platform.empty())
            continue;
        for (char& c : platform)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto problem = problemOf(platform, folders, argc, argv);
        // One usable platform is enough, whatever failed before it in the list.
        if (!problem)
            return std::nullopt;
        if (!first)
            first = std::move(problem);
    }
    return first;
}

}  // namespace toolkit
