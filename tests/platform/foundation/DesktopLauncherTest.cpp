#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/foundation/DesktopLauncher.h"
#include "support/TempDirectory.h"

using namespace velora::platform;
using velora::testsupport::TempDirectory;

namespace {

std::string readWhenWritten(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path + ".done");
        if (in) {
            std::ifstream file(path);
            std::stringstream text;
            text << file.rdbuf();
            return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a detached process: nothing to pump
    }
    return "(never written)";
}

}  // namespace

// The program gets each argument as one word, shell characters and all.
TEST(DesktopLauncherTest, RunsTheProgramWithTheArgumentVectorAndNoShell) {
    TempDirectory folder;
    const std::string script = folder / "opener";
    const std::string output = folder / "arguments";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << output << "'\ntouch '" << output
            << ".done'\n";
    }
    ::chmod(script.c_str(), 0700);

    const std::string tricky = "https://example.com/?q=1;touch " + (folder / "pwned") + "&x=$(id)";
    ASSERT_TRUE(DesktopLauncher::launch(script, {tricky, "two words"}));

    EXPECT_EQ(readWhenWritten(output), "[" + tricky + "]\n[two words]\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(DesktopLauncherTest, AProgramThatCannotRunIsReported) {
    TempDirectory folder;
    const std::string notExecutable = folder / "plain";
    std::ofstream(notExecutable) << "text";
    EXPECT_FALSE(DesktopLauncher::launch("velora-no-such-program", {"x"}));
    EXPECT_FALSE(DesktopLauncher::launch(notExecutable, {"x"}));
}
