/*
 * Calls the manager directly, without a network: a request dictionary goes in and its URL, timeout
 * and XML body are compared, then reply texts go in and the status and filled dictionary are
 * compared. Server addresses come from the Config singleton, so a test has to set them before it
 * builds a request.
 */
#include "CloudClient/int/business/RMCManager.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/HttpParam.h"

using namespace velora::cloud;

namespace {

class RMCManagerTest : public ::testing::Test {
protected:
    RMCManager manager;
    void TearDown() override { Config::getInstance().setBRelease(false); }
};

TEST_F(RMCManagerTest, AcceptsItsBlockAndBuildsOnly11001) {
    EXPECT_TRUE(manager.canHandleReq(11000));
    EXPECT_TRUE(manager.canHandleReq(11999));
    EXPECT_FALSE(manager.canHandleReq(12000));
    // Inside the block but not 11001: no request is built, and the parser returns 0 even for
    // result code 5.
    EXPECT_FALSE(manager.createXmlRequest(Dict::make(), 11002));
    EXPECT_EQ(manager.parameterCheck(Dict::make(), 11002), 0);
    EXPECT_EQ(manager.parseXml("<r resultCode=\"5\"/>", 11002, Dict::make()), 0);
}

TEST_F(RMCManagerTest, GoesToThePushSettingsServerWithAbsentValuesInTheirForms) {
    // The expected URL joins this host and port to the /salvoriaApp path of the other server.
    Config::getInstance().setStrRMCManagerServer("http://push.test:9090");
    Config::getInstance().setStrOseServer("http://cloud.test/salvoriaApp");

    // Timeout becomes the number 30 and stays out of the body. Absent userID and pushURI are
    // self-closed, other absent values get an open and a close tag.
    auto param = manager.createXmlRequest(
        Dict::make({{"clientType", "ipad"}, {"notifySwitch", "1"}, {"appID", "a&b"}, {"Timeout", "30"}}), 11001);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->strUrl(), "http://push.test:9090/salvoriaApp/devapp/IMSGSetting");
    EXPECT_EQ(param->timeout(), 30);
    EXPECT_EQ(param->type(), 11001);
    EXPECT_EQ(param->strBody(),
              "<?xml version='1.0' encoding='UTF-8' ?><setNotificationParam><userID/><clientType>ipad</clientType>"
              "<deviceToken></deviceToken><notifySwitch>1</notifySwitch><timeForNotify></timeForNotify>"
              "<timeRangeForNotify></timeRangeForNotify><softwareType></softwareType><pushURI/>"
              "<appID>a&amp;b</appID></setNotificationParam>");
}

TEST_F(RMCManagerTest, Replies) {
    struct Case {
        std::string xml;
        int status;
        std::string description;
    };
    // A non-zero result code is itself the status; unreadable XML gives -1 and leaves the output
    // empty.
    const Case cases[] = {
        {"<result resultCode=\"0\"/>", 0, "{\n    resultCode = 0;\n}"},
        {"<result resultCode=\"9601\"><desc>no device token</desc></result>", 9601,
         "{\n    resultCode = 9601;\n    desc = \"no device token\";\n}"},
        {"<result", -1, "{\n}"},
    };
    for (const auto& c : cases) {
        auto output = Dict::make();
        EXPECT_EQ(manager.parseXml(c.xml, 11001, output), c.status) << c.xml;
        EXPECT_EQ(Value(output).description(), c.description) << c.xml;
    }
}

}  // namespace
