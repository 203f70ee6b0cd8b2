#include "Classes/session/signin/SignInSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "formats/codec/Utility.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "support/app/SignInChainFixture.h"

namespace velora::app {
namespace {

class SignInSettingsTest : public testsupport::SignInChainFixture {
protected:
    std::string file() const { return Paths::preferencesDirectory() + "/" + SignInSettings::kFileName; }

    void TearDown() override {
        unsetenv(SignInSettings::kOpenAccountPasswordVariable);
        SignInSettings::shared() = SignInSettings();
        SignInChainFixture::TearDown();
    }
};

// The settings file names both values; the environment overrides the password.
TEST_F(SignInSettingsTest, TheOpenAccountStepSendsTheApplicationIdAndPasswordReadFromOutside) {
    const std::string applicationId = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    ASSERT_TRUE(PropertyList::writeToFile(Value(Dict::make({{SignInSettings::kApplicationIdKey, applicationId},
                                                            {SignInSettings::kOpenAccountPasswordKey, "000000"}})),
                                          file()));
    setenv(SignInSettings::kOpenAccountPasswordVariable, "913370", 1);
    SignInSettings::shared() = SignInSettings::configured();
    setSubscriberState([](testserver::TestSubscriber& s) { s.openedAtTokenServer = false; });

    request->testLogin(subscriber.account, subscriber.password);
    ASSERT_TRUE(pumpUntil([&] { return delegate->heard("1010/0"); }));

    std::size_t opened = 0;
    for (const auto& recorded : server.recorder().requests()) {
        if (recorded.path != "/registerAndLogin.json") continue;
        ++opened;
        EXPECT_NE(recorded.query.find("appid=" + applicationId + "&"), std::string::npos) << recorded.query;
        EXPECT_NE(recorded.query.find("password=" + formats::codec::Utility::md5Encode("913370") + "&"),
                  std::string::npos)
            << recorded.query;
    }
    EXPECT_EQ(opened, 1u);
}

TEST_F(SignInSettingsTest, WithoutSettingsOrWithAnUnreadableFileTheBuiltInValuesStand) {
    for (const char* contents : {"", "<plist><dict><key>ApplicationId"}) {
        if (*contents) std::ofstream(file()) << contents;
        const SignInSettings settings = SignInSettings::configured();
        EXPECT_EQ(settings.applicationId, SignInSettings::kApplicationId) << contents;
        EXPECT_EQ(settings.openAccountPassword, SignInSettings::kOpenAccountPassword) << contents;
    }
}

}  // namespace
}  // namespace velora::app
