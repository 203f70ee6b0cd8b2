/*
 * Follows a push token from registration to the application delegate and to the file that keeps
 * it. A launch resets the application, starts it with a recorder and registers; the token then
 * arrives through the main run loop, so the tests must run that loop before they look. The data
 * directory stands for an installation: the same directory gives the same token, another directory
 * a different one. The application, the directory and the environment variable belong to the whole
 * process and are put back after each test.
 */
#include "platform/ui/InstallationPushToken.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "support/ui/LifeCycleRecorder.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using velora::testsupport::LifeCycleRecorder;
using velora::testsupport::TempDirectory;

namespace {

class InstallationPushTokenTest : public ::testing::Test {
protected:
    void SetUp() override { useInstallation(first_); }
    // Runs before the members are destroyed, so the paths stop pointing at the temporary folders
    // while these still exist.
    void TearDown() override {
        application_.resetLifeCycle();
        Paths::setDataDirectory("");
        unsetenv(InstallationPushToken::kSettingVariable);
    }

    void useInstallation(const TempDirectory& folder) { Paths::setDataDirectory(folder.path().string()); }
    // Worked out on each call, so it follows the installation in use at that moment.
    std::string tokenFile() const { return Paths::libraryDirectory() + "/" + InstallationPushToken::kFileName; }

    // What one launch that registers hears, as a fresh process would.
    std::vector<Bytes> tokensOfALaunch() {
        application_.resetLifeCycle();
        auto recorder = std::make_shared<LifeCycleRecorder>();
        application_.launch(recorder, *Dict::make());
        application_.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge | UIRemoteNotificationTypeAlert);
        // Returns as soon as a token has arrived. When none is due the whole 300 ms pass, which is
        // why the limit is short.
        RunLoop::main().runUntil([&] { return !recorder->tokens.empty(); }, std::chrono::milliseconds(300));
        return recorder->tokens;
    }

    UIApplication& application_ = UIApplication::sharedApplication();
    TempDirectory first_, second_;
};

}  // namespace

TEST_F(InstallationPushTokenTest, TheFirstRegistrationMakesTheTokenThatTheInstallationKeeps) {
    const std::vector<Bytes> first = tokensOfALaunch();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].size(), 32u);
    // The file holds the very bytes that were delivered, with nothing around them.
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(tokenFile()), first[0]);
    struct stat status {};
    ASSERT_EQ(::stat(tokenFile().c_str(), &status), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the owner's alone";

    EXPECT_EQ(tokensOfALaunch(), first) << "the next launch delivers the same token";

    useInstallation(second_);
    const std::vector<Bytes> other = tokensOfALaunch();
    ASSERT_EQ(other.size(), 1u);
    EXPECT_NE(other[0], first[0]) << "another installation, another token";
}

TEST_F(InstallationPushTokenTest, ADamagedTokenIsMadeAgain) {
    // Three bytes instead of 32 cannot be a whole token, so it must be replaced in the file and
    // not delivered as it is.
    FileManager::defaultManager().writeAtomically(tokenFile(), Bytes{1, 2, 3});
    const std::vector<Bytes> tokens = tokensOfALaunch();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_EQ(FileManager::defaultManager().contentsAtPath(tokenFile()), tokens[0]);
}

TEST_F(InstallationPushTokenTest, TheSettingWithholdsTheTokenAndKeepsNone) {
    setenv(InstallationPushToken::kSettingVariable, "0", 1);
    EXPECT_TRUE(tokensOfALaunch().empty());
    EXPECT_FALSE(FileManager::defaultManager().fileExists(tokenFile()));
    // Badge and alert are 1 and 4, together 5; withholding the token does not undo the
    // registration.
    EXPECT_EQ(application_.enabledRemoteNotificationTypes(), 5u) << "registered all the same";
}

TEST_F(InstallationPushTokenTest, AGivenTokenWinsOverTheInstallations) {
    // Two bytes are enough here: a token set by the caller is delivered unchanged and is not held
    // to the length of a made one.
    const Bytes given{0x3c, 0x9e};
    application_.setRemoteNotificationDeviceToken(given);
    auto recorder = std::make_shared<LifeCycleRecorder>();
    application_.launch(recorder, *Dict::make());
    application_.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge);
    // A token is certain to be due, so the long limit costs time only when the test fails.
    RunLoop::main().runUntil([&] { return !recorder->tokens.empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(recorder->tokens, std::vector<Bytes>{given});
    EXPECT_FALSE(FileManager::defaultManager().fileExists(tokenFile()));
}

TEST_F(InstallationPushTokenTest, ALaunchHearsNoTokenOfTheRunBefore) {
    application_.launch(std::make_shared<LifeCycleRecorder>(), *Dict::make());
    application_.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge);
    // Reset before the run loop has had a turn, so the delivery of the first registration may
    // still be waiting when the next launch begins.
    application_.resetLifeCycle();
    // With no token due to the second launch, anything its recorder hears can only come from the
    // first.
    setenv(InstallationPushToken::kSettingVariable, "0", 1);
    auto recorder = std::make_shared<LifeCycleRecorder>();
    application_.launch(recorder, *Dict::make());
    application_.registerForRemoteNotificationTypes(UIRemoteNotificationTypeBadge);
    // Posted after both deliveries, so it runs after them.
    bool delivered = false;
    RunLoop::main().post([&] { delivered = true; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delivered; }, std::chrono::seconds(5)));
    EXPECT_TRUE(recorder->tokens.empty());
}
