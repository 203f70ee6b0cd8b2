#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "platform/foundation/Paths.h"
#include "support/system/KilledWriter.h"
#include "support/system/TempDirectory.h"

namespace velora::app {
namespace {

constexpr const char* kCrashTestAppKey = MicroblogSettings::kTencentAppKey;

std::shared_ptr<TMBEngine> newEngine() { return std::make_shared<TMBEngine>(kCrashTestAppKey, "", ""); }

std::string grant(const std::string& mark) {
    return "access_token=token-" + mark + "&expires_in=3600&openid=id-" + mark + "&openkey=key-" + mark +
           "&refresh_token=refresh-" + mark + "&name=name-" + mark;
}

// The mark of a value "<prefix><mark>", or nullopt when it is not one.
std::optional<std::string> markOf(const std::string& value, const std::string& prefix) {
    if (!value.starts_with(prefix)) return std::nullopt;
    return value.substr(prefix.size());
}

// Each round a child signs in again and again until it is killed between two
// of the six keychain stores; a second child then makes an engine, which
// either has one whole sign-in or signs in again, and must then read back
// exactly that sign-in. The parent never opens the keychain itself, so no
// child inherits an open database connection.
TEST(TMBEngineKeychainCrashTest, AKilledSignInLeavesAReadableConsistentKeychain) {
    testsupport::TempDirectory folder;
    Paths::setDataDirectory(folder.path().string());
    for (int round = 0; round < 8; ++round) {
        testsupport::KilledWriter::killWhileWriting(
            [](int each) {
                auto engine = newEngine();
                engine->saveAccessTokenInfo(grant(std::to_string(each)));
                engine->saveAuthorizeDataToKeychain();
            },
            std::chrono::milliseconds(60));
        const pid_t checker = fork();
        ASSERT_GE(checker, 0);
        if (checker == 0) {
            auto engine = newEngine();
            const auto mark = markOf(engine->accessToken(), "token-");
            const bool whole = mark && engine->isLoggedIn() && engine->openId() == "id-" + *mark &&
                               engine->openKey() == "key-" + *mark && engine->refreshToken() == "refresh-" + *mark &&
                               engine->name() == "name-" + *mark;
            bool sound = true;
            for (const auto& [value, prefix] : {std::pair{engine->openId(), "id-"}, {engine->openKey(), "key-"},
                                                {engine->refreshToken(), "refresh-"}, {engine->name(), "name-"}}) {
                sound = sound && (value.empty() || markOf(value, prefix));
            }
            if (!whole) {
                engine->saveAccessTokenInfo(grant("again"));
                sound = sound && engine->saveAuthorizeDataToKeychain();
                auto next = newEngine();
                sound = sound && next->accessToken() == "token-again" && next->openId() == "id-again" &&
                        next->openKey() == "key-again" && next->refreshToken() == "refresh-again" &&
                        next->name() == "name-again" && next->expireTime() > 0;
            }
            _exit(sound ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(checker, &status, 0), checker);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    Paths::setDataDirectory("");
}

}  // namespace
}  // namespace velora::app
