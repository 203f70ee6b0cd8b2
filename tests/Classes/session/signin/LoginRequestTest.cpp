#include "Classes/session/signin/LoginRequest.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/Config.h"
#include "Classes/session/statistics/NDRecordStatistics.h"
#include "support/transport/QuietNetwork.h"
#include "support/app/SignInChainFixture.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PngCodec.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"

namespace velora::app {
namespace {

constexpr const char* kBusyMessage = "网络繁忙，请您稍后再试";
constexpr const char* kPhotoSuffix = "00019700101000000061";

class LoginRequestTest : public testsupport::SignInChainFixture {
public:
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();

    void signInWith(const std::string& password) { request->testLogin(subscriber.account, password); }

    // Types the code the loopback's picture shows, or a wrong one, once per
    // picture in turn; each picture is a PNG.
    void answerPicturesWith(std::vector<bool> right) {
        delegate->onPicture = [this, right, next = std::size_t{0}](const std::optional<Bytes>& picture) mutable {
            ASSERT_TRUE(picture);
            EXPECT_TRUE(platform::graphics::PngCodec::matches(*picture));
            const auto issued = signInService->lastPictureCode();
            ASSERT_TRUE(issued);
            request->verifyPicCode(right.at(next++) ? issued->code : "x" + issued->code);
        };
    }

    void smsSignIn() {
        request->getMMSCode(subscriber.account);
        ASSERT_TRUE(pumpUntil([this] { return delegate->heard("1015/0"); }));
        auto code = signInService->outbox().lastTextTo(subscriber.account);
        ASSERT_TRUE(code);
        request->messLoginAAS(subscriber.account, *code);
    }
};

struct ChainCase {
    const char* name;
    std::function<void(LoginRequestTest&)> run;
    std::vector<std::string> calls;
    std::vector<std::string> alerts;
    bool signedIn;
    // Replies the chain must have had before it counts as ended.
    int replies = 1;
};

void PrintTo(const ChainCase& chain, std::ostream* out) { *out << chain.name; }

class SignInChainTest : public LoginRequestTest, public ::testing::WithParamInterface<ChainCase> {};

const ChainCase kChains[] = {
    {"Password", [](LoginRequestTest& t) { t.signInWith(t.subscriber.password); }, {"1010/0"}, {}, true},
    {"PictureCodeBy421AfterAWrongPassword",
     [](LoginRequestTest& t) {
         t.answerPicturesWith({true});
         t.signInWith("wrong");
         ASSERT_TRUE(t.pumpUntil([&t] { return t.delegate->heard("1000/401"); }));
         t.signInWith(t.subscriber.password);
     },
     {"hidVerificationView", "1000/401", "showVerificationView", "picture", "1010/0"},
     {"密码错误"},
     true},
    {"AWrongPictureCodeBy420BringsANewPicture",
     [](LoginRequestTest& t) {
         t.signInService->setRequirePictureCode(true);
         t.answerPicturesWith({false, true});
         t.signInWith(t.subscriber.password);
     },
     {"showVerificationView", "picture", "showLoading", "picture", "1010/0"},
     {},
     true},
    {"RegistrationDetour",
     [](LoginRequestTest& t) {
         t.setSubscriberState([](testserver::TestSubscriber& s) { s.registeredAtAas = false; });
         t.signInWith(t.subscriber.password);
     },
     {"1010/0"},
     {},
     true},
    {"OpenAccountDetour",
     [](LoginRequestTest& t) {
         t.setSubscriberState([](testserver::TestSubscriber& s) { s.openedAtTokenServer = false; });
         t.signInWith(t.subscriber.password);
     },
     {"1010/0"},
     // The client library shows the open-account reply's message itself.
     {"OK"},
     true},
    {"SmsPassword", [](LoginRequestTest& t) { t.smsSignIn(); }, {"1015/0", "1010/0"}, {}, true},
    {"SmsPasswordWrongCode",
     [](LoginRequestTest& t) {
         t.request->getMMSCode(t.subscriber.account);
         ASSERT_TRUE(t.pumpUntil([&t] { return t.delegate->heard("1015/0"); }));
         t.request->messLoginAAS(t.subscriber.account, "000000x");
     },
     {"1015/0", "1001/421"},
     {"如果您忘记了密码，请发送短信“P”到10612000，我们将把新密码发送到您的手机。"},
     false},
    {"SmsPasswordOfAnUnregisteredAccountTakesNoRegistration",
     [](LoginRequestTest& t) {
         t.setSubscriberState([](testserver::TestSubscriber& s) { s.registeredAtAas = false; });
         t.smsSignIn();
     },
     {"1015/0", "1001/2002"},
     {},
     false},
    {"UnknownAccount", [](LoginRequestTest& t) { t.request->testLogin("13900000000", t.subscriber.password); },
     {"1000/400"}, {"账号或者密码有误"}, false},
    {"WrongPassword", [](LoginRequestTest& t) { t.signInWith("wrong"); }, {"hidVerificationView", "1000/401"},
     {"密码错误"}, false},
    {"BusyPortal",
     [](LoginRequestTest& t) {
         t.signInService->setBusy(true);
         t.signInWith(t.subscriber.password);
     },
     {"1000/200000503"},
     {kBusyMessage},
     false},
    {"TokenRefusedWithAnotherCodeEndsSilently",
     [](LoginRequestTest& t) {
         t.signInWith(t.subscriber.password);
         ASSERT_TRUE(t.pumpUntil([&t] { return t.delegate->heard("1010/0"); }));
         cloud::Config::getInstance().setStrAasToken("stale-token");
         t.request->get742Token();
     },
     {"1010/0"},
     {},
     true,
     4},
    {"StoppedService",
     [](LoginRequestTest& t) {
         t.server.stop();
         t.signInWith(t.subscriber.password);
     },
     {"1000/-1"},
     {},
     false},
    {"OfflineShowsNoAlert",
     [](LoginRequestTest& t) {
         t.session.setOnline("0");
         t.signInWith("wrong");
     },
     {"hidVerificationView", "1000/401"},
     {},
     false},
};

TEST_P(SignInChainTest, RunsTheChain) {
    const ChainCase& chain = GetParam();
    session.setUserID(subscriber.account);
    NDRecordStatistics::eventStatisticsBegan(LoginRequest::kSignInEvent);

    chain.run(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pumpUntil([&] {
        return delegate->calls.size() >= chain.calls.size() && counter->replies >= chain.replies;
    }));
    settle();

    EXPECT_EQ(delegate->calls, chain.calls);
    EXPECT_EQ(alertMessages(), chain.alerts);
    for (const auto& alert : UIAlertView::visibleAlerts()) {
        if (alert->message() != "OK") {
            EXPECT_EQ(alert->title(), "提示");
        }
    }
    const ArrayRef closed = NDRecordStatistics::readNDRecordStatistics();
    if (!chain.signedIn) {
        EXPECT_EQ(session.aasToken(), std::nullopt);
        EXPECT_EQ(closed->size(), 0u);
        return;
    }
    EXPECT_TRUE(session.aasToken() && !session.aasToken()->empty());
    EXPECT_EQ(session.logOutIDString(), subscriber.aasUserId);
    EXPECT_EQ(session.photoCatalogID(), subscriber.aasUserId + kPhotoSuffix);
    EXPECT_EQ(session.EBookeCatalogID(), subscriber.aasUserId + "00019700101000000064");
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("PhotoCatalogID"),
              Value(subscriber.aasUserId + kPhotoSuffix));
    EXPECT_EQ(session.realUserID(), session.loginWay() == 0 ? subscriber.userId : subscriber.account);
    ASSERT_EQ(closed->size(), 1u);
    EXPECT_EQ(closed->get(0)["RequestIOprLogResult"].stringValue(), "0");
    EXPECT_EQ(closed->get(0)["RequestIOprLogOwner"].stringValue(), subscriber.account);

