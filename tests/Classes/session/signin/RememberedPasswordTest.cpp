#include "Classes/session/signin/RememberedPassword.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "platform/stores/DeviceStorePaths.h"
#include "support/app/SignInChainFixture.h"

namespace velora::app {
namespace {

class RememberedPasswordTest : public testsupport::SignInChainFixture {};

TEST_F(RememberedPasswordTest, SavesReadsReplacesAndForgetsPerAccount) {
    EXPECT_EQ(RememberedPassword::read("13800138000"), std::nullopt);
    ASSERT_TRUE(RememberedPassword::save("13800138000", "first"));
    ASSERT_TRUE(RememberedPassword::save("13800138000", "second"));
    ASSERT_TRUE(RememberedPassword::save("13900139000", "other"));
    EXPECT_EQ(RememberedPassword::read("13800138000"), "second");
    RememberedPassword::forget("13800138000");
    EXPECT_EQ(RememberedPassword::read("13800138000"), std::nullopt);
    EXPECT_EQ(RememberedPassword::read("13900139000"), "other");
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every secret of two whole sign-ins (SMS and password, with the client
// library logging everything it can) stays out of the console, the system
// log and every file but the keychain.
TEST_F(RememberedPasswordTest, NoSecretReachesALogOrTheUserDefaults) {
    std::mutex systemLogMutex;
    std::string systemLog;
    SystemLog::setSink([&](const std::string&, int, const std::string& message) {
        std::lock_guard lock(systemLogMutex);
        systemLog += message + "\n";
    });
    ASSERT_TRUE(RememberedPassword::save(subscriber.account, subscriber.password));
    cloud::IClient::sharedInstance().setLogLevel(15);
    ConsoleLog::setLevel(ConsoleLog::Level::Debug);
    ::testing::internal::CaptureStderr();

    std::vector<std::string> secrets = {subscriber.password};
    request->getMMSCode(subscriber.account);
    ASSERT_TRUE(pumpUntil([&] { return delegate->heard("1015/0"); }));
    const std::string smsCode = *signInService->outbox().lastTextTo(subscriber.account);
    request->messLoginAAS(subscriber.account, smsCode);
    ASSERT_TRUE(pumpUntil([&] { return delegate->heard("1010/0"); }));
    secrets.push_back(smsCode);
    secrets.push_back(*AppContextManagement::shareAppContextManagement().aasToken());
    secrets.push_back(signInService->subscriber().aasToken);

    delegate->calls.clear();
    request->testLogin(subscriber.account, subscriber.password);
    ASSERT_TRUE(pumpUntil([&] { return delegate->heard("1010/0"); }));
    request->getUserDiskInfoByUserID(subscriber.account);
    ASSERT_TRUE(pumpUntil([&] { return delegate->heard("6000/0"); }));
    settle();
    const std::string console = ::testing::internal::GetCapturedStderr();
    ConsoleLog::setLevel(ConsoleLog::Level::Failures);
    SystemLog::setSink(nullptr);
    cloud::IClient::sharedInstance().setLogLevel(0);
    const AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    secrets.push_back(*session.aasToken());
    secrets.push_back(*session.strTolvan4Token());
    secrets.push_back(*session.aasLogoutToken());
    secrets.push_back(signInService->subscriber().cloudCredential);
    secrets.push_back(signInService->subscriber().aasToken);

    EXPECT_NE(console.find("strCredential ********"), std::string::npos) << console;
    const std::string keychain = DeviceStorePaths::keychainPath();
    std::vector<std::pair<std::string, std::string>> places = {{"console", console}, {"system log", systemLog}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Paths::dataDirectory())) {
        // The keychain and its journal hold the remembered password by design.
        if (entry.is_regular_file() && !entry.path().string().starts_with(keychain)) {
            places.emplace_back(entry.path().string(), contentsOf(entry.path()));
        }
    }
    for (const std::string& secret : secrets) {
        ASSERT_GE(secret.size(), 6u);
        for (const auto& [place, text] : places) EXPECT_EQ(text.find(secret), std::string::npos) << place;
    }
    struct stat status {};
    ASSERT_EQ(stat(keychain.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace velora::app
