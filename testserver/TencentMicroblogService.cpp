/*
 * Runs a loopback microblog platform on a TestServer: two sign-in flows and the API behind them.
 * OAuth 1 goes from a signed request for a token, through an approve or deny page, to an exchange
 * for an access token; OAuth 2 puts its grant in the redirect address and renews it with a refresh
 * token. install must come first, since it registers the handlers and stores the server that
 * addresses are built from. API calls are authenticated by either scheme and then answered by
 * TencentApiAnswers. One clock serves token lifetimes, timestamp checks and statuses.
 */
#include "testserver/TencentMicroblogService.h"

#include <cstdlib>

#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "testserver/FormText.h"
#include "testserver/MicroblogSite.h"
#include "testserver/OAuth1Signature.h"
#include "testserver/TencentAvatars.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kProblemType = "text/plain;charset=utf-8";
constexpr const char* kPageType = "text/html;charset=utf-8";
constexpr const char* kApiAnswerType = "application/json;charset=utf-8";
constexpr const char* kApiPrefix = "/api/";
constexpr const char* kPicturePath = "/pic/";
constexpr int kBadRequestStatus = 400;
constexpr int kUnauthorizedStatus = 401;
constexpr int kFoundStatus = 302;
constexpr std::size_t kIdBytes = 16;

std::string newId() { return Hex::encode(SecureRandom::bytes(kIdBytes), Hex::Case::Lower); }

std::string prefixedPath(const char* relative) { return std::string(TencentMicroblogService::kPrefix) + relative; }

void refuse(httplib::Response& response, int status, const std::string& problem) {
    response.status = status;
    response.set_content("oauth_problem=" + problem, kProblemType);
}

void redirect(httplib::Response& response, const std::string& location) {
    response.status = kFoundStatus;
    response.set_header("Location", location);
}


std::string page(const std::string& title, const std::string& approve, const std::string& deny) {
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>" +
           "<a id=\"approve\" href=\"" + approve + "\">授权</a> <a id=\"deny\" href=\"" + deny +
           "\">拒绝</a></body></html>";
}

std::string parameter(const httplib::Request& request, const char* name) {
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

}  // namespace

std::string TencentMicroblogService::Grant::pairs() const {
    return FormText::join({{"access_token", accessToken},
                           {"expires_in", std::to_string(expiresIn)},
                           {"openid", openId},
                           {"openkey", openKey},
                           {"refresh_token", refreshToken},
                           {"name", name}});
}

TencentMicroblogService::TencentMicroblogService() : TencentMicroblogService(Settings{}) {}

TencentMicroblogService::TencentMicroblogService(Settings settings)
    : settings_(std::move(settings)),
      answers_(timeline_, {"velora_tester", "Velora 测试", newId(), newId()}, clock_,
               [this](const std::string& id) {
                   // Evaluated when a status is rendered, by which time install has set server_;
                   // before that the address has no host. The lambda holds this, so the service
                   // must stay at one place in memory.
                   return (server_ ? server_->baseUrl() : std::string()) + prefixedPath(kPicturePath) + id;
               }) {}

void TencentMicroblogService::install(TestServer& server) {
    // The routes keep this and the service keeps the server's address, so each must stay alive
    // while the other is using it.
    server_ = &server;
    auto bind = [this](void (TencentMicroblogService::*handler)(const Request&, Response&)) {
        return [this, handler](const Request& request, Response& response) { (this->*handler)(request, response); };
    };
    server.route("GET", prefixedPath("/cgi-bin/request_token"), bind(&TencentMicroblogService::requestToken));
    server.route("GET", prefixedPath("/cgi-bin/authorize"), bind(&TencentMicroblogService::authorizePage));
    server.route("GET", prefixedPath("/cgi-bin/authorize/approve"), bind(&TencentMicroblogService::authorizeApprove));
    server.route("GET", prefixedPath("/cgi-bin/authorize/deny"), bind(&TencentMicroblogService::authorizeDeny));
    server.route("GET", prefixedPath("/cgi-bin/access_token"), bind(&TencentMicroblogService::accessToken));
    server.route("GET", prefixedPath("/cgi-bin/oauth2/authorize/ios"),
                 bind(&TencentMicroblogService::oauth2AuthorizePage));
    server.route("GET", prefixedPath("/cgi-bin/oauth2/authorize/approve"),
                 bind(&TencentMicroblogService::oauth2Approve));
    server.route("GET", prefixedPath("/cgi-bin/oauth2/authorize/deny"), bind(&TencentMicroblogService::oauth2Deny));
    server.route("GET", prefixedPath("/cgi-bin/oauth2/access_token"), bind(&TencentMicroblogService::oauth2Refresh));
    server.routePrefix("GET", prefixedPath(kApiPrefix), bind(&TencentMicroblogService::api));
    server.routePrefix("POST", prefixedPath(kApiPrefix), bind(&TencentMicroblogService::api));
    timeline_.servePictures(server, prefixedPath(kPicturePath));
    TencentAvatars::install(server);
}