    request->getUserDiskInfoByUserID(subscriber.account);
    ASSERT_TRUE(pumpUntil([&] { return delegate->heard("6000/0"); }));
    const auto [diskSize, freeDiskSize] = cloud->account().diskSizes();
    EXPECT_EQ(session.diskSize(), diskSize);
    EXPECT_EQ(session.freeDiskSize(), freeDiskSize);
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("DiskSize"), Value(diskSize));
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("FreeDiskSize"), Value(freeDiskSize));
}

INSTANTIATE_TEST_SUITE_P(Chains, SignInChainTest, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginRequestTest, CreationConfiguresTheClientForTheConfiguredServerSet) {
    const cloud::Config& config = cloud::Config::getInstance();
    EXPECT_EQ(config.strAasServer(), server.baseUrl());
    EXPECT_EQ(config.strOseServer(), server.baseUrl() + "/salvoriaApp");
    EXPECT_EQ(config.strRMCManagerServer(), server.baseUrl());
    EXPECT_EQ(config.strFeedBackUploadUrl(), server.baseUrl() + "/");
    EXPECT_EQ(config.strFeedBackUrl(), server.baseUrl() + "/marketPlat/feedback.action");
    EXPECT_EQ(config.channelNumber(), "002");
}

TEST_F(LoginRequestTest, TheAuthenticationStepWaitsForThreeTenthsOfASecond) {
    signInWith(subscriber.password);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return counter->replies == 1; }, std::chrono::seconds(20)));
    auto authenticationRequests = [&] {
        std::size_t count = 0;
        for (const auto& recorded : server.recorder().requests()) count += recorded.path == "/tellin/thirdlogin.do";
        return count;
    };
    clock->advanceSeconds(0.29);
    ASSERT_TRUE(testsupport::QuietNetwork::settleExchanges());
    EXPECT_EQ(authenticationRequests(), 0u);
    clock->advanceSeconds(0.01);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return authenticationRequests() == 1; }, std::chrono::seconds(20)));
}

