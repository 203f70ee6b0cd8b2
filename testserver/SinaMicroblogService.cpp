/*
 * Answers a microblog service's sign-in and status requests from in-memory state, as JSON,
 * redirects and one small HTML page. The authorize handlers check the client, then either hand out
 * a code or report a refusal; `accessToken` exchanges that code for tokens, and `statuses` checks
 * the access token before a post or a timeline read runs. `install` has to come first, because the
 * redirect URI and the HTTPS check are derived from the server it stores. Token expiry, post times
 * and the repeat window share one service clock, so moving it affects them together.
 */
#include "testserver/SinaMicroblogService.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/crypto/SecureRandom.h"
#include "testserver/FormText.h"
#include "testserver/JsonReply.h"
#include "testserver/MicroblogSite.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kApiReplyType = "application/json;charset=utf-8";
constexpr const char* kHtmlType = "text/html;charset=utf-8";
constexpr const char* kPicturePrefix = "/pic/";
// Already percent-encoded, so it is appended to the redirect as it stands; encoding it again would
// turn %2F into %252F. `authorizeDeny` adds the numeric error code.
constexpr const char* kDeniedQuery =
    "error_uri=%2Foauth2%2Fauthorize&error=access_denied&error_description=user%20denied%20your%20request.";
constexpr int kBadRequest = 400;
constexpr int kUnauthorized = 401;
constexpr int kFound = 302;
constexpr std::size_t kDefaultCount = 20;
constexpr std::size_t kMostCount = 100;

// Routes, page links and picture addresses are built here, so they stay under the same prefix:
// "/pic/" becomes "/mb/sina/pic/".
std::string path(const char* relative) { return std::string(SinaMicroblogService::kPrefix) + relative; }



// Formats in UTC, which is what makes the literal "+0000" true: 0 gives "Thu Jan 01 00:00:00 +0000
// 1970" in the C locale. `gmtime_r` fills a local struct, so concurrent handlers share no buffer.
std::string createdAt(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S +0000 %Y", &parts);
    return text;
}


// Empty text means no coordinate, which keeps it distinct from "0", a real position on the equator
// or prime meridian.
std::optional<double> coordinate(const MicroblogRequest& request, const char* name) {
    const std::string text = request.parameterOr(name);
    if (text.empty()) return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

// Text without a leading number, zero and negatives give the fallback: "abc" and "-3" fall back,
// "12" gives 12. With a fallback of at least 1 the result is never 0, which the page arithmetic in
// `userTimeline` relies on.
std::size_t positive(const std::string& text, std::size_t fallback) {
    const long long value = std::atoll(text.c_str());
    return value > 0 ? static_cast<std::size_t>(value) : fallback;
}

// Ten digits: a fixed "1", then one digit from each of nine random bytes, so 137 adds '7'. The
// leading 1 rules out a leading zero, which JSON forbids in the bare number `statusJson` writes.
std::string decimalId() {
    std::string id = "1";
    for (std::uint8_t byte : SecureRandom::bytes(9)) id += static_cast<char>('0' + byte % 10);
    return id;
}

}  // namespace

SinaMicroblogService::SinaMicroblogService() : SinaMicroblogService(Settings{}) {}

// The uid is drawn once per instance, so the token reply and the user in each status name the same
// account.
SinaMicroblogService::SinaMicroblogService(Settings settings)
    : settings_(std::move(settings)), uid_(decimalId()), screenName_("velora_tester") {}