std::string TencentMicroblogService::redirectUri() const {
    return server_ ? MicroblogSite::address(*server_) : std::string();
}

TencentMicroblogService::Grant TencentMicroblogService::issueGrant() {
    // Each call issues a new access and refresh token. Expiry is stored as a moment and reported
    // as a duration: at clock 1000 with a lifetime of 3600, the token runs out at 4600 and
    // expires_in says 3600.
    return Grant{oauth2_.issueAccessToken(clock_.now() + settings_.accessTokenLifetime),
                 settings_.accessTokenLifetime,
                 account().openId,
                 account().openKey,
                 oauth2_.issueRefreshToken(),
                 account().name};
}

void TencentMicroblogService::expireAllTokens() { oauth2_.expireAll(clock_.now()); }

void TencentMicroblogService::setRefuseRefresh(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseRefresh_ = refuse;
}

MicroblogRequest TencentMicroblogService::read(const Request& request) const {
    // HTTPS is recognised by the port the request arrived at. It matters because an OAuth 1
    // signature covers the scheme of the address.
    return MicroblogRequest::read(request, server_ && request.local_port == server_->httpsPort());
}

void TencentMicroblogService::requestToken(const Request& request, Response& response) {
    const MicroblogRequest read = this->read(request);
    // No token exists yet, so the signature is checked with an empty token secret.
    const std::string problem = oauth1Problem(read, "");
    if (!problem.empty()) return refuse(response, kUnauthorizedStatus, problem);
    const auto callback = read.parameter("oauth_callback");
    // The nonce is already used up at this point, so a client refused here must sign again with a
    // new one.
    if (!callback || callback->empty()) return refuse(response, kBadRequestStatus, "parameter_absent");
    const auto token = oauth1_.issueRequestToken(*callback);
    response.set_content(FormText::join({{"oauth_token", token.key},
                                         {"oauth_token_secret", token.secret},
                                         {"oauth_callback_confirmed", "true"}}),
                         kProblemType);
}

void TencentMicroblogService::authorizePage(const Request& request, Response& response) {
    const std::string token = parameter(request, "oauth_token");
    const auto pending = oauth1_.requestToken(token);
    // Only an undecided token gets the page, so a token already approved or denied isn't offered
    // the choice again.
    if (!pending || pending->state != TencentOAuth1Tokens::State::Pending) {
        return refuse(response, kBadRequestStatus, "token_rejected");
    }
    const std::string query = "?oauth_token=" + FormText::encode(token);
    response.set_content(page("腾讯微博授权", prefixedPath("/cgi-bin/authorize/approve") + query,
                              prefixedPath("/cgi-bin/authorize/deny") + query),
                         kPageType);
}

void TencentMicroblogService::authorizeApprove(const Request& request, Response& response) {
    const std::string token = parameter(request, "oauth_token");
    const auto verifier = oauth1_.approve(token);
    if (!verifier) return refuse(response, kBadRequestStatus, "token_rejected");
    // The callback is read after approve, which relies on approve keeping the token in the store.
    // The verifier travels through the browser and must come back in accessToken.
    redirect(response, FormText::withQuery(oauth1_.requestToken(token)->callback,
                                 FormText::join({{"oauth_token", token}, {"oauth_verifier", *verifier}})));
}

