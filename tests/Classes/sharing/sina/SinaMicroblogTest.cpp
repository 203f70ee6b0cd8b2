/*
 * Runs the Sina client against a local test server with a simulated service, from the authorize
 * panel on a driven screen to posts, uploads and error replies. A request goes from the client
 * over HTTPS to the service, and its outcome comes back through the main run loop to one Listener
 * that records everything. Helpers open the panel, put back a stored sign-in, or send a request
 * and wait for its outcome. After each test the captured log is searched for tokens, codes and the
 * consumer secret, so each test also checks that none of them is logged.
 */
#include "Classes/sharing/sina/SinaMicroblog.h"

#include <gtest/gtest.h>

#include "Classes/SDK/MicroblogPicture.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/sharing/sina/SinaMicroblogAuthorizeView.h"
#include "formats/log/ZLLog.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PngCodec.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/ScreenSnapshot.h"
#include "platform/ui/ViewAnimations.h"
#include "support/log/CapturingLogger.h"
#include "support/graphics/ReferenceImage.h"
#include "support/ui_testing/ScreenDriver.h"
#include "support/graphics/TestPictures.h"
#include "testserver/MicroblogSite.h"
#include "testserver/SinaMicroblogService.h"
#include "testserver/TestServer.h"

namespace velora::app {
namespace {

using UIDriver = testsupport::ScreenDriver;
using testserver::MicroblogFaults;
using testserver::MicroblogSite;
using testserver::SinaMicroblogService;
using testserver::TestServer;

// A limit for runs that hang; each wait ends as soon as its condition holds.
constexpr auto kSinaPatience = std::chrono::seconds(20);
constexpr const char* kBoundary = SinaMicroblogRequest::kBoundary;

// What the client and its requests report.
struct Listener : SinaMicroblogDelegate, SinaMicroblogRequestDelegate {
    int logIns = 0;
    int logOuts = 0;
    int cancels = 0;
    std::vector<ErrorRef> logInFailures;
    std::vector<ErrorRef> tokenErrors;
    std::vector<ErrorRef> failures;
    // Runs parallel to failures: the entry at an index tells whether that failure came with a
    // request or with a null pointer.
    std::vector<bool> failuresHadRequest;
    std::vector<Value> results;

    void sinamicroblogDidLogIn(SinaMicroblog&) override { ++logIns; }
    void sinamicroblogDidLogOut(SinaMicroblog&) override { ++logOuts; }
    void sinamicroblogLogInDidCancel(SinaMicroblog&) override { ++cancels; }
    void sinamicroblogLogInDidFailWithError(SinaMicroblog&, const ErrorRef& error) override {
        logInFailures.push_back(error);
    }
    void sinamicroblogAccessTokenInvalidOrExpired(SinaMicroblog&, const ErrorRef& error) override {
        tokenErrors.push_back(error);
    }
    void requestDidFailWithError(SinaMicroblogRequest* request, const ErrorRef& error) override {
        failures.push_back(error);
        failuresHadRequest.push_back(request != nullptr);
    }
    void requestDidFinishLoadingWithResult(SinaMicroblogRequest&, const Value& result) override {
        results.push_back(result);
    }
    // Grows with each outcome of a request, but not with sign-in events. A request refused for
    // want of a valid token adds two, a token error and a failure, so waits compare with "greater
    // than" and not with an exact count.
    std::size_t heard() const { return failures.size() + results.size() + tokenErrors.size(); }
};

class SinaMicroblogTest : public ::testing::Test {
protected:
    UIDriver driver;
    TestServer server;
    SinaMicroblogService service;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<SinaMicroblog> client;
    std::shared_ptr<testsupport::CapturingLogger> logger;
    // What no log line may hold.
    std::vector<std::string> secrets = {MicroblogSettings::kSinaConsumer.secret};

    // The order counts. The service and the site are installed before the server starts, and the
    // hosts and the trusted authority are set before a client exists, because the client is given
    // microblogSite() as its redirect when it is built.
    void SetUp() override {
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        service.install(server);
        MicroblogSite::install(server);
        server.start();
        TLSContext::setExtraTrustedAuthorityFile(server.authority().caCertificatePath());
        MicroblogSettings::shared().useLoopback(server.baseUrl(), server.httpsBaseUrl());
        driver.keyWindow();
        client = std::make_shared<SinaMicroblog>(MicroblogSettings::kSinaConsumer.key,
                                                 MicroblogSettings::kSinaConsumer.secret,
                                                 MicroblogSettings::shared().microblogSite(), listener);
        // Attached last, so the captured lines belong to the test and not to the set-up.
        logger = testsupport::CapturingLogger::attach();
    }