void SinaMicroblogService::install(TestServer& server) {
    server_ = &server;
    // The returned handlers hold `this`, so the service must stay alive and in place for as long
    // as the server can call them.
    auto bind = [this](void (SinaMicroblogService::*handler)(const Request&, Response&)) {
        return [this, handler](const Request& request, Response& response) { (this->*handler)(request, response); };
    };
    server.route("GET", path("/2/oauth2/authorize"), bind(&SinaMicroblogService::authorizePage));
    server.route("GET", path("/2/oauth2/authorize/approve"), bind(&SinaMicroblogService::authorizeApprove));
    server.route("GET", path("/2/oauth2/authorize/deny"), bind(&SinaMicroblogService::authorizeDeny));
    server.route("POST", path("/2/oauth2/access_token"), bind(&SinaMicroblogService::accessToken));
    server.route("POST", path("/2/statuses/update.json"), bind(&SinaMicroblogService::update));
    server.route("POST", path("/2/statuses/upload.json"), bind(&SinaMicroblogService::upload));
    server.route("GET", path("/2/statuses/user_timeline.json"), bind(&SinaMicroblogService::userTimeline));
    timeline_.servePictures(server, path(kPicturePrefix));
}

// Empty until `install` has stored the server. It is computed on each call, so the check, the
// issued code and its redemption must all see the same server address.
std::string SinaMicroblogService::redirectUri() const {
    return server_ ? MicroblogSite::address(*server_) : std::string();
}

// Expiry is an absolute time on the service clock: with the default lifetime, now + 2592000
// seconds.
std::string SinaMicroblogService::issueAccessToken() {
    return tokens_.issueAccessToken(clock_.now() + settings_.accessTokenLifetime);
}

void SinaMicroblogService::expireAllTokens() { tokens_.expireAll(clock_.now()); }

// The second argument tells whether the request arrived on the server's HTTPS port; before
// `install` it is false.
MicroblogRequest SinaMicroblogService::read(const Request& request) const {
    return MicroblogRequest::read(request, server_ && request.local_port == server_->httpsPort());
}

void SinaMicroblogService::authorizePage(const Request& request, Response& response) {
    const MicroblogRequest read = this->read(request);
    if (refusedClient(read, response, read.parameterOr("response_type") == "code")) return;
    // Both links repeat the client id and redirect URI, because approve and deny run the same
    // client check again and keep nothing from this page.
    const std::string query = "?" + FormText::join({{"client_id", settings_.appKey}, {"redirect_uri", redirectUri()}});
    response.set_content("<html><head><title>新浪微博授权</title></head><body><h1 align=\"center\">新浪微博授权</h1>"
                         "<p align=\"center\"><a id=\"approve\" href=\"" +
                             path("/2/oauth2/authorize/approve") + query + "\">授权</a> <a id=\"deny\" href=\"" +
                             path("/2/oauth2/authorize/deny") + query + "\">取消</a></p></body></html>",
                         kHtmlType);
}

void SinaMicroblogService::authorizeApprove(const Request& request, Response& response) {
    if (refusedClient(read(request), response)) return;
    response.status = kFound;
    // The code is tied to this key and redirect URI, the same pair `accessToken` passes when
    // redeeming it.
    response.set_header("Location", FormText::withQuery(redirectUri(), "code=" + tokens_.issueCode(settings_.appKey, redirectUri())));
}

void SinaMicroblogService::authorizeDeny(const Request& request, Response& response) {
    if (refusedClient(read(request), response)) return;
    response.status = kFound;
    response.set_header("Location",
                        FormText::withQuery(redirectUri(), std::string(kDeniedQuery) + "&error_code=" + std::to_string(kUserRefused)));
}

void SinaMicroblogService::accessToken(const Request& request, Response& response) {
    const MicroblogRequest read = this->read(request);
    const char* where = "/oauth2/access_token";
    // Zero means no failure so far; each error code assigned below is nonzero.
    int code = 0;
    const char* error = "";
    if (read.parameterOr("client_id") != settings_.appKey || read.parameterOr("client_secret") != settings_.appSecret) {
        code = kInvalidClient, error = "invalid_client";
    } else if (read.parameterOr("redirect_uri") != redirectUri()) {
        code = kRedirectMismatch, error = "redirect_uri_mismatch";
    } else if (read.parameterOr("grant_type") != "authorization_code" ||
               !tokens_.redeemCode(read.parameterOr("code"), settings_.appKey, redirectUri())) {
        code = kInvalidGrant, error = "invalid_grant";
    }
    if (code) {
        response.status = kBadRequest;
        return response.set_content(failure(code, error, where), kApiReplyType);
    }
    // One lifetime is sent in two forms: "remind_in" as a string, "expires_in" as a bare number.
    const std::string lifetime = std::to_string(settings_.accessTokenLifetime);
    response.set_content(JsonReply::objectOfJson({{"access_token", JsonReply::quoted(issueAccessToken())},
                                                  {"remind_in", JsonReply::quoted(lifetime)},
                                                  {"expires_in", lifetime},
                                                  {"uid", JsonReply::quoted(uid_)},
                                                  {"refresh_token", JsonReply::quoted(tokens_.issueRefreshToken())}}),
                         kApiReplyType);
}

