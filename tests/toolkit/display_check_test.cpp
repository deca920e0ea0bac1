/*
 * Checks toolkit::platformProblem, which returns the reason the program cannot start on the
 * platform Qt would pick, or nothing when it can. Each test lays down a table or list of command
 * lines and environment variables, puts the variables in place through ScopedVariable, calls
 * problemFor and compares the whole message or its fixed parts. UnixSocket stands in for a Wayland
 * compositor, alive or gone. The last test goes below the messages, to the plugin folders and the
 * lookup of a plugin by name in them. The environment belongs to the whole process, so each change
 * is undone at the end of its scope.
 */
#include <gtest/gtest.h>

#include <QLibraryInfo>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "file_test_support.h"
#include "toolkit/display_check.h"
#include "toolkit/platform_plugins.h"

namespace {

// No server listens here: far above the numbers Xvfb picks for itself.
constexpr char kDeadDisplay[] = ":59999";
// Ends the two X display messages only; the Xwayland and compositor messages do without it.
constexpr char kAdvice[] = "; run it inside a desktop session or set DISPLAY";

// Sets or, with nullptr, removes an environment variable for one scope.
class ScopedVariable {
public:
    // The old value is saved before the change. A null value removes the variable, while "" sets
    // it to empty; the DISPLAY cases below test both.
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // Copied into a string, because the pointer getenv returns may not survive the setenv or
        // unsetenv that follows.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        // An empty old_ means the variable did not exist, so it is removed again instead of being
        // left set to "".
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A Unix socket bound in a folder of the test's own: one that listens, as a
// compositor's does, or one left behind by a compositor that has gone.
class UnixSocket {
public:
    // Binding creates the socket's file at the path, so the path must be unused and its folder
    // must exist.
    UnixSocket(const std::string& path, bool listening) : fd_(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the zeroed structure supplies the
        // terminator.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
        // Nobody calls accept: the kernel completes a connection to a listening Unix socket while
        // its queue has room. Closing the other kind leaves its file on disk, so a connection
        // there is refused rather than finding no file.
        if (listening)
            EXPECT_EQ(listen(fd_, 1), 0) << path;
        else
            close(std::exchange(fd_, -1));
    }
    ~UnixSocket()
    {
        // The descriptor is -1 for a socket that was closed in the constructor, which keeps it
        // from being closed twice.
        if (fd_ >= 0)
            close(fd_);
    }
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;

private:
    int fd_;
};

std::optional<std::string> problemFor(std::vector<const char*> args)
{
    // Puts the program's name first, as in main's argv: {"-display"} becomes {"quov", "-display"}
    // with a count of 2. The vector is taken by value, so the caller's case stays unchanged.
    args.insert(args.begin(), "quov");
    return toolkit::platformProblem(static_cast<int>(args.size()), args.data());
}

constexpr char kNoXwayland[] = "the Wayland session runs no Xwayland, which the game needs (the xwayland package)";

TEST(PlatformProblem, ChecksTheXDisplayWhereQtWouldOpenOne)
{
    // The expected messages hold only if nothing serves display 59999, so a socket file there
    // stops the test before the table runs.
    ASSERT_NE(access("/tmp/.X11-unix/X59999", F_OK), 0) << "a server listens on " << kDeadDisplay;
    const std::string notSet = std::string("cannot open a display: DISPLAY is not set") + kAdvice;
    const std::string dead = std::string("cannot open display \"") + kDeadDisplay + "\"" + kAdvice;
    // clang-format off
    const struct {
        const char* name;
        std::vector<const char*> args;
        // In the three variable fields nullptr means unset, which differs from an empty string.
        const char* platformVariable;
        const char* displayVariable;
        const char* waylandVariable;
        // No value means that the platform can start.
        std::optional<std::string> problem;
    } cases[] = {
        {"no DISPLAY", {}, nullptr, nullptr, nullptr, notSet},
        {"an empty DISPLAY", {}, nullptr, "", nullptr, notSet},
        {"DISPLAY naming a dead server", {}, nullptr, kDeadDisplay, nullptr, dead},
        {"-display overrides DISPLAY", {"-display", kDeadDisplay}, nullptr, ":0.0", nullptr, dead},
        {"--display too", {"--display", kDeadDisplay}, nullptr, nullptr, nullptr, dead},
        {"-display with no value is not an option", {"-display"}, nullptr, nullptr, nullptr, notSet},
        {"QT_QPA_PLATFORM=offscreen needs no display", {}, "offscreen", nullptr, nullptr, std::nullopt},
        {"-platform offscreen needs no display", {"-platform", "offscreen"}, nullptr, kDeadDisplay, nullptr, std::nullopt},
        {"-platform overrides QT_QPA_PLATFORM", {"-platform", "xcb"}, "offscreen", nullptr, nullptr, notSet},
        {"xcb with plugin options", {}, "xcb:nograb", kDeadDisplay, nullptr, dead},
        {"Qt matches the name in any case", {}, "XCB", kDeadDisplay, nullptr, dead},
        {"a list of platforms starts on any of them", {}, "xcb;offscreen", nullptr, nullptr, std::nullopt},
        {"a list fails for its first one's reason", {}, "xcb;nosuch", nullptr, nullptr, notSet},
        {"an ignored argument", {"Options.ini"}, nullptr, kDeadDisplay, nullptr, dead},
        {"a Wayland session without Xwayland", {}, nullptr, nullptr, "wayland-0", kNoXwayland},
        {"and with X11 asked for by name", {}, "xcb", "", "wayland-0", kNoXwayland},
        {"Xwayland's DISPLAY is checked as any other", {}, nullptr, kDeadDisplay, "wayland-0", dead},
        {"so is the display given to Qt", {"-display", kDeadDisplay}, nullptr, nullptr, "wayland-0", dead},
    };
    // clang-format on
    for (const auto& c : cases) {
        // All three variables are set or removed for every case, so nothing from the session
        // running the tests, or from the case before, decides the result.
        ScopedVariable platform("QT_QPA_PLATFORM", c.platformVariable);
        ScopedVariable display("DISPLAY", c.displayVariable);
        ScopedVariable wayland("WAYLAND_DISPLAY", c.waylandVariable);
        // Compares presence as well as text: an unexpected problem fails just as a missing one
        // does.
        EXPECT_EQ(problemFor(c.args), c.problem) << c.name;
    }
}

TEST(PlatformProblem, ChecksThatAWaylandCompositorAnswers)
{
    const file_test::TempDir runtime;
    // Declared after the folder, so both sockets are destroyed before it.
    const UnixSocket compositor(runtime / "wayland-live", true);
    const UnixSocket gone(runtime / "wayland-gone", false);
    // This string and the next two have names because the table keeps only their c_str() pointers,
    // which must stay valid through the loop.
    const std::string folder = runtime.path().string();
    const std::string live = runtime / "wayland-live";
    const std::string none = runtime / "none";
    // The socket is given as its full path: "wayland-gone" in the runtime folder is reported as
    // that folder, a slash and the name.
    const auto noAnswer = [](const char* platform, const std::string& socket) {
        return std::string("cannot use the platform \"") + platform + "\": no Wayland compositor answers at \"" + socket
            + "\"";
    };
    const struct {
        const char* name;
        const char* platform;
        const char* waylandVariable;
        const char* runtimeVariable;
        // With a descriptor number here the case expects no problem, although WAYLAND_DISPLAY
        // names the dead socket.
        const char* socketVariable;
        std::optional<std::string> problem;
    } cases[] = {
        {"a compositor listening", "wayland", "wayland-live", folder.c_str(), nullptr, std::nullopt},
        {"its socket by its whole path", "wayland", live.c_str(), nullptr, nullptr, std::nullopt},
        {"a socket nobody listens on", "wayland", "wayland-gone", folder.c_str(), nullptr,
         noAnswer("wayland", runtime / "wayland-gone")},
        {"no WAYLAND_DISPLAY means wayland-0", "wayland", nullptr, folder.c_str(), nullptr,
         noAnswer("wayland", runtime / "wayland-0")},
        {"a whole path with nothing there", "wayland", none.c_str(), folder.c_str(), nullptr,
         noAnswer("wayland", none)},
        {"no XDG_RUNTIME_DIR", "wayland", "wayland-live", nullptr, nullptr,
         "cannot use the platform \"wayland\": XDG_RUNTIME_DIR is not set, so no Wayland compositor can be found"},
        {"a socket handed over", "wayland", "wayland-gone", folder.c_str(), "3", std::nullopt},
        {"Wayland over EGL", "wayland-egl", "wayland-gone", folder.c_str(), nullptr,
         noAnswer("wayland-egl", runtime / "wayland-gone")},
        {"a list falling back to one that starts", "wayland;offscreen", "wayland-gone", folder.c_str(), nullptr,
         std::nullopt},
    };
    for (const auto& c : cases) {
        // No X display is set in any case, so the result rests on the Wayland variables and the
        // platform list.
        ScopedVariable display("DISPLAY", nullptr);
        ScopedVariable wayland("WAYLAND_DISPLAY", c.waylandVariable);
        ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", c.runtimeVariable);
        ScopedVariable handedOver("WAYLAND_SOCKET", c.socketVariable);
        EXPECT_EQ(problemFor({"-platform", c.platform}), c.problem) << c.name;
    }
}

TEST(PlatformProblem, NamesAPlatformWithoutAPluginAndThoseThereAre)
{
    ScopedVariable platform("QT_QPA_PLATFORM", nullptr);
    const std::string start = "cannot use the platform \"nosuch\": Qt has no plugin for it (there are ";
    // Three spellings give one message: the name is reported in lower case, without its options
    // after the colon, and the empty entry after the semicolon adds nothing.
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"-platform", "nosuch"}, {"-platform", "NoSuch:option"}, {"-platform", "nosuch;"}}) {
        const std::optional<std::string> problem = problemFor(args);
        ASSERT_TRUE(problem) << args[1];
        // Only the beginning is compared, since the list of plugins depends on the Qt
        // installation.
        EXPECT_EQ(problem->substr(0, start.size()), start) << *problem;
        // Every plugin of Qt's own folder is listed, in order.
        EXPECT_NE(problem->find("offscreen, "), std::string::npos) << *problem;
        EXPECT_TRUE(problem->ends_with(", xcb)")) << *problem;
    }
}

