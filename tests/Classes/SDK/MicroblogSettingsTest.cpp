/*
 * Checks the microblog addresses for both server sets: loopback paths per service, and release
 * hosts under the reserved ".invalid" domain, which never resolves.
 */
#include "Classes/SDK/MicroblogSettings.h"

#include <gtest/gtest.h>

namespace velora::app {
namespace {

TEST(MicroblogSettingsTest, LoopbackPathsPerServiceAndInvalidReleaseHosts) {
    MicroblogSettings& settings = MicroblogSettings::shared();
    // The first base ends in a slash and the second does not; both must join to "/mb/..." with a
    // single slash.
    settings.useLoopback("http://127.0.0.1:8080/", "https://127.0.0.1:8443");
    EXPECT_EQ(settings.tencentHttpsHost(), "https://127.0.0.1:8443/mb/tencent");
    EXPECT_EQ(settings.tencentHttpHost(), "http://127.0.0.1:8080/mb/tencent");
    EXPECT_EQ(settings.sinaHttpsHost(), "https://127.0.0.1:8443/mb/sina");
    EXPECT_EQ(settings.microblogSite(), "http://127.0.0.1:8080/mb/site");
    EXPECT_EQ(settings.oauthCallback(), "oauth://127.0.0.1");

    settings.useServerSet(true);
    for (const std::string& host : {settings.tencentHttpsHost(), settings.tencentHttpHost(), settings.sinaHttpsHost(),
                                    settings.sinaHttpHost(), settings.doubanSiteHost(), settings.doubanApiHost(),
                                    settings.twitterHttpsHost(), settings.twitterHttpHost(), settings.microblogSite()}) {
        EXPECT_NE(host.find(".invalid"), std::string::npos) << host;
    }
    EXPECT_EQ(settings.oauthCallback(), "oauth://microblog.velora.invalid");
    // The settings object is shared, so the flag is put back for later tests.
    settings.useServerSet(false);
    // One side is made a std::string so that the texts are compared, not two pointers.
    EXPECT_EQ(MicroblogSettings::kTencentAppKey, std::string(MicroblogSettings::kTencentConsumer.key));
}

}  // namespace
}  // namespace velora::app
