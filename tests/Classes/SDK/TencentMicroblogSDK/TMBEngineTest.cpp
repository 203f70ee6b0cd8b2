/*
 * Drives the engine from sign-in to sign-out against a loopback service, with a manual clock and a
 * keychain in a temporary folder. A test signs in through the screen or by handing over a grant,
 * starts an operation with an Outcome as target, runs the main loop until that Outcome has ended,
 * and compares the recorded requests and the service's timeline. Making another engine stands for
 * a restart, as it reads its sign-in back from the keychain. Several settings are process-wide, so
 * SetUp puts them in place before the engine is made and TearDown undoes them.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"
#include "Classes/SDK/MicroblogPicture.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "formats/log/ZLLog.h"
#include "platform/foundation/InterfaceAddresses.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/TLSContext.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/log/CapturingLogger.h"
#include "support/system/TempDirectory.h"
#include "support/graphics/TestPictures.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/FormText.h"
#include "testserver/MicroblogSite.h"
#include "testserver/TencentMicroblogService.h"

namespace velora::app {
namespace {

using testserver::FormText;
using testserver::MicroblogSite;
using testserver::RecordedRequest;
using testserver::TencentMicroblogService;
using testserver::TestServer;

// Upper limit for one wait on the run loop; a wait ends as soon as its condition holds.
constexpr auto kTmbEnginePatience = std::chrono::seconds(30);
constexpr const char* kAppKey = MicroblogSettings::kTencentAppKey;
constexpr const char* kClientAddress = "10.0.0.8";
// Number of parameters that stand at the front of a GET query before those of the operation;
// ownParameters cuts them off by position, so it must change if the engine's common set does.
constexpr std::size_t kCommonParameters = 6;
// The complete set of stored items, for checks that a sign-in writes them all and a sign-out
// leaves none.
const char* const kItems[] = {TMBEngine::kAccessTokenItem, TMBEngine::kOpenIdItem,       TMBEngine::kOpenKeyItem,
                              TMBEngine::kExpireTimeItem,  TMBEngine::kRefreshTokenItem, TMBEngine::kNameItem};

// Has to match the name the engine derives from its app key, or the lookups below would find
// nothing even after a good sign-in.
std::string serviceName() { return std::string("TC_") + kAppKey + "_WeiBoServiceName"; }

// Asks the keychain directly, so a test can tell what was stored from what an engine merely holds
// in memory.
std::optional<std::string> stored(const char* item) {
    return KeychainUtils::getPasswordForUsername(item, serviceName());
}

InterfaceAddresses::Entry interface(const char* name, const char* address, bool up = true) {
    in_addr value{};
    inet_pton(AF_INET, address, &value);
    return {name, address, value.s_addr, up};
}

// What the engine's operations report to a test, through a target it holds.
struct Outcome {
    int successes = 0;
    Value result;
    std::vector<ErrorRef> failures;

    // True after either kind of report. The counts stay visible, so a test can also see that an
    // operation reported exactly once.
    bool ended() const { return successes + static_cast<int>(failures.size()) > 0; }
};

class TMBEngineTest : public ::testing::Test {
protected:
    testsupport::TempDirectory folder;
    // Starts at the whole second 1.8e9, which lets expiry times be compared exactly. The service
    // keeps a clock of its own that does not follow this one.
    std::shared_ptr<ManualClock> clock = ManualClock::install(Date{1.8e9});
    TestServer server;
    TencentMicroblogService service;
    std::shared_ptr<testsupport::CapturingLogger> logger;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect{{0, 0}, {768, 1024}});
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    // Replaced for each new operation, as old results would otherwise make a wait end at once.
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    std::shared_ptr<TMBEngine> engine;
    // Tokens and keys handed out during the test; TearDown searches the log for them.
    std::vector<std::string> secrets;

    // The order matters: the data directory comes before the engine, which reads the keychain when
    // made, and the server starts before its addresses are passed to the settings that newEngine
    // uses. The server's own authority is added so that its HTTPS certificate is accepted.
    void SetUp() override {
        Paths::setDataDirectory(folder.path().string());
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        service.install(server);
        MicroblogSite::install(server);
        server.start();
        TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
        MicroblogSettings::shared().useLoopback(server.baseUrl(), server.httpsBaseUrl());
        // The second interface that is up supplies the client address, so requests carry
        // kClientAddress whatever the machine's real network is.
        InterfaceAddresses::script(
            InterfaceAddresses::Lists{{interface("lo", "127.0.0.1"), interface("eth0", kClientAddress)}, {}});
        logger = testsupport::CapturingLogger::attach();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        engine = newEngine();
    }

    void TearDown() override {
        // Buffered lines are flushed while the logger is still attached; otherwise the search
        // below could miss the last ones.
        formats::log::ZLLog::flushLog();
        logger->detach();
        for (const std::string& line : logger->messages()) {
            // No log line may contain a remembered token or key, and this holds for each test that
            // uses the fixture.
            for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        testsupport::dismissVisibleAlerts();
        InterfaceAddresses::script(std::nullopt);
        MicroblogSettings::shared().useServerSet(false);
        TLSContext::setExtraTrustedAuthorityFile("");
        Clock::install(nullptr);
        Paths::setDataDirectory("");
    }

    // Takes the site from the settings at the time of the call, and gets the root controller from
    // which the sign-in screen is presented.
    std::shared_ptr<TMBEngine> newEngine() {
        auto made = std::make_shared<TMBEngine>(kAppKey, MicroblogSettings::kTencentConsumer.secret,
                                                MicroblogSettings::shared().microblogSite());
        made->setRootViewController(root);
        return made;
    }

    TMBSuccessCallback onSuccess() {
        // Captures the fixture and not the Outcome, so a report goes into whichever Outcome is
        // current when it arrives. A test must wait for one operation to end before it replaces
        // the Outcome for the next.
        return [this](const Value& result) {
            ++outcome->successes;
            outcome->result = result;
        };
    }
    TMBFailureCallback onFailure() {
        return [this](const ErrorRef& error) { outcome->failures.push_back(error); };
    }

    // To be called for a grant before it is used, so that the search of the log covers it from its
    // first use.
    void remember(const TencentMicroblogService::Grant& grant) {
        secrets.insert(secrets.end(), {grant.accessToken, grant.openKey, grant.refreshToken});
    }

    // Applies a grant as the sign-in screen's result would.
    void signInWith(const TencentMicroblogService::Grant& grant) {
        remember(grant);
        // Serves just as the argument of the delegate method; it is not presented and loads no
        // page.
        auto screen = std::make_shared<TMBAuthorizeViewController>();
        engine->authorizeDidSucceedWithAccessToken(*screen, grant.pairs());
    }

    void waitForOutcome() {
        // A failed ASSERT leaves only this helper and not the test, so callers still check the
        // counts after it.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome->ended(); }, kTmbEnginePatience));
    }

    std::vector<RecordedRequest> apiRequests() {
        std::vector<RecordedRequest> found;
        for (auto& request : server.recorder().requests()) {
            // Keeps the calls to the API and leaves out sign-in and token refresh, whose paths lie
            // under cgi-bin.
            if (request.path.find("/api/") != std::string::npos) found.push_back(std::move(request));
        }
        return found;
    }

    // The parameters an API request carried besides the common ones.
    static FormText::Pairs ownParameters(const RecordedRequest& request) {
        if (request.method == "POST") return FormText::parse(request.body).value_or(FormText::Pairs{});
        FormText::Pairs pairs = FormText::parse(request.query).value_or(FormText::Pairs{});
        // The minimum keeps the end of the range inside the list when a query has fewer than six
        // parameters.
        pairs.erase(pairs.begin(), pairs.begin() + std::min(kCommonParameters, pairs.size()));
        return pairs;
    }

    void postText(const std::string& content) {
        // A fresh Outcome makes the checks after the call speak of this post alone.
        outcome = std::make_shared<Outcome>();
        engine->postTextTweetWithFormat("json", content, "", "", "", nullptr, outcome, onSuccess(), onFailure());
    }
};

TEST_F(TMBEngineTest, ANewEngineOnAnEmptyKeychainIsSignedOut) {
    EXPECT_FALSE(engine->isLoggedIn());
    EXPECT_EQ(engine->accessToken(), "");
    EXPECT_EQ(engine->refreshToken(), "");
    EXPECT_EQ(engine->name(), "");
    EXPECT_EQ(engine->expireTime(), 0);
    // True before a refresh has taken place, because a false value here blocks later calls.
    EXPECT_TRUE(engine->isRefreshTokenSuccess());
    EXPECT_EQ(engine->urlSchemeString(), std::string("TC_") + kAppKey);

    // Without a refresh token a call fails at once and sends nothing.
    postText("nothing");
    // Checked without running the loop: the failure is reported before the call returns.
    ASSERT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(outcome->failures[0]->domain(), "TCSDKError");
    EXPECT_EQ(outcome->failures[0]->code(), TMBEngine::kMissingCredentials);
    EXPECT_TRUE(outcome->failures[0]->userInfo()->empty());
    EXPECT_TRUE(apiRequests().empty());
}

TEST_F(TMBEngineTest, SignInThroughTheScreenStoresTheSixItemsThenPosts) {
    engine->logInWithDelegate(outcome, onSuccess(), onFailure());
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<TMBAuthorizeViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    // Gives the presentation its time on the manual clock; the web view is looked at after that.
    clock->advanceSeconds(1);
    ASSERT_TRUE(screen->webView());
    EXPECT_EQ(screen->navigationItem().title(), "授权");
    const auto address = Url::parse(screen->requestURLString());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->path(), "/mb/tencent/cgi-bin/oauth2/authorize/ios");
    EXPECT_NE(address->query().find("response_type=token"), std::string::npos);
    // The page title is the sign that the authorization page has loaded and its links can be
    // followed.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->webView()->page().title() == "腾讯微博登录授权"; },
                                         kTmbEnginePatience));

    ASSERT_TRUE(screen->webView()->followLink("授权"));
    // The screen takes the grant out of the redirect's address and keeps it as its return code;
    // the engine has not reported yet.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->returnCode().has_value(); }, kTmbEnginePatience));
    const DictRef grant = TMBEngine::createDicforAccesstoken(*screen->returnCode());
    // This grant was issued by the page and not by the test, so its tokens are collected here for
    // the search of the log.
    for (const auto& [name, value] : *grant) {
        if (name == "access_token" || name == "refresh_token" || name == "openkey") secrets.push_back(value.string());
    }
    EXPECT_EQ(screen->webView()->request()->url().path(), "/mb/tencent/cgi-bin/oauth2/authorize/ios")
        << "the redirect carrying the grant is never loaded";
    // The screen needs this second to be dismissed, and the report is awaited after it.
    clock->advanceSeconds(1);
    waitForOutcome();
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_TRUE(outcome->result.isNil());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(TMBEngine::didLogOut());

    EXPECT_TRUE(engine->isLoggedIn());
    EXPECT_EQ(engine->name(), service.account().name);
    EXPECT_EQ(engine->openId(), service.account().openId);
    // The lifetime counts from the time at which the engine takes the grant. Both one-second steps
    // have passed by then, so the expiry is 1.8e9 + 2 plus the lifetime.
    const double expiry = clock->wallNow().secondsSince1970 + TencentMicroblogService::kDefaultAccessTokenLifetime;
    EXPECT_EQ(engine->expireTime(), expiry);
    for (const char* item : kItems) EXPECT_TRUE(stored(item)) << item;
    EXPECT_EQ(stored(TMBEngine::kAccessTokenItem), engine->accessToken());
    char expiryText[32];
    // Same form as the stored text, with six decimals, so the two can be compared as strings.
    std::snprintf(expiryText, sizeof expiryText, "%lf", expiry);
    EXPECT_EQ(stored(TMBEngine::kExpireTimeItem), expiryText);
    struct stat status {};
    ASSERT_EQ(::stat(stores::DeviceStorePaths::keychainPath().c_str(), &status), 0);
    // Read and write for the owner and nothing for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0600);

    // A later engine reads the same authorization and posts with it.
    engine = newEngine();
    EXPECT_TRUE(engine->isLoggedIn());
    postText("云端 engine post");
    waitForOutcome();
    ASSERT_EQ(outcome->successes, 1) << (outcome->failures.empty() ? "" : outcome->failures[0]->description());
    EXPECT_EQ(outcome->result["errorcode"].intValue(), 0);
    const graphics::Image picture = testsupport::TestPictures::photoLike(10, 6);
    outcome = std::make_shared<Outcome>();
    engine->postPictureTweetWithFormat("json", "with picture", "", MicroblogPicture::value(picture), "", "", "",
                                       nullptr, outcome, onSuccess(), onFailure());
    waitForOutcome();
    EXPECT_EQ(outcome->successes, 1);
    const auto statuses = service.timeline().statuses();
    ASSERT_EQ(statuses.size(), 2u);
    // The timeline lists the newest status first, so the picture post is at index 0 and the
    // earlier text post at index 1.
    EXPECT_EQ(statuses[0].text, "with picture");
    ASSERT_TRUE(statuses[0].picture);
    // The image value goes out encoded as PNG, which its first bytes show.
    EXPECT_TRUE(statuses[0].picture->starts_with("\x89PNG"));
    EXPECT_EQ(statuses[1].text, "云端 engine post");
    // The empty client address, longitude and latitude passed by postText are left out and not
    // sent as empty values.
    EXPECT_EQ(ownParameters(apiRequests()[0]),
              (FormText::Pairs{{"format", "json"}, {"content", "云端 engine post"}, {"appfrom", "ios-sdk-2.0"}}));
    // The query of the same POST holds the common parameters, among them the address of the second
    // scripted interface.
    const auto query = FormText::parse(apiRequests()[0].query).value();
    EXPECT_EQ(FormText::find(query, "clientip"), kClientAddress);
    EXPECT_EQ(FormText::find(query, "oauth_consumer_key"), kAppKey);
    EXPECT_EQ(FormText::find(query, "scope"), "all");
}

TEST_F(TMBEngineTest, ClosingTheScreenWithoutAGrantReportsAFailure) {
    engine->logInWithDelegate(outcome, onSuccess(), onFailure());
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(root->presentedViewController());
    auto screen = std::dynamic_pointer_cast<TMBAuthorizeViewController>(navigation->topViewController());
    clock->advanceSeconds(1);
    // The page must have finished loading before its link for refusing can be followed.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !screen->webView()->isLoading(); }, kTmbEnginePatience));
    ASSERT_TRUE(screen->webView()->followLink("拒绝"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->webView()->page().title() == "Velora"; }, kTmbEnginePatience))
        << "a redirect without a grant loads the site";
    // Following the refusal link does not end the sign-in by itself; closing the screen does, and
    // the engine then reports the failure.
    screen->onButtonCancel();
    clock->advanceSeconds(1);
    waitForOutcome();
    ASSERT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(outcome->failures[0]->domain(), "TCSDKError");
    EXPECT_EQ(outcome->failures[0]->code(), 101);
    // The general code 101 comes with a more exact one in the user info, held as text and not as a
    // number.
    EXPECT_EQ(outcome->failures[0]->userInfo()->get("TCSDKErrorCodeKey"), Value("203"));
    EXPECT_FALSE(engine->isLoggedIn());
    EXPECT_FALSE(stored(TMBEngine::kAccessTokenItem));
}

TEST_F(TMBEngineTest, PastTheExpiryTheNextCallRefreshesAndGoesOn) {
    const auto grant = service.issueGrant();
    signInWith(grant);
    const std::int64_t lifetime = TencentMicroblogService::kDefaultAccessTokenLifetime;
    // Both clocks have to pass the expiry: the engine's to make it refresh, the service's so that
    // both sides agree that the old token is over.
    clock->advanceSeconds(lifetime + 1.0);
    service.clock().advance(lifetime + 1);

    outcome = std::make_shared<Outcome>();
    engine->getUserInfoWithFormat("json", nullptr, outcome, onSuccess(), onFailure());
    // Read before the loop runs: the refresh has already been made inside the call, and as the
    // last entry is the refresh, the API request has not been recorded yet.
    const auto requests = server.recorder().requests();
    ASSERT_FALSE(requests.empty());
    const RecordedRequest& refresh = requests.back();
    EXPECT_EQ(refresh.path, "/mb/tencent/cgi-bin/oauth2/access_token");
    EXPECT_EQ(refresh.query, std::string("client_id=") + kAppKey + "&grant_type=refresh_token&refresh_token=" +
                                 grant.refreshToken);
    waitForOutcome();
    ASSERT_EQ(outcome->successes, 1) << outcome->failures[0]->description();
    EXPECT_EQ(outcome->result["data"]["name"], Value(service.account().name));
    EXPECT_NE(engine->accessToken(), grant.accessToken);
    secrets.push_back(engine->accessToken());
    // The refresh happens at 1.8e9 + lifetime + 1, and the new token's lifetime counts from there.
    EXPECT_EQ(engine->expireTime(), 1.8e9 + lifetime + 1 + lifetime);
    EXPECT_FALSE(stored(TMBEngine::kAccessTokenItem)) << "the expiry deleted the items; a refresh stores none";
}

// A refused refresh leaves a mark in the engine that outlives the failure report. While the mark
// is set, calls send nothing and report nothing, and a later refresh that succeeds clears it.
TEST_F(TMBEngineTest, ARefusedRefreshReportsItsDomainAndCodeThenCallsEndSilently) {
    signInWith(service.issueGrant());
    const std::string token = engine->accessToken();
    service.setRefuseRefresh(true);
    // Moving the engine's clock is enough here, as the service refuses by its switch and not by
    // its own time.
    clock->advanceSeconds(TencentMicroblogService::kDefaultAccessTokenLifetime + 1.0);
    postText("refused");
    ASSERT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(outcome->failures[0]->domain(), TencentMicroblogService::kRefreshRefusedDomain);
    EXPECT_EQ(outcome->failures[0]->code(), 35);
    EXPECT_FALSE(engine->isRefreshTokenSuccess());
    EXPECT_TRUE(apiRequests().empty());

    // An unexpired token does not help while the last refresh was refused.
    engine->setAccessToken(token);
    engine->setExpireTime(clock->wallNow().secondsSince1970 + 600);
    postText("silent");
    // Neither callback ran, so a caller that waits for a report from this call would wait in vain.
    EXPECT_FALSE(outcome->ended());
    EXPECT_TRUE(apiRequests().empty());

    service.setRefuseRefresh(false);
    // An expiry of 0 lies in the past and forces another refresh, which is what can lift the mark.
    engine->setExpireTime(0);
    postText("after a good refresh");
    waitForOutcome();
    EXPECT_EQ(outcome->successes, 1);
    secrets.push_back(engine->accessToken());
    EXPECT_TRUE(engine->isRefreshTokenSuccess());
    EXPECT_EQ(service.timeline().statuses().at(0).text, "after a good refresh");
}

TEST_F(TMBEngineTest, AnUnansweredRefreshIsError202) {
    signInWith(service.issueGrant());
    engine->setExpireTime(0);
    // With the server stopped, the refresh gets no answer at all; that is a different failure from
    // a refusal and has a code of its own.
    server.stop();
    postText("no service");
    ASSERT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(outcome->failures[0]->domain(), "TCSDKError");
    EXPECT_EQ(outcome->failures[0]->code(), TMBEngine::kRefreshUnanswered);
}

TEST_F(TMBEngineTest, LogOutRemovesTheAccountFolderAndTheItems) {
    // False tells that there was nothing to remove, and the flag for a completed sign-out stays
    // unset.
    EXPECT_FALSE(engine->logOut()) << "nothing stored";
    EXPECT_FALSE(TMBEngine::didLogOut());

    signInWith(service.issueGrant());
    // The path depends on the account name, so it is asked for while the engine still has the
    // name. Its parent is the account's folder, which the sign-out must remove.
    const auto account = FileStreame::getMutualFriendPath(engine->name());
    ASSERT_TRUE(account);
    EXPECT_TRUE(engine->logOut());
    EXPECT_TRUE(TMBEngine::didLogOut());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(*account).parent_path()));
    for (const char* item : kItems) EXPECT_FALSE(stored(item)) << item;
    EXPECT_FALSE(newEngine()->isLoggedIn());

    // A call after sign-out reads the emptied keychain and is refused by the service.
    postText("after sign-out");
    ASSERT_EQ(outcome->failures.size(), 1u);
    // Code 35 comes from the service, so a refresh was tried; an engine that starts on an empty
    // keychain fails earlier, with kMissingCredentials and no request.
    EXPECT_EQ(outcome->failures[0]->code(), 35);
    EXPECT_TRUE(apiRequests().empty());
}

TEST_F(TMBEngineTest, AHostileAccountNameStaysInsideTheCacheFolder) {
    // The place that a folder one level below the documents directory would reach if the name ../x
    // were joined to it as it stands.
    const std::string outside = Paths::documentsDirectory() + "/x";
    std::filesystem::create_directories(outside);
    auto grant = service.issueGrant();
    remember(grant);
    auto screen = std::make_shared<TMBAuthorizeViewController>();
    // The appended pair sets the name even if the grant already has one, since the last of two
    // equal names wins.
    engine->authorizeDidSucceedWithAccessToken(*screen, grant.pairs() + "&name=../x");
    EXPECT_EQ(engine->name(), "../x");
    EXPECT_TRUE(engine->logOut());
    // The sign-out deletes a folder chosen by the account name, and this one must still be there
    // afterwards.
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(TMBEngineTest, EmptyCredentialsFailWith201AndSendNothing) {
    signInWith(service.issueGrant());
    struct Case {
        const char* what;
        std::function<void(TMBEngine&)> spoil;
    };
    const Case cases[] = {
        {"open id", [](TMBEngine& e) { e.setOpenId(""); }},
        {"access token", [](TMBEngine& e) { e.setAccessToken(""); }},
    };
    for (const Case& c : cases) {
        // A new engine for each row reads the full sign-in from the keychain, so a row starts with
        // both values present and empties just its own.
        engine = newEngine();
        c.spoil(*engine);
        postText(c.what);
        // Reported within the call, before the loop has run.
        ASSERT_EQ(outcome->failures.size(), 1u) << c.what;
        EXPECT_EQ(outcome->failures[0]->code(), TMBEngine::kMissingCredentials) << c.what;
    }
    EXPECT_TRUE(apiRequests().empty());
}

// Each row names a path and a method, makes the call and lists the parameters in the order they
// are sent, for the comparison is by order as well. Empty strings are dropped as a rule, while
// numbers are sent even when they are 0.
TEST_F(TMBEngineTest, EveryOperationSendsItsPathMethodAndParameters) {
    signInWith(service.issueGrant());
    // Extra parameters from the caller. Where an operation merges them, content replaces the value
    // already there and keeps its place, and extra is added before appfrom. In the rows for
    // t/add_pic_url, home_timeline and user/info they are passed too but do not show up in the
    // request.
    const auto reserved = Dict::make({{"content", "replaced"}, {"extra", "1"}});
    using Call = std::function<void(TMBEngine&, std::shared_ptr<Outcome>, TMBSuccessCallback, TMBFailureCallback)>;
    struct Row {
        const char* path;
        const char* method;
        Call call;
        FormText::Pairs parameters;
    };
    const Row rows[] = {
        {"t/add", "POST",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // A client address given by the caller goes into the body as a parameter of the
             // operation, beside the common one in the query. The empty longitude is dropped and
             // the latitude stays.
             e.postTextTweetWithFormat("json", "c", "1.2.3.4", "", "31.2", reserved, o, s, f);
         },
         {{"format", "json"}, {"content", "replaced"}, {"clientip", "1.2.3.4"}, {"latitude", "31.2"},
          {"extra", "1"}, {"appfrom", "ios-sdk-2.0"}}},
        {"t/add_pic_url", "POST",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             e.postPictureURLTweetWithFormat("json", "c", "", "http://p/1.jpg", "0", "121.4", "", reserved, o, s, f);
         },
         {{"format", "json"}, {"compatibleflag", "0"}, {"content", "c"}, {"pic_url", "http://p/1.jpg"},
          {"longitude", "121.4"}, {"appfrom", "ios-sdk-2.0"}}},
        {"t/add_multi", "POST",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // The call takes the music title before the author, but the request sends the author
             // first: t is the title and a the author.
             e.repeatMsgWithFormat("json", "c", "", "", "", "p", "v", "m", "t", "a", "1", "", reserved, o, s, f);
         },
         {{"format", "json"}, {"content", "replaced"}, {"pic_url", "p"}, {"video_url", "v"}, {"music_url", "m"},
          {"music_author", "a"}, {"music_title", "t"}, {"syncflag", "1"}, {"extra", "1"},
          {"appfrom", "ios-sdk-2.0"}}},
        {"t/re_add", "POST",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             e.rebroadMbWithFamat("json", "again", "", "", "", "1", TMBRequest::kPostDataForm, o, s, f);
         },
         {{"format", "json"}, {"content", "again"}, {"reid", "1"}, {"appfrom", "ios-sdk-2.0"}}},
        {"t/getvideoinfo", "POST",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.getViedoMsgWith("json", "http://v/1", o, s, f); },
         {{"format", "json"}, {"video_url", "http://v/1"}, {"appfrom", "ios-sdk-2.0"}}},
        {"statuses/home_timeline", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // The name is contenttype here and contentType in the user and topic timelines, so
             // the spelling cannot be shared between these operations.
             e.getHomeTimelinewithFormat("json", 0, "", 20, 3, 4, reserved, o, s, f);
         },
         {{"format", "json"}, {"pageflag", "0"}, {"reqnum", "20"}, {"type", "3"}, {"contenttype", "4"},
          {"appfrom", "ios-sdk-2.0"}}},
        {"statuses/user_timeline", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // The empty last id and open id are dropped, and the name alone identifies the user.
             e.getUserTimelineWithFormat("json", 1, "99", 5, "", "", "li_lei", 0, 2, nullptr, o, s, f);
         },
         {{"format", "json"}, {"pagetime", "99"}, {"names", "li_lei"}, {"reqnum", "5"}, {"pageflag", "1"},
          {"type", "0"}, {"contentType", "2"}, {"appfrom", "ios-sdk-2.0"}}},
        {"statuses/ht_timeline_ext", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // When a topic text is given, the request carries it with htid 0; the id 77 from the
             // same call is not sent.
             e.gethtTimelineWithFormat("json", 10, "", "", 0, 1, "周末", "77", 0, 2, nullptr, o, s, f);
         },
         {{"format", "json"}, {"reqnum", "10"}, {"htid", "0"}, {"httext", "周末"}, {"pageflag", "0"}, {"flag", "1"},
          {"type", "0"}, {"contentType", "2"}, {"appfrom", "ios-sdk-2.0"}}},
        {"ht/recent_used", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.gethtRecentUsedWithFormat("json", 15, 1, 0, nullptr, o, s, f); },
         {{"format", "json"}, {"reqnum", "15"}, {"page", "1"}, {"sorttype", "0"}, {"appfrom", "ios-sdk-2.0"}}},
        {"t/re_list", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             e.getTransTweetWithFormat("json", 2, "5", 0, "", 10, "6", nullptr, o, s, f);
         },
         {{"format", "json"}, {"flag", "2"}, {"rootid", "5"}, {"pageflag", "0"}, {"reqnum", "10"},
          {"twitterid", "6"}, {"appfrom", "ios-sdk-2.0"}}},
        {"fav/list_ht", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.gethtFavListWithFormat("json", 8, 0, "", "3", nullptr, o, s, f); },
         {{"format", "json"}, {"reqnum", "8"}, {"pageflag", "0"}, {"lastid", "3"}, {"appfrom", "ios-sdk-2.0"}}},
        {"user/info", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.getUserInfoWithFormat("json", reserved, o, s, f); },
         {{"format", "json"}, {"appfrom", "ios-sdk-2.0"}}},
        {"user/other_info", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.getOtherUserInfoWithFormat("json", "", "F1", nullptr, o, s, f); },
         {{"format", "json"}, {"fopenid", "F1"}, {"appfrom", "ios-sdk-2.0"}}},
        {"user/infos", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.getInfosWithFormat("json", "a,b", "", nullptr, o, s, f); },
         {{"format", "json"}, {"names", "a,b"}, {"appfrom", "ios-sdk-2.0"}}},
        {"friends/idollist", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.getFriendIdolListWithFormat("json", 30, 0, 1, nullptr, o, s, f); },
         {{"format", "json"}, {"reqnum", "30"}, {"startindex", "0"}, {"install", "1"}, {"appfrom", "ios-sdk-2.0"}}},
        {"friends/fanslist", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // The five numbers of the call arrive in the same order as reqnum, startindex, mode,
             // install and sex.
             e.getFriendFansListWithFormat("json", 30, 2, 1, 0, 2, nullptr, o, s, f);
         },
         {{"format", "json"}, {"reqnum", "30"}, {"startindex", "2"}, {"mode", "1"}, {"install", "0"}, {"sex", "2"},
          {"appfrom", "ios-sdk-2.0"}}},
        {"friends/mutual_list", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // One of name and open id is enough; with both empty the operation shows an alert, as
             // the test of the alerts checks.
             e.getFriendMutualListWithFormat("json", "someone_else", "", 30, 0, 0, nullptr, o, s, f);
         },
         {{"format", "json"}, {"name", "someone_else"}, {"reqnum", "30"}, {"startindex", "0"}, {"install", "0"},
          {"appfrom", "ios-sdk-2.0"}}},
        {"friends/get_intimate_friends", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.getFriendIntimateListWithFormat("json", 20, nullptr, o, s, f); },
         {{"format", "json"}, {"reqnum", "20"}, {"appfrom", "ios-sdk-2.0"}}},
        {"friends/check", "GET",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.checkFriendWithFormat("json", "", "F1,F2", 1, nullptr, o, s, f); },
         {{"format", "json"}, {"flag", "1"}, {"fopenids", "F1,F2"}, {"appfrom", "ios-sdk-2.0"}}},
        {"friends/add", "POST",
         [&](TMBEngine& e, auto o, auto s, auto f) { e.addFriendsWithFormat("json", "li_lei", "", nullptr, o, s, f); },
         {{"format", "json"}, {"name", "li_lei"}, {"appfrom", "ios-sdk-2.0"}}},
        {"lbs/get_around_new", "POST",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // An empty pageinfo is sent as an empty value, unlike other empty strings, which are
             // left out.
             e.getAroundNewsWithFormat("json", "121.4", "31.2", "", 25, nullptr, o, s, f);
         },
         {{"format", "json"}, {"longitude", "121.4"}, {"latitude", "31.2"}, {"pageinfo", ""}, {"pagesize", "25"},
          {"appfrom", "ios-sdk-2.0"}}},
        {"lbs/get_around_people", "POST",
         [&](TMBEngine& e, auto o, auto s, auto f) {
             // Here the coordinates are empty and dropped, while the page information has a value.
             e.getAroundPeopleWithFormat("json", "", "", "p2", 25, 1, nullptr, o, s, f);
         },
         {{"format", "json"}, {"pageinfo", "p2"}, {"pagesize", "25"}, {"gender", "1"}, {"appfrom", "ios-sdk-2.0"}}},
    };
    for (const Row& row : rows) {
        // Clearing the recorder lets the count of one request below speak of this row alone.
        server.recorder().clear();
        outcome = std::make_shared<Outcome>();
        row.call(*engine, outcome, onSuccess(), onFailure());
        // Either result will do. The loopback does not know every path, and this test is about
        // what was sent, not about the reply.
        waitForOutcome();
        const auto requests = apiRequests();
        ASSERT_EQ(requests.size(), 1u) << row.path;
        EXPECT_EQ(requests[0].method, row.method) << row.path;
        EXPECT_EQ(requests[0].path, std::string("/mb/tencent/api/") + row.path);
        EXPECT_EQ(ownParameters(requests[0]), row.parameters) << row.path;
    }
}

// A picture post uses a multipart body and so cannot be compared with ownParameters; its parts are
// searched for by their exact text. The rest covers the map request and the calls that stop before
// sending because nobody or nothing is named.
TEST_F(TMBEngineTest, ThePictureAndMapOperationsAndTheNeedsAlerts) {
    signInWith(service.issueGrant());
    // Raw bytes are sent as they are, without being encoded as an image, and the reserved content
    // fills in for the empty text.
    engine->postPictureTweetWithFormat("json", "", "", Value(Bytes{1, 2, 3}), "1", "", "",
                                       Dict::make({{"content", "from reserved"}}), outcome, onSuccess(), onFailure());
    waitForOutcome();
    const std::string body = apiRequests().back().body;
    EXPECT_NE(body.find("name=\"compatibleflag\"\r\n\r\n1\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"content\"\r\n\r\nfrom reserved\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"pic\";filename=\"data\""), std::string::npos);
    EXPECT_EQ(service.timeline().statuses().at(0).picture, std::string("\x01\x02\x03"));

    outcome = std::make_shared<Outcome>();
    // This request goes to the site's page and not to an API path, which is why the whole recorder
    // is read below. The comma in the coordinates is sent as %2C.
    engine->getMapRegocWithLlnglat("121.4,31.2", "", nullptr, outcome, onSuccess(), onFailure());
    waitForOutcome();
    const auto requests = server.recorder().requests();
    EXPECT_EQ(requests.back().path, MicroblogSite::kPath);
    EXPECT_EQ(requests.back().query, "lnglat=121.4%2C31.2");
    ASSERT_EQ(outcome->failures.size(), 1u) << "the site's page is no JSON";
    EXPECT_EQ(outcome->failures[0]->code(), 101);

    // Drops the picture post, so that the final check for no API requests covers just the calls
    // that follow.
    server.recorder().clear();
    struct Needs {
        std::function<void()> call;
        const char* message;
    };
    const Needs needs[] = {
        {[&] { engine->getFriendMutualListWithFormat("json", "", "", 30, 0, 0, nullptr, outcome, {}, {}); },
         "用户名和fopenid至少选填一个"},
        {[&] { engine->getOtherUserInfoWithFormat("json", "", "", nullptr, outcome, {}, {}); },
         "用户名和fopenid至少选填一个"},
        {[&] { engine->checkFriendWithFormat("json", "", "", 0, nullptr, outcome, {}, {}); },
         "names和fopenids至少选填一个"},
        {[&] { engine->addFriendsWithFormat("json", "", "", nullptr, outcome, {}, {}); }, "names和fopenids至少选填一个"},
    };
    for (const Needs& n : needs) {
        // The alert appears within the call and no callback is needed, so empty ones are passed.
        n.call();
        const auto alerts = UIAlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << n.message;
        EXPECT_EQ(alerts[0]->title(), "");
        EXPECT_EQ(alerts[0]->message(), n.message);
        EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
        // Without this the next row would count two alerts.
        testsupport::dismissVisibleAlerts();
    }
    // The two timelines without a user or a topic return quietly: they show no alert and send
    // nothing.
    engine->getUserTimelineWithFormat("json", 0, "", 5, "", "", "", 0, 0, nullptr, outcome, {}, {});
    engine->gethtTimelineWithFormat("json", 5, "", "", 0, 0, "", "", 0, 0, nullptr, outcome, {}, {});
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_TRUE(apiRequests().empty());
}

// An upload that breaks off must end in a failure and leave nothing in the timeline, and neither
// the fault nor the broken connection may affect the next post.
TEST_F(TMBEngineTest, APictureUploadCutHalfwayFailsAndTheNextOneIsStored) {
    signInWith(service.issueGrant());
    const Value picture = MicroblogPicture::value(testsupport::TestPictures::photoLike(64, 48));
    // Armed once, it hits the next request and is then used up, so the second upload goes through.
    service.faults().arm(testserver::MicroblogFaults::Fault::CutRequestBody);
    engine->postPictureTweetWithFormat("json", "cut", "", picture, "", "", "", nullptr, outcome, onSuccess(),
                                       onFailure());
    waitForOutcome();
    EXPECT_EQ(outcome->failures.size(), 1u);
    EXPECT_EQ(service.timeline().size(), 0u);

    outcome = std::make_shared<Outcome>();
    engine->postPictureTweetWithFormat("json", "whole", "", picture, "", "", "", nullptr, outcome, onSuccess(),
                                       onFailure());
    waitForOutcome();
    EXPECT_EQ(outcome->successes, 1);
    ASSERT_EQ(service.timeline().size(), 1u);
    EXPECT_EQ(service.timeline().statuses()[0].text, "whole");
}

TEST_F(TMBEngineTest, EachReplyReachesTheOperationsOfItsOwnRequest) {
    signInWith(service.issueGrant());
    auto first = std::make_shared<Outcome>();
    auto second = std::make_shared<Outcome>();
    // Ties a pair of callbacks to one Outcome, unlike onSuccess and onFailure, which write to the
    // fixture's current one. Operations that run at the same time need this to keep their reports
    // apart.
    auto into = [](std::shared_ptr<Outcome> target) {
        return std::pair<TMBSuccessCallback, TMBFailureCallback>{
            [target](const Value& r) {
                ++target->successes;
                target->result = r;
            },
            [target](const ErrorRef& e) { target->failures.push_back(e); }};
    };
    // The loopback has no "friends/idollist": its reply is an "errorcode".
    auto [firstSuccess, firstFailure] = into(first);
    engine->getFriendIdolListWithFormat("json", 5, 0, 0, nullptr, first, firstSuccess, firstFailure);
    auto [secondSuccess, secondFailure] = into(second);
    engine->getFriendIntimateListWithFormat("json", 5, nullptr, second, secondSuccess, secondFailure);
    // Both requests are under way together, so the wait must cover both; their replies may come in
    // either order.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return first->ended() && second->ended(); }, kTmbEnginePatience));
    ASSERT_EQ(first->failures.size(), 1u);
    // A reply with an errorcode in its body counts as a failure, with code 100, although the
    // service did answer.
    EXPECT_EQ(first->failures[0]->code(), 100);
    EXPECT_EQ(second->successes, 1);

    // A stopped request reports nothing.
    auto gone = std::make_shared<Outcome>();
    auto [goneSuccess, goneFailure] = into(gone);
    engine->getUserInfoWithFormat("json", nullptr, gone, goneSuccess, goneFailure);
    // Requests are found by their target, so the first two Outcomes and the later third are not
    // touched.
    engine->cancelSpecifiedDelegateAllRequest(gone);
    auto third = std::make_shared<Outcome>();
    auto [thirdSuccess, thirdFailure] = into(third);
    engine->getUserInfoWithFormat("json", nullptr, third, thirdSuccess, thirdFailure);
    // Waiting for a later request gives the stopped one time to report wrongly before its silence
    // is checked.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return third->ended(); }, kTmbEnginePatience));
    EXPECT_FALSE(gone->ended());
}

TEST_F(TMBEngineTest, ATokenObtainedElsewhereIsTakenUntilItExpires) {
    const auto grant = service.issueGrant();
    remember(grant);
    engine->logInWithAccessToken(grant.accessToken, "3600", grant.openId, grant.refreshToken, outcome, onSuccess(),
                                 onFailure());
    // Reported within the call: the token is taken as given, without waiting for an answer from
    // the service.
    EXPECT_EQ(outcome->successes, 1);
    // The lifetime arrives as text and counts from the current time, 1.8e9.
    EXPECT_EQ(engine->expireTime(), 1.8e9 + 3600);
    EXPECT_EQ(stored(TMBEngine::kAccessTokenItem), grant.accessToken);
    EXPECT_FALSE(stored(TMBEngine::kNameItem)) << "no name comes with it";
    // Being signed in takes a name as well as a token, so the engine holds a stored token here and
    // still does not count as logged in.
    EXPECT_FALSE(engine->isLoggedIn());

    outcome = std::make_shared<Outcome>();
    // A lifetime of -1 puts the expiry one second in the past. The call fails, and the token
    // stored by the first call is removed too.
    engine->logInWithAccessToken(grant.accessToken, "-1", grant.openId, grant.refreshToken, outcome, onSuccess(),
                                 onFailure());
    ASSERT_EQ(outcome->failures.size(), 1u);
    EXPECT_FALSE(stored(TMBEngine::kAccessTokenItem));
}

}  // namespace
}  // namespace velora::app
