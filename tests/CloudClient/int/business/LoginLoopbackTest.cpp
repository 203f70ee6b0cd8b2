#include <gtest/gtest.h>

#include "CloudClient/int/business/Disk.h"
#include "CloudClient/int/business/Login.h"
#include "platform/foundation/Device.h"
#include "platform/ui/AlertView.h"
#include "testserver/CloudService.h"
#include "testserver/SignInService.h"

namespace {

// Sends a request record as the HTTP request manager would (a body makes it
// a POST) and answers the reply text; the sign-in chain's own requests and
// replies are what is under test here.
OptionalText sendOverLoopback(const HttpParam& param, const std::string& caCertificate) {
    const std::string url = *param.strUrl();
    const auto pathStart = url.find('/', url.find("://") + 3);
    httplib::Client client(url.substr(0, pathStart));
    client.set_ca_cert_path(caCertificate);
    client.enable_server_certificate_verification(true);
    httplib::Headers headers;
    if (param.dictHead()) {
        for (const auto& [name, value] : *param.dictHead()) headers.emplace(name, value.stringValue());
    }
    const std::string target = url.substr(pathStart);
    auto reply = param.strBody() ? client.Post(target, headers, *param.strBody(), "text/xml") : client.Get(target, headers);
    if (!reply) return std::nullopt;
    return reply->body;
}

class LoginLoopbackTest : public ::testing::Test {
protected:
    Config& config = Config::getInstance();
    TestServer server;
    CloudService cloud{server};
    TestSubscriber subscriber;
    SignInService signIn{{"im.velora.test", Config::kCloudWebDomain, Config::kAppointCode, Config::kiPadAppointCode},
                         subscriber,
                         cloud.account()};
    Login login;
    Disk disk;

    void SetUp() override {
        signIn.install(server);
        server.start();
        config.setBRelease(false);
        config.setStrTolvanServerDomain("im.velora.test");
        config.setStrTolvanServerIp("127.0.0.1:" + std::to_string(server.httpsPort()));
        config.setStrAasServer(server.baseUrl());
        config.setStrReqDomain(server.baseUrl());
        config.setStrOseServer(server.baseUrl() + "/salvoriaApp");
        cloud.account().setCredentials(subscriber.account, "not-yet-signed-in");
    }
    void TearDown() override {
        Device::current().restoreDefaults();
        config.setStrAasToken(std::nullopt);
        config.setStrTolvan4AasToken(std::nullopt);
        config.setBRelease(false);
    }

    int post(ICloudProtocol& handler, const DictRef& input, int type, const DictRef& output) {
        auto param = handler.createXmlRequest(input, type);
        return handler.parseXml(sendOverLoopback(*param, server.authority().caCertificatePath()), param->type(), output);
    }

    DictRef signInChain(const std::string& password) {
        auto portal = Dict::make();
        int status = post(login, Dict::make({{Login::kAccountKey, subscriber.account}, {Login::kPasswordKey, password}}),
                          Login::CloudRequestLoginTolvanXml, portal);
        if (status != 0) return Dict::make({{"status", status}});
        auto aas = Dict::make();
        EXPECT_EQ(post(login,
                       Dict::make({{Login::kAccountKey, subscriber.account},
                                   {Login::kTolvan4AasTokenKey, portal->get(Login::kTolvan4AasTokenKey)},
                                   {Login::kPinTypeKey, "2"}}),
                       Login::CloudRequestLoginAasXml, aas),
                  0);
        auto token = Dict::make();
        EXPECT_EQ(post(login,
                       Dict::make({{"appid", "velora"}, {"service", "cloud"}, {"once", "1"},
                                   {"credential", aas->get(Login::kAasTokenKey)}, {"type", "vltoken"}}),
                       Login::CloudRequestCredentialLoginAas, token),
                  0);
        return token;
    }
};

}  // namespace

TEST_F(LoginLoopbackTest, SignsInAndReadsTheDiskSize) {
    for (const char* model : {"iPhone5,2", "iPad3,1"}) {
        Device::current().setModel(std::string(model));
        auto token = signInChain(subscriber.password);
        EXPECT_EQ(token->get("error_code").stringValue(), "0") << model;
        EXPECT_EQ(config.strMobileNumber(), subscriber.account);
        EXPECT_EQ(config.strAasToken(), signIn.subscriber().aasToken);

        auto diskInfo = Dict::make();
        EXPECT_EQ(post(disk, Dict::make({{Disk::kMSISDNKey, subscriber.account}}), Disk::CloudRequestGetDiskInfo,
                       diskInfo),
                  0);
        EXPECT_EQ(diskInfo->get(Disk::kDiskSizeKey).stringValue(), cloud.account().diskSizes().first);
        auto recorded = server.recorder().requests().back();
        EXPECT_EQ(recorded.header("Authorization"), HttpParam::authorizationValue());
        EXPECT_EQ(cloud.account().token(), *config.strAasToken());
    }
}

TEST_F(LoginLoopbackTest, PortalRefusalsReachTheCaller) {
    EXPECT_EQ(signInChain("wrong")->get("status").intValue(), 401);
    signIn.setRequirePictureCode(true);
    EXPECT_EQ(signInChain(subscriber.password)->get("status").intValue(), 420);
    signIn.setBusy(true);
    EXPECT_EQ(signInChain(subscriber.password)->get("status").intValue(), 200000503);
}

TEST_F(LoginLoopbackTest, AnUnopenedAccountIsOpenedAndSignedInAgain) {
    auto state = signIn.subscriber();
    state.openedAtTokenServer = false;
    signIn.setSubscriber(state);
    EXPECT_EQ(signInChain(subscriber.password)->get("error_code").stringValue(), "1100");
    EXPECT_EQ(post(login,
                   Dict::make({{"appid", "velora"}, {"service", "cloud"}, {"once", "1"},
                               {"credential", *config.strAasToken()}, {"type", "vltoken"}}),
                   Login::CloudRequestRegisterAndLoginAas, Dict::make()),
              0);
    AlertView::dismissAll();
    auto again = Dict::make();
    post(login,
         Dict::make({{"appid", "velora"}, {"service", "cloud"}, {"once", "1"}, {"credential", *config.strAasToken()},
                     {"type", "vltoken"}}),
         Login::CloudRequestCredentialLoginAas, again);
    EXPECT_EQ(again->get("error_code").stringValue(), "0");
}
