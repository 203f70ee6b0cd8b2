#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/system/TempDirectory.h"
#include "support/program/VeloraRun.h"

namespace {

using velora::testsupport::TempDirectory;
using velora::testsupport::VeloraRun;

// With a picture to write, `velora` runs the application headless, not the
// printed report.
TEST(QuindleforIpadAppDelegateProgramTest, AScreenshotRunsTheApplicationAndWritesItsScreen) {
    TempDirectory folder;
    const std::filesystem::path picture = folder / "application.png";
    const std::string printed = VeloraRun::printed({"--screenshot", picture.string()}, folder / "data");
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);
    EXPECT_EQ(printed.find("up and back"), std::string::npos) << printed;
}

}  // namespace
