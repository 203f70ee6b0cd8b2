// The sign-in chain through the client library against the loopback service.
#include <gtest/gtest.h>

#include "CloudClient/int/business/Disk.h"
#include "CloudClient/int/business/Login.h"
#include "formats/codec/Utility.h"
#include "platform/foundation/Device.h"
#include "support/cloud/ClientLoopbackFixture.h"

using namespace velora::cloud;
using namespace velora::formats::codec;
using namespace velora::platform;
using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

class LoginLoopbackTest : public ClientLoopbackFixture {
protected:
    Config& config = Config::getInstance();

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        installSignIn();
    }
};

}  // namespace

TEST_F(LoginLoopbackTest, SignsInThenTheDiskRequestIsAuthorised) {
    // Both device kinds are run because the model decides which appoint code goes into the key
    // that decrypts the authentication reply.
    for (const char* model : {"iPhone5,2", "iPad3,1"}) {
        Device::current().setModel(std::string(model));
        auto [token, status] = signIn(subscriber.password);
        ASSERT_EQ(status, 0) << model;
        EXPECT_EQ(token->get("error_code").stringValue(), "0");
        EXPECT_EQ(config.strMobileNumber(), subscriber.account);
        // One portal credential ends up in two settings; the authentication server's own token is
        // kept apart from it.
        EXPECT_EQ(config.strTolvan4AasToken(), signInService->subscriber().cloudCredential);
        EXPECT_EQ(config.strFeedbackToken(), signInService->subscriber().cloudCredential);
        EXPECT_EQ(config.strAasToken(), signInService->subscriber().aasToken);

        auto [disk, diskStatus] = post(Dict::make({{Disk::kMSISDNKey, subscriber.account}}), 6000);
        EXPECT_EQ(diskStatus, 0);
        EXPECT_EQ(disk->get(Disk::kDiskSizeKey).stringValue(), cloud->account().diskSizes().first);
        // The disk request was posted last, so it is the last one recorded. Its header must carry
        // the account and token that signing in left behind.
        EXPECT_EQ(server.recorder().requests().back().header("Authorization"),
                  "Basic " + *Utility::base64Encode("mobile:" + subscriber.account + ":" + cloud->account().token()));
    }
}

TEST_F(LoginLoopbackTest, PortalRefusalsReachTheCaller) {
    EXPECT_EQ(signIn("wrong").status, 401);
    // The switches add up: in the last case a picture code is still required, but the busy status
    // is what the caller gets.
    signInService->setRequirePictureCode(true);
    EXPECT_EQ(signIn(subscriber.password).status, 421);
    signInService->setBusy(true);
    EXPECT_EQ(signIn(subscriber.password).status, 200000503);
}

TEST_F(LoginLoopbackTest, AnUnopenedAccountIsOpenedAndTheTokenAskedAgain) {
    auto state = signInService->subscriber();
    // The state is changed in a local variable and takes effect only through setSubscriber.
    state.openedAtTokenServer = false;
    signInService->setSubscriber(state);
    // The refusal arrives as error_code in the dictionary, so the caller has to look there. Type
    // 1018 then opens the account, and only after that does 1010 answer "0".
    EXPECT_EQ(signIn(subscriber.password).dict->get("error_code").stringValue(), "1100");
    EXPECT_EQ(post(serviceTokenRequest(), 1018).status, 0);
    EXPECT_EQ(post(serviceTokenRequest(), 1010).dict->get("error_code").stringValue(), "0");
}