TEST(PlatformPlugins, AreFoundInTheFoldersQtSearches)
{
    const file_test::TempDir empty;
    // The slash binds before the plus, so this is two folders joined by the colon that separates
    // entries in QT_PLUGIN_PATH.
    const std::string pluginPath = empty / "one:" + empty / "two";
    ScopedVariable platformFolder("QT_QPA_PLATFORM_PLUGIN_PATH", (empty / "qpa").c_str());
    ScopedVariable pluginFolders("QT_PLUGIN_PATH", pluginPath.c_str());
    const std::vector<std::string> folders = toolkit::platformPluginFolders(empty / "option");
    const std::string qtFolder = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms";
    // The first two folders are searched as given, while the plugin path's entries and Qt's own
    // folder get "/platforms" added. The test creates none of the temporary ones, so they are
    // listed whether or not they exist.
    const std::vector<std::string> searchedFirst = {empty / "qpa", empty / "option", empty / "one/platforms",
                                                    empty / "two/platforms", qtFolder};
    // More folders may follow the five. The check must also stop the test here, or begin() + 5
    // could run past the end.
    ASSERT_GE(folders.size(), searchedFirst.size());
    EXPECT_EQ(std::vector<std::string>(folders.begin(), folders.begin() + 5), searchedFirst);

    EXPECT_TRUE(toolkit::hasPlatformPlugin({qtFolder}, "offscreen"));
    // A folder without the plugin does not end the search, and the case of the name does not
    // matter.
    EXPECT_TRUE(toolkit::hasPlatformPlugin({empty.path().string(), qtFolder}, "OffScreen"));
    EXPECT_FALSE(toolkit::hasPlatformPlugin({empty.path().string()}, "offscreen"));
    // The whole name must match; beginning with an installed plugin's name is not enough.
    EXPECT_FALSE(toolkit::hasPlatformPlugin({qtFolder}, "offscreen-not"));
    EXPECT_TRUE(toolkit::installedPlatforms({empty.path().string()}).empty());
}

}  // namespace