TEST_F(LoginRequestTest, ABusyQuotaReplyKeepsTheQuota) {
    UserDefaults::standardUserDefaults().setObject("100", "DiskSize");
    session.setDiskSize("100");
    cloud->setBusyRequest("getDiskInfo");
    request->getUserDiskInfoByUserID(subscriber.account);
    ASSERT_TRUE(pumpUntil([&] { return counter->replies == 1; }));
    settle();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"6000/200000503"});
    EXPECT_EQ(alertMessages(), std::vector<std::string>{kBusyMessage});
    EXPECT_EQ(session.diskSize(), "100");
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("DiskSize"), Value("100"));
}

// Busy replies of the types whose parsers cannot carry the server's code.
TEST_F(LoginRequestTest, BusyOnAnyTypeShowsOnlyTheBusyAlertAndEndsThere) {
    std::vector<std::string> busyEnds;
    for (int type : kChainTypes) {
        request->handleResponse(Dict::make({{"diskSize", "1"}, {"error_code", "0"}}), type, 200000503);
        busyEnds.push_back(std::to_string(type) + "/200000503");
    }
    EXPECT_EQ(delegate->calls, busyEnds);
    EXPECT_EQ(alertMessages(), std::vector<std::string>(std::size(kChainTypes), kBusyMessage));
    EXPECT_EQ(session.diskSize(), std::nullopt);
    EXPECT_EQ(server.recorder().requests().size(), 0u);
}

TEST_F(LoginRequestTest, AnAuthenticationReplyWithoutUserIdLeavesTheCatalogsAlone) {
    session.setPhotoCatalogID("kept");
    request->handleResponse(Dict::make({{"AasReturnCode", "(null)"}}), 1001, -1);
    EXPECT_EQ(session.photoCatalogID(), "kept");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"1001/-1"});

    request->handleResponse(Dict::make({{"RequestLogoutUserID", 42}, {"AasReturnCode", "421"}}), 1001, -1);
    EXPECT_EQ(session.photoCatalogID(), std::string("42") + kPhotoSuffix);
    EXPECT_EQ(session.logOutIDString(), "42");
}

TEST_F(LoginRequestTest, A420WithoutShowLoadingAsksForNoPicture) {
    delegate->answersOptional = false;
    request->handleResponse(Dict::make(), 1000, 420);
    settle();
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(server.recorder().requests().size(), 0u);
}

TEST_F(LoginRequestTest, AFailedPictureReplyClearsThePictureId) {
    request->handleResponse(Dict::make({{"RequestLoginPictureVerifyPicID", "p1"},
                                        {"RequestLoginPictureVerifyPicBase64", Bytes{'1'}}}),
                            1003, 0);
    request->handleResponse(Dict::make(), 1003, -1);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"picture", "picture"}));
    delegate->answersOptional = false;
    request->testLogin(subscriber.account, "wrong");
    ASSERT_TRUE(pumpUntil([&] { return counter->replies == 1; }));
    request->verifyPicCode("1234");
    ASSERT_TRUE(pumpUntil([&] { return counter->replies == 2; }));
    const auto requests = server.recorder().requests();
    // The portal then wants a picture (421), which brings a picture request.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[1].query.find("pic="), std::string::npos) << requests[1].query;
}

TEST_F(LoginRequestTest, ASecondOpenAccountRefusalReachesTheDelegate) {
    request->handleResponse(Dict::make({{"error_code", "1100"}}), 1010, 0);
    request->handleResponse(Dict::make({{"error_code", "1100"}}), 1010, 0);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"1010/1100"});
}

TEST_F(LoginRequestTest, ASecondRegistrationRefusalReachesTheDelegate) {
    request->testLogin(std::nullopt, std::nullopt);
    request->handleResponse(Dict::make({{"AasReturnCode", "2002"}}), 1001, -1);
    request->handleResponse(Dict::make({{"AasReturnCode", "2002"}}), 1001, -1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"1001/2002"});
}

}  // namespace
}  // namespace velora::app
