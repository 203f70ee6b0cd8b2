/*
 * Checks the headers and the description that a request parameter object builds. The header values
 * are not passed in: they come from the shared Config and the current Device, so each test sets
 * those first and then calls the builder. The fixture restores both, since they live on after a
 * test.
 */
#include "CloudClient/int/framework/HttpParam.h"

#include <gtest/gtest.h>

#include "formats/codec/Utility.h"
#include "platform/foundation/Device.h"

using namespace velora::cloud;
using namespace velora::formats::codec;
using namespace velora::platform;

namespace {

class HttpParamTest : public ::testing::Test {
protected:
    Config& config = Config::getInstance();

    // Starts from the non-release set, which supplies the channel number "001" that the first test
    // expects at the end of the user agent.
    void SetUp() override { config.setBRelease(false); }
    // Token and device id are cleared one by one, and the switch to the non-release set comes
    // last, replacing the number and channel a test has put in.
    void TearDown() override {
        Device::current().restoreDefaults();
        config.setStrAasToken(std::nullopt);
        config.setStrDeviceID(std::nullopt);
        config.setBRelease(false);
    }
};

TEST_F(HttpParamTest, DefaultHeadersOnAnIPad) {
    config.setStrMobileNumber("13800138000");
    config.setStrAasToken("tok");
    HttpParam param;
    param.makeDefaultHead();

    const DictRef& head = param.dictHead();
    // The keys are compared as a list, so their order counts as well as their names.
    EXPECT_EQ(head->keys(), (std::vector<std::string>{"Content-Type", "Authorization", "x-zerozu-channelSrc",
                                                      "pragma", "x-UserAgent"}));
    EXPECT_EQ(head->get("Content-Type").string(), "text/xml");
    // The encoded text is "mobile:", the number, a colon and the token, here
    // "mobile:13800138000:tok".
    EXPECT_EQ(head->get("Authorization").string(), "Basic " + *Utility::base64Encode("mobile:13800138000:tok"));
    EXPECT_EQ(head->get("x-zerozu-channelSrc").string(), "10000021");
    EXPECT_EQ(head->get("pragma").string(), "no-cache");
    EXPECT_EQ(head->get("x-UserAgent").string(), "iPad|iPad|ios 6.1|Karsto V1.0-001");
}

TEST_F(HttpParamTest, MissingCredentialsReadAsNullInTheAuthorization) {
    config.setStrMobileNumber(std::nullopt);
    // A missing number or token does not shorten the text or stop the header; the word "(null)"
    // takes its place.
    EXPECT_EQ(HttpParam::authorizationValue(), "Basic " + *Utility::base64Encode("mobile:(null):(null)"));
}

TEST_F(HttpParamTest, UserAgentAndChannelFollowDeviceAndChannelNumber) {
    struct Case {
        std::optional<std::string> model;
        std::string version;
        std::optional<std::string> channel;
        std::string userAgent;
        std::string channelSrc;
    };
    // An empty channel and a missing one look the same: both leave out the dash and the number
    // after "V1.0". A missing model is written as "(null)", and the device still counts as an
    // iPad.
    const Case cases[] = {
        {"iPhone3,1", "5.0", "002", "iPhone|iPhone3,1|ios 5.0|Karsto V1.0-002", "10000020"},
        {"iPad2,1", "6.1", "", "iPad|iPad2,1|ios 6.1|Karsto V1.0", "10000021"},
        {"iPad2,1", "6.1", std::nullopt, "iPad|iPad2,1|ios 6.1|Karsto V1.0", "10000021"},
        {std::nullopt, "4.3", "001", "iPad|(null)|ios 4.3|Karsto V1.0-001", "10000021"},
    };
    for (const auto& c : cases) {
        Device::current().setModel(c.model);
        Device::current().setSystemVersion(c.version);
        config.setChannelNumber(c.channel);
        EXPECT_EQ(HttpParam::getUserAgentValue(), c.userAgent);
        EXPECT_EQ(HttpParam::getChannelValue(), c.channelSrc);
    }
}

TEST_F(HttpParamTest, DeviceIdHeaderOnlyWhenTheDeviceIdIsSet) {
    HttpParam param;
    param.makeDefaultHeadWithDeviceId();
    EXPECT_EQ(param.dictHead()->size(), 5u);
    EXPECT_FALSE(param.dictHead()->contains("x-deviceID"));

    config.setStrDeviceID("abc123");
    // Built again on the same object: the five headers from the first call are replaced, not
    // repeated, so the count goes from 5 to 6.
    param.makeDefaultHeadWithDeviceId();
    EXPECT_EQ(param.dictHead()->size(), 6u);
    EXPECT_EQ(param.dictHead()->get("x-deviceID").string(), "abc123");
}

TEST_F(HttpParamTest, DescriptionListsOnlyTheFieldsThatAreSet) {
    HttpParam onlyType;
    onlyType.setType(6000);
    // No line for address, body, method or time-out: a field that was not set is left out
    // altogether, not shown empty.
    EXPECT_EQ(onlyType.description(), "{type = 6000;\r\n}\r\n");

    HttpParam full;
    full.setStrUrl("http://h/x");
    full.setStrBody("<a/>");
    full.setStrMethod("POST");
    full.setType(1);
    full.setTimeout(30);
    EXPECT_EQ(full.description(),
              "{url = http://h/x;\r\nbody = <a/>;\r\nmethod = POST;\r\ntype = 1;\r\ntimeout = 30;\r\n}\r\n");
}

}  // namespace
