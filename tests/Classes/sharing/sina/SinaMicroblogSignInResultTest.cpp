/*
 * Follows a sign-in from the authorization code to what the client's listener hears. A code is
 * handed straight to the client, which posts it to a scripted HTTPS peer, and the peer's prepared
 * reply decides whether the sign-in succeeds, fails or leaves things as they were. The exchange
 * helper sets that reply, starts the request and runs the main loop until the client has dealt
 * with the answer. The last test skips the network and passes redirect errors and a cancel to the
 * client directly.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/sharing/sina/SinaMicroblog.h"
#include "Classes/sharing/sina/SinaMicroblogAuthorizeView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/TLSContext.h"
#include "testserver/ScriptedHttpPeer.h"
#include "testserver/TestCertificateAuthority.h"

namespace velora::app {
namespace {

using testserver::RecordedRequest;
using testserver::ScriptedHttpPeer;
using testserver::ScriptedReply;

// An upper limit for a broken run; waiting ends as soon as the reply has been handled.
constexpr auto kExchangePatience = std::chrono::seconds(20);
constexpr const char* kSignInRedirect = "http://site.velora.test/mb/site";

// Counts sign-ins and cancels and keeps the errors themselves, so that a test can look at their
// code and text.
struct SignInListener : SinaMicroblogDelegate {
    int logIns = 0;
    int cancels = 0;
    std::vector<ErrorRef> failures;
    void sinamicroblogDidLogIn(SinaMicroblog&) override { ++logIns; }
    void sinamicroblogLogInDidCancel(SinaMicroblog&) override { ++cancels; }
    void sinamicroblogLogInDidFailWithError(SinaMicroblog&, const ErrorRef& error) override {
        failures.push_back(error);
    }
};

// Tells when the code exchange's reply has been handled, whatever it held.
class ObservedClient : public SinaMicroblog {
public:
    using SinaMicroblog::SinaMicroblog;
    // Reset by exchange before each request, so the end of an earlier one cannot end the wait
    // early.
    bool exchangeEnded = false;

    // The base class goes first, so the listener has been told by the time the flag is set.
    // Waiting on the listener would not do: a reply without "uid" reaches it in no way at all, and
    // the wait would run to its limit.
    void requestDidFinishLoadingWithResult(SinaMicroblogRequest& request, const Value& result) override {
        SinaMicroblog::requestDidFinishLoadingWithResult(request, result);
        exchangeEnded = true;
    }
    // A refused or unreadable reply ends here, so failures release the wait as well.
    void requestDidFailWithError(SinaMicroblogRequest* request, const ErrorRef& error) override {
        SinaMicroblog::requestDidFailWithError(request, error);
        exchangeEnded = true;
    }
};

class SinaMicroblogSignInResultTest : public ::testing::Test {
protected:
    // The order of these members matters: the peer takes the authority's address and its handler
    // uses the mutex and the reply. They are built before the peer and destroyed after it.
    testserver::TestCertificateAuthority authority;
    // Guards reply, which the test writes and the peer's handler reads.
    std::mutex mutex;
    ScriptedReply reply;
    ScriptedHttpPeer peer{[this](const RecordedRequest&) {
                              std::lock_guard lock(mutex);
                              return reply;
                          },
                          &authority};
    std::shared_ptr<SignInListener> listener = std::make_shared<SignInListener>();
    std::shared_ptr<ObservedClient> client;

    void SetUp() override {
        // The test below expects the expiry to equal now + 3600 exactly, so time must not run on
        // between the reply and the comparison.
        Clock::install(std::make_shared<ManualClock>());
        TLSContext::setExtraTrustedAuthorityFile(authority.caCertificatePath());
        // The second host, the HTTPS one, is the peer; the exchange goes there. Together with the
        // authority set above, this lets the client accept the peer's certificate.
        MicroblogSettings::shared().useLoopback("http://127.0.0.1:1", peer.baseUrl());
        client = std::make_shared<ObservedClient>(MicroblogSettings::kSinaConsumer.key,
                                                  MicroblogSettings::kSinaConsumer.secret, kSignInRedirect, listener);
    }
    // Clock, trust and hosts are shared by the process and go back to their usual state for the
    // next test.
    void TearDown() override {
        Clock::install(nullptr);
        TLSContext::setExtraTrustedAuthorityFile("");
        MicroblogSettings::shared().useServerSet(false);
    }

    // The panel hands the client a code; the peer answers the exchange.
    void exchange(const ScriptedReply& answer) {
        {
            std::lock_guard lock(mutex);
            reply = answer;
        }
        client->exchangeEnded = false;
        // Never shown; the callback needs a panel as its argument.
        auto panel = SinaMicroblogAuthorizeView::create(Dict::make({{"redirect_uri", kSignInRedirect}}), client);
        client->authorizeViewDidRecieveAuthorizationCode(*panel, "c0de");
        // A failed assertion leaves this helper but not the calling test, which goes on with its
        // own checks.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return client->exchangeEnded; }, kExchangePatience));
    }
};

TEST_F(SinaMicroblogSignInResultTest, TheTokenReplyDecidesTheSignIn) {
    // "remind_in" 0: a token that never expires.
    exchange(ScriptedReply::withLength(200, R"({"access_token":"T1","uid":9,"remind_in":"0","refresh_token":"R1"})"));
    EXPECT_EQ(listener->logIns, 1);
    EXPECT_EQ(client->accessToken(), "T1");
    EXPECT_EQ(client->userID(), "9");
    EXPECT_EQ(client->refreshToken(), "R1");
    EXPECT_EQ(client->expirationDate(), SinaMicroblog::kDistantFuture);
    EXPECT_TRUE(client->isAuthValid());
    // The newest recorded request is the exchange just made.
    const auto sent = peer.recorder().requests().back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_TRUE(sent.path.ends_with("/2/oauth2/access_token"));
    // The exchange is a POST that carries its parameters in the query. Each pair is searched for
    // by itself, so their order is free.
    for (const char* pair : {"grant_type=authorization_code", "code=c0de", "client_id=7304518629",
                             "redirect_uri=http%3A%2F%2Fsite.velora.test%2Fmb%2Fsite"}) {
        EXPECT_NE(sent.query.find(pair), std::string::npos) << sent.query;
    }

    // A lifetime in seconds from now.
    exchange(ScriptedReply::withLength(200, R"({"access_token":"T2","uid":"9","remind_in":3600})"));
    EXPECT_EQ(listener->logIns, 2);
    EXPECT_EQ(client->expirationDate()->secondsSince1970, Clock::current().wallNow().secondsSince1970 + 3600);

    // Without "remind_in" after a fresh sign-in: signed in, but no expiry.
    client->removeAuthData();
    exchange(ScriptedReply::withLength(200, R"({"access_token":"T3","uid":"9"})"));
    EXPECT_EQ(listener->logIns, 3);
    EXPECT_FALSE(client->expirationDate());
    // The listener was told of a sign-in, yet without an expiry the client does not count as
    // logged in.
    EXPECT_FALSE(client->isLoggedIn());

    // Without "uid" or "access_token", or with null: nothing at all.
    for (const char* body : {R"({"access_token":"T4","remind_in":"60"})", R"({"uid":"9","remind_in":"60"})",
                             R"({"access_token":null,"uid":"9"})", R"([1,2])"}) {
        SCOPED_TRACE(body);
        exchange(ScriptedReply::withLength(200, body));
        // The count and the token stay at what the T3 reply left, and the check after the loop
        // shows that these replies are not reported as failures either.
        EXPECT_EQ(listener->logIns, 3);
        EXPECT_EQ(client->accessToken(), "T3");
    }
    EXPECT_TRUE(listener->failures.empty());
}

TEST_F(SinaMicroblogSignInResultTest, ARefusedExchangeFailsTheSignIn) {
    // The error takes its code from the body, 21325, and not from the HTTP status 400. Its text is
    // the "error" field.
    exchange(ScriptedReply::withLength(400, R"({"error":"invalid_grant","error_code":21325})"));
    ASSERT_EQ(listener->failures.size(), 1u);
    EXPECT_EQ(listener->failures[0]->code(), 21325);
    EXPECT_EQ(listener->failures[0]->localizedDescription(), "invalid_grant");

    // Status 200 does not help a body that is not JSON: the sign-in fails with the parse error
    // code.
    exchange(ScriptedReply::withLength(200, "<html>busy</html>"));
    ASSERT_EQ(listener->failures.size(), 2u);
    EXPECT_EQ(listener->failures[1]->code(), SinaMicroblogRequest::kParseErrorCode);
    EXPECT_EQ(listener->logIns, 0);
    EXPECT_FALSE(client->accessToken());
}

TEST_F(SinaMicroblogSignInResultTest, TheRedirectErrorRule) {
    auto panel = SinaMicroblogAuthorizeView::create(Dict::make({{"redirect_uri", kSignInRedirect}}), client);
    // Error code 21330 is the user's refusal, so it arrives as a cancel and not as a failure.
    client->authorizeViewDidFailWithErrorInfo(*panel, Dict::make({{"error_code", "21330"}}));
    EXPECT_EQ(listener->cancels, 1);
    EXPECT_TRUE(listener->failures.empty());

    // Other codes are failures. The string "21323" becomes the number 21323, "error_description"
    // is preferred to "error" for the text, and the whole info is kept in userInfo under "error".
    const DictRef info = Dict::make({{"error", "invalid_request"}, {"error_code", "21323"}, {"error_description", "bad"}});
    client->authorizeViewDidFailWithErrorInfo(*panel, info);
    ASSERT_EQ(listener->failures.size(), 1u);
    EXPECT_EQ(listener->failures[0]->domain(), "SinaMicroblogSDKErrorDomain");
    EXPECT_EQ(listener->failures[0]->code(), 21323);
    EXPECT_EQ(listener->failures[0]->localizedDescription(), "bad");
    EXPECT_EQ(listener->failures[0]->userInfo()->get("error"), Value(info));

    client->authorizeViewDidCancel(*panel);
    EXPECT_EQ(listener->cancels, 2);
    // Nothing starts single sign-on, so its return changes nothing.
    EXPECT_TRUE(client->handleOpenURL(client->ssoCallbackScheme() + "?access_token=T&uid=9&remind_in=60"));
    client->applicationDidBecomeActive();
    EXPECT_EQ(client->ssoCallbackScheme(), "sinaweibosso.7304518629://");
    EXPECT_FALSE(client->accessToken());
    EXPECT_EQ(listener->cancels, 2);
    EXPECT_EQ(listener->logIns, 0);
}

}  // namespace
}  // namespace velora::app
