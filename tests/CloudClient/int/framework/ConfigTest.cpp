/*
 * Checks how a configuration switches between its release and non-release sets of addresses, and
 * how the log mask filters lines. Most tests build their own Config, call setBRelease and read the
 * getters back, so that call, with the environment it runs in, decides what is expected. The last
 * two tests use process-wide state instead: the shared Config and the log level.
 */
#include "CloudClient/int/framework/Config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "CloudClient/int/framework/ClientLog.h"
#include "support/log/CapturingLogger.h"

using namespace velora::cloud;
using namespace velora::testsupport;

namespace {

TEST(ConfigTest, NonReleaseSetPointsAtTheLoopbackServiceNamedByTheEnvironment) {
    setenv(Config::kCloudUrlVariable, "http://127.0.0.1:4321/", 1);
    setenv(Config::kCloudHttpsUrlVariable, "https://localhost:4322", 1);
    Config config;
    config.setBRelease(false);
    unsetenv(Config::kCloudUrlVariable);
    unsetenv(Config::kCloudHttpsUrlVariable);

    EXPECT_FALSE(config.bRelease());
    EXPECT_EQ(config.strOseServer(), "http://127.0.0.1:4321/salvoriaApp");
    EXPECT_EQ(config.strAasServer(), "http://127.0.0.1:4321");
    // The portal and the verification server answer over HTTPS.
    EXPECT_EQ(config.strTolvanServerIp(), "localhost:4322");
    EXPECT_EQ(config.strTolvanVerifyServer(), "localhost:4322");
    EXPECT_EQ(config.strFeedBackUrl(), "http://127.0.0.1:4321/marketPlat/feedback.action");
    EXPECT_EQ(config.channelNumber(), "001");
    EXPECT_EQ(config.safeBoxCatalogID(), "00019700101000000040");
    EXPECT_FALSE(config.strRMCManagerServer());
    EXPECT_FALSE(config.strFeedBackUploadUrl());
    EXPECT_TRUE(config.strMobileNumber());
}

TEST(ConfigTest, DefaultLoopbackAddressWithoutTheEnvironment) {
    unsetenv(Config::kCloudUrlVariable);
    unsetenv(Config::kCloudHttpsUrlVariable);
    Config config;
    config.setBRelease(false);
    EXPECT_EQ(config.strOseServer(), std::string(Config::kDefaultCloudUrl) + "/salvoriaApp");
    EXPECT_EQ(config.strTolvanServerIp(), "localhost:18443");
}

TEST(ConfigTest, SwitchingBackFromReleaseKeepsTheReleaseOnlyAddressesAndResetsNumberAndChannel) {
    Config config;
    config.setBRelease(true);
    // Kept as the optional itself, so the check after the switch compares with the exact release
    // value.
    const auto pushServer = config.strRMCManagerServer();
    ASSERT_TRUE(pushServer);
    EXPECT_NE(pushServer->find(".invalid"), std::string::npos);
    const auto releaseNumber = config.strMobileNumber();
    config.setStrMobileNumber("13312345678");
    config.setChannelNumber("002");

    config.setBRelease(false);

    EXPECT_EQ(config.strRMCManagerServer(), pushServer);
    EXPECT_TRUE(config.strFeedBackUploadUrl());
    EXPECT_NE(config.strMobileNumber(), "13312345678");
    // Neither the number set by hand nor the release one may survive: the non-release set brings
    // its own.
    EXPECT_NE(config.strMobileNumber(), releaseNumber);
    EXPECT_EQ(config.channelNumber(), "001");
}

TEST(ConfigTest, SharedConfigurationStartsWithTheNonReleaseSet) {
    EXPECT_TRUE(Config::getInstance().strOseServer());
    EXPECT_EQ(Config::getInstance().strAppointCode(), Config::kAppointCode);
}

TEST(ConfigTest, LogMaskSelectsTheLinesThatAreWritten) {
    auto logger = CapturingLogger::attach();
    // The mask is a set of bits, not a threshold: with kInfo alone "error 2" is dropped, with both
    // bits "error 3" passes, and with 0 nothing does.
    zzSetLogLevel(ClientLog::kInfo);
    ZZLOG_INFO("info %d", 1);
    ZZLOG_ERROR("error %d", 2);
    zzSetLogLevel(ClientLog::kInfo | ClientLog::kError);
    ZZLOG_ERROR("error %d", 3);
    zzSetLogLevel(0);
    ZZLOG_ERROR("error %d", 4);
    logger->detach();
    EXPECT_EQ(logger->messages(), (std::vector<std::string>{"info 1", "error 3"}));
}

}  // namespace
