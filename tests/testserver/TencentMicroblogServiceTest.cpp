/*
 * Drives the Tencent microblog service in two ways: OAuth 1.0 with HMAC-SHA1 signatures, and OAuth
 * 2 with an access token and openid as plain parameters. Free functions encode, sign and parse;
 * the fixture builds on them to form signed parameter lists and to sign in. Sign-in runs over
 * HTTPS and API calls over plain HTTP, and scheme and port enter the signature, so a list signed
 * for one does not fit the other. Timestamps come from the service's own clock, which a test can
 * move.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>

#include "testserver/MicroblogSite.h"
#include "testserver/TencentMicroblogService.h"

using namespace velora::testserver;

namespace {

constexpr const char* kConsumerKey = "tencent-test-consumer";
constexpr const char* kConsumerSecret = "tencent-test-secret";
constexpr const char* kOAuth2AppKey = "801234567";
constexpr const char* kCallback = "oauth://127.0.0.1";

using Pairs = std::vector<std::pair<std::string, std::string>>;

// RFC 5849 percent-encoding and HMAC-SHA1 signing, written here apart from
// the service's own, so that one side's mistake shows on the other.
std::string percent(const std::string& text) {
    std::string out;
    // Bytes are unsigned because std::isalnum is undefined for most negative values and %02X would
    // print a widened negative char with extra digits. Each byte is escaped alone: a space gives
    // %20, + gives %2B, 你 gives %E4%BD%A0. Hex digits are upper case, since the signature covers
    // this text byte for byte.
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::string_view("-._~").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

std::string hmacSha1Base64(const std::string& key, const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    // A SHA-1 digest has 20 bytes, so 4 * ((20 + 2) / 3) = 28 characters, plus one for the
    // terminating NUL that EVP_EncodeBlock writes. The resize to its return value drops that NUL
    // again.
    std::string encoded(4 * ((length + 2) / 3) + 1, '\0');
    encoded.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, static_cast<int>(length)));
    return encoded;
}

// Serves as query and as form body alike. Pairs keep the order given; only the signed text needs
// them sorted.
std::string joined(const Pairs& pairs) {
    std::string text;
    for (const auto& [name, value] : pairs) text += (text.empty() ? "" : "&") + percent(name) + "=" + percent(value);
    return text;
}

// The pairs of a reply body "a=1&b=2", decoded by hand for the few values the tests read.
std::map<std::string, std::string> replyPairs(const std::string& body) {
    std::map<std::string, std::string> pairs;
    std::smatch match;
    static const std::regex pair("([^=&]+)=([^&]*)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), pair); it != std::sregex_iterator(); ++it) {
        pairs[(*it)[1]] = (*it)[2];
    }
    return pairs;
}

std::string approveLink(const std::string& page) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(page, match, std::regex("id=\"approve\" href=\"([^\"]+)\""))) << page;
    return match[1];
}

class TencentMicroblogServiceTest : public testing::Test {
protected:
    TestServer server;
    TencentMicroblogService service{
        TencentMicroblogService::Settings{kConsumerKey, kConsumerSecret, kOAuth2AppKey, 3600}};
    std::unique_ptr<httplib::SSLClient> secure;
    std::unique_ptr<httplib::Client> plain;
    // Raised at every signing, so two signed lists never share a nonce within a test; a replay is
    // made by sending the same list twice.
    int nonce = 0;

    void SetUp() override {
        service.install(server);
        MicroblogSite::install(server);
        server.start();
        secure = std::make_unique<httplib::SSLClient>("127.0.0.1", server.httpsPort());
        secure->set_ca_cert_path(server.authority().caCertificatePath());
        plain = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    std::string tencent(const std::string& path) const { return std::string(TencentMicroblogService::kPrefix) + path; }

    // The request's parameters with the OAuth ones and the signature.
    Pairs signedPairs(const std::string& method, const std::string& baseUri, Pairs parameters,
                      const std::string& token = {}, const std::string& tokenSecret = {},
                      const std::string& consumerSecret = kConsumerSecret) {
        parameters.insert(parameters.end(), {{"oauth_consumer_key", kConsumerKey},
                                             {"oauth_signature_method", "HMAC-SHA1"},
                                             {"oauth_timestamp", std::to_string(service.clock().now())},
                                             {"oauth_nonce", "n" + std::to_string(++nonce)},
                                             {"oauth_version", "1.0"}});
        if (!token.empty()) parameters.emplace_back("oauth_token", token);
        Pairs encoded;
        // Names and values are encoded before the sort, as RFC 5849 orders the encoded bytes.
        // Sorting pairs compares values when names are equal, so repeated names also get one fixed
        // order.
        for (const auto& [name, value] : parameters) encoded.emplace_back(percent(name), percent(value));
        std::sort(encoded.begin(), encoded.end());
        std::string normalized;
        for (const auto& [name, value] : encoded) normalized += (normalized.empty() ? "" : "&") + name + "=" + value;
        // The normalized text is encoded a second time, turning %E4 into %25E4 and its own & and =
        // into %26 and %3D. Just two bare ampersands are left, parting method, address and
        // parameters.
        const std::string base = method + "&" + percent(baseUri) + "&" + percent(normalized);
        // The key keeps its ampersand even when the token secret is empty. The signature is
        // appended last and is not part of the signed text; the refusal test finds it with back().
        parameters.emplace_back("oauth_signature", hmacSha1Base64(percent(consumerSecret) + "&" + percent(tokenSecret), base));
        return parameters;
    }

    // Scheme, host, port and path without the query, exactly as they go into the signed text; the
    // service has to arrive at the same address for itself.
    std::string httpsUri(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(server.httpsPort()) + path;
    }
    std::string httpUri(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }

    httplib::Result requestToken(const Pairs& extra = {}) {
        const std::string path = tencent("/cgi-bin/request_token");
        Pairs parameters = {{"oauth_callback", kCallback}};
        // The callback will stand twice in the address but once in the signed text, so the service
        // has to treat an exact repeat as one pair. A second callback with another value is
        // refused, as RequestTokenRefusals shows.
        parameters.insert(parameters.end(), extra.begin(), extra.end());
        // As the share kit sends it: the callback alone, then again inside the signed text.
        return secure->Get(path + "?oauth_callback=" + percent(kCallback) + "&" +
                           joined(signedPairs("GET", httpsUri(path), parameters)));
    }

    // Request token, approval and access token: the access token's key and secret.
    std::pair<std::string, std::string> signInByOAuth1() {
        // Each step feeds the next: the request token names the page to approve, approval yields
        // the verifier, and the request token's secret signs the exchange for the access token.
        auto issued = requestToken();
        auto token = replyPairs(issued->body);
        auto page = secure->Get(tencent("/cgi-bin/authorize?oauth_token=") + token["oauth_token"] +
                                "&oauth_callback=" + percent(kCallback));
        auto approved = secure->Get(approveLink(page->body));
        const std::string verifier = replyPairs(approved->get_header_value("Location"))["oauth_verifier"];
        const std::string path = tencent("/cgi-bin/access_token");
        auto access = secure->Get(path + "?oauth_verifier=" + verifier + "&" +
                                  joined(signedPairs("GET", httpsUri(path), {{"oauth_verifier", verifier}},
                                                     token["oauth_token"], token["oauth_token_secret"])));
        auto pairs = replyPairs(access->body);
        return {pairs["oauth_token"], pairs["oauth_token_secret"]};
    }

    // No signature here: token, key and openid identify the caller. The text has no leading
    // separator, so callers put ? or & before it.
    std::string oauth2Common(const TencentMicroblogService::Grant& grant) {
        return "access_token=" + grant.accessToken + "&oauth_consumer_key=" + kOAuth2AppKey + "&openid=" + grant.openId +
               "&clientip=10.0.0.8&oauth_version=2.a&scope=all";
    }
};

}  // namespace

TEST_F(TencentMicroblogServiceTest, OAuth1SignInFromRequestTokenToAccessTokenAndASignedPost) {
    auto issued = requestToken();
    ASSERT_TRUE(issued);
    ASSERT_EQ(issued->status, 200) << issued->body;
    auto token = replyPairs(issued->body);
    EXPECT_EQ(token["oauth_callback_confirmed"], "true");

    auto page = secure->Get(tencent("/cgi-bin/authorize?oauth_token=") + token["oauth_token"] +
                            "&oauth_callback=" + percent(kCallback));
    ASSERT_EQ(page->status, 200);
    auto approved = secure->Get(approveLink(page->body));
    ASSERT_EQ(approved->status, 302);
    const std::string location = approved->get_header_value("Location");
    // The $ pins the verifier to the end of the address at six characters, which is what lets the
    // next step cut off the last six.
    const std::regex lastPairIsVerifier("^oauth://127\\.0\\.0\\.1\\?oauth_token=" + token["oauth_token"] +
                                        "&oauth_verifier=[A-Z0-9]{6}$");
    EXPECT_TRUE(std::regex_match(location, lastPairIsVerifier)) << location;
    const std::string verifier = location.substr(location.size() - 6);

    const std::string path = tencent("/cgi-bin/access_token");
    // Signs anew on every call with a fresh nonce, so a repeated exchange is refused for its spent
    // token and not for its nonce.
    const auto exchange = [&](const std::string& verifierSent) {
        return secure->Get(path + "?oauth_verifier=" + verifierSent + "&" +
                           joined(signedPairs("GET", httpsUri(path), {{"oauth_verifier", verifierSent}},
                                              token["oauth_token"], token["oauth_token_secret"])));
    };
    // Shaped like a real verifier, so it is refused for its value. The refusal leaves the request
    // token usable, as the next exchange succeeds.
    EXPECT_EQ(exchange("WRONG1")->status, 401);
    auto access = exchange(verifier);
    ASSERT_EQ(access->status, 200) << access->body;
    auto accessToken = replyPairs(access->body);
    EXPECT_EQ(accessToken["name"], "velora_tester");
    EXPECT_EQ(exchange(verifier)->status, 401) << "each request token once";

    // The text post as the share kit sends it: every pair and the signature in a form body.
    const std::string post = tencent("/api/t/add");
    // A form body's pairs belong to the signed text, unlike a multipart body's. The space and plus
    // must be encoded alike on both sides.
    auto posted = plain->Post(post,
                              joined(signedPairs("POST", httpUri(post),
                                                 {{"content", "你好 +1"}, {"format", "json"}, {"clientip", "127.0.0.1"}},
                                                 accessToken["oauth_token"], accessToken["oauth_token_secret"])),
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_NE(posted->body.find("\"errorcode\":0"), std::string::npos) << posted->body;
    ASSERT_EQ(service.timeline().size(), 1u);
    EXPECT_EQ(service.timeline().statuses()[0].text, "你好 +1");
}

TEST_F(TencentMicroblogServiceTest, RequestTokenRefusals) {
    const std::string path = tencent("/cgi-bin/request_token");
    const std::string uri = httpsUri(path);
    Pairs good = signedPairs("GET", uri, {{"oauth_callback", kCallback}});
    Pairs badSignature = good;
    badSignature.back().second = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    Pairs foreignSecret = signedPairs("GET", uri, {{"oauth_callback", kCallback}}, {}, {}, "another-secret");
    Pairs differentCallback = good;
    differentCallback.emplace_back("oauth_callback", "oauth://elsewhere");

    EXPECT_EQ(secure->Get(path + "?" + joined(badSignature))->body, "oauth_problem=signature_invalid");
    EXPECT_EQ(secure->Get(path + "?" + joined(foreignSecret))->body, "oauth_problem=signature_invalid");
    EXPECT_EQ(secure->Get(path + "?" + joined(differentCallback))->body, "oauth_problem=signature_invalid");
    // Two copies with this very nonce were refused above, yet it is still accepted: a nonce counts
    // as used only once its signature has held. Sending the same list again is then a replay.
    EXPECT_EQ(secure->Get(path + "?" + joined(good))->status, 200);
    EXPECT_EQ(secure->Get(path + "?" + joined(good))->body, "oauth_problem=nonce_used");
    // Signed before the clock moves and first sent after, so its age, one second over the window,
    // is all that is wrong with it.
    Pairs stale = signedPairs("GET", uri, {{"oauth_callback", kCallback}});
    service.clock().advance(TencentMicroblogService::kTimestampWindow + 1);
    EXPECT_EQ(secure->Get(path + "?" + joined(stale))->body, "oauth_problem=timestamp_refused");
    Pairs unknownConsumer = signedPairs("GET", uri, {{"oauth_callback", kCallback}});
    // Swapping the key after signing breaks the signature as well, so the reply shows that the
    // consumer is looked up before the signature is checked.
    std::replace(unknownConsumer.begin(), unknownConsumer.end(), Pairs::value_type{"oauth_consumer_key", kConsumerKey},
                 Pairs::value_type{"oauth_consumer_key", "stranger"});
    EXPECT_EQ(secure->Get(path + "?" + joined(unknownConsumer))->body, "oauth_problem=consumer_key_unknown");
    EXPECT_EQ(secure->Get(path + "?" + joined(signedPairs("GET", uri, {})))->body, "oauth_problem=parameter_absent");
}

TEST_F(TencentMicroblogServiceTest, SignedPicturePostCarriesItsTextFieldsInTheMultipartBody) {
    const auto [token, secret] = signInByOAuth1();
    const std::string post = tencent("/api/t/add_pic");
    // The service reads Wei as latitude and Jing as longitude. Upper-case letters sort before
    // lower-case ones, so Jing and Wei lead the signed text.
    const Pairs fields = {{"content", "带图"}, {"Wei", "39.900000"}, {"Jing", "116.400000"}, {"format", "json"},
                          {"clientip", "127.0.0.1"}};
    // As the share kit sends it: the signed pairs in the address, the fields again in the body.
    const std::string query = joined(signedPairs("POST", httpUri(post), fields, token, secret));
    std::string body;
    for (const auto& [name, value] : fields) {
        body += "--K\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    }
    // The space after \xD8 ends the escape; a b directly behind it would be read as one more hex
    // digit. These bytes are not valid UTF-8, so the picture has to pass through as raw data.
    body += "--K\r\nContent-Disposition: form-data; name=\"pic\";filename=\"image.jpg\"\r\nContent-Type: image/jpeg"
            "\r\n\r\n\xFF\xD8 bytes\r\n--K--\r\n";
    auto posted = plain->Post(post + "?" + query, body, "multipart/form-data; boundary=K");
    ASSERT_TRUE(posted);
    EXPECT_NE(posted->body.find("\"errorcode\":0"), std::string::npos) << posted->body;
    ASSERT_EQ(service.timeline().size(), 1u);
    const auto status = service.timeline().statuses()[0];
    EXPECT_EQ(status.picture, "\xFF\xD8 bytes");
    EXPECT_DOUBLE_EQ(*status.latitude, 39.9);
    EXPECT_DOUBLE_EQ(*status.longitude, 116.4);
    auto picture = plain->Get(tencent("/pic/") + status.id);
    EXPECT_EQ(picture->body, "\xFF\xD8 bytes");
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");

    auto unsigned_ = plain->Post(post, body, "multipart/form-data; boundary=K");
    EXPECT_NE(unsigned_->body.find("\"errorcode\":3"), std::string::npos) << unsigned_->body;
    EXPECT_EQ(service.timeline().size(), 1u);
}

TEST_F(TencentMicroblogServiceTest, ImplicitGrantRedirectsOnlyToTheRegisteredAddress) {
    const std::string site = MicroblogSite::address(server);
    const std::string page = tencent("/cgi-bin/oauth2/authorize/ios?client_id=") + kOAuth2AppKey +
                             "&response_type=token&appfrom=ios&htmlVersion=1&redirect_uri=";
    // Near misses of the registered address: a trailing slash, one letter more, another name for
    // the same host, and a scheme alone. Refusing all four shows that neither a matching prefix
    // nor leading to the same place is enough.
    const std::vector<std::string> others = {site + "/", site + "x",
                                             "http://localhost:" + std::to_string(server.port()) + MicroblogSite::kPath,
                                             "http://"};
    for (const std::string& other : others) {
        EXPECT_EQ(secure->Get(page + percent(other))->status, 400) << other;
    }
    auto shown = secure->Get(page + percent(site));
    ASSERT_EQ(shown->status, 200);
    auto approved = secure->Get(approveLink(shown->body));
    ASSERT_EQ(approved->status, 302);
    const std::regex grant("^" + site +
                           "#access_token=[0-9a-f]+&expires_in=3600&openid=[0-9a-f]+&openkey=[0-9a-f]+"
                           "&refresh_token=[0-9a-f]+&name=velora_tester$");
    EXPECT_TRUE(std::regex_match(approved->get_header_value("Location"), grant))
        << approved->get_header_value("Location");
    const std::string deny = std::regex_replace(approveLink(shown->body), std::regex("approve"), "deny");
    EXPECT_EQ(secure->Get(deny)->get_header_value("Location"), site + "#error=access_denied");
    EXPECT_EQ(plain->Get(MicroblogSite::kPath)->status, 200);
}

TEST_F(TencentMicroblogServiceTest, MutualPagesMarkTheLastWithOneAndTopicPagesCountTheirTopics) {
    std::vector<TencentApiAnswers::Person> friends;
    // Names run from f0 to f24. With ten to a page the starts 0, 10 and 20 give 10, 10 and 5
    // people, and hasnext is 0 while more follow and 1 on the last page.
    for (int i = 0; i < 25; ++i) friends.push_back({"f" + std::to_string(i), "友" + std::to_string(i), "", ""});
    service.answers().setMutualFriends(friends);
    service.answers().setTopics({"a", "b", "c"});
    const std::string common = oauth2Common(service.issueGrant());
    for (const auto& [start, expected] : std::vector<std::pair<int, std::string>>{
             {0, "\"hasnext\":0"}, {10, "\"hasnext\":0"}, {20, "\"hasnext\":1"}}) {
        const std::string body = plain->Get(tencent("/api/friends/mutual_list?name=x&reqnum=10&startindex=") +
                                            std::to_string(start) + "&" + common)->body;
        EXPECT_NE(body.find(expected), std::string::npos) << start << body;
        // startindex counts people, not pages: start 10 begins with f10.
        EXPECT_NE(body.find("\"name\":\"f" + std::to_string(start) + "\""), std::string::npos) << body;
    }
    // Pages count from 1. Three topics at two a page give 2, then 1, and a page past the end
    // reports 0.
    for (const auto& [page, expected] : std::vector<std::pair<int, std::string>>{
             {1, "\"succnum\":2"}, {2, "\"succnum\":1"}, {3, "\"succnum\":0"}}) {
        const std::string body = plain->Get(tencent("/api/ht/recent_used?reqnum=2&page=") + std::to_string(page) +
                                            "&" + common)->body;
        EXPECT_NE(body.find(expected), std::string::npos) << page << body;
    }
}

TEST_F(TencentMicroblogServiceTest, OAuth2ApiCallsExpiryAndRefresh) {
    const auto grant = service.issueGrant();
    const std::string common = oauth2Common(grant);
    // The token goes in the address and the fields in the form body, and the service joins the
    // two. Longitude is sent without latitude and must still be kept.
    auto added = plain->Post(tencent("/api/t/add?") + common, "format=json&content=%E4%BA%91&clientip=10.0.0.8&longitude=1.5",
                             "application/x-www-form-urlencoded");
    EXPECT_NE(added->body.find("\"errorcode\":0"), std::string::npos) << added->body;
    auto read = plain->Get(tencent("/api/statuses/home_timeline?") + common + "&format=json&pageflag=0&reqnum=5");
    EXPECT_NE(read->body.find("\"text\":\"云\""), std::string::npos) << read->body;
    EXPECT_NE(read->body.find("\"longitude\":\"1.500000\""), std::string::npos) << read->body;
    for (const auto& [api, expected] : std::vector<std::pair<std::string, std::string>>{
             {"user/info", "\"name\":\"velora_tester\""},
             {"friends/mutual_list", "\"errorcode\":1"},
             {"friends/mutual_list?name=x", "\"nick\":\"李雷\""},
             {"friends/get_intimate_friends?reqnum=1", "\"nick\":\"李雷\""},
             {"ht/recent_used?reqnum=2&page=1&sorttype=0", "\"text\":\"Velora\""},
             {"t/nothing", "\"errorcode\":4"}}) {
        const std::string separator = api.find('?') == std::string::npos ? "?" : "&";
        EXPECT_NE(plain->Get(tencent("/api/") + api + separator + common)->body.find(expected), std::string::npos) << api;
    }
    const std::string withoutOpenId = std::regex_replace(common, std::regex("openid=[0-9a-f]+"), "openid=");
    EXPECT_NE(plain->Get(tencent("/api/user/info?") + withoutOpenId)->body.find("\"errorcode\":3"), std::string::npos);

    // One second past the 3600 of the settings. The refresh below still works then, as the refresh
    // token outlives the access token.
    service.clock().advance(3601);
    EXPECT_NE(plain->Get(tencent("/api/user/info?") + common)->body.find("\"errorcode\":36"), std::string::npos);
    const std::string refresh = tencent("/cgi-bin/oauth2/access_token?client_id=") + kOAuth2AppKey +
                                "&grant_type=refresh_token&refresh_token=" + grant.refreshToken;
    auto refreshed = replyPairs(secure->Get(refresh)->body);
    EXPECT_EQ(refreshed["refresh_token"], grant.refreshToken);
    EXPECT_EQ(refreshed["openid"], grant.openId);
    TencentMicroblogService::Grant renewed = grant;
    renewed.accessToken = refreshed["access_token"];
    EXPECT_NE(plain->Get(tencent("/api/user/info?") + oauth2Common(renewed))->body.find("\"errorcode\":0"),
              std::string::npos);

    // Unlike an armed fault this switch stays on until turned off, so it is reset before the
    // unknown token is tried; otherwise that refusal would prove nothing.
    service.setRefuseRefresh(true);
    EXPECT_EQ(secure->Get(refresh)->body, "errorCode=35&domain=tencent.oauth2");
    service.setRefuseRefresh(false);
    EXPECT_EQ(secure->Get(tencent("/cgi-bin/oauth2/access_token?client_id=") + kOAuth2AppKey +
                          "&grant_type=refresh_token&refresh_token=unknown")->body,
              "errorCode=35&domain=tencent.oauth2");
    service.expireAllTokens();
    EXPECT_NE(plain->Get(tencent("/api/user/info?") + oauth2Common(renewed))->body.find("\"errorcode\":36"),
              std::string::npos);
}

TEST_F(TencentMicroblogServiceTest, FaultsOfTheNextApiRequest) {
    const std::string post = tencent("/api/t/add?") + oauth2Common(service.issueGrant());
    const auto add = [&] { return plain->Post(post, "content=%E4%BA%91&clientip=1", "application/x-www-form-urlencoded"); };

    // A false result means no reply arrived. The two cuts look the same to the client; only the
    // timeline tells that the first stored nothing and the second stored the post.
    service.faults().arm(MicroblogFaults::Fault::CutRequestBody);
    EXPECT_FALSE(add());
    EXPECT_EQ(service.timeline().size(), 0u);
    service.faults().arm(MicroblogFaults::Fault::CutReply);
    EXPECT_FALSE(add());
    EXPECT_EQ(service.timeline().size(), 1u) << "the post is stored, its reply lost";
    service.faults().arm(MicroblogFaults::Fault::ServerErrorHtml);
    auto failed = add();
    EXPECT_EQ(failed->status, 500);
    EXPECT_EQ(failed->body, MicroblogFaults::kErrorPage);
    service.faults().arm(MicroblogFaults::Fault::Text, "42");
    EXPECT_EQ(add()->body, "42");
    service.faults().arm(MicroblogFaults::Fault::Gb18030);
    // Swaps only the path, so token and openid stay. The timeline holds 云 from the post whose
    // reply was cut.
    auto gb = plain->Get(std::regex_replace(post, std::regex("t/add"), "statuses/home_timeline"));
    EXPECT_EQ(gb->get_header_value("Content-Type"), "application/json;charset=GB18030");
    EXPECT_NE(gb->body.find("\"text\":\"\xD4\xC6\""), std::string::npos) << "云 in GB 18030";
    EXPECT_NE(add()->body.find("\"errorcode\":0"), std::string::npos) << "each fault is used once";
}
