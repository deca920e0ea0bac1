/*
 * Checks when a missing or dead X display is reported before Qt starts, and with what words. Each
 * table row sets up the two environment variables and a command line, calls displayProblem, and
 * compares the optional message. The variables are put back after every row, so rows do not affect
 * each other.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "toolkit/display_check.h"

namespace {

// No server listens here: far above the numbers Xvfb picks for itself.
constexpr char kDeadDisplay[] = ":59999";
constexpr char kAdvice[] = "; run it inside a desktop session or set DISPLAY";

// Sets or, with nullptr, removes an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        // Copied at once, since the setenv or unsetenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        // A variable that was unset is removed again, not left empty; the table treats the two as
        // separate cases.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DisplayProblem, ChecksTheDisplayOnlyWhereQtWouldOpenOne)
{
    // The dead-display rows hold only while nothing has a socket for this number, so a present
    // socket file ends the test early.
    ASSERT_NE(access("/tmp/.X11-unix/X59999", F_OK), 0) << "a server listens on " << kDeadDisplay;
    const std::string notSet = std::string("cannot open a display: DISPLAY is not set") + kAdvice;
    const std::string dead = std::string("cannot open display \"") + kDeadDisplay + "\"" + kAdvice;
    const struct {
        const char* name;
        // Arguments after the program name, which the loop adds itself.
        std::vector<const char*> args;
        const char* platformVariable;
        const char* displayVariable;
        // Empty when no problem may be reported.
        std::optional<std::string> problem;
    } cases[] = {
        {"no DISPLAY", {}, nullptr, nullptr, notSet},
        {"an empty DISPLAY", {}, nullptr, "", notSet},
        {"DISPLAY naming a dead server", {}, nullptr, kDeadDisplay, dead},
        {"-display overrides DISPLAY", {"-display", kDeadDisplay}, nullptr, ":0.0", dead},
        {"--display too", {"--display", kDeadDisplay}, nullptr, nullptr, dead},
        {"-display with no value is not an option", {"-display"}, nullptr, nullptr, notSet},
        {"QT_QPA_PLATFORM=offscreen needs no display", {}, "offscreen", nullptr, std::nullopt},
        {"-platform offscreen needs no display", {"-platform", "offscreen"}, nullptr, kDeadDisplay, std::nullopt},
        {"-platform overrides QT_QPA_PLATFORM", {"-platform", "xcb"}, "offscreen", nullptr, notSet},
        {"xcb with plugin options", {}, "xcb:nograb", kDeadDisplay, dead},
        {"a list of platforms is Qt's to try", {}, "xcb;offscreen", nullptr, std::nullopt},
        {"an ignored argument", {"Options.ini"}, nullptr, kDeadDisplay, dead},
    };
    for (const auto& c : cases) {
        // Both live for one pass of the loop; a nullptr from the table unsets the variable even if
        // the surrounding session has it.
        ScopedVariable platform("QT_QPA_PLATFORM", c.platformVariable);
        ScopedVariable display("DISPLAY", c.displayVariable);
        std::vector<const char*> argv{"quov"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(toolkit::displayProblem(static_cast<int>(argv.size()), argv.data()), c.problem) << c.name;
    }
}

}  // namespace