    // Flushes and detaches first, so the search below sees the complete log. The trusted authority
    // and the hosts are shared by the process and are put back here.
    void TearDown() override {
        formats::log::ZLLog::flushLog();
        logger->detach();
        TLSContext::setExtraTrustedAuthorityFile("");
        MicroblogSettings::shared().useServerSet(false);
        // The client may be gone, since one test resets it. Tokens it still holds are added here;
        // one that a test clears must be added by that test.
        if (client && client->accessToken()) secrets.push_back(*client->accessToken());
        if (client && client->refreshToken()) secrets.push_back(*client->refreshToken());
        // The service makes up the authorization codes, so they are read back from the requests
        // the server recorded.
        for (const auto& request : server.recorder().requests()) {
            if (auto code = SinaMicroblogRequest::getParamValueFromUrl("?" + request.query, "code")) {
                secrets.push_back(*code);
            }
        }
        for (const std::string& line : logger->messages()) {
            for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }

    // A token as a stored sign-in would put back.
    void restoreSignIn() {
        // Issued by the service itself, so it accepts the token. It is listed as a secret at once,
        // because a test may drop the client before TearDown can ask it.
        client->setAccessToken(service.issueAccessToken());
        secrets.push_back(*client->accessToken());
        client->setUserID(service.uid());
        // An hour from now by the current clock, which is the clock the client checks the expiry
        // against.
        client->setExpirationDate(Date{Clock::current().wallNow().secondsSince1970 + 3600});
    }

    // Empty when no panel is on the screen, which is how the tests check that it has closed.
    std::shared_ptr<SinaMicroblogAuthorizeView> shownPanel() {
        return driver.find<SinaMicroblogAuthorizeView>();
    }

    // Shows the panel, lets it grow and its page load.
    std::shared_ptr<SinaMicroblogAuthorizeView> openPanel() {
        client->logIn();
        auto panel = shownPanel();
        // Without a panel the caller gets null and should assert on it. This happens when a valid
        // token lets logIn finish without one.
        if (!panel) return nullptr;
        // An EXPECT, since the fatal ASSERT form cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(driver.waitForPage(panel->webView()));
        // One second covers the growth steps of 0.2, 0.15 and 0.15 seconds.
        driver.advance(1);
        return panel;
    }

    // Sends a request and waits until the listener hears of it.
    SinaMicroblogRequestRef send(const std::string& path, DictRef params, const std::string& method = "POST") {
        // Counted before the request is made, so an outcome is recognised as new even when earlier
        // ones are already recorded.
        const std::size_t before = listener->heard();
        auto request = client->requestWithURL(path, std::move(params), method, listener);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return listener->heard() > before; }, kSinaPatience));
        // Lets work that follows the first report finish, so checks after send see a settled
        // state.
        driver.settle();
        return request;
    }

    // The durations of the animations that moved the view.
    static std::vector<double> growthSteps(const UIView& view) {
        std::vector<double> durations;
        for (const auto& record : ViewAnimations::shared().history()) {
            for (const auto& moved : record.views) {
                // The history holds weak references; a view that is gone locks to null and so
                // never matches.
                if (moved.lock().get() == &view) durations.push_back(record.duration);
            }
        }
        return durations;
    }

    testserver::RecordedRequest lastRequestTo(const std::string& path) {
        const auto requests = server.recorder().requests();
        // Searched from the newest back, so with several requests to one path the latest is
        // returned.
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->path.ends_with(path)) return *it;
        }
        // Marks the test as failed but still returns an empty record, so the caller's next checks
        // fail in an ordinary way.
        ADD_FAILURE() << "no request to " << path;
        return {};
    }
};

