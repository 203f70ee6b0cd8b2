/*
 * Captures stderr while one debug line and one plain line are written, to see which of them each
 * level lets through; the level is shared by the process, so the fixture puts it back.
 */
#include "platform/foundation/ConsoleLog.h"

#include <gtest/gtest.h>

using namespace velora::platform;

namespace {

class ConsoleLogTest : public ::testing::Test {
protected:
    // Read while the fixture is built, before a test body changes it.
    const ConsoleLog::Level before = ConsoleLog::level();
    void TearDown() override { ConsoleLog::setLevel(before); }

    static std::string console(ConsoleLog::Level level) {
        ConsoleLog::setLevel(level);
        ::testing::internal::CaptureStderr();
        ConsoleLog::debug("hasNetWork ==2");
        ConsoleLog::write("archive not written");
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(ConsoleLogTest, TracesGoOutOnlyWhenTheLevelAsksFailuresAlways) {
    EXPECT_EQ(console(ConsoleLog::Level::Failures), "archive not written\n");
    EXPECT_EQ(console(ConsoleLog::Level::Debug), "hasNetWork ==2\narchive not written\n");
}

}  // namespace
