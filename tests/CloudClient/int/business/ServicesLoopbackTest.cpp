// The operation log, feedback, sharing and safe-box services end to end
// against the loopback service.
#include <gtest/gtest.h>

#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/Array.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "testserver/AccountServices.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

// Two subscribers, so that a share can be sent by one and read by the other.
constexpr const char* kAlice = "13800000001";
constexpr const char* kBob = "13800000002";

// Adds the account services to the loopback fixture, letting a test prepare the service's state,
// post through the client and then look at what the service stored.
class ServicesLoopbackTest : public ClientLoopbackFixture {
protected:
    AccountServices* services = nullptr;

    void SetUp() override {
        // Has to come first, as the lines after it use the base fixture's loopback and server.
        ClientLoopbackFixture::SetUp();
        services = &loopback->accountServices();
        Config::getInstance().setStrFeedBackUrl(server.baseUrl() + AccountServices::kFeedbackFormPath);
        signInAs(kAlice);
    }

    // The service's account and the client's Config must name the same number and token, so both
    // are changed together. For kAlice the token is "token-of-13800000001". Calling it again in
    // mid-test switches the subscriber.
    void signInAs(const std::string& number) {
        cloud->account().setCredentials(number, "token-of-" + number);
        Config::getInstance().setStrMobileNumber(number);
        Config::getInstance().setStrAasToken("token-of-" + number);
    }
};

TEST_F(ServicesLoopbackTest, AStatisticsUploadIsStoredByTheServer) {
    // The second value mixes markup with a CDATA end, to show that it reaches the stored record
    // unchanged.
    auto items = Array::make({Dict::make({{"RequestIOprLogKey", "30300032"}, {"RequestIOprLogOther", "a<b&c]]>"}})});
    const Reply reply = post(Dict::make({{"RequestIOprItemArray", items}}), 7001);

    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.dict->get("ResponseIOprLogCode").string(), "0");
    const auto records = services->usageLog().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].at("key"), "30300032");
    EXPECT_EQ(records[0].at("other"), "a<b&c]]>");
    // The stored record has 28 fields although the item supplied two, so the client fills in the
    // rest.
    EXPECT_EQ(records[0].size(), 28u);
}

TEST_F(ServicesLoopbackTest, AFeedbackIsSavedWithItsAmpersandAndTokenIntact) {
    // The service must know the token before the post; the unknown one further down is answered
    // with 401.
    services->feedback().acceptToken("feedback-token");
    const Reply reply = post(Dict::make({{"RequestFeedBackProduct", "velora"}, {"RequestFeedBackContent", "卡顿 & 闪退"},
                                         {"RequestFeedBackToken", "feedback-token"}}),
                             10002);

    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.dict->get("RespondFeedBackCode").string(), "0");
    ASSERT_EQ(services->feedback().feedbacks().size(), 1u);
    EXPECT_EQ(services->feedback().feedbacks()[0].at("Content"), "卡顿 & 闪退");
    // The token must not appear in the query. This looks at the latest recorded request, so it has
    // to stay ahead of the next post.
    EXPECT_EQ(server.recorder().requests().back().query.find("token"), std::string::npos);

    EXPECT_EQ(post(Dict::make({{"RequestFeedBackContent", "x"}, {"RequestFeedBackToken", "forged"}}), 10002).status,
              401);
}

TEST_F(ServicesLoopbackTest, AShareFromOneSubscriberIsSeenByTheOther) {
    auto right = Dict::make({{"doneeMSISDN", kBob}, {"canDownload", "1"}, {"canComment", "0"}});
    EXPECT_EQ(post(Dict::make({{"donatorMSISDN", kAlice}, {"contentIDList", Array::make({"c1"})},
                               {"shareRightList", Array::make({right})}}),
                   12003)
                  .status,
              0);

    // From here on the client acts as the receiver, whose number the following requests name as
    // owner.
    signInAs(kBob);
    const Reply seen = post(Dict::make({{"ownerMSISDN", kBob}}), 12009);
    ASSERT_EQ(seen.status, 0);
    EXPECT_EQ(seen.dict->get("nodeCount").string(), "1");
    const Value content = seen.dict->get("shareContentList")[std::size_t{0}];
    EXPECT_EQ(content["donatorMSISDN"].string(), kAlice);
    EXPECT_EQ(content["contentID"].string(), "c1");
    EXPECT_EQ(content["shareRight"]["canDownload"].string(), "1");
    // The unread total is still 1 after the share was listed, so listing does not mark it as read.
    EXPECT_EQ(post(Dict::make({{"ownerMSISDN", kBob}}), 12001).dict->get("int").string(), "1");
}

TEST_F(ServicesLoopbackTest, SafeBoxSignInWithAWrongAndThenTheRightPassword) {
    services->safeBox().setPassword(kAlice, "box-secret");

    // The refusal arrives as -1, with the reason in the status, 2, and the number of failed
    // attempts so far, 1.
    const Reply wrong = post(Dict::make({{"account", kAlice}, {"password", "guess"}}), 9000);
    EXPECT_EQ(wrong.status, -1);
    EXPECT_EQ(wrong.dict->get("status").string(), "2");
    EXPECT_EQ(wrong.dict->get("pwdValFailNum").string(), "1");

    const Reply right = post(Dict::make({{"account", kAlice}, {"password", "box-secret"}}), 9000);
    EXPECT_EQ(right.status, 0);
    // Client and service must hold the same session, as the later requests depend on it.
    EXPECT_EQ(right.dict->get("appSessionID").string(), services->safeBox().session(kAlice));
    // The password itself must not be in the sign-in body. Another post in between would make this
    // check the wrong request.
    EXPECT_EQ(server.recorder().requests().back().body.find("box-secret"), std::string::npos);

    // The password change comes before the sign-out because the latter ends the session on the
    // service.
    EXPECT_EQ(post(Dict::make({{"account", kAlice}, {"newPassword", "next"}}), 9002).status, 0);
    EXPECT_EQ(post(Dict::make({{"account", kAlice}}), 9001).status, 0);
    EXPECT_FALSE(services->safeBox().session(kAlice));
}

}  // namespace