TEST_F(SinaMicroblogTest, LogInShowsThePanelAndTheApprovedCodeSignsIn) {
    client->logIn();
    auto panel = shownPanel();
    ASSERT_TRUE(panel);
    // The panel grows from almost nothing past its size and back, each
    // step after the one before.
    EXPECT_EQ(growthSteps(*panel), (std::vector<double>{0.2}));
    EXPECT_EQ(panel->transform(), CGAffineTransform::makeScale(1.1, 1.1));
    ASSERT_TRUE(driver.waitForPage(panel->webView()));
    driver.advance(1);
    // After a second of driven time the two shorter steps have followed, and the last one ends at
    // the identity transform.
    EXPECT_EQ(growthSteps(*panel), (std::vector<double>{0.2, 0.15, 0.15}));
    EXPECT_TRUE(panel->transform().isIdentity());

    // On the pad, 0.6 of the application frame turned to landscape, centred on it.
    EXPECT_EQ(panel->bounds().size, (CGSize{614, 448}));
    EXPECT_EQ(panel->center(), (CGPoint{512, 394}));
    EXPECT_EQ(panel->closeButton().frame(), (CGRect{{2, 2}, {29, 29}}));
    EXPECT_TRUE(panel->closeButton().currentImage());
    // The margins leave 592 by 427 for the page.
    EXPECT_EQ(panel->webView().frame(), (CGRect{{11, 11}, {614 - 22, 448 - 21}}));
    // The panel does not sit in the window itself but in a background view that fills the window.
    auto background = panel->superview();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->superview(), driver.keyWindow());
    EXPECT_EQ(background->frame(), driver.keyWindow()->frame());
    // The page has loaded, so the spinner must have stopped.
    EXPECT_FALSE(panel->indicatorView().isAnimating());
    EXPECT_FALSE(panel->webView().scrollView().isScrollEnabled());
    testsupport::ReferenceImage::expectMatches(
        *ScreenSnapshot::image(), testsupport::ReferenceImage::beside("Classes/sharing/sina", "sina-authorize-panel.png"), 3);

    // Following this link leads to the redirect with a code; the client then exchanges it for a
    // token, so the sign-in arrives only after another round trip.
    driver.tapLink(panel->webView(), "授权");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->logIns == 1; }, kSinaPatience));
    driver.settle();
    // Success must also close the panel without a cancel being reported.
    EXPECT_FALSE(shownPanel());
    EXPECT_TRUE(client->isAuthValid());
    EXPECT_EQ(client->userID(), service.uid());
    EXPECT_TRUE(client->refreshToken());
    EXPECT_TRUE(listener->logInFailures.empty());
    EXPECT_EQ(listener->cancels, 0);

    // A text post carries its text in the query and in a body without a
    // closing delimiter or a multipart type.
    send("statuses/update.json", Dict::make({{"status", "云 a+b&c"}}));
    // On a mismatch the message shows the first failure, which tells why no result came.
    ASSERT_EQ(listener->results.size(), 1u) << (listener->failures.empty() ? "" : listener->failures[0]->description());
    ASSERT_EQ(service.timeline().size(), 1u);
    EXPECT_EQ(service.timeline().statuses()[0].text, "云 a+b&c");
    const auto update = lastRequestTo("/2/statuses/update.json");
    // In the query the space is %20, "+" is %2B and "&" is %26, so the text cannot split the
    // parameters. The body below carries the same text unescaped.
    EXPECT_NE(update.query.find("status=%E4%BA%91%20a%2Bb%26c"), std::string::npos) << update.query;
    EXPECT_FALSE(update.hasHeader("Content-Type"));
    EXPECT_TRUE(update.body.ends_with(std::string("--") + kBoundary + "\r\n")) << update.body;
    EXPECT_NE(update.body.find("name=\"status\"\r\n\r\n云 a+b&c\r\n"), std::string::npos);

    // A picture post: its PNG part and the closing delimiter.
    const Image picture = testsupport::TestPictures::photoLike(40, 30);
    send("statuses/upload.json", Dict::make({{"status", "图"}, {"pic", MicroblogPicture::value(picture)}}));
    ASSERT_EQ(listener->results.size(), 2u);
    ASSERT_EQ(service.timeline().size(), 2u);
    // The timeline has its newest post first, so index 0 is the picture and no longer the text.
    const auto posted = service.timeline().statuses()[0];
    EXPECT_EQ(posted.text, "图");
    ASSERT_TRUE(posted.picture);
    EXPECT_EQ(posted.pictureType, "image/png");
    // Decoded again, to show that the bytes arrived whole and in the picture's own size of 40 by
    // 30.
    const auto decoded = PngCodec::decode(Bytes(posted.picture->begin(), posted.picture->end()), {});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.image->pixelWidth(), 40);
    EXPECT_EQ(decoded.image->pixelHeight(), 30);
    const auto upload = lastRequestTo("/2/statuses/upload.json");
    // Here the multipart type is declared with its boundary, unlike for the text post above.
    EXPECT_EQ(upload.header("Content-Type"), std::string("multipart/form-data; boundary=") + kBoundary);
    EXPECT_TRUE(upload.body.ends_with(std::string("\r\n--") + kBoundary + "--\r\n"));
    EXPECT_NE(upload.body.find("name=\"pic\"; filename=\"file\"\r\nContent-Type: image/png\r\n"), std::string::npos);

    // The timeline reads with a GET.
    send("statuses/user_timeline.json", Dict::make({{"count", 1}}), "GET");
    ASSERT_EQ(listener->results.size(), 3u);
    // The total counts both posts although only one was asked for.
    EXPECT_EQ(listener->results[2]["total_number"].intValue(), 2);

    // A valid token skips the panel.
    client->logIn();
    // Checked without running the loop: with a valid token logIn reports before it returns.
    EXPECT_EQ(listener->logIns, 2);
    EXPECT_FALSE(shownPanel());

    // logOut clears the token, so TearDown could no longer find it; it has to be listed before.
    secrets.push_back(*client->accessToken());
    client->logOut();
    EXPECT_EQ(listener->logOuts, 1);
    EXPECT_FALSE(client->isLoggedIn());
}

