// The sign-in chain through the client library against the loopback service.
#include <gtest/gtest.h>

#include "CloudClient/int/business/Disk.h"
#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/framework/IClient.h"
#include "formats/codec/Utility.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/TLSContext.h"
#include "support/VisibleAlerts.h"
#include "testserver/CloudService.h"
#include "testserver/SignInService.h"

using namespace velora::cloud;
using namespace velora::formats::codec;
using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

class ReplyCollector : public ICloudProtocolUI {
public:
    DictRef dict;
    int status = 0;
    bool arrived = false;
    void handleResponse(const DictRef& reply, int, int replyStatus) override {
        dict = reply;
        status = replyStatus;
        arrived = true;
    }
};

class LoginLoopbackTest : public ::testing::Test {
protected:
    IClient& client = IClient::sharedInstance();
    Config& config = Config::getInstance();
    TestServer server;
    std::unique_ptr<CloudService> cloud;
    std::unique_ptr<SignInService> signIn;
    TestSubscriber subscriber;

    void SetUp() override {
        server.start();
        cloud = std::make_unique<CloudService>(server);
        cloud->account().setCredentials(subscriber.account, "issued-by-no-sign-in");
        signIn = std::make_unique<SignInService>(
            SignInService::Settings{"im.velora.test", Config::kCloudWebDomain, Config::kAppointCode,
                                    Config::kiPadAppointCode},
            subscriber, cloud->account());
        signIn->install(server);
        TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
        config.setBRelease(false);
        config.setStrTolvanServerDomain("im.velora.test");
        config.setStrTolvanServerIp("localhost:" + std::to_string(server.httpsPort()));
        config.setStrAasServer(server.baseUrl());
        config.setStrReqDomain(server.baseUrl());
        config.setStrOseServer(server.baseUrl() + Config::kCloudRoot);
    }
    void TearDown() override {
        server.stop();
        TLSContext::setExtraTrustedAuthorityFile("");
        Device::current().restoreDefaults();
        config.setStrAasToken(std::nullopt);
        config.setStrTolvan4AasToken(std::nullopt);
        config.setBRelease(false);
        dismissVisibleAlerts();
    }

    std::pair<int, DictRef> post(DictRef input, int type) {
        auto handler = std::make_shared<ReplyCollector>();
        client.registerResponseHandler(handler, type);
        EXPECT_EQ(client.postRequest(input, type), 0) << type;
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return handler->arrived; }, kPatience)) << type;
        client.unregisterResponseHander(handler, type);
        return {handler->status, handler->dict ? handler->dict : Dict::make()};
    }

    DictRef serviceTokenRequest() {
        return Dict::make({{"appid", "velora"}, {"service", "cloud"}, {"once", "1"},
                           {"credential", configText(config.strAasToken())}, {"type", "vltoken"}});
    }

    static Value configText(const OptionalText& text) { return text ? Value(*text) : Value(); }

    // 1000, then 1001 with the credential it brought, then 1010 with the
    // authentication token: as the sign-in screen posts them.
    std::pair<int, DictRef> signInChain(const std::string& password) {
        auto [portalStatus, portal] = post(
            Dict::make({{Login::kAccountKey, subscriber.account}, {Login::kPasswordKey, password}}), 1000);
        if (portalStatus != 0) return {portalStatus, portal};
        auto [aasStatus, aas] = post(Dict::make({{Login::kAccountKey, subscriber.account},
                                                 {Login::kTolvan4AasTokenKey, portal->get(Login::kTolvan4AasTokenKey)},
                                                 {Login::kPinTypeKey, "2"}}),
                                     1001);
        if (aasStatus != 0) return {aasStatus, aas};
        return post(serviceTokenRequest(), 1010);
    }
};

}  // namespace

TEST_F(LoginLoopbackTest, SignsInThenTheDiskRequestIsAuthorised) {
    for (const char* model : {"iPhone5,2", "iPad3,1"}) {
        Device::current().setModel(std::string(model));
        auto [status, token] = signInChain(subscriber.password);
        ASSERT_EQ(status, 0) << model;
        EXPECT_EQ(token->get("error_code").stringValue(), "0");
        EXPECT_EQ(config.strMobileNumber(), subscriber.account);
        EXPECT_EQ(config.strTolvan4AasToken(), signIn->subscriber().cloudCredential);
        EXPECT_EQ(config.strFeedbackToken(), signIn->subscriber().cloudCredential);
        EXPECT_EQ(config.strAasToken(), signIn->subscriber().aasToken);

        auto [diskStatus, disk] = post(Dict::make({{Disk::kMSISDNKey, subscriber.account}}), 6000);
        EXPECT_EQ(diskStatus, 0);
        EXPECT_EQ(disk->get(Disk::kDiskSizeKey).stringValue(), cloud->account().diskSizes().first);
        EXPECT_EQ(server.recorder().requests().back().header("Authorization"),
                  "Basic " + *Utility::base64Encode("mobile:" + subscriber.account + ":" + cloud->account().token()));
    }
}

TEST_F(LoginLoopbackTest, PortalRefusalsReachTheCaller) {
    EXPECT_EQ(signInChain("wrong").first, 401);
    signIn->setRequirePictureCode(true);
    EXPECT_EQ(signInChain(subscriber.password).first, 420);
    signIn->setBusy(true);
    EXPECT_EQ(signInChain(subscriber.password).first, 200000503);
}

TEST_F(LoginLoopbackTest, AnUnopenedAccountIsOpenedAndTheTokenAskedAgain) {
    auto state = signIn->subscriber();
    state.openedAtTokenServer = false;
    signIn->setSubscriber(state);
    EXPECT_EQ(signInChain(subscriber.password).second->get("error_code").stringValue(), "1100");
    EXPECT_EQ(post(serviceTokenRequest(), 1018).first, 0);
    EXPECT_EQ(post(serviceTokenRequest(), 1010).second->get("error_code").stringValue(), "0");
}
