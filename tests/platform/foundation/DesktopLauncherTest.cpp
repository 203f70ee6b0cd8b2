/*
 * Covers the two halves of DesktopLauncher: launch(), which runs a program and tells whether it
 * could be started, and isAllowed(), which decides from the environment whether the desktop may be
 * used at all. The launch tests use a recording program or files in a temporary folder. The
 * decision is tested as a table, each row setting the variables through EnvironmentChange, which
 * puts them back before the next row.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "platform/foundation/DesktopLauncher.h"
#include "support/system/RecordingProgram.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using velora::testsupport::RecordingProgram;
using velora::testsupport::TempDirectory;

// The program gets each argument as one word, shell characters and all.
TEST(DesktopLauncherTest, RunsTheProgramWithTheArgumentVectorAndNoShell) {
    TempDirectory folder;
    RecordingProgram program(folder.path().string());

    // In a shell the semicolon would end the command and touch would create the file, while $(id)
    // and the backquotes would be replaced by output.
    const std::string tricky = "https://example.com/?q=1;touch " + (folder / "pwned") + "&x=$(id)`id`";
    ASSERT_TRUE(DesktopLauncher::launch(program.path(), {tricky, "two words"}));

    EXPECT_EQ(program.arguments(), "[" + tricky + "]\n[two words]\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(DesktopLauncherTest, AProgramThatCannotRunIsReported) {
    TempDirectory folder;
    const std::string notExecutable = folder / "plain";
    // Created by a stream, the file has no execute permission: it is there, yet it cannot be run.
    std::ofstream(notExecutable) << "text";
    EXPECT_FALSE(DesktopLauncher::launch("velora-no-such-program", {"x"}));
    EXPECT_FALSE(DesktopLauncher::launch(notExecutable, {"x"}));
}

namespace {

// Sets variables of the environment for a test and puts back what they were.
class EnvironmentChange {
public:
    // An empty optional stands for a variable that was not set, so it is removed again and not
    // left as an empty string.
    ~EnvironmentChange() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first change of a name saves its value. A second one would otherwise save what
        // the test itself had set, and the original would be lost.
        if (!saved_.contains(name)) {
            const char* before = std::getenv(name.c_str());
            saved_[name] = before ? std::optional<std::string>(before) : std::nullopt;
        }
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

// Unset, the setting leaves it to the desktop: a display and the program.
TEST(DesktopLauncherTest, TheDesktopIsUsedWhereThereIsOneUnlessTheSettingOrCISaysNo) {
    TempDirectory folder;
    const std::string program = "velora-test-opener";
    std::ofstream(folder / program) << "#!/bin/sh\n";
    // A stream creates the file without execute permission, which a program looked up on PATH
    // needs.
    std::filesystem::permissions(folder / program, std::filesystem::perms::owner_all);
    struct Case {
        // No value means that the variable is unset, which differs from set but empty.
        std::optional<std::string> ci, setting, display, waylandDisplay;
        bool programOnPath;
        bool allowed;
    };
    // An empty display counts as none. The setting "1" allows the desktop even without display and
    // program, while "0" and also "yes" refuse it although both are there. With CI set to "true"
    // the answer is no, even against a setting of "1".
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, ":73", std::nullopt, true, true},
        {std::nullopt, std::nullopt, std::nullopt, "wayland-0", true, true},
        {std::nullopt, std::nullopt, ":73", std::nullopt, false, false},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false},
        {std::nullopt, std::nullopt, "", "", true, false},
        {std::nullopt, "1", std::nullopt, std::nullopt, false, true},
        {std::nullopt, "0", ":73", std::nullopt, true, false},
        {std::nullopt, "yes", ":73", std::nullopt, true, false},
        {"true", "1", ":73", std::nullopt, true, false},
        {"true", std::nullopt, ":73", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so its destructor restores the environment before the next one
        // starts.
        EnvironmentChange environment;
        environment.set("CI", c.ci);
        environment.set(DesktopLauncher::kSettingVariable, c.setting);
        environment.set("DISPLAY", c.display);
        environment.set("WAYLAND_DISPLAY", c.waylandDisplay);
        // Replaces the search path whole, so a program of the same name installed on the machine
        // cannot affect the row.
        environment.set("PATH", c.programOnPath ? folder.path().string() : std::string("/nonexistent"));
        EXPECT_EQ(DesktopLauncher::isAllowed(program), c.allowed)
            << "CI " << c.ci.value_or("-") << ", setting " << c.setting.value_or("-") << ", display "
            << c.display.value_or("-") << "/" << c.waylandDisplay.value_or("-") << ", on PATH " << c.programOnPath;
    }
}