void SinaMicroblogService::update(const Request& request, Response& response) {
    statuses(request, response,
             [this](const MicroblogRequest& read, int& status) { return post(read, false, status); });
}

void SinaMicroblogService::upload(const Request& request, Response& response) {
    statuses(request, response,
             [this](const MicroblogRequest& read, int& status) { return post(read, true, status); });
}

void SinaMicroblogService::userTimeline(const Request& request, Response& response) {
    statuses(request, response, [this](const MicroblogRequest& read, int&) {
        // A count of 500 is cut to 100, and a missing or unusable one becomes 20.
        const std::size_t count = std::min(positive(read.parameterOr("count"), kDefaultCount), kMostCount);
        // Pages start at 1: page 3 with count 20 starts at index 40 and ends at 59. A page past
        // the end gives an empty list, with the total still reported.
        const std::size_t first = (positive(read.parameterOr("page"), 1) - 1) * count;
        const auto all = timeline_.statuses();
        std::vector<std::string> page;
        for (std::size_t i = first; i < all.size() && page.size() < count; ++i) page.push_back(statusJson(all[i]));
        return JsonReply::objectOfJson(
            {{"statuses", JsonReply::arrayOfJson(page)}, {"total_number", std::to_string(all.size())}});
    });
}


void SinaMicroblogService::statuses(const Request& request, Response& response,
                                    const std::function<std::string(const MicroblogRequest&, int& status)>& answer) {
    // Faults are taken before anything else, so a request that ends here neither checks its token
    // nor posts.
    const auto change = faults_.take(response);
    if (!change) return;
    const MicroblogRequest read = this->read(request);
    // Drops the prefix for the error reply: "/mb/sina/2/statuses/update.json" becomes
    // "/2/statuses/update.json". The routes leading here all start with that prefix.
    const std::string where = request.path.substr(std::string(kPrefix).size());
    std::string reply;
    switch (tokens_.check(read.parameterOr("access_token"), clock_.now())) {
    case OAuth2Tokens::Check::Unknown:
        response.status = kUnauthorized;
        reply = failure(kInvalidToken, "invalid_access_token", where);
        break;
    case OAuth2Tokens::Check::Expired:
        response.status = kUnauthorized;
        reply = failure(kExpiredToken, "expired_token", where);
        break;
    case OAuth2Tokens::Check::Valid:
        if (read.wellFormed()) {
            // `answer` runs only with a valid token and a well-formed request, and may replace the
            // status through the reference.
            reply = answer(read, response.status);
        } else {
            response.status = kBadRequest;
            reply = failure(kMissingParameter, "bad request", where);
        }
        break;
    }
    // Token and format failures pass through here too, so a fault's change applies to them as well
    // as to successes.
    MicroblogFaults::reply(response, *change, reply, kApiReplyType);
}