// The panel never stays blank: an error reply shows as the page it is, a
// page that cannot be had gives way to a notice with the reason.
TEST_F(SinaMicroblogTest, APanelWhosePageFailsShowsWhy) {
    // With this redirect the service refuses to show its sign-in page and answers with an error
    // page. That page counts as loaded and stays visible with its reason.
    client = std::make_shared<SinaMicroblog>(MicroblogSettings::kSinaConsumer.key,
                                             MicroblogSettings::kSinaConsumer.secret, "http://", listener);
    auto refused = openPanel();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->webView().page().text().find("redirect_uri_mismatch"), std::string::npos)
        << refused->webView().page().text();
    // Reports the one cancel that the last check of this test counts.
    refused->cancel();
    driver.settle();

    // Moves the HTTPS host to a port where the test server does not listen, so the page cannot be
    // had at all. The new client is built after the change.
    MicroblogSettings::shared().useLoopback(server.baseUrl(), "https://127.0.0.1:1");
    client = std::make_shared<SinaMicroblog>(MicroblogSettings::kSinaConsumer.key,
                                             MicroblogSettings::kSinaConsumer.secret,
                                             MicroblogSettings::shared().microblogSite(), listener);
    auto unreachable = openPanel();
    ASSERT_TRUE(unreachable);
    // The notice is the title of the page shown instead, and its text must be longer than the
    // notice alone.
    EXPECT_EQ(unreachable->webView().page().title(), SinaMicroblogAuthorizeView::kLoadFailedNotice);
    EXPECT_GT(unreachable->webView().page().text().size(),
              std::string(SinaMicroblogAuthorizeView::kLoadFailedNotice).size())
        << "the reason follows the notice";
    EXPECT_FALSE(unreachable->indicatorView().isAnimating());
    // Both clients report to the same listener. The sum is 1 from the cancel above, so the failed
    // load closed nothing and reported nothing.
    EXPECT_EQ(listener->logIns + listener->cancels, 1) << "only the first panel's close";
}

