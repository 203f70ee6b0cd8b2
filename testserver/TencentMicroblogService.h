#pragma once

#include <httplib.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "testserver/HeldReplies.h"
#include "testserver/MicroblogFaults.h"
#include "testserver/MicroblogRequest.h"
#include "testserver/MicroblogTimeline.h"
#include "testserver/OAuth2Tokens.h"
#include "testserver/ServiceClock.h"
#include "testserver/ServiceSettings.h"
#include "testserver/TencentApiAnswers.h"
#include "testserver/TencentOAuth1Tokens.h"
#include "testserver/TestServer.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The Tencent open platform on a TestServer, below kPrefix, for one account:
//
//   /cgi-bin/request_token, /cgi-bin/authorize, /cgi-bin/access_token
//       OAuth 1.0a: a request token for the known consumer, a page whose
//       approve link redirects to the callback kept with the token, adding
//       "oauth_token" and a six-character "oauth_verifier" as the last pair
//       (deny adds "oauth_problem=user_refused"), and one access token per
//       approved request token and verifier. Failures answer 400 or 401 with
//       "oauth_problem=...".
//   /cgi-bin/oauth2/authorize/ios, /cgi-bin/oauth2/access_token
//       OAuth 2.0: the implicit grant, whose page's approve link redirects to
//       the registered redirect URI (the microblog site, compared byte for
//       byte) with the grant in the fragment, deny with "#error=access_denied";
//       and the refresh grant, answered as "name=value" pairs, or
//       "errorCode=...&domain=..." when refused.
//   /api/...
//       TencentApiAnswers, for a request signed by OAuth 1.0a (it carries
//       "oauth_signature"; signatures checked as OAuth1Signature does, with
//       the text parts of a multipart body among the parameters, as the
//       platform signs them) or by OAuth 2.0 (it carries "oauth_version=2.a"
//       and the common parameters: app key, access token, open id, client
//       address, scope). Faults apply here.
//   /pic/<id>
//       a status's picture bytes.
//
// OAuth 1.0a requests must carry a timestamp within kTimestampWindow of the
// service clock and a nonce not used before. Handlers run on the server's
// worker threads; every part of the state is thread-safe.
class TencentMicroblogService {
public:
    struct Settings {
        std::string consumerKey = ServiceSettings::kTencentConsumerKey;
        std::string consumerSecret = ServiceSettings::kTencentConsumerSecret;
        // The OAuth 2.0 client id and the app key of API calls.
        std::string appKey = ServiceSettings::kTencentConsumerKey;
        std::int64_t accessTokenLifetime = kDefaultAccessTokenLifetime;
    };
    // The implicit grant's values, as its redirect carries them.
    struct Grant {
        std::string accessToken;
        std::int64_t expiresIn = 0;
        std::string openId;
        std::string openKey;
        std::string refreshToken;
        std::string name;

        // "access_token=...&expires_in=...&openid=...&openkey=...&refresh_token=...&name=..."
        std::string pairs() const;
    };

    static constexpr const char* kPrefix = "/mb/tencent";
    static constexpr std::int64_t kDefaultAccessTokenLifetime = 7 * 24 * 3600;
    static constexpr std::int64_t kTimestampWindow = 300;
    static constexpr const char* kOAuth2Version = "2.a";
    static constexpr const char* kRefreshRefusedCode = "35";
    static constexpr const char* kRefreshRefusedDomain = "tencent.oauth2";

    TencentMicroblogService();
    explicit TencentMicroblogService(Settings settings);
    // Routes kPrefix on the server; the server outlives the service's use.
    void install(TestServer& server);

    MicroblogTimeline& timeline() { return timeline_; }
    ServiceClock& clock() { return clock_; }
    MicroblogFaults& faults() { return faults_; }
    // API replies a test holds back (those no fault changes).
    HeldReplies& heldReplies() { return held_; }
    const TencentApiAnswers::Account& account() const { return answers_.account(); }
    // The friends and topics the API answers with.
    TencentApiAnswers& answers() { return answers_; }
    // The microblog site on the server's HTTP address.
    std::string redirectUri() const;

    // Issues a grant as an approved sign-in would, for fixtures.
    Grant issueGrant();
    void expireAllTokens();
    void setRefuseRefresh(bool refuse);

private:
    using Request = httplib::Request;
    using Response = httplib::Response;

    Settings settings_;
    TestServer* server_ = nullptr;
    ServiceClock clock_;
    MicroblogFaults faults_;
    HeldReplies held_;
    MicroblogTimeline timeline_;
    TencentOAuth1Tokens oauth1_;
    OAuth2Tokens oauth2_;
    TencentApiAnswers answers_;
    std::mutex mutex_;
    bool refuseRefresh_ = false;

    MicroblogRequest read(const Request& request) const;
    void requestToken(const Request& request, Response& response);
    void authorizePage(const Request& request, Response& response);
    void authorizeApprove(const Request& request, Response& response);
    void authorizeDeny(const Request& request, Response& response);
    void accessToken(const Request& request, Response& response);
    void oauth2AuthorizePage(const Request& request, Response& response);
    void oauth2Approve(const Request& request, Response& response);
    void oauth2Deny(const Request& request, Response& response);
    void oauth2Refresh(const Request& request, Response& response);
    void api(const Request& request, Response& response);

    // The OAuth 1.0a problem of a request signed with the token secret, or
    // empty when it is sound (its nonce then counts as used).
    std::string oauth1Problem(const MicroblogRequest& request, const std::string& tokenSecret);
    // The "errorcode" of an API request's authentication; 0 when it passes.
    int apiAuthentication(const MicroblogRequest& request);
    // Answers 400 unless the request names the OAuth 2.0 client and the
    // registered redirect URI, and is `otherwiseSound`.
    bool refusedClient(const MicroblogRequest& request, Response& response, bool otherwiseSound = true);
    std::string grantFor(const std::string& refreshToken);
};

}  // namespace velora::testserver
