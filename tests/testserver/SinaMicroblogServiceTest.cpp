/*
 * Checks the test server's Sina microblog service from the client's side, over HTTPS to 127.0.0.1.
 * The fixture gives each test a newly started server, service and client, so statuses and tokens
 * do not carry over. Requests go through the client, while the tests reach into the service object
 * to issue tokens, move its clock, arm a fault or read the stored timeline.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "testserver/FormText.h"
#include "testserver/MicroblogSite.h"
#include "testserver/SinaMicroblogService.h"

using namespace velora::testserver;

namespace {

constexpr const char* kAppKey = "5550001111";
constexpr const char* kAppSecret = "sina-test-secret";
// The eight leading bytes include CR LF and one above 0x7F, so equality after an upload shows that
// the multipart parser kept the content raw.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";

class SinaMicroblogServiceTest : public testing::Test {
protected:
    TestServer server;
    SinaMicroblogService service{SinaMicroblogService::Settings{kAppKey, kAppSecret, 3600}};
    std::unique_ptr<httplib::SSLClient> secure;

    void SetUp() override {
        // Routes go in before the server starts. The client needs the test authority's
        // certificate, as httplib checks the server's and would otherwise fail the handshake.
        service.install(server);
        server.start();
        secure = std::make_unique<httplib::SSLClient>("127.0.0.1", server.httpsPort());
        secure->set_ca_cert_path(server.authority().caCertificatePath());
    }

    std::string sina(const std::string& path) const { return std::string(SinaMicroblogService::kPrefix) + path; }
    std::string site() const { return MicroblogSite::address(server); }

    // Plays the user: loads the authorize page, picks the approve link out of its HTML and
    // requests it. httplib does not follow redirects unless told to, so Location can be read.
    std::string approvedCode() {
        auto page = secure->Get(sina("/2/oauth2/authorize?") +
                                FormText::join({{"client_id", kAppKey}, {"response_type", "code"},
                                                {"redirect_uri", site()}, {"display", "mobile"}}));
        std::smatch link;
        EXPECT_TRUE(std::regex_search(page->body, link, std::regex("id=\"approve\" href=\"([^\"]+)\"")));
        const std::string location = secure->Get(link[1])->get_header_value("Location");
        EXPECT_TRUE(location.starts_with(site() + "?code=")) << location;
        // Takes all after the first equals sign, so site?code=ab12 gives ab12; this needs the code
        // to be the last parameter and the address to hold no equals sign.
        return location.substr(location.find('=') + 1);
    }

    // As the Sina client sends it: the parameters in the address, a body it leaves untyped.
    httplib::Result exchange(const std::string& code, const std::string& secret = kAppSecret,
                             const std::string& redirect = {}) {
        // An empty redirect means the address the code was issued for. The body is a lone boundary
        // line, so every parameter has to be read from the address.
        return secure->Post(sina("/2/oauth2/access_token?") +
                                FormText::join({{"client_id", kAppKey}, {"client_secret", secret},
                                                {"grant_type", "authorization_code"},
                                                {"redirect_uri", redirect.empty() ? site() : redirect}, {"code", code}}),
                            "--B\r\n", "");
    }
};

}  // namespace

TEST_F(SinaMicroblogServiceTest, CodeGrantRedeemsACodeOnceForItsClientAndRedirect) {
    const std::string code = approvedCode();
    // Neither refusal uses the code up: the same code is still granted below once secret and
    // redirect both match.
    EXPECT_NE(exchange(code, "wrong")->body.find("\"error_code\":21324"), std::string::npos);
    EXPECT_NE(exchange(code, kAppSecret, site() + "/other")->body.find("\"error_code\":21322"), std::string::npos);
    auto granted = exchange(code);
    ASSERT_EQ(granted->status, 200) << granted->body;
    const std::regex reply("^\\{\"access_token\":\"[0-9a-f]+\",\"remind_in\":\"3600\",\"expires_in\":3600,\"uid\":\"" +
                           service.uid() + "\",\"refresh_token\":\"[0-9a-f]+\"\\}$");
    EXPECT_TRUE(std::regex_match(granted->body, reply)) << granted->body;
    EXPECT_NE(exchange(code)->body.find("\"error_code\":21325"), std::string::npos) << "a code is redeemed once";

    auto page = secure->Get(sina("/2/oauth2/authorize?") +
                            FormText::join({{"client_id", kAppKey}, {"response_type", "code"}, {"redirect_uri", site()}}));
    std::smatch deny;
    ASSERT_TRUE(std::regex_search(page->body, deny, std::regex("id=\"deny\" href=\"([^\"]+)\"")));
    const std::string refused = secure->Get(deny[1])->get_header_value("Location");
    EXPECT_TRUE(refused.starts_with(site() + "?error_uri=")) << refused;
    EXPECT_TRUE(refused.ends_with("&error_code=21330")) << refused;
    EXPECT_EQ(secure->Get(sina("/2/oauth2/authorize?") +
                          FormText::join({{"client_id", kAppKey}, {"response_type", "code"}, {"redirect_uri", "http://"}}))
                  ->status,
              400);
}

TEST_F(SinaMicroblogServiceTest, StatusesFromTheQueryAndPicturesFromAClosedMultipartBody) {
    const std::string token = service.issueAccessToken();
    const std::string query = FormText::join({{"status", "文字 +1"}, {"lat", "31.2"}, {"long", "121.5"},
                                              {"access_token", token}});
    // Token and position are in the address alone, so a 200 with coordinates shows that the query
    // was read, although the body is an unclosed multipart text without a type.
    auto text = secure->Post(sina("/2/statuses/update.json?") + query,
                             "--B\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\n文字 +1\r\n--B\r\n", "");
    ASSERT_EQ(text->status, 200) << text->body;
    EXPECT_NE(text->body.find("\"text\":\"文字 +1\""), std::string::npos);
    EXPECT_NE(text->body.find("\"coordinates\":[31.200000,121.500000]"), std::string::npos) << text->body;

    // Stops right after the last boundary name: adding CR LF leaves the body unclosed, adding two
    // dashes first makes the closing --B-- line.
    const std::string picture = "--B\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"file\"\r\n"
                                "Content-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n\r\n" + kPng + "\r\n--B";
    const std::string uploadQuery = FormText::join({{"status", "图"}, {"access_token", token}});
    auto unclosed = secure->Post(sina("/2/statuses/upload.json?") + uploadQuery, picture + "\r\n",
                                 "multipart/form-data; boundary=B");
    EXPECT_NE(unclosed->body.find("\"error_code\":10016"), std::string::npos) << unclosed->body;
    auto uploaded = secure->Post(sina("/2/statuses/upload.json?") + uploadQuery, picture + "--\r\n",
                                 "multipart/form-data; boundary=B");
    ASSERT_EQ(uploaded->status, 200) << uploaded->body;
    EXPECT_EQ(service.timeline().statuses()[0].picture, kPng);
    EXPECT_EQ(service.timeline().statuses()[0].pictureType, "image/png");

    auto timeline = secure->Get(sina("/2/statuses/user_timeline.json?access_token=") + token);
    // Two, not three: the unclosed upload stored nothing.
    EXPECT_NE(timeline->body.find("\"total_number\":2"), std::string::npos) << timeline->body;
    EXPECT_LT(timeline->body.find("\"text\":\"图\""), timeline->body.find("\"text\":\"文字 +1\"")) << "newest first";
}

TEST_F(SinaMicroblogServiceTest, AStatusRepeatedWithinThirtySecondsIsRefused) {
    const std::string query = FormText::join({{"status", "又一条"}, {"access_token", service.issueAccessToken()}});
    const auto post = [&] { return secure->Post(sina("/2/statuses/update.json?") + query, "", ""); };
    ASSERT_EQ(post()->status, 200);
    // Traced from the first post at second 0: refused at 25, taken at 30, so the window's end is
    // already outside it. The refused try at 25 does not restart the count, or second 30 would
    // fall only 5 seconds after it.
    service.clock().advance(SinaMicroblogService::kRepeatWindow - 5);
    const auto repeated = post();
    EXPECT_EQ(repeated->status, 400);
    EXPECT_NE(repeated->body.find("\"error_code\":20019"), std::string::npos) << repeated->body;
    service.clock().advance(5);
    EXPECT_EQ(post()->status, 200) << "30 seconds later it is taken";
    EXPECT_EQ(service.timeline().size(), 2u);
}

TEST_F(SinaMicroblogServiceTest, TokenErrorsAndFaults) {
    const std::string token = service.issueAccessToken();
    const auto timeline = [&](const std::string& with) {
        return secure->Get(sina("/2/statuses/user_timeline.json?access_token=") + with);
    };
    EXPECT_NE(timeline("unknown")->body.find("\"error_code\":21332"), std::string::npos);
    service.faults().arm(MicroblogFaults::Fault::Text);
    EXPECT_EQ(timeline(token)->body, MicroblogFaults::kDefaultText);
    // A token ends once its full lifetime has passed, and an expired one gets a different code
    // from one never issued.
    service.clock().advance(3600);
    EXPECT_NE(timeline(token)->body.find("\"error_code\":21327"), std::string::npos);
    // Issued after the clock moved, so only expireAllTokens can have ended it.
    const std::string fresh = service.issueAccessToken();
    service.expireAllTokens();
    EXPECT_NE(timeline(fresh)->body.find("\"error_code\":21327"), std::string::npos);
}