TEST_F(SinaMicroblogTest, DenialAndTheCloseButtonReportACancel) {
    // A fresh sign-in forgets the service's cookies, and only those.
    HTTPCookieStorage& cookies = HTTPCookieStorage::sharedHTTPCookieStorage();
    const Url sina = *Url::parse(MicroblogSettings::shared().sinaHttpsHost());
    const Url other = *Url::parse("http://other.velora.test/");
    // One cookie for each host, to tell a targeted removal from emptying the whole storage.
    cookies.setCookies({HTTPCookie::parse("SUB=s; Path=/", sina), HTTPCookie::parse("keep=k; Path=/", other)});
    auto panel = openPanel();
    EXPECT_TRUE(cookies.cookiesForURL(sina).empty());
    ASSERT_EQ(cookies.cookiesForURL(other).size(), 1u);
    // The storage is shared by the process, so the cookie that was kept is removed here and does
    // not reach later tests.
    cookies.deleteCookie(cookies.cookiesForURL(other)[0]);

    ASSERT_TRUE(panel);
    // The refusal comes back through the redirect and is reported as a cancel, not as a failed
    // sign-in.
    driver.tapLink(panel->webView(), "取消");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->cancels == 1; }, kSinaPatience));
    driver.settle();
    EXPECT_FALSE(shownPanel());
    EXPECT_TRUE(listener->logInFailures.empty());
    EXPECT_EQ(listener->logIns, 0);

    panel = openPanel();
    ASSERT_TRUE(panel);
    // The button reports at once, before the panel has finished closing; only its removal needs
    // the settle below.
    driver.tap(panel->closeButton());
    EXPECT_EQ(listener->cancels, 2);
    driver.settle();
    EXPECT_FALSE(shownPanel());
    EXPECT_FALSE(client->isLoggedIn());
}

TEST_F(SinaMicroblogTest, TheServiceErrorCodesReachTheirListeners) {
    restoreSignIn();
    // These codes speak of the token and go to the token listener alone, so the count of failures
    // must not move. The client keeps its sign-in after each of them, otherwise the next send
    // would be refused before reaching the service.
    for (const int code : {21314, 21315, 21316, 21317, 21327, 21332}) {
        SCOPED_TRACE(code);
        // Armed anew in each round, because a fault is used up by one request.
        service.faults().arm(MicroblogFaults::Fault::Text,
                             "{\"error\":\"token\",\"error_code\":" + std::to_string(code) + "}");
        const std::size_t failures = listener->failures.size();
        send("statuses/update.json", Dict::make({{"status", "x"}}));
        ASSERT_FALSE(listener->tokenErrors.empty());
        EXPECT_EQ(listener->tokenErrors.back()->code(), code);
        EXPECT_EQ(listener->tokenErrors.back()->domain(), "SinaMicroblogSDKErrorDomain");
        EXPECT_EQ(listener->failures.size(), failures);
    }
    EXPECT_EQ(listener->tokenErrors.size(), 6u);

    // A code that is not about the token goes to failures instead. Its text is the "error" field,
    // and the decoded reply is kept in userInfo under "error".
    service.faults().arm(MicroblogFaults::Fault::Text, "{\"error\":\"repeated\",\"error_code\":20019}");
    send("statuses/update.json", Dict::make({{"status", "x"}}));
    ASSERT_EQ(listener->failures.size(), 1u);
    EXPECT_EQ(listener->failures[0]->code(), 20019);
    EXPECT_EQ(listener->failures[0]->localizedDescription(), "repeated");
    EXPECT_EQ(listener->failures[0]->userInfo()->get("error")["error_code"].intValue(), 20019);

    // Text that is not JSON, and an HTML error page, give 200.
    service.faults().arm(MicroblogFaults::Fault::Text);
    send("statuses/update.json", Dict::make({{"status", "x"}}));
    service.faults().arm(MicroblogFaults::Fault::ServerErrorHtml);
    send("statuses/update.json", Dict::make({{"status", "x"}}));
    ASSERT_EQ(listener->failures.size(), 3u);
    // Both replies end in the same parse error. Index 0 is the 20019 failure from before, so the
    // loop starts at 1.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(listener->failures[i]->code(), SinaMicroblogRequest::kParseErrorCode);
        EXPECT_EQ(listener->failures[i]->localizedDescription(), "Data parse error");
    }
    // The armed replies took the place of the service's own work, so no post was stored.
    EXPECT_EQ(service.timeline().size(), 0u);

    // A token the service has expired comes back as 21327.
    service.expireAllTokens();
    send("statuses/update.json", Dict::make({{"status", "x"}}));
    EXPECT_EQ(listener->tokenErrors.back()->code(), 21327);
    EXPECT_EQ(listener->failures.size(), 3u);
}