// Writes `status` only on failure. Both refusals return before the timeline is touched, so a
// refused post leaves no entry.
std::string SinaMicroblogService::post(const MicroblogRequest& request, bool withPicture, int& status) {
    const std::string where = withPicture ? "/2/statuses/upload.json" : "/2/statuses/update.json";
    const auto text = request.parameter("status");
    // A multipart body that never closed counts as having no picture, so a truncated upload is
    // refused instead of storing part of an image.
    const MultipartBody::Part* picture =
        request.multipart() && request.multipart()->closed ? request.multipart()->file("pic") : nullptr;
    if (!text || (withPicture && !picture)) {
        status = kBadRequest;
        return failure(kMissingParameter, "miss required parameter (status or pic)", where);
    }
    if (repeatsRecentStatus(*text)) {
        status = kBadRequest;
        return failure(kRepeatedStatus, "repeated weibo text!", where);
    }
    MicroblogTimeline::Status posted;
    posted.text = *text;
    posted.latitude = coordinate(request, "lat");
    posted.longitude = coordinate(request, "long");
    posted.time = clock_.now();
    if (picture) {
        posted.picture = picture->content;
        posted.pictureType = picture->contentType;
    }
    // The timeline assigns the id, so it is filled in after the add and before the status is
    // turned into JSON.
    posted.id = timeline_.add(posted);
    return statusJson(posted);
}

// Compares the exact text and ignores pictures and coordinates. The bound is strict: text posted
// at 100 is refused again at 129 and accepted at 130.
bool SinaMicroblogService::repeatsRecentStatus(const std::string& text) const {
    const std::int64_t now = clock_.now();
    for (const MicroblogTimeline::Status& earlier : timeline_.statuses()) {
        if (earlier.text == text && now - earlier.time < kRepeatWindow) return true;
    }
    return false;
}

// Ids appear both as bare numbers and as strings, so a status id must be plain decimal digits for
// the reply to stay valid JSON.
std::string SinaMicroblogService::statusJson(const MicroblogTimeline::Status& status) const {
    JsonReply::Fields fields = {{"created_at", JsonReply::quoted(createdAt(status.time))},
                                {"id", status.id},
                                {"idstr", JsonReply::quoted(status.id)},
                                {"text", JsonReply::quoted(status.text)},
                                {"user", JsonReply::objectOfJson({{"id", uid_},
                                                                  {"idstr", JsonReply::quoted(uid_)},
                                                                  {"screen_name", JsonReply::quoted(screenName_)}})}};
    // A position needs both halves; with only one given, "geo" is left out. Latitude comes first
    // in the pair.
    if (status.latitude && status.longitude) {
        fields.emplace_back("geo", JsonReply::objectOfJson(
                                       {{"type", JsonReply::quoted("Point")},
                                        {"coordinates", JsonReply::arrayOfJson({JsonReply::decimal(*status.latitude),
                                                                                JsonReply::decimal(*status.longitude)})}}));
    }
    if (status.picture) {
        const std::string base = server_ ? server_->baseUrl() : std::string();
        // Must match the path given to `servePictures` in `install`, or the address would lead
        // nowhere.
        fields.emplace_back("original_pic", JsonReply::quoted(base + path(kPicturePrefix) + status.id));
    }
    return JsonReply::objectOfJson(fields);
}

// True means the 400 reply is already written and the caller must return at once. `authorizePage`
// uses `otherwiseSound` to add its response type condition, so that failure gets the same error as
// a wrong client or redirect URI.
bool SinaMicroblogService::refusedClient(const MicroblogRequest& request, Response& response, bool otherwiseSound) {
    const bool sound = otherwiseSound && request.parameterOr("client_id") == settings_.appKey &&
                       request.parameterOr("redirect_uri") == redirectUri();
    if (sound) return false;
    response.status = kBadRequest;
    response.set_content(failure(kRedirectMismatch, "redirect_uri_mismatch", "/oauth2/authorize"), kApiReplyType);
    return true;
}

// The code goes out as a bare number and the other two fields as JSON strings. The HTTP status is
// left to the caller.
std::string SinaMicroblogService::failure(int code, const std::string& error, const std::string& where) {
    return JsonReply::objectOfJson(
        {{"error", JsonReply::quoted(error)}, {"error_code", std::to_string(code)}, {"request", JsonReply::quoted(where)}});
}

}  // namespace velora::testserver