void TencentMicroblogService::authorizeDeny(const Request& request, Response& response) {
    const std::string token = parameter(request, "oauth_token");
    if (!oauth1_.deny(token)) return refuse(response, kBadRequestStatus, "token_rejected");
    redirect(response, FormText::withQuery(oauth1_.requestToken(token)->callback,
                                 FormText::join({{"oauth_token", token}, {"oauth_problem", "user_refused"}})));
}

void TencentMicroblogService::accessToken(const Request& request, Response& response) {
    const MicroblogRequest read = this->read(request);
    const std::string token = read.parameterOr("oauth_token");
    // The token is looked up before the signature check because its secret is part of the signing
    // key. The exchange comes last, so a badly signed request doesn't reach it.
    const auto requestToken = oauth1_.requestToken(token);
    if (!requestToken) return refuse(response, kUnauthorizedStatus, "token_rejected");
    const std::string problem = oauth1Problem(read, requestToken->secret);
    if (!problem.empty()) return refuse(response, kUnauthorizedStatus, problem);
    const auto access = oauth1_.exchange(token, read.parameterOr("oauth_verifier"));
    if (!access) return refuse(response, kUnauthorizedStatus, "permission_denied");
    response.set_content(FormText::join({{"oauth_token", access->key},
                                         {"oauth_token_secret", access->secret},
                                         {"name", account().name}}),
                         kProblemType);
}

void TencentMicroblogService::oauth2AuthorizePage(const Request& request, Response& response) {
    const MicroblogRequest read = this->read(request);
    if (refusedClient(read, response, read.parameterOr("response_type") == "token")) return;
    // The approve and deny handlers check client_id and redirect_uri again, so the links must
    // carry both.
    const std::string query = "?" + FormText::join({{"client_id", settings_.appKey}, {"redirect_uri", redirectUri()}});
    response.set_content(page("腾讯微博登录授权", prefixedPath("/cgi-bin/oauth2/authorize/approve") + query,
                              prefixedPath("/cgi-bin/oauth2/authorize/deny") + query),
                         kPageType);
}

void TencentMicroblogService::oauth2Approve(const Request& request, Response& response) {
    if (refusedClient(read(request), response)) return;
    // The grant follows "#", so a browser keeps it to itself instead of sending it with the
    // request for the redirect page. Each approval issues new tokens.
    redirect(response, redirectUri() + "#" + issueGrant().pairs());
}

void TencentMicroblogService::oauth2Deny(const Request& request, Response& response) {
    if (refusedClient(read(request), response)) return;
    redirect(response, redirectUri() + "#error=access_denied");
}

void TencentMicroblogService::oauth2Refresh(const Request& request, Response& response) {
    const MicroblogRequest read = this->read(request);
    bool refused;
    {
        // Copied under the lock in its own scope, so the mutex is free again before the token
        // store is used.
        std::lock_guard lock(mutex_);
        refused = refuseRefresh_;
    }
    const std::string refreshToken = read.parameterOr("refresh_token");
    refused = refused || read.parameterOr("client_id") != settings_.appKey ||
              read.parameterOr("grant_type") != "refresh_token" || !oauth2_.knowsRefreshToken(refreshToken);
    // The four causes get the same answer and no error status is set, so a client must look for
    // errorCode in the body.
    if (refused) {
        return response.set_content(
            FormText::join({{"errorCode", kRefreshRefusedCode}, {"domain", kRefreshRefusedDomain}}), kProblemType);
    }
    response.set_content(grantFor(refreshToken), kProblemType);
}

std::string TencentMicroblogService::grantFor(const std::string& refreshToken) {
    Grant grant = issueGrant();
    // The reply names the refresh token the client sent in place of the one issueGrant made, so
    // the client can go on using it.
    grant.refreshToken = refreshToken;
    return grant.pairs();
}