TEST_F(SinaMicroblogTest, WithoutAValidTokenNothingIsSentAndTheNoticeComesLater) {
    const DictRef params = Dict::make({{"status", "x"}});
    // No request object comes back, and the listener hears nothing during the call itself, so a
    // caller is not called back before it has the return value.
    EXPECT_EQ(client->requestWithURL("statuses/update.json", params, "POST", listener), nullptr);
    EXPECT_EQ(listener->heard(), 0u);
    driver.settle();
    ASSERT_EQ(listener->tokenErrors.size(), 1u);
    // One refused call is told twice, as a token error and as a failure without a request. Both
    // carry code 21315.
    ASSERT_EQ(listener->failures.size(), 1u);
    EXPECT_FALSE(listener->failuresHadRequest[0]);
    for (const ErrorRef& error : {listener->tokenErrors[0], listener->failures[0]}) {
        EXPECT_EQ(error->code(), 21315);
        EXPECT_EQ(error->localizedDescription(), "Token expired");
    }
    EXPECT_FALSE(params->contains("access_token"));

    // Expiry follows the run loop's clock: valid up to the second, not after.
    restoreSignIn();
    // Replaces the hour from restoreSignIn by 10 seconds. After advancing 10 the token is still
    // valid, and after 11 it has expired.
    client->setExpirationDate(Date{Clock::current().wallNow().secondsSince1970 + 10});
    driver.advance(10);
    EXPECT_TRUE(client->isAuthValid());
    driver.advance(1);
    EXPECT_TRUE(client->isAuthorizeExpired());
    EXPECT_EQ(client->requestWithURL("statuses/update.json", nullptr, "POST", listener), nullptr);
    driver.settle();
    EXPECT_EQ(listener->tokenErrors.size(), 2u);
    // Neither refused call reached the server.
    EXPECT_TRUE(server.recorder().requests().empty());
}

TEST_F(SinaMicroblogTest, AnUploadCutHalfwayFailsAndStoresNothing) {
    restoreSignIn();
    // A function and not a value, so each upload gets a dictionary and a picture of its own.
    const auto params = [] {
        return Dict::make({{"status", "图"}, {"pic", MicroblogPicture::value(testsupport::TestPictures::photoLike(64, 48))}});
    };
    service.faults().arm(MicroblogFaults::Fault::CutRequestBody);
    send("statuses/upload.json", params());
    EXPECT_EQ(listener->failures.size(), 1u);
    EXPECT_TRUE(listener->results.empty());
    EXPECT_EQ(service.timeline().size(), 0u);

    // The fault was used up by the first upload, so the same post now succeeds and is the only one
    // stored.
    send("statuses/upload.json", params());
    EXPECT_EQ(listener->results.size(), 1u);
    EXPECT_EQ(service.timeline().size(), 1u);
}

TEST_F(SinaMicroblogTest, ARequestLetsGoOfItsClientWhenItEndsOrTheClientGoes) {
    restoreSignIn();
    const auto ended = send("statuses/update.json", Dict::make({{"status", "1"}}));
    ASSERT_TRUE(ended);
    // Once it has ended, the request no longer leads to its client, even though the client still
    // lives and the test still holds the request.
    EXPECT_FALSE(ended->sinamicroblog());

    const auto running = client->requestWithURL("statuses/update.json", Dict::make({{"status", "2"}}), "POST", listener);
    ASSERT_TRUE(running);
    EXPECT_EQ(running->sinamicroblog(), client);
    // Drops the test's reference while the request is under way. The request must not keep the
    // client alive, yet it still finishes and tells the listener, which makes two results with the
    // first post.
    client.reset();
    EXPECT_FALSE(running->sinamicroblog());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return listener->results.size() == 2; }, kSinaPatience));
    EXPECT_EQ(service.timeline().size(), 2u);
}

TEST_F(SinaMicroblogTest, AnUntrustedServerGetsNoToken) {
    restoreSignIn();
    // Withdraws the trust in the server's authority that SetUp gave, so the server's certificate
    // can no longer be verified.
    TLSContext::setExtraTrustedAuthorityFile("");
    send("statuses/update.json", Dict::make({{"status", "x"}}));
    ASSERT_EQ(listener->failures.size(), 1u);
    // The error comes from the connection and not from the service, so its domain is a different
    // one.
    EXPECT_NE(listener->failures[0]->domain(), SinaMicroblogRequest::kErrorDomain);
    // The connection fails before an HTTP request is sent, so the access token never leaves the
    // client.
    EXPECT_TRUE(server.recorder().requests().empty());
    EXPECT_EQ(service.timeline().size(), 0u);
}

}  // namespace
}  // namespace velora::app
