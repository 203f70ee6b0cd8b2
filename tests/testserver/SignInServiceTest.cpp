#include <gtest/gtest.h>

#include "CloudClient/int/business/LoginHelper.h"
#include "CloudClient/int/business/zzAesContext.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "testserver/SignInService.h"

using namespace velora::cloud;
using namespace velora::platform::crypto;
using namespace velora::testserver;

namespace {

const SignInService::Settings kSettings{"im.loopback.test", "cloud.loopback.test", "Rk7#mQ2%vX", "Gy^Hn#Pw%*"};

std::string upperHex(std::span<const std::uint8_t> bytes) { return Hex::encode(bytes, Hex::Case::Upper); }

std::string plainDigest(const std::string& password) {
    return upperHex(Digest::sha1(Digest::bytesOf(kSettings.tolvanServerDomain + ":" + password)));
}

class SignInServiceTest : public testing::Test {
protected:
    TestServer server;
    TestSubscriber subscriber;
    CloudAccount account;
    SignInService service{kSettings, subscriber, account};
    std::unique_ptr<httplib::SSLClient> portal;
    std::unique_ptr<httplib::Client> plain;

    void SetUp() override {
        service.install(server);
        server.start();
        portal = std::make_unique<httplib::SSLClient>("127.0.0.1", server.httpsPort());
        portal->set_ca_cert_path(server.authority().caCertificatePath());
        plain = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    httplib::Result signIn(const std::string& account, const std::string& digest, const std::string& extra = {}) {
        return portal->Get("/ssiportal/velora-SignInHttpHandler.aspx?mobileno=" + account +
                           "&domains=cloud.loopback.test%3bim.loopback.test&v4digest-type=1&v4digest=" + digest + extra);
    }

    std::string decryptAasReply(const std::string& hex, const std::string& credential, const std::string& code) {
        std::string key = upperHex(Digest::md5(Digest::bytesOf(
            upperHex(Digest::md5(Digest::bytesOf(credential))) + code)));
        Bytes cipher;
        LoginHelper::b2s(hex.c_str(), hex.size(), cipher);
        Bytes bytes;
        EXPECT_TRUE(zzAesDecryptEcb(cipher, Bytes(key.begin(), key.begin() + 16), bytes));
        return std::string(bytes.begin(), bytes.end());
    }

    std::string aasSignIn(const std::string& credential, const std::string& clientType) {
        auto reply = plain->Post("/tellin/thirdlogin.do",
                                 "<root><msisdn>" + subscriber.account + "</msisdn><clienttype>" + clientType +
                                     "</clienttype><dycpwd>" + credential + "</dycpwd></root>",
                                 "text/xml");
        return reply ? reply->body : "";
    }
};

}  // namespace

TEST_F(SignInServiceTest, PortalChecksAccountDigestPictureCodeAndBusy) {
    struct Case {
        std::string account, digest, extra;
        bool requirePicture, busy;
        std::string status;
    };
    const std::string good = plainDigest(subscriber.password);
    const std::string pictureOk = "&pid=loopback-picture&pic=7364&algorithm=picc-Login";
    for (const Case& c : std::vector<Case>{{subscriber.account, good, "", false, false, "200"},
                                           {"13900000000", good, "", false, false, "400"},
                                           {subscriber.account, plainDigest("wrong"), "", false, false, "401"},
                                           {subscriber.account, good, "", true, false, "420"},
                                           {subscriber.account, good, "&pid=loopback-picture&pic=1&algorithm=a",
                                            true, false, "421"},
                                           {subscriber.account, good, pictureOk, true, false, "200"},
                                           {subscriber.account, good, "", false, true, "200000503"}}) {
        service.setRequirePictureCode(c.requirePicture);
        service.setBusy(c.busy);
        auto reply = signIn(c.account, c.digest, c.extra);
        ASSERT_TRUE(reply);
        EXPECT_NE(reply->body.find("status-code=\"" + c.status + "\""), std::string::npos) << reply->body;
        EXPECT_EQ(reply->has_header("Set-Cookie"), c.status == "200") << c.status;
    }
}

TEST_F(SignInServiceTest, UserBoundDigestAndCredentialsPerDomain) {
    auto raw = Digest::sha1(Digest::bytesOf(kSettings.tolvanServerDomain + ":" + subscriber.password));
    Bytes bound = {0x2c, 0x01, 0x00, 0x00};  // 300, little-endian
    bound.insert(bound.end(), raw.begin(), raw.end());
    auto reply = portal->Get("/ssiportal/velora-SignInHttpHandler.aspx?mobileno=" + subscriber.account +
                             "&domains=cloud.loopback.test%3bim.loopback.test&v4digest-type=2&v4digest=" +
                             upperHex(Digest::sha1(bound)) + "&userid=300");
    ASSERT_TRUE(reply);
    const std::string credential = service.subscriber().cloudCredential;
    EXPECT_NE(reply->body.find("<credential domain=\"cloud.loopback.test\" c=\"" + credential + "\"/>"),
              std::string::npos);
    EXPECT_NE(reply->body.find("<credential domain=\"im.loopback.test\""), std::string::npos);
}

TEST_F(SignInServiceTest, AasReplyIsEncryptedUnderTheCredentialAndTheDeviceKindsCode) {
    signIn(subscriber.account, plainDigest(subscriber.password));
    const std::string credential = service.subscriber().cloudCredential;

    std::string phone = decryptAasReply(aasSignIn(credential, "411"), credential, kSettings.appointCode);
    EXPECT_EQ(phone.rfind("<root><return>0</return><token>" + service.subscriber().aasToken + "</token>", 0), 0u);
    EXPECT_EQ(phone.size() % 16, 0u);

    std::string tablet = decryptAasReply(aasSignIn(credential, "412"), credential, kSettings.iPadAppointCode);
    EXPECT_NE(tablet.find("<userid>" + subscriber.aasUserId + "</userid>"), std::string::npos);

    std::string refused = decryptAasReply(aasSignIn("forged", "411"), "forged", kSettings.appointCode);
    EXPECT_EQ(refused.rfind("<root><return>421</return></root>", 0), 0u);
}

TEST_F(SignInServiceTest, TheIssuedTokenBecomesTheCloudAccountsToken) {
    signIn(subscriber.account, plainDigest(subscriber.password));
    aasSignIn(service.subscriber().cloudCredential, "411");
    EXPECT_EQ(account.token(), service.subscriber().aasToken);
    EXPECT_EQ(account.mobileNumber(), subscriber.account);
}

TEST_F(SignInServiceTest, TokenServerOpensTheAccountThroughRegisterAndLogin) {
    auto subscriberState = service.subscriber();
    subscriberState.openedAtTokenServer = false;
    subscriberState.aasToken = "AAS+TOKEN/=";
    service.setSubscriber(subscriberState);
    auto login = [&] { return plain->Post("/login.xml?credential=AAS%2BTOKEN%2F%3D&type=vltoken", "", "text/xml")->body; };
    EXPECT_NE(login().find("<error_code>1100</error_code>"), std::string::npos);
    auto opened = plain->Get("/registerAndLogin.json?credential=AAS%2BTOKEN%2F%3D");
    EXPECT_NE(opened->body.find("\"msg\""), std::string::npos);
    EXPECT_NE(login().find("<error_code>0</error_code><msg>OK</msg><data><st>"), std::string::npos);
}

TEST_F(SignInServiceTest, AccountProxyRegistersOnlyWithTheCloudCredential) {
    auto state = service.subscriber();
    state.registeredAtAas = false;
    service.setSubscriber(state);
    signIn(subscriber.account, plainDigest(subscriber.password));
    const std::string credential = service.subscriber().cloudCredential;
    EXPECT_NE(decryptAasReply(aasSignIn(credential, "411"), credential, kSettings.appointCode).find("<return>2002"),
              std::string::npos);

    auto registerWith = [&](const std::string& token) {
        httplib::Headers headers{{"X-WSSE", "UserToken Msisdn=\"" + subscriber.account + "\", TokenType=\"0\", Token=\"" +
                                                token + "\", Created=\"now\""}};
        return plain->Post("/miniBuzi/subsProxy", headers, "<manageAccount><formnum>F1</formnum></manageAccount>",
                           "text/xml")->body;
    };
    EXPECT_NE(registerWith("forged").find("<retn>1</retn>"), std::string::npos);
    EXPECT_FALSE(service.subscriber().registeredAtAas);
    EXPECT_NE(registerWith(credential).find("<formnum>F1</formnum><retn>0</retn>"), std::string::npos);
    EXPECT_NE(decryptAasReply(aasSignIn(credential, "411"), credential, kSettings.appointCode).find("<return>0"),
              std::string::npos);
}