void TencentMicroblogService::api(const Request& request, Response& response) {
    const auto change = faults_.take(response);
    // Without a change value nothing more is done here: the request isn't parsed, no nonce is used
    // and no status is added.
    if (!change) return;
    const MicroblogRequest read = this->read(request);
    const std::string api = request.path.substr(prefixedPath(kApiPrefix).size());
    // Zero means authenticated. A malformed request is refused before its credentials are looked
    // at. Refusals are told by the JSON errorcode; this method sets no HTTP status for them.
    const int failure = read.wellFormed() ? apiAuthentication(read) : TencentApiAnswers::kBadParameter;
    const std::string reply = failure ? TencentApiAnswers::failure(failure, "request refused")
                                      : answers_.answer(api, read);
    // The answer has been worked out by now, so an accepted post is in the timeline even when its
    // reply is then altered.
    if (*change == MicroblogFaults::ReplyChange::None) return held_.reply(response, reply, kApiAnswerType);
    MicroblogFaults::reply(response, *change, reply, kApiAnswerType);
}


// Returns the first problem found, or empty text if there is none. The nonce comes last because
// useNonce uses it up: a request with a wrong signature must not spend a nonce that a correctly
// signed one needs.
std::string TencentMicroblogService::oauth1Problem(const MicroblogRequest& request, const std::string& tokenSecret) {
    if (!request.wellFormed()) return "parameter_rejected";
    const std::string consumer = request.parameterOr("oauth_consumer_key");
    if (consumer != settings_.consumerKey) return "consumer_key_unknown";
    const std::string timestamp = request.parameterOr("oauth_timestamp");
    // The window reaches both ways and includes its edge. A missing timestamp reads as 0.
    if (std::llabs(std::atoll(timestamp.c_str()) - clock_.now()) > kTimestampWindow) return "timestamp_refused";
    if (!OAuth1Signature::verify(request, settings_.consumerSecret, tokenSecret)) return "signature_invalid";
    if (!oauth1_.useNonce(consumer, timestamp, request.parameterOr("oauth_nonce"))) return "nonce_used";
    return {};
}

int TencentMicroblogService::apiAuthentication(const MicroblogRequest& request) {
    // A signature parameter settles the scheme: a request whose signature fails isn't tried as
    // OAuth 2. The exact problem is dropped for one error code.
    if (request.parameter(OAuth1Signature::kSignatureName)) {
        const auto secret = oauth1_.accessTokenSecret(request.parameterOr("oauth_token"));
        const bool sound = secret && oauth1Problem(request, *secret).empty();
        return sound ? 0 : TencentApiAnswers::kAuthenticationFailed;
    }
    // OAuth 2 requests pass the app key as oauth_consumer_key, where signed ones pass the consumer
    // key. scope must be present but may be empty, while clientip must have a value.
    const bool oauth2 = request.parameterOr("oauth_version") == kOAuth2Version &&
                        request.parameterOr("oauth_consumer_key") == settings_.appKey &&
                        request.parameterOr("openid") == account().openId &&
                        !request.parameterOr("clientip").empty() && request.parameter("scope");
    if (!oauth2) return TencentApiAnswers::kAuthenticationFailed;
    switch (oauth2_.check(request.parameterOr("access_token"), clock_.now())) {
    case OAuth2Tokens::Check::Valid:
        return 0;
    case OAuth2Tokens::Check::Expired:
        return TencentApiAnswers::kAccessTokenExpired;
    case OAuth2Tokens::Check::Unknown:
        break;
    }
    return TencentApiAnswers::kAuthenticationFailed;
}

bool TencentMicroblogService::refusedClient(const MicroblogRequest& request, Response& response,
                                            bool otherwiseSound) {
    // Both values must match exactly. On true the 400 reply is already written, so the caller must
    // return at once. otherwiseSound lets a caller add its own condition, as the authorize page
    // does with response_type.
    const bool sound = otherwiseSound && request.parameterOr("client_id") == settings_.appKey &&
                       request.parameterOr("redirect_uri") == redirectUri();
    if (sound) return false;
    response.status = kBadRequestStatus;
    response.set_content("invalid client, response type or redirect uri", kProblemType);
    return true;
}

}  // namespace velora::testserver
