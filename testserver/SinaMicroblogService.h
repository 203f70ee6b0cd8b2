#pragma once

#include <httplib.h>

#include <cstdint>
#include <string>

#include "testserver/MicroblogFaults.h"
#include "testserver/MicroblogRequest.h"
#include "testserver/MicroblogTimeline.h"
#include "testserver/OAuth2Tokens.h"
#include "testserver/ServiceClock.h"
#include "testserver/ServiceSettings.h"
#include "testserver/TestServer.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The Sina open platform on a TestServer, below kPrefix, for one account:
//
//   /2/oauth2/authorize      the authorization-code grant's page, whose
//                            approve link redirects to the registered
//                            redirect URI (the microblog site, compared byte
//                            for byte) with "code", deny with the refusal
//                            and "error_code=21330"
//   /2/oauth2/access_token   a POST that redeems a code once, for the client
//                            (id and secret) and redirect URI it was issued
//                            to: "access_token", "uid", "remind_in",
//                            "expires_in", "refresh_token"
//   /2/statuses/update.json, /2/statuses/upload.json (POST),
//   /2/statuses/user_timeline.json (GET)
//                            the account's timeline; text parameters are
//                            read from the query (where the client sends
//                            them) or a form body, the picture from a
//                            multipart part "pic" of a body that closes
//   /pic/<id>                a status's picture bytes
//
// Every failure is JSON with "error", "error_code" and "request"; token
// failures are kExpiredToken and kInvalidToken. Faults apply to the
// statuses paths. Handlers run on the server's worker threads; every part
// of the state is thread-safe.
class SinaMicroblogService {
public:
    struct Settings {
        std::string appKey = ServiceSettings::kSinaAppKey;
        std::string appSecret = ServiceSettings::kSinaAppSecret;
        std::int64_t accessTokenLifetime = kDefaultAccessTokenLifetime;
    };

    static constexpr const char* kPrefix = "/mb/sina";
    static constexpr std::int64_t kDefaultAccessTokenLifetime = 30 * 24 * 3600;
    static constexpr int kMissingParameter = 10016;
    static constexpr int kRedirectMismatch = 21322;
    static constexpr int kInvalidClient = 21324;
    static constexpr int kInvalidGrant = 21325;
    static constexpr int kExpiredToken = 21327;
    static constexpr int kUserRefused = 21330;
    static constexpr int kInvalidToken = 21332;
    // The same text posted again within kRepeatWindow seconds of the
    // service clock.
    static constexpr int kRepeatedStatus = 20019;
    static constexpr std::int64_t kRepeatWindow = 30;

    SinaMicroblogService();
    explicit SinaMicroblogService(Settings settings);
    // Routes kPrefix on the server; the server outlives the service's use.
    void install(TestServer& server);

    MicroblogTimeline& timeline() { return timeline_; }
    ServiceClock& clock() { return clock_; }
    MicroblogFaults& faults() { return faults_; }
    const std::string& uid() const { return uid_; }
    // The microblog site on the server's HTTP address.
    std::string redirectUri() const;

    // An access token as a sign-in would give, for fixtures.
    std::string issueAccessToken();
    void expireAllTokens();

private:
    using Request = httplib::Request;
    using Response = httplib::Response;

    Settings settings_;
    std::string uid_;
    std::string screenName_;
    TestServer* server_ = nullptr;
    ServiceClock clock_;
    MicroblogFaults faults_;
    MicroblogTimeline timeline_;
    OAuth2Tokens tokens_;

    MicroblogRequest read(const Request& request) const;
    void authorizePage(const Request& request, Response& response);
    void authorizeApprove(const Request& request, Response& response);
    void authorizeDeny(const Request& request, Response& response);
    void accessToken(const Request& request, Response& response);
    void update(const Request& request, Response& response);
    void upload(const Request& request, Response& response);
    void userTimeline(const Request& request, Response& response);

    // Answers a statuses request: faults, then the token, then `answer`.
    void statuses(const Request& request, Response& response,
                  const std::function<std::string(const MicroblogRequest&, int& status)>& answer);
    std::string post(const MicroblogRequest& request, bool withPicture, int& status);
    std::string statusJson(const MicroblogTimeline::Status& status) const;
    bool repeatsRecentStatus(const std::string& text) const;
    // Answers 400 unless the request names this client and the registered
    // redirect URI, and is `otherwiseSound`.
    bool refusedClient(const MicroblogRequest& request, Response& response, bool otherwiseSound = true);
    static std::string failure(int code, const std::string& error, const std::string& path);
};

}  // namespace velora::testserver
