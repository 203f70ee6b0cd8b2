#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

    const std::string tricky = "https://example.com/?q=1;touch " + (folder / "pwned") + "&x=$(id)`id`";
    ASSERT_TRUE(DesktopLauncher::launch(program.path(), {tricky, "two words"}));

    EXPECT_EQ(program.arguments(), "[" + tricky + "]\n[two words]\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(DesktopLauncherTest, AProgramThatCannotRunIsReported) {
    TempDirectory folder;
    const std::string notExecutable = folder / "plain";
    std::ofstream(notExecutable) << "text";
    EXPECT_FALSE(DesktopLauncher::launch("velora-no-such-program", {"x"}));
    EXPECT_FALSE(DesktopLauncher::launch(notExecutable, {"x"}));
}
